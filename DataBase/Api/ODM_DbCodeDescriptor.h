#pragma once
// The record of one code of the job's code list: its code id (at most 16
// characters), description (at most 32), code group, intended use, the
// shortcut by which it is picked, the times of its last change and use, how
// what carries it is drawn, sixteen status bits the job keeps for its
// callers, and the attribute descriptors it owns. Code instances and
// features refer to it; its filters derive from DbCodeDescriptorFilterC.
//
// The shortcut is kept as a number; its text is always derived from it:
// 0x7FFFFFFF is no shortcut (the empty text), a number with bit 31 set holds
// up to three 8-bit characters (the first in the lowest byte), any other
// number is shown in decimal. A text of digits that does not start with 0
// is taken as its number; any other text (a letter, a sign, a leading 0) as
// characters, each character above 254 becoming a blank.
//
// Assigning one record to another marks a stored target modified and
// refuses (20015) a code group of another job than the target's, as the
// setter does; the target keeps its own attribute descriptor set.
#include "Api/ODM_DbCodeGroupRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

#include "SDI_InstrumentInfo.h"

#include <cstdint>

namespace ODM {

class DbCodeDescriptorC;
class DbCodeDescriptorRefC;
class DbCodeDescriptorExtentC;
class DbCodeDescriptorIteratorC;
class DbCodeDescriptorSortCriterionC;
class DbCodeDescriptorFilterC;
class DbCodeDescriptorFilterListC;
class DbCodeAttributeDescriptorSetC;
class DbCodeInstanceC;

struct DbCodeDescriptorKindT {
    using Impl = CodeDescriptorC;
    using Record = DbCodeDescriptorC;
    using Ref = DbCodeDescriptorRefC;
    using Extent = DbCodeDescriptorExtentC;
    using Iterator = DbCodeDescriptorIteratorC;
    using SortCriterion = DbCodeDescriptorSortCriterionC;
    using Filter = DbCodeDescriptorFilterC;
    using FilterList = DbCodeDescriptorFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_CodeDescriptorList;
    static constexpr const char* c_name = "CodeDescriptor";
};

class DbCodeDescriptorC : public DbRecordT<DbCodeDescriptorKindT> {
public:
    // What the code is meant for; the filters know the kinds 0 to 6.
    using IntendedUseKindT = CodeDescriptorC::IntendedUseKindT;
    // By unique id, code id, description (a code without one after all
    // others ascending), last usage time, shortcut or code group; any other
    // key sorts by unique id.
    enum SortCriterionEnumT : std::int32_t {
        SC_UniqueId = 0,
        SC_CodeId = 1,
        SC_Description = 2,
        SC_LastUsageTime = 3,
        SC_ShortCut = 4,
        SC_CodeGroup = 5,
    };

    static constexpr unsigned MAX_CODE_ID_SIZE = CodeDescriptorC::MAX_CODE_ID_SIZE;
    static constexpr unsigned MAX_DESCRIPTION_SIZE = CodeDescriptorC::MAX_DESCRIPTION_SIZE;
    static constexpr unsigned MAX_ALPHA_SHORTCUT = CodeDescriptorC::MAX_ALPHA_SHORTCUT;

    using DbRecordT::DbRecordT;
    DbCodeDescriptorC() = default;
    // A code id over 16 characters raises 20027; a null text is the empty
    // one (as for every text setter of the kind).
    explicit DbCodeDescriptorC(const char16_t* codeId);
    DbCodeDescriptorC(const DbCodeDescriptorC& other) = default;
    DbCodeDescriptorC& operator=(const DbCodeDescriptorC& other) = default;
    ~DbCodeDescriptorC() override = default;

    // A new code of the job, empty or as a copy of `source` (a code group
    // of another job left null): 30018 when the job is not open for
    // writing, 20047 without an active transaction of the calling task. The
    // code owns the handle.
    static DbCodeDescriptorC* CreateCodeDescriptor(DbDatabaseC* database);
    static DbCodeDescriptorC* CreateCodeDescriptor(DbDatabaseC* database, DbCodeDescriptorC* source);

    [[nodiscard]] const char16_t* GetCodeId() const;
    // More than 16 characters raise 20027 and keep the old code id.
    void SetCodeId(const char16_t* codeId);
    [[nodiscard]] const char16_t* GetDescription() const;
    // More than 32 characters raise 20027 and keep the old description.
    void SetDescription(const char16_t* description);
    [[nodiscard]] DbCodeGroupRefC GetCodeGroup() const;
    // 20015, nothing changed, for a group of another job than the code's.
    void SetCodeGroup(const DbCodeGroupRefC& codeGroup);
    [[nodiscard]] IntendedUseKindT GetIntendedUse() const;
    void SetIntendedUse(IntendedUseKindT intendedUse);
    [[nodiscard]] unsigned long GetShortCut() const;
    void SetShortCut(unsigned long shortCut);
    [[nodiscard]] const char16_t* GetWcharShortCut() const;
    // More than 3 characters raise 20027 and change nothing.
    void SetWcharShortCut(const char16_t* shortCut);
    [[nodiscard]] double GetLastModificationTime() const;
    void SetLastModificationTime(double time);
    [[nodiscard]] double GetLastUsageTime() const;
    void SetLastUsageTime(double time);
    [[nodiscard]] SDI::DisplayAttributesC GetDisplayAttributes() const;
    void SetDisplayAttributes(const SDI::DisplayAttributesC& displayAttributes);
    [[nodiscard]] unsigned short GetStatus() const;
    // status = (status OR set) AND NOT clear: a bit in both ends cleared.
    void ModifyStatus(unsigned short set, unsigned short clear);

    // The code's attribute descriptors, owned by the code.
    [[nodiscard]] const DbCodeAttributeDescriptorSetC* GetCodeAttributeDescriptorSet() const;
    // A new code instance of this code: transient (the caller's) when asked
    // for or when this code is not stored; else a record of the code's job,
    // which must be open (20039), made in the calling task's transaction
    // (20047 without one), which owns it. Its attribute values are not made
    // here.
    [[nodiscard]] DbCodeInstanceC* CreateCodeInstance(bool transient);
};

}  // namespace ODM
