/*
 * Holds a chosen code with its attribute values as text, and turns them into job records and back.
 * SetCode and SetFromPoint load the texts, the page edits them, and readValue makes typed values
 * of them, once when they are checked and again when they are written. Store hangs the code on a
 * point and StoreFreeCode on a new free code record; both write through writeValues. Check before
 * storing: writeValues does not report a text it cannot read, it falls back to the default or
 * skips the attribute.
 */
#include "appframe/ABL_CodesStore.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbCodeAttributeDescriptorIterator.h"
#include "Api/ODM_DbCodeAttributeDescriptorSet.h"
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbCodeAttributeInstanceIterator.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbCodeInstanceIterator.h"
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFreeCode.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_ShowMessage.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace ABL {

namespace {

using VariantT = ODM::DbVariantC;
using ValueTypeT = VariantT::ValueTypeT;

constexpr long CODES_STORE_ERROR_BOX = 3;
constexpr unsigned long CODES_STORE_DB_ERROR = 9997;

// One character out for each UTF-16 unit in. A character outside ASCII becomes '?', which no
// number contains, so readValue refuses a number typed with such digits instead of misreading it.
std::string narrow(const StringC& text)
{
    std::string out;
    for (char16_t c : text.View()) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

bool isFlagType(ValueTypeT type) { return type == VariantT::ValueTypeT::VT_Boolean; }
bool isRealType(ValueTypeT type)
{
    return type == VariantT::ValueTypeT::VT_Float || type == VariantT::ValueTypeT::VT_Double;
}
// Relies on the order of the enumeration: the whole types must lie together from VT_Char to
// VT_ULong, as the limits table in readValue needs too.
bool isWholeType(ValueTypeT type)
{
    return type >= VariantT::ValueTypeT::VT_Char && type <= VariantT::ValueTypeT::VT_ULong;
}
bool isTextType(ValueTypeT type)
{
    return type == VariantT::ValueTypeT::VT_WString || type == VariantT::ValueTypeT::VT_ASCIIString;
}

// The value as the user reads and types it.
StringC textOf(const VariantT& value)
{
    const ValueTypeT type = value.GetValueType();
    StringC text;
    switch (type) {
    case ValueTypeT::VT_Char: (void)text.Format(u"%d", static_cast<int>(value.GetCharVal())); break;
    case ValueTypeT::VT_UChar: (void)text.Format(u"%u", static_cast<unsigned>(value.GetUCharVal())); break;
    case ValueTypeT::VT_Short: (void)text.Format(u"%d", static_cast<int>(value.GetShortVal())); break;
    case ValueTypeT::VT_UShort: (void)text.Format(u"%u", static_cast<unsigned>(value.GetUShortVal())); break;
    case ValueTypeT::VT_Long: (void)text.Format(u"%ld", static_cast<long>(value.GetLongVal())); break;
    case ValueTypeT::VT_ULong: (void)text.Format(u"%lu", static_cast<unsigned long>(value.GetULongVal())); break;
    case ValueTypeT::VT_Float: (void)text.Format(u"%g", static_cast<double>(value.GetFloatVal())); break;
    case ValueTypeT::VT_Double: (void)text.Format(u"%g", value.GetDoubleVal()); break;
    // Digits rather than words: readValue takes "1" and "0" back as the same flags.
    case ValueTypeT::VT_Boolean: text = StringC(value.GetBooleanVal() ? u"1" : u"0"); break;
    case ValueTypeT::VT_WString:
    case ValueTypeT::VT_ASCIIString: {
        unsigned length = 0;
        if (type == ValueTypeT::VT_WString) {
            const char16_t* wide = value.GetWStringVal(&length);
            text = StringC(std::u16string_view(wide != nullptr ? wide : u"", length));
        } else {
            char buffer[ODM::VariantC::kMaxStringLength + 1] = {};
            // Goes in as the room in the buffer, one less than its size to leave a terminator, and
            // is used afterwards as the length of the text.
            unsigned count = sizeof(buffer) - 1;
            value.CopyASCIIStringVal(buffer, count);
            text = StringC(std::u16string(buffer, buffer + count));
        }
        break;
    }
    // A value without a type, such as a missing default, gives an empty text.
    default: break;
    }
    return text;
}

// The entered text read as a value of the descriptor's type and kind;
// nothing when it is not one.
std::optional<VariantT> readValue(const ODM::DbCodeAttributeDescriptorC& descriptor, const StringC& entered)
{
    const ValueTypeT type = descriptor.GetValueType();
    const auto quantity = descriptor.GetPhysicalQuantityKind();
    StringC trimmed(entered);
    trimmed.Trim();
    const std::string text = narrow(trimmed);
    if (isTextType(type)) {
        // Measured on the text as entered, outer blanks included, because a wide text is stored
        // with them. An ASCII text is set from the trimmed and narrowed form.
        if (entered.GetLength() > ODM::VariantC::kMaxStringLength) {
            return std::nullopt;
        }
        VariantT value(type, quantity);
        value.SetWStringVal(entered.c_str(), ODM::VariantC::kUpToTerminator);
        if (type == ValueTypeT::VT_ASCIIString) {
            value.SetASCIIStringVal(text.c_str(), ODM::VariantC::kUpToTerminator);
        }
        return value;
    }
    // Needed before the parsers: on an empty text strtod and strtoll stop at once on the
    // terminator without an error, and it would pass as 0.
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // The parsers set errno on failure but do not clear it on success, so an old error would
    // refuse a good number.
    errno = 0;
    if (isFlagType(type)) {
        if (text == "1" || trimmed.Compare(StringC(u"Yes"), false) == 0) {
            return VariantT(type, true);
        }
        if (text == "0" || trimmed.Compare(StringC(u"No"), false) == 0) {
            return VariantT(type, false);
        }
        return std::nullopt;
    }
    if (isRealType(type)) {
        const double number = std::strtod(text.c_str(), &end);
        // The first test refuses trailing characters as in "12abc", the second a number beyond
        // double such as "1e999". "inf" and "nan" parse without an error and need the third.
        if (*end != '\0' || errno != 0 || !std::isfinite(number)) {
            return std::nullopt;
        }
        return type == ValueTypeT::VT_Float ? VariantT(type, static_cast<float>(number), quantity)
                                            : VariantT(type, number, quantity);
    }
    if (!isWholeType(type)) {
        return std::nullopt; // references are not entered by hand
    }
    // Base 10 is fixed, so "010" is ten and not octal, and "0x10" is refused at the 'x'.
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) {
        return std::nullopt;
    }
    struct LimitsT {
        long long low, high;
    };
    // The row number is the type's number in ValueTypeT, so the rows must follow that enumeration;
    // the first row just fills number 0. The test must come before the casts below: 300 for a
    // VT_UChar is refused by {0, 255}, where the cast would quietly make it 44.
    static constexpr LimitsT limits[] = {
        {0, 0}, {-128, 127}, {0, 255}, {-32768, 32767}, {0, 65535}, {INT32_MIN, INT32_MAX}, {0, UINT32_MAX},
    };
    if (number < limits[type].low || number > limits[type].high) {
        return std::nullopt;
    }
    VariantT value(type, quantity);
    switch (type) {
    case ValueTypeT::VT_Char: value.SetCharVal(static_cast<signed char>(number)); break;
    case ValueTypeT::VT_UChar: value.SetUCharVal(static_cast<unsigned char>(number)); break;
    case ValueTypeT::VT_Short: value.SetShortVal(static_cast<short>(number)); break;
    case ValueTypeT::VT_UShort: value.SetUShortVal(static_cast<unsigned short>(number)); break;
    case ValueTypeT::VT_Long: value.SetLongVal(static_cast<int32_t>(number)); break;
    default: value.SetULongVal(static_cast<uint32_t>(number)); break;
    }
    value.SetPhysicalQuantity(quantity);
    return value;
}

// Compared as the user reads them, not as typed: "007" entered for a whole number is read as 7,
// shown as "7", and so matches the item 7.
bool isChoice(ODM::DbCodeAttributeDescriptorC& descriptor, const VariantT& value)
{
    const StringC wanted = textOf(value);
    VariantT item;
    for (bool more = descriptor.GetFirstChoiceListItem(item); more; more = descriptor.GetNextChoiceListItem(item)) {
        if (textOf(item) == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

// Drops the texts typed so far, even when the same code is set again. A code that is not null is
// read from the job here, so the caller needs an open transaction; a null one just empties the
// object.
void CodesStoreC::SetCode(const ODM::DbCodeDescriptorRefC& code)
{
    m_code = code;
    m_attributes.clear();
    m_codeId.Empty();
    if (code.IsNull()) {
        return;
    }
    m_codeId = StringC(code->GetCodeId());
    ODM::DbCodeAttributeDescriptorIteratorC each;
    code->GetCodeAttributeDescriptorSet()->SetupIterator(nullptr, each);
    for (ODM::DbCodeAttributeDescriptorRefC descriptor; each.Next(descriptor);) {
        // The descriptor's own default goes before the value used last, which is offered just
        // where there is no default.
        const VariantT initial = descriptor->GetDefault().GetValueType() != ValueTypeT::VT_None
                                     ? descriptor->GetDefault()
                                     : descriptor->GetLastUsedValue();
        m_attributes.push_back({descriptor, textOf(initial)});
    }
}

// Takes the first code instance of the point and does not look at further ones; a point without a
// code clears the object.
void CodesStoreC::SetFromPoint(const ODM::DbAbstractPointRefC& point)
{
    ODM::DbCodeInstanceIteratorC instances;
    point->GetCodeInstanceSet()->SetupIterator(nullptr, instances);
    ODM::DbCodeInstanceRefC instance;
    if (!instances.Next(instance)) {
        SetCode(ODM::DbCodeDescriptorRefC());
        return;
    }
    // Lays out all attributes of the code with their initial texts first. The stored values then
    // replace theirs by descriptor id, and an attribute without a stored value keeps its initial
    // text.
    SetCode(instance->GetDescriptor());
    ODM::DbCodeAttributeInstanceIteratorC values;
    instance->GetCodeAttributeInstanceSet()->SetupIterator(nullptr, values);
    for (ODM::DbCodeAttributeInstanceRefC value; values.Next(value);) {
        const ODM::DbCodeAttributeDescriptorRefC descriptor = value->GetCodeAttributeDescriptor();
        for (AttributeT& attribute : m_attributes) {
            if (attribute.descriptor->GetUniqueId() == descriptor->GetUniqueId()) {
                attribute.text = textOf(value->GetAttributeValue());
            }
        }
    }
}

StringC CodesStoreC::GetAttributeName(unsigned index) const
{
    return index < m_attributes.size() ? StringC(m_attributes[index].descriptor->GetAttrDescrName()) : StringC();
}

const StringC& CodesStoreC::GetAttributeText(unsigned index) const
{
    // Static, because the method returns a reference that must stay valid after the call for an
    // index out of range.
    static const StringC none;
    return index < m_attributes.size() ? m_attributes[index].text : none;
}

void CodesStoreC::SetAttributeText(unsigned index, const StringC& text)
{
    if (index < m_attributes.size()) {
        m_attributes[index].text = text;
    }
}

std::optional<MsgDefC> CodesStoreC::CheckAttribute(unsigned index) const
{
    if (index >= m_attributes.size()) {
        return std::nullopt;
    }
    const AttributeT& attribute = m_attributes[index];
    ODM::DbCodeAttributeDescriptorC& descriptor = *attribute.descriptor.Ptr();
    const StringC name(descriptor.GetAttrDescrName());
    StringC trimmed(attribute.text);
    // Text types go on even when blank, since an empty text is a value for them and may still fail
    // the choice list or the compliance check.
    if (trimmed.Trim().IsEmpty() && !isTextType(descriptor.GetValueType())) {
        return std::nullopt; // no value: the default, if asked for, is stored
    }
    const std::optional<VariantT> value = readValue(descriptor, attribute.text);
    if (!value) {
        return MsgDefC(MSG_INVALID_VALUE, 0, name, attribute.text);
    }
    const unsigned short status = descriptor.GetCodeAttrDescrStatus();
    // A choice list decides alone: a value on it is accepted without the range check below.
    if ((status & ODM::DbCodeAttributeDescriptorC::SB_ChoiceList) != 0) {
        if (!isChoice(descriptor, *value)) {
            return MsgDefC(MSG_INVALID_VALUE, 0, name, attribute.text);
        }
        return std::nullopt;
    }
    // A trial instance that carries the value through the descriptor's own check; it is deleted
    // when the method ends.
    const std::unique_ptr<ODM::DbCodeAttributeInstanceC> probe(descriptor.CreateAttributeInstance(true));
    probe->SetAttributeValue(*value);
    if (probe->CheckComplianceWithDescriptor() == 3) {
        return MsgDefC(MSG_OUT_OF_RANGE, 0,
                       {name, attribute.text, textOf(descriptor.GetRangeFrom()), textOf(descriptor.GetRangeTo())});
    }
    return std::nullopt;
}

// True means that the code fits, in spite of the name, and no code fits too. The first refusal is
// shown and ends the check, so the user sees one message at a time.
bool CodesStoreC::CheckForMismatch() const
{
    if (m_code.IsNull()) {
        return true;
    }
    const long use = static_cast<long>(m_code->GetIntendedUse());
    if (use == USE_LINE || use == USE_AREA) {
        (void)ShowMessage(MsgDefC(MSG_NOT_POINT_CODE, 0, GetCodeId())); // acknowledged only
        return false;
    }
    for (unsigned i = 0; i < m_attributes.size(); ++i) {
        if (const std::optional<MsgDefC> refusal = CheckAttribute(i)) {
            (void)ShowMessage(*refusal); // acknowledged only
            return false;
        }
    }
    return true;
}

// Needs a code that is not null, which both callers make sure of, and their open transaction. Each
// text is read again here, so the result of an earlier check is not needed.
void CodesStoreC::writeValues(const ODM::DbCodeInstanceRefC& owner, double timeStamp)
{
    owner->SetLastEditTime(timeStamp);
    for (const AttributeT& attribute : m_attributes) {
        ODM::DbCodeAttributeDescriptorC& descriptor = *attribute.descriptor.Ptr();
        std::optional<VariantT> value = readValue(descriptor, attribute.text);
        // A blank or unreadable text is replaced by the default just where the descriptor requires
        // one.
        if (!value && (descriptor.GetCodeAttrDescrStatus() & ODM::DbCodeAttributeDescriptorC::SB_DefaultRequired) != 0) {
            value = descriptor.GetDefault();
        }
        if (!value) {
            continue; // no value entered: a value held before stays
        }
        ODM::DbCodeAttributeInstanceRefC stored;
        ODM::DbCodeAttributeInstanceIteratorC values;
        owner->GetCodeAttributeInstanceSet()->SetupIterator(nullptr, values);
        for (ODM::DbCodeAttributeInstanceRefC candidate; stored.IsNull() && values.Next(candidate);) {
            if (candidate->GetCodeAttributeDescriptor()->GetUniqueId() == attribute.descriptor->GetUniqueId()) {
                stored = candidate;
            }
        }
        // The value held for this attribute is overwritten if there is one, so storing again does
        // not pile up instances; otherwise a new one is made and tied to the owner.
        if (stored.IsNull()) {
            ODM::DbCodeAttributeInstanceC* made = descriptor.CreateAttributeInstance(false);
            made->SetCodeInstance(owner);
            stored = ODM::DbCodeAttributeInstanceRefC(made);
        }
        stored->SetAttributeValue(*value);
        // SetCode offers this value the next time the code is chosen, if the descriptor has no
        // default.
        descriptor.SetLastUsedValue(*value);
    }
    m_code->SetLastUsageTime(timeStamp);
}

// Having no code is a success that writes nothing. The database parameter is not used, as the
// records are reached through the point and the code.
bool CodesStoreC::Store(ODM::DbDatabaseC*, const ODM::DbAbstractPointRefC& point, double timeStamp)
{
    if (m_code.IsNull()) {
        return true;
    }
    // An error can strike after some records were made or changed. They are not undone here, so on
    // false the caller has to abort its transaction.
    try {
        // A point holds a code once: measured again with it, its instance
        // takes the new values.
        ODM::DbCodeInstanceRefC owner;
        ODM::DbCodeInstanceIteratorC held;
        point->GetCodeInstanceSet()->SetupIterator(nullptr, held);
        for (ODM::DbCodeInstanceRefC instance; owner.IsNull() && held.Next(instance);) {
            if (instance->GetDescriptor()->GetUniqueId() == m_code->GetUniqueId()) {
                owner = instance;
            }
        }
        if (owner.IsNull()) {
            ODM::DbCodeInstanceC* instance = m_code->CreateCodeInstance(false);
            instance->SetOwner(point);
            owner = ODM::DbCodeInstanceRefC(instance);
        }
        writeValues(owner, timeStamp);
        return true;
    } catch (const ODM::DbErrorC& error) {
        (void)ShowMessageBox(CODES_STORE_ERROR_BOX, CODES_STORE_DB_ERROR, DBErrorMsgInfoC(error));
        return false;
    }
}

// Makes a new free code record at each call, so storing the same code twice leaves two records,
// where Store would reuse the point's instance.
bool CodesStoreC::StoreFreeCode(ODM::DbDatabaseC* database, const ODM::DbApplicationRefC& application,
                                double timeStamp)
{
    if (m_code.IsNull()) {
        return true;
    }
    try {
        ODM::DbFreeCodeC* free = ODM::DbFreeCodeC::CreateFreeCode(database);
        free->SetTimeStamp(timeStamp);
        free->SetCreatorApplication(application);
        ODM::DbCodeInstanceC* instance = m_code->CreateCodeInstance(false);
        // The free code takes the place the point has in Store as owner of the instance; from here
        // on both paths are the same.
        instance->SetOwner(ODM::DbFreeCodeRefC(free));
        writeValues(ODM::DbCodeInstanceRefC(instance), timeStamp);
        return true;
    } catch (const ODM::DbErrorC& error) {
        (void)ShowMessageBox(CODES_STORE_ERROR_BOX, CODES_STORE_DB_ERROR, DBErrorMsgInfoC(error));
        return false;
    }
}

} // namespace ABL
