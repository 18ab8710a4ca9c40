/*
 * Keeps the values of one code attribute together with the one kind, a value type and a quantity,
 * that they are meant to share. The value setters and the choice list go through takeKindOf, so
 * the typed value given last decides the kind and nothing is compared at that point.
 * checkConsistency does the comparing, against the status bits and the kind. peekValueContainer
 * writes the values under short keys, and the loading constructor reads the same keys back and
 * refuses values that fail the check.
 */
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"

#include <array>
#include <string>

namespace ODM {

namespace {

constexpr const char* kCodeAttributeDescriptorSource = "DataBase/ODB/Odb_Ool/ODM_CodeAttributeDescriptor";
constexpr const char* kContainerName = "CodeAttributeDescriptorC";
constexpr const char* kAttributeConstructorLimit = "CodeAttributeDescriptorC::CodeAttributeDescriptorC()\n"
                                          "String attribute 'm_wstrAttrDescrName' has max size "
                                          "'MAX_ATTR_DESCR_NAME_SIZE'\n";

// An untyped variant stands for "no value" throughout: it is not stored, sets no kind and counts
// as missing where a status bit requires it.
bool isTyped(const VariantC& value)
{
    return value.getValueType() != VariantC::VT_None;
}

// Index 0 gives "_0" and index 12 gives "_12", without padding. Loading and storing both build
// their keys here, so a change of form would leave stored lists unread.
std::string choiceKey(std::size_t index)
{
    return "_" + std::to_string(index);
}

}  // namespace

CodeAttributeDescriptorC::CodeAttributeDescriptorC(const char16_t* name)
{
    takeText(m_wstrAttrDescrName, name, kAttributeConstructorLimit, kCodeAttributeDescriptorSource, __LINE__);
}

// The cursor is not copied, so a copy starts at kAtEnd wherever the source stands.
CodeAttributeDescriptorC::CodeAttributeDescriptorC(const CodeAttributeDescriptorC& other)
    : PersistentObjectT(other),
      m_codeDescriptor(keptForCopy(other.m_codeDescriptor)),
      m_wstrAttrDescrName(other.m_wstrAttrDescrName),
      m_status(other.m_status),
      m_valueType(other.m_valueType),
      m_quantity(other.m_quantity),
      m_rangeFrom(other.m_rangeFrom),
      m_rangeTo(other.m_rangeTo),
      m_default(other.m_default),
      m_lastUsed(other.m_lastUsed),
      m_choiceList(other.m_choiceList)
{
}

CodeAttributeDescriptorC::CodeAttributeDescriptorC(const ObjectIdC& storedId, const char16_t* name, uint16_t status,
                                                   std::unique_ptr<GenericResultC> container,
                                                   const d_RefC<CodeDescriptorC>& codeDescriptor)
    : PersistentObjectT(storedId), m_codeDescriptor(codeDescriptor), m_status(status)
{
    takeText(m_wstrAttrDescrName, name, kAttributeConstructorLimit, kCodeAttributeDescriptorSource, __LINE__);
    // Without a container there is nothing to load; the kind stays VT_None and the consistency
    // check at the end is not reached.
    if (container == nullptr) {
        return;
    }
    // A stored value brings its kind along, a quantity kind of 0 too.
    const auto load = [this, &container](const std::string& key, VariantC& value) {
        // A missing key leaves the kind alone, and the false result is what ends the choice list
        // loop below.
        if (!container->getVariant(key.c_str(), value)) {
            return false;
        }
        if (isTyped(value)) {
            m_valueType = value.getValueType();
            m_quantity = value.getPhysicalQuantity();
        }
        return true;
    };
    // The members are filled directly because the setters would mark the object modified. Each
    // typed value overwrites the kind of the one before, so a mixture shows up in the check at the
    // end.
    load("_rf", m_rangeFrom);
    load("_rt", m_rangeTo);
    load("_d", m_default);
    load("_lu", m_lastUsed);
    VariantC item;
    // The list size is also the index of the next key: with "_0" and "_1" present and "_2"
    // missing, the loop stops at two items. Keys after a gap are not read.
    while (load(choiceKey(m_choiceList.size()), item)) {
        // A list the setters would not have let grow this far.
        if (m_choiceList.size() == MAX_NUMBER_OF_CHOICE_LIST_ITEMS) {
            DbErrorC::throwSpecializedError(20031, "", "", kCodeAttributeDescriptorSource, __LINE__);
        }
        m_choiceList.push_back(item);
    }
    // This has to come last, since it needs the status bits, all the values and the final kind.
    if (checkConsistency() != CC_Consistent) {
        DbErrorC::throwSpecializedError(20025, "", "", kCodeAttributeDescriptorSource, __LINE__);
    }
}

CodeAttributeDescriptorC& CodeAttributeDescriptorC::operator=(const CodeAttributeDescriptorC& other)
{
    if (&other != this) {
        // This runs before any member changes, so if it throws, the target still has its old
        // values.
        beginAssignment({&other.m_codeDescriptor}, kCodeAttributeDescriptorSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_codeDescriptor = other.m_codeDescriptor;
        m_wstrAttrDescrName = other.m_wstrAttrDescrName;
        m_status = other.m_status;
        m_valueType = other.m_valueType;
        m_quantity = other.m_quantity;
        m_rangeFrom = other.m_rangeFrom;
        m_rangeTo = other.m_rangeTo;
        m_default = other.m_default;
        m_lastUsed = other.m_lastUsed;
        m_choiceList = other.m_choiceList;
        m_cursor = kAtEnd;
    }
    return *this;
}

CodeAttributeDescriptorC::~CodeAttributeDescriptorC()
{
    // The call belongs in this destructor: by the time the base destructor runs, the members of
    // this class are already destroyed.
    record_before_image();
}

void CodeAttributeDescriptorC::setAttrDescrName(const char16_t* name)
{
    assignText(m_wstrAttrDescrName, name,
               "CodeAttributeDescriptorC::setAttrDescrName()\n"
               "String attribute 'm_wstrAttrDescrName' has max size 'MAX_ATTR_DESCR_NAME_SIZE'\n",
               kCodeAttributeDescriptorSource, __LINE__);
}

void CodeAttributeDescriptorC::setCodeDescriptor(const d_RefC<CodeDescriptorC>& codeDescriptor)
{
    assignReference(m_codeDescriptor, codeDescriptor, "", kCodeAttributeDescriptorSource, __LINE__);
}

void CodeAttributeDescriptorC::modifyCodeAttrDescrStatus(uint16_t set, uint16_t clear)
{
    // A bit can be set before the value it requires is there; checkConsistency reports the gap.
    modifyStatusWord<uint32_t>(m_status, set, clear);
}

void CodeAttributeDescriptorC::takeKindOf(const VariantC& value)
{
    if (!isTyped(value)) {
        return;
    }
    m_valueType = value.getValueType();
    // A value without a quantity keeps the earlier one. After a range start with a quantity, a
    // default without one leaves m_quantity as it was, and checkConsistency then answers
    // CC_QuantityDiffers for the default.
    if (value.getPhysicalQuantity() != VariantC::PQ_None) {
        m_quantity = value.getPhysicalQuantity();
    }
}

void CodeAttributeDescriptorC::assignVariant(VariantC& attribute, const VariantC& value)
{
    mark_modified();
    takeKindOf(value);
    // An untyped value empties the attribute, but the kind taken from earlier values stays.
    attribute = value;
}

void CodeAttributeDescriptorC::setRangeFrom(const VariantC& value)
{
    assignVariant(m_rangeFrom, value);
}

void CodeAttributeDescriptorC::setRangeTo(const VariantC& value)
{
    assignVariant(m_rangeTo, value);
}

void CodeAttributeDescriptorC::setDefault(const VariantC& value)
{
    assignVariant(m_default, value);
}

void CodeAttributeDescriptorC::setLastUsedValue(const VariantC& value)
{
    assignVariant(m_lastUsed, value);
}

void CodeAttributeDescriptorC::append2ChoiceList(const VariantC& value)
{
    if (!isTyped(value)) {
        return;
    }
    // The limit is tested before mark_modified, so a refused item leaves the descriptor unmodified
    // and its kind unchanged.
    if (m_choiceList.size() >= MAX_NUMBER_OF_CHOICE_LIST_ITEMS) {
        DbErrorC::throwSpecializedError(20031, "", "", kCodeAttributeDescriptorSource, __LINE__);
    }
    mark_modified();
    takeKindOf(value);
    m_choiceList.push_back(value);
}

void CodeAttributeDescriptorC::clearChoiceList()
{
    mark_modified();
    m_choiceList.clear();
    // An old index would point into a list that no longer exists, and could land in the middle of
    // a new one.
    m_cursor = kAtEnd;
}

bool CodeAttributeDescriptorC::getFirstChoiceListItem(VariantC& out)
{
    if (m_choiceList.empty()) {
        m_cursor = kAtEnd;
        return false;
    }
    m_cursor = 0;
    out = m_choiceList.front();
    return true;
}

bool CodeAttributeDescriptorC::getNextChoiceListItem(VariantC& out)
{
    // This test must precede the increment: kAtEnd is SIZE_MAX, so adding one would wrap to 0 and
    // start the list again.
    if (m_cursor == kAtEnd) {
        return false;
    }
    ++m_cursor;
    // With three items the cursor goes 0, 1, 2 and then 3, which becomes kAtEnd. From there only
    // getFirstChoiceListItem starts again, even if items are appended.
    if (m_cursor >= m_choiceList.size()) {
        m_cursor = kAtEnd;
        return false;
    }
    out = m_choiceList[m_cursor];
    return true;
}

// Missing values are reported before differing kinds, and the first failure decides the result.
CodeAttributeDescriptorC::ConsistencyCheckResulT CodeAttributeDescriptorC::checkConsistency() const
{
    if ((m_status & SB_ChoiceList) != 0 && m_choiceList.empty()) {
        return CC_ChoiceListEmpty;
    }
    if ((m_status & SB_Range) != 0) {
        if (!isTyped(m_rangeFrom) || !isTyped(m_rangeTo)) {
            return CC_RangeIncomplete;
        }
        // Only the quantities of the two bounds are compared here; their value types are tested
        // below against the common kind.
        if (m_rangeFrom.getPhysicalQuantity() != m_rangeTo.getPhysicalQuantity()) {
            return CC_QuantityDiffers;
        }
    }
    if ((m_status & SB_DefaultRequired) != 0 && !isTyped(m_default)) {
        return CC_DefaultMissing;
    }
    if ((m_status & SB_LastUsedRequired) != 0 && !isTyped(m_lastUsed)) {
        return CC_LastUsedMissing;
    }
    if (m_valueType == VariantC::VT_None) {
        return CC_Consistent;
    }
    const auto kindOf = [this](const VariantC& value) {
        if (value.getValueType() != m_valueType) {
            return CC_ValueTypeDiffers;
        }
        return value.getPhysicalQuantity() != m_quantity ? CC_QuantityDiffers : CC_Consistent;
    };
    // Values are tested even when their status bit is off. If a number is set as range start and
    // then a text as default, the kind is text and the range start gives CC_ValueTypeDiffers.
    for (const VariantC* value : {&m_rangeFrom, &m_rangeTo, &m_default, &m_lastUsed}) {
        if (isTyped(*value) && kindOf(*value) != CC_Consistent) {
            return kindOf(*value);
        }
    }
    for (const VariantC& item : m_choiceList) {
        if (kindOf(item) != CC_Consistent) {
            return kindOf(item);
        }
    }
    return CC_Consistent;
}

CodeAttributeInstanceC* CodeAttributeDescriptorC::createAttributeInstance(bool transient)
{
    d_DatabaseC* database = databaseForNewObject(*this, transient, kCodeAttributeDescriptorSource, __LINE__);
    auto* instance = new (database, "CodeAttributeInstanceC") CodeAttributeInstanceC();
    // A default that is present without its status bit is not copied. The code instance reference
    // is left for the caller to set.
    if ((m_status & SB_DefaultRequired) != 0) {
        instance->setAttributeValue(m_default);
    }
    instance->setCodeAttributeDescriptor(d_RefC<CodeAttributeDescriptorC>(this));
    return instance;
}

std::unique_ptr<GenericResultC> CodeAttributeDescriptorC::peekValueContainer() const
{
    if (m_valueType == VariantC::VT_None) {
        return nullptr;
    }
    if (m_choiceList.size() > MAX_NUMBER_OF_CHOICE_LIST_ITEMS) {
        DbErrorC::throwSpecializedError(20031,
                                        "CodeAttributeDescriptorC::peekValueContainer()\n"
                                        "The ChoiceList has max size 'MAX_NUMBER_OF_CHOICE_LIST_ITEMS'\n",
                                        "", kCodeAttributeDescriptorSource, __LINE__);
    }
    std::unique_ptr<GenericResultC> container;
    // The container is made with the first value stored, so a descriptor whose values were all
    // emptied yields null even though it still has a kind.
    const auto store = [&container](const std::string& key, const VariantC& value) {
        if (container == nullptr) {
            container = std::make_unique<GenericResultC>(kContainerName, GenericResultC::kDefaultCapacity);
        }
        container->fW_setVariantIntern(key.c_str(), value);
    };
    const std::array<std::pair<const char*, const VariantC*>, 4> values = {
        {{"_rf", &m_rangeFrom}, {"_rt", &m_rangeTo}, {"_d", &m_default}, {"_lu", &m_lastUsed}}};
    for (const auto& [key, value] : values) {
        if (isTyped(*value)) {
            store(key, *value);
        }
    }
    // Items are numbered from 0 without gaps, as the loading constructor stops at the first
    // missing key.
    for (std::size_t i = 0; i < m_choiceList.size(); ++i) {
        store(choiceKey(i), m_choiceList[i]);
    }
    return container;
}

// Drops the reference and the values without mark_modified; name, status and kind stay as they
// are.
void CodeAttributeDescriptorC::release_owned_parts()
{
    m_codeDescriptor.clear();
    m_rangeFrom = VariantC();
    m_rangeTo = VariantC();
    m_default = VariantC();
    m_lastUsed = VariantC();
    m_choiceList.clear();
    m_cursor = kAtEnd;
}

bool CodeAttributeDescriptorC::sync_references()
{
    return d_Ref_AnyC::sync_object_ids({&m_codeDescriptor});
}

}  // namespace ODM
