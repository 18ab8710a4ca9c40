#pragma once
// One attribute that the instances of a code carry: its name, its code
// descriptor, the kind of value it takes (a value type and a quantity kind,
// taken from the values it is given), a range, a default, the value used
// last and a choice list. Status bits say which of these must be there:
// 0x01 a choice list, 0x02 a range, 0x40 a default, 0x80 a last used
// value. The descriptor checks itself (checkConsistency), and the storage
// refuses to write one that is not consistent.
//
// The four values and the choice list are stored as one value container (a
// generic result named "CodeAttributeDescriptorC"): "_rf", "_rt", "_d",
// "_lu" and "_0" to "_99" for the choice list items.
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_WString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ODM {

class CodeAttributeDescriptorC : public PersistentObjectT<CodeAttributeDescriptorC> {
public:
    static constexpr unsigned MAX_ATTR_DESCR_NAME_SIZE = 32;
    static constexpr std::size_t MAX_NUMBER_OF_CHOICE_LIST_ITEMS = 100;
    // The storage sorts attribute descriptors by unique id (0) or by code
    // descriptor (1).
    static constexpr int32_t c_sortKeyCount = 2;
    static constexpr int32_t c_codeDescriptorSortKey = 1;

    enum StatusBitsT : uint16_t {
        SB_ChoiceList = 0x01,
        SB_Range = 0x02,
        SB_DefaultRequired = 0x40,
        SB_LastUsedRequired = 0x80,
    };
    enum ConsistencyCheckResulT : int32_t {
        CC_Consistent = 0,
        CC_ValueTypeDiffers = 1,
        CC_QuantityDiffers = 2,
        CC_ChoiceListEmpty = 3,
        CC_RangeIncomplete = 4,
        CC_DefaultMissing = 5,
        CC_LastUsedMissing = 6,
    };

    CodeAttributeDescriptorC() = default;
    // A name over MAX_ATTR_DESCR_NAME_SIZE characters: 20027, no object.
    explicit CodeAttributeDescriptorC(const char16_t* name);
    CodeAttributeDescriptorC(const CodeAttributeDescriptorC& other);
    // As the mapper loads it: the values come from the container (null:
    // none), which the descriptor takes over; a name over the limit is
    // 20027, a choice list over MAX_NUMBER_OF_CHOICE_LIST_ITEMS 20031 and
    // values that are not consistent 20025 - no object in each case.
    CodeAttributeDescriptorC(const ObjectIdC& storedId, const char16_t* name, uint16_t status,
                             std::unique_ptr<GenericResultC> container, const d_RefC<CodeDescriptorC>& codeDescriptor);
    // Marks a stored target modified; 20015 for a code descriptor of
    // another job. The cursor goes to the end of the choice list.
    CodeAttributeDescriptorC& operator=(const CodeAttributeDescriptorC& other);
    ~CodeAttributeDescriptorC() override;

    const char16_t* getAttrDescrName() const { return m_wstrAttrDescrName.wcstr(); }
    void setAttrDescrName(const char16_t* name);
    d_RefC<CodeDescriptorC> getCodeDescriptor() const { return m_codeDescriptor; }
    void setCodeDescriptor(const d_RefC<CodeDescriptorC>& codeDescriptor);
    uint16_t getCodeAttrDescrStatus() const { return static_cast<uint16_t>(m_status); }
    void modifyCodeAttrDescrStatus(uint16_t set, uint16_t clear);
    VariantC::ValueTypeT getValueType() const { return m_valueType; }
    VariantC::PhysicalQuantityKindT getPhysicalQuantityKind() const { return m_quantity; }

    // A typed value given sets the value type (and a quantity kind other
    // than 0); no check against the other values here.
    VariantC getRangeFrom() const { return m_rangeFrom; }
    void setRangeFrom(const VariantC& value);
    VariantC getRangeTo() const { return m_rangeTo; }
    void setRangeTo(const VariantC& value);
    VariantC getDefault() const { return m_default; }
    void setDefault(const VariantC& value);
    VariantC getLastUsedValue() const { return m_lastUsed; }
    void setLastUsedValue(const VariantC& value);

    // An untyped value is ignored; 20031 once the list holds
    // MAX_NUMBER_OF_CHOICE_LIST_ITEMS. The cursor does not move.
    void append2ChoiceList(const VariantC& value);
    void clearChoiceList();
    // The cursor to the first item; false for an empty list.
    [[nodiscard]] bool getFirstChoiceListItem(VariantC& out);
    // The cursor one on; false when it was or now is at the end.
    [[nodiscard]] bool getNextChoiceListItem(VariantC& out);

    // The first rule the values break, or CC_Consistent.
    [[nodiscard]] ConsistencyCheckResulT checkConsistency() const;
    // A new attribute instance of this attribute, with a copy of the
    // default when one is required: transient (the caller's) when asked
    // for or when this descriptor belongs to no job, else created in this
    // descriptor's job, which must be open (20039).
    [[nodiscard]] CodeAttributeInstanceC* createAttributeInstance(bool transient);
    // The value container of the typed values (the caller's), null when
    // there is none; 20031 for a choice list over its limit, 20020 for
    // values beyond the container's budget.
    [[nodiscard]] std::unique_ptr<GenericResultC> peekValueContainer() const;

    void release_owned_parts() override;
    bool sync_references() override;

private:
    // A typed value sets the value type and a non-zero quantity kind.
    void takeKindOf(const VariantC& value);
    void assignVariant(VariantC& attribute, const VariantC& value);

    d_RefC<CodeDescriptorC> m_codeDescriptor;
    WStringC<MAX_ATTR_DESCR_NAME_SIZE> m_wstrAttrDescrName;
    // Sixteen flag bits, kept in a word of 32 as the job keeps them.
    uint32_t m_status = 0;
    VariantC::ValueTypeT m_valueType = VariantC::VT_None;
    VariantC::PhysicalQuantityKindT m_quantity = VariantC::PQ_None;
    VariantC m_rangeFrom;
    VariantC m_rangeTo;
    VariantC m_default;
    VariantC m_lastUsed;
    std::vector<VariantC> m_choiceList;
    // The choice-list item the cursor stands on, or kAtEnd (which appending
    // leaves as it is).
    static constexpr std::size_t kAtEnd = SIZE_MAX;
    std::size_t m_cursor = kAtEnd;
};

}  // namespace ODM
