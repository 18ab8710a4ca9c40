/*
 * Holds one value as a type tag beside a union for numbers and reference ids, two string members
 * and a reference for objects without a number. The value setters go through changeType, which
 * drops what the old value left behind, before they write the new one; the typed getters go
 * through checkType before they read. serialize, deserialize and getPayloadSize each switch over
 * the type and have to agree on the width of every value. Refused input and failed string
 * allocations leave through raiseVariantError as library errors, as a rule before the held value
 * is touched.
 */
#include "ODB/Odb_Ool/ODM_Variant.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"

#include <algorithm>
#include <new>

namespace ODM {

namespace {

constexpr const char* kVariantSource = "DataBase/ODB/Odb_Ool/ODM_Variant";

// Does not return, so callers need no value or break behind it. The line comes in as a parameter
// because __LINE__ used in here would name this function instead of the place that refused the
// value.
[[noreturn]] void raiseVariantError(unsigned long code, unsigned long line, const char* message = "")
{
    DbErrorC::throwSpecializedError(code, message, "", kVariantSource, line);
}

// Characters of a string setter's text: `count`, or up to the terminator
// for kUpToTerminator; the stored string ends at its first zero either way.
template <class Char>
std::size_t takenLength(const Char* text, uint32_t count)
{
    std::size_t length = 0;
    // The count is tested before the character is read, so a buffer of exactly `count` characters
    // needs no terminator. Count 3 of "abcdef" gives 3; count 4 of "ab", zero, "c" gives 2.
    while ((count == VariantC::kUpToTerminator || length < count) && text[length] != 0) {
        ++length;
        // One character over the limit is enough for the setters to refuse the text, so a text of
        // 1000 characters is scanned only until the result is 256.
        if (length > VariantC::kMaxStringLength) {
            break;
        }
    }
    return length;
}

template <class String>
void copyOut(const String& text, typename String::value_type* destination, uint32_t& length)
{
    // `length` comes in as the room in the destination and leaves as the full string length. For
    // "abcde", room 3 copies "abc" and room 5 copies all five, both without a terminator; room 8
    // copies five and puts a zero at index 5. The result is 5 in each case.
    const std::size_t copied = std::min<std::size_t>(length, text.size());
    std::copy_n(text.data(), copied, destination);
    if (text.size() < length) {
        destination[copied] = 0;
    }
    length = static_cast<uint32_t>(text.size());
}

} // namespace

VariantC::VariantC() = default;

VariantC::VariantC(ValueTypeT type, PhysicalQuantityKindT quantity)
{
    // The enum has a fixed 32-bit base, so a cast can bring in any number; both ends are tested.
    if (type < VT_None || type > kLastValueType) {
        raiseVariantError(20025, __LINE__);
    }
    setPhysicalQuantity(quantity);
    // Setting the tag completes the value: the member initializers already made the number 0, the
    // strings empty and the reference null.
    m_type = type;
}

VariantC::VariantC(const char* text, uint32_t count)
{
    setASCIIStringVal(text, count);
}

VariantC::VariantC(const char16_t* text, uint32_t count)
{
    setWStringVal(text, count);
}

// The members start with their defaults and are then filled by the assignment, so a copy that runs
// out of memory raises 10001 here too.
VariantC::VariantC(const VariantC& other) : API::ImplObjectC(other)
{
    *this = other;
}

VariantC& VariantC::operator=(const VariantC& other)
{
    if (this == &other) {
        return *this;
    }
    try {
        m_wide = other.m_wide;
        m_narrow = other.m_narrow;
    } catch (const std::bad_alloc&) {
        raiseVariantError(10001, __LINE__);
    }
    m_value = other.m_value;
    m_type = other.m_type;
    m_quantity = other.m_quantity;
    // The counted size belongs to the copied value, so it can be taken over, including the -1 for
    // not yet counted.
    m_payloadSize = other.m_payloadSize;
    m_database = other.m_database;
    m_unnumbered = other.m_unnumbered;
    return *this;
}

void VariantC::setPhysicalQuantity(PhysicalQuantityKindT quantity)
{
    // Tested before the member is written, so a refused quantity leaves the old one. Without the
    // test 300 would be cut to 44 by the one-byte cast in serialize.
    if (quantity < 0 || quantity > kLastQuantity) {
        raiseVariantError(20006, __LINE__, "A physical quantity is stored in one byte (0 to 255).\n");
    }
    m_quantity = quantity;
}

// Both the type and the quantity are checked before a setter runs, so the value is written only
// when nothing can be refused any more.
void VariantC::setReal(ValueTypeT type, double real, PhysicalQuantityKindT quantity)
{
    if (type != VT_Float && type != VT_Double) {
        raiseVariantError(20025, __LINE__, "A floating-point number is held as a float or a double only.\n");
    }
    setPhysicalQuantity(quantity);
    if (type == VT_Float) {
        setFloatVal(static_cast<float>(real));
    } else {
        setDoubleVal(real);
    }
}

// The number is converted by a plain cast with no range check: 300 held as VT_UChar becomes 44.
// Only the Boolean is tested against 0 instead, so 256 is true and not the 0 its low byte would
// give.
void VariantC::setInteger(ValueTypeT type, int64_t integer, PhysicalQuantityKindT quantity)
{
    switch (type) {
    case VT_Char: setCharVal(static_cast<int8_t>(integer)); break;
    case VT_UChar: setUCharVal(static_cast<uint8_t>(integer)); break;
    case VT_Short: setShortVal(static_cast<int16_t>(integer)); break;
    case VT_UShort: setUShortVal(static_cast<uint16_t>(integer)); break;
    case VT_Long: setLongVal(static_cast<int32_t>(integer)); break;
    case VT_ULong: setULongVal(static_cast<uint32_t>(integer)); break;
    case VT_Float: setFloatVal(static_cast<float>(integer)); break;
    case VT_Double: setDoubleVal(static_cast<double>(integer)); break;
    case VT_Boolean: setBooleanVal(integer != 0); break;
    default: raiseVariantError(20025, __LINE__, "A number is held as a number or a Boolean only.\n");
    }
    setPhysicalQuantity(quantity);
}

void VariantC::changeType(ValueTypeT type)
{
    // With an unchanged type the old string or number stays in place here, so every caller has to
    // overwrite it afterwards.
    if (type != m_type) {
        m_wide.clear();
        m_wide.shrink_to_fit();
        m_narrow.clear();
        m_narrow.shrink_to_fit();
        m_value.bits = 0;
        m_type = type;
    }
    // Needed for an unchanged type as well: if a null reference replaced one to an object without
    // number, getReference would otherwise find id 0 and return the old object.
    m_unnumbered.clear();
    // -1 makes getPayloadSize count again; a new string of the same type may have another length.
    m_payloadSize = -1;
}

void VariantC::checkType(ValueTypeT type, unsigned long line) const
{
    if (m_type != type) {
        raiseVariantError(20021, line);
    }
}

// The member pointer selects the union field, and T is deduced from both the field and the value,
// so the two types must match exactly. changeType has to come first because it zeroes the union.
template <class T>
void VariantC::store(ValueTypeT type, T NumberT::*field, T value)
{
    changeType(type);
    m_value.*field = value;
}

// There is no conversion between types: a value held as VT_Short raises 20021 when it is read as
// VT_Long. The getter passes its own line so that the error names the getter.
template <class T>
T VariantC::fetch(ValueTypeT type, T NumberT::*field, unsigned long line) const
{
    checkType(type, line);
    return m_value.*field;
}

void VariantC::setCharVal(int8_t value) { store(VT_Char, &NumberT::c, value); }
void VariantC::setUCharVal(uint8_t value) { store(VT_UChar, &NumberT::uc, value); }
void VariantC::setShortVal(int16_t value) { store(VT_Short, &NumberT::s, value); }
void VariantC::setUShortVal(uint16_t value) { store(VT_UShort, &NumberT::us, value); }
void VariantC::setLongVal(int32_t value) { store(VT_Long, &NumberT::l, value); }
void VariantC::setULongVal(uint32_t value) { store(VT_ULong, &NumberT::ul, value); }
void VariantC::setFloatVal(float value) { store(VT_Float, &NumberT::f, value); }
void VariantC::setDoubleVal(double value) { store(VT_Double, &NumberT::d, value); }
// Stored as exactly 1 or 0, which lets operator== and isLessOrEqual compare the byte directly.
void VariantC::setBooleanVal(bool value) { store(VT_Boolean, &NumberT::uc, static_cast<uint8_t>(value ? 1 : 0)); }

int8_t VariantC::getCharVal() const { return fetch(VT_Char, &NumberT::c, __LINE__); }
uint8_t VariantC::getUCharVal() const { return fetch(VT_UChar, &NumberT::uc, __LINE__); }
int16_t VariantC::getShortVal() const { return fetch(VT_Short, &NumberT::s, __LINE__); }
uint16_t VariantC::getUShortVal() const { return fetch(VT_UShort, &NumberT::us, __LINE__); }
int32_t VariantC::getLongVal() const { return fetch(VT_Long, &NumberT::l, __LINE__); }
uint32_t VariantC::getULongVal() const { return fetch(VT_ULong, &NumberT::ul, __LINE__); }
float VariantC::getFloatVal() const { return fetch(VT_Float, &NumberT::f, __LINE__); }
double VariantC::getDoubleVal() const { return fetch(VT_Double, &NumberT::d, __LINE__); }
bool VariantC::getBooleanVal() const { return fetch(VT_Boolean, &NumberT::uc, __LINE__) != 0; }

void VariantC::setWStringVal(const char16_t* text, uint32_t count)
{
    const std::size_t length = text != nullptr ? takenLength(text, count) : 0;
    if (length > kMaxStringLength) {
        raiseVariantError(20022, __LINE__);
    }
    try {
        // The copy is made before changeType frees anything, so when memory runs out the variant
        // keeps its old type and value. The swap that follows cannot fail.
        std::u16string taken(text != nullptr ? text : u"", length);
        changeType(VT_WString);
        m_wide.swap(taken);
    } catch (const std::bad_alloc&) {
        raiseVariantError(10001, __LINE__);
    }
}

void VariantC::setASCIIStringVal(const char* text, uint32_t count)
{
    const std::size_t length = text != nullptr ? takenLength(text, count) : 0;
    if (length > kMaxStringLength) {
        raiseVariantError(20022, __LINE__);
    }
    try {
        // Same order as for wide strings: copy first, then change the type, then swap.
        std::string taken(text != nullptr ? text : "", length);
        changeType(VT_ASCIIString);
        m_narrow.swap(taken);
    } catch (const std::bad_alloc&) {
        raiseVariantError(10001, __LINE__);
    }
}

// The pointer goes into the variant's own string, so it is good only until the variant is changed
// or destroyed. The length does not count the terminator.
const char16_t* VariantC::getWStringVal(uint32_t* length) const
{
    checkType(VT_WString, __LINE__);
    if (length != nullptr) {
        *length = static_cast<uint32_t>(m_wide.size());
    }
    return m_wide.c_str();
}

const char* VariantC::getASCIIStringVal(uint32_t* length) const
{
    checkType(VT_ASCIIString, __LINE__);
    if (length != nullptr) {
        *length = static_cast<uint32_t>(m_narrow.size());
    }
    return m_narrow.c_str();
}

void VariantC::copyWStringVal(char16_t* destination, uint32_t& length) const
{
    // A wrong type raises before the destination or `length` is touched.
    checkType(VT_WString, __LINE__);
    copyOut(m_wide, destination, length);
}

void VariantC::copyASCIIStringVal(char* destination, uint32_t& length) const
{
    checkType(VT_ASCIIString, __LINE__);
    copyOut(m_narrow, destination, length);
}

void VariantC::setReference(ValueTypeT type, DomainClassIDEnumT classId, const d_Ref_AnyC& reference)
{
    const ObjectIdC id = reference.get_object_id();
    // A null id has no class to compare, so it passes for either reference type. The check stands
    // before changeType, which keeps the old value when the reference is refused.
    if (!id.is_null() && !id.has_class_id(classId)) {
        raiseVariantError(20005, __LINE__, "The reference names an object of another class.\n");
    }
    changeType(type);
    m_value.ul = id.get_unique_id();
    m_database = id.get_database_ref();
    // A null id in a reference that is not null means an object without a number; the id alone
    // would lose it, so the reference itself is kept.
    if (id.is_null() && !reference.is_null()) {
        m_unnumbered = reference;
    }
}

d_Ref_AnyC VariantC::getReference(ValueTypeT type, DomainClassIDEnumT classId) const
{
    checkType(type, __LINE__);
    // The held reference counts only while the id is 0; once there is a number, the reference is
    // built from it.
    if (m_value.ul == 0 && !m_unnumbered.is_null()) {
        return m_unnumbered;
    }
    d_Ref_AnyC reference;
    // The class is not a member of the variant; the caller supplies the one that belongs to the
    // type.
    reference.set_object_id(ObjectIdC(m_database, classId, m_value.ul));
    return reference;
}

void VariantC::setTechPointRefVal(const d_Ref_AnyC& reference)
{
    setReference(VT_TechPointRef, DCI_TechnicalPoint, reference);
}

void VariantC::setVectorRefVal(const d_Ref_AnyC& reference)
{
    setReference(VT_VectorRef, DCI_Vector, reference);
}

d_Ref_AnyC VariantC::getTechPointRefVal() const
{
    return getReference(VT_TechPointRef, DCI_TechnicalPoint);
}

d_Ref_AnyC VariantC::getVectorRefVal() const
{
    return getReference(VT_VectorRef, DCI_Vector);
}

void VariantC::serialize(OutStreamC& stream) const
{
    stream.putU8(static_cast<uint8_t>(m_type));
    stream.putU8(static_cast<uint8_t>(m_quantity));
    // Signed and unsigned types of one width share a case because only the bits are written: a
    // VT_Char of -1 goes out as 255, and deserialize puts the same byte back, where the signed
    // field reads -1 again.
    switch (m_type) {
    case VT_Char:
    case VT_UChar: stream.putU8(m_value.uc); break;
    case VT_Short:
    case VT_UShort: stream.putU16(m_value.us); break;
    case VT_Long:
    case VT_ULong:
    case VT_TechPointRef:
    case VT_VectorRef: stream.putU32(m_value.ul); break;
    case VT_Float: stream.putFloat(m_value.f); break;
    case VT_Double: stream.putDouble(m_value.d); break;
    case VT_WString: stream.putWString(m_wide); break;
    case VT_ASCIIString: stream.putString(m_narrow); break;
    case VT_Boolean: stream.putBoolean(m_value.uc != 0); break;
    case VT_None: break;
    }
}

void VariantC::deserialize(InStreamC& stream)
{
    // Emptied before the first read, so an exception from the stream or from the checks below
    // leaves a variant of type VT_None.
    changeType(VT_None);
    m_quantity = PQ_None;
    const uint8_t type = stream.getU8();
    const uint8_t quantity = stream.getU8();
    // The byte is unsigned, so only the upper end needs a test. The quantity needs none, since
    // every byte value is within 0 to 255.
    if (type > kLastValueType) {
        raiseVariantError(30006, __LINE__, "The value type is not one a variant holds.\n");
    }
    // Numbers are collected in a local and the type is set last; until then the variant still
    // counts as empty.
    NumberT value{.bits = 0};
    switch (type) {
    case VT_Char:
    case VT_UChar: value.uc = stream.getU8(); break;
    case VT_Short:
    case VT_UShort: value.us = stream.getU16(); break;
    case VT_Long:
    case VT_ULong:
    case VT_TechPointRef:
    case VT_VectorRef: value.ul = stream.getU32(); break;
    case VT_Float: value.f = stream.getFloat(); break;
    case VT_Double: value.d = stream.getDouble(); break;
    case VT_Boolean: value.uc = stream.getBoolean() ? 1 : 0; break;
    case VT_WString:
    case VT_ASCIIString: {
        const uint16_t length = stream.getU16();
        // The length is refused before any characters are read for it.
        if (length > kMaxStringLength) {
            raiseVariantError(30006, __LINE__, "A string of more than 255 characters is not a variant's.\n");
        }
        if (type == VT_WString) {
            std::u16string text = stream.getWChars(length);
            m_wide.assign(text.c_str()); // up to its first zero, as set
        } else {
            std::string text = stream.getBytes(length);
            m_narrow.assign(text.c_str());
        }
        break;
    }
    default: break;
    }
    m_type = static_cast<ValueTypeT>(type);
    m_quantity = static_cast<PhysicalQuantityKindT>(quantity);
    m_value = value;
}

uint32_t VariantC::getPayloadSize() const
{
    // The size is counted once and kept until changeType resets it. A new quantity does not reset
    // it, because it takes one byte whatever its value. The ASCII string "abc" gives 2 for type
    // and quantity, 2 for the length and 3 characters, so 7; a double gives 10.
    if (m_payloadSize < 0) {
        uint32_t valueBytes = 0;
        switch (m_type) {
        case VT_Char:
        case VT_UChar:
        case VT_Boolean: valueBytes = 1; break;
        case VT_Short:
        case VT_UShort: valueBytes = 2; break;
        case VT_Long:
        case VT_ULong:
        case VT_Float:
        case VT_TechPointRef:
        case VT_VectorRef: valueBytes = 4; break;
        case VT_Double: valueBytes = 8; break;
        case VT_WString: valueBytes = 2 + 2 * static_cast<uint32_t>(m_wide.size()); break;
        case VT_ASCIIString: valueBytes = 2 + static_cast<uint32_t>(m_narrow.size()); break;
        case VT_None: break;
        }
        m_payloadSize = 2 + valueBytes;
    }
    return static_cast<uint32_t>(m_payloadSize);
}

// The database is not compared: references with the same type, quantity and id are equal even when
// they resolve in different databases. Float and double are compared exactly, without a tolerance.
bool VariantC::operator==(const VariantC& other) const
{
    if (m_type != other.m_type || m_quantity != other.m_quantity) {
        return false;
    }
    switch (m_type) {
    case VT_Char:
    case VT_UChar:
    case VT_Boolean: return m_value.uc == other.m_value.uc;
    case VT_Short:
    case VT_UShort: return m_value.us == other.m_value.us;
    case VT_Long:
    case VT_ULong:
    case VT_TechPointRef:
    // References to objects without a number can share the same id, so the held references decide
    // whether they name the same object.
    case VT_VectorRef: return m_value.ul == other.m_value.ul && m_unnumbered == other.m_unnumbered;
    case VT_Float: return m_value.f == other.m_value.f;
    case VT_Double: return m_value.d == other.m_value.d;
    case VT_WString: return m_wide == other.m_wide;
    case VT_ASCIIString: return m_narrow == other.m_narrow;
    case VT_None: return false;
    }
    return false;
}

// False also means not comparable, as for different types or quantities, so it must not be read as
// greater.
bool VariantC::isLessOrEqual(const VariantC& other) const
{
    if (m_type != other.m_type || m_quantity != other.m_quantity) {
        return false;
    }
    switch (m_type) {
    // Unlike in operator==, signed types need their own field here: as an unsigned byte, -1 would
    // be 255 and rank above 1.
    case VT_Char: return m_value.c <= other.m_value.c;
    case VT_UChar:
    case VT_Boolean: return m_value.uc <= other.m_value.uc;
    case VT_Short: return m_value.s <= other.m_value.s;
    case VT_UShort: return m_value.us <= other.m_value.us;
    case VT_Long: return m_value.l <= other.m_value.l;
    case VT_ULong:
    case VT_TechPointRef:
    // References are ordered by their id alone; a held reference without a number plays no part.
    case VT_VectorRef: return m_value.ul <= other.m_value.ul;
    case VT_Float: return m_value.f <= other.m_value.f;
    case VT_Double: return m_value.d <= other.m_value.d;
    case VT_WString: return m_wide <= other.m_wide;
    case VT_ASCIIString: return m_narrow <= other.m_narrow;
    case VT_None: return false;
    }
    return false;
}

} // namespace ODM
