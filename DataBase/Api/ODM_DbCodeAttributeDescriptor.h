#pragma once
// The record of one attribute that the instances of a code carry: its name
// (at most 32 characters), its code descriptor, the kind of value it takes
// (a value type and a physical quantity kind, which follow the values it
// is given), a value range, a default, the value used last and a choice
// list of at most 100 values. Status bits say which of these must be
// there: 0x01 a choice list, 0x02 a range, 0x40 a default, 0x80 a last used
// value; CheckConsistency tells the first rule the values break, and the
// job refuses to store a descriptor that breaks one, so that every stored
// descriptor reads back.
//
// Assigning one record to another marks a stored target modified and
// refuses (20015) a code descriptor of another job than the target's, as
// the setter does.
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbVariant.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"

#include <cstdint>

namespace ODM {

class DbCodeAttributeDescriptorC;
class DbCodeAttributeDescriptorRefC;
class DbCodeAttributeDescriptorExtentC;
class DbCodeAttributeDescriptorIteratorC;
class DbCodeAttributeDescriptorSortCriterionC;
class DbCodeAttributeDescriptorFilterC;
class DbCodeAttributeDescriptorFilterListC;
class DbCodeAttributeInstanceC;

struct DbCodeAttributeDescriptorKindT {
    using Impl = CodeAttributeDescriptorC;
    using Record = DbCodeAttributeDescriptorC;
    using Ref = DbCodeAttributeDescriptorRefC;
    using Extent = DbCodeAttributeDescriptorExtentC;
    using Iterator = DbCodeAttributeDescriptorIteratorC;
    using SortCriterion = DbCodeAttributeDescriptorSortCriterionC;
    using Filter = DbCodeAttributeDescriptorFilterC;
    using FilterList = DbCodeAttributeDescriptorFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_CodeAttributeDescriptorList;
    static constexpr const char* c_name = "CodeAttributeDescriptor";
};

class DbCodeAttributeDescriptorC : public DbRecordT<DbCodeAttributeDescriptorKindT> {
public:
    using ConsistencyCheckResulT = CodeAttributeDescriptorC::ConsistencyCheckResulT;
    using enum CodeAttributeDescriptorC::ConsistencyCheckResulT;
    using StatusBitsT = CodeAttributeDescriptorC::StatusBitsT;
    using enum CodeAttributeDescriptorC::StatusBitsT;
    // By unique id or by code descriptor; any other key sorts by unique id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_CodeDescriptor = 1 };

    static constexpr unsigned MAX_ATTR_DESCR_NAME_SIZE = CodeAttributeDescriptorC::MAX_ATTR_DESCR_NAME_SIZE;
    static constexpr unsigned MAX_NUMBER_OF_CHOICE_LIST_ITEMS =
        CodeAttributeDescriptorC::MAX_NUMBER_OF_CHOICE_LIST_ITEMS;

    using DbRecordT::DbRecordT;
    DbCodeAttributeDescriptorC() = default;
    // A name over 32 characters raises 20027; a null name is the empty one.
    explicit DbCodeAttributeDescriptorC(const char16_t* name);
    DbCodeAttributeDescriptorC(const DbCodeAttributeDescriptorC& other) = default;
    DbCodeAttributeDescriptorC& operator=(const DbCodeAttributeDescriptorC& other) = default;
    ~DbCodeAttributeDescriptorC() override = default;

    // A new descriptor of the job, empty or as a copy of `source` (a code
    // descriptor of another job left null): 30018 when the job is not open
    // for writing, 20047 without an active transaction of the calling task.
    // The descriptor owns the handle.
    static DbCodeAttributeDescriptorC* CreateCodeAttributeDescriptor(DbDatabaseC* database);
    static DbCodeAttributeDescriptorC* CreateCodeAttributeDescriptor(DbDatabaseC* database,
                                                                     DbCodeAttributeDescriptorC* source);

    [[nodiscard]] const char16_t* GetAttrDescrName() const;
    // More than 32 characters raise 20027 and keep the old name.
    void SetAttrDescrName(const char16_t* name);
    [[nodiscard]] unsigned short GetCodeAttrDescrStatus() const;
    // status = (status OR set) AND NOT clear: a bit in both ends cleared.
    void ModifyCodeAttrDescrStatus(unsigned short set, unsigned short clear);
    [[nodiscard]] DbCodeDescriptorRefC GetCodeDescriptor() const;
    // 20015, nothing changed, for a code of another job than the
    // descriptor's.
    void SetCodeDescriptor(const DbCodeDescriptorRefC& codeDescriptor);
    [[nodiscard]] DbVariantC::ValueTypeT GetValueType() const;
    [[nodiscard]] DbVariantC::PhysicalQuantityKindT GetPhysicalQuantityKind() const;

    // The first rule the values break: 3 a required choice list is empty,
    // 4 a required range end is empty, 2 the range ends differ in kind, 5 a
    // required default or 6 a required last used value is empty; then 1 a
    // value of another type or 2 of another kind than the descriptor's; else
    // 0.
    [[nodiscard]] ConsistencyCheckResulT CheckConsistency() const;

    // Copies. A value given that has a type sets the descriptor's type, and
    // a kind other than 0 its kind; an empty value empties the slot.
    [[nodiscard]] DbVariantC GetRangeFrom() const;
    void SetRangeFrom(const DbVariantC& value);
    [[nodiscard]] DbVariantC GetRangeTo() const;
    void SetRangeTo(const DbVariantC& value);
    [[nodiscard]] DbVariantC GetDefault() const;
    void SetDefault(const DbVariantC& value);
    [[nodiscard]] DbVariantC GetLastUsedValue() const;
    void SetLastUsedValue(const DbVariantC& value);

    void ClearChoiceList();
    // An empty value is ignored (also on a full list); a 101st item raises
    // 20031. The type and kind follow the value as for the slots above.
    void Append2ChoiceList(const DbVariantC& value);
    // The cursor to the first item, copied out; false for an empty list.
    [[nodiscard]] bool GetFirstChoiceListItem(DbVariantC& item);
    // The cursor one on and the item there copied out; false, `item`
    // unchanged, when it was or now is at the end.
    [[nodiscard]] bool GetNextChoiceListItem(DbVariantC& item);

    // The values as the job stores them, a block of type
    // "CodeAttributeDescriptorC" under "_rf", "_rt", "_d", "_lu" and "_0"
    // onwards for the choice list, owned by the caller; null when the
    // descriptor has no type or no value is set.
    [[nodiscard]] DbGenericResultC* PeekValueContainer() const;

    // A new value of this attribute, with a copy of the default when status
    // bit 0x40 asks for one: transient (the caller's) when asked for or when
    // this descriptor is not stored; else a record of the descriptor's job,
    // which must be open (20039), made in the calling task's transaction
    // (20047 without one), which owns it.
    [[nodiscard]] DbCodeAttributeInstanceC* CreateAttributeInstance(bool transient);
};

}  // namespace ODM
