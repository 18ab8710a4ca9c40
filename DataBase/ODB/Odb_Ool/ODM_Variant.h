#pragma once
// One typed value of a generic result or a code attribute: a number, a
// string of at most 255 characters, a Boolean or a reference to a technical
// point or a vector, with the kind of physical quantity it measures.
//
// The serialized form is stored in records and must not change: the type
// and the quantity as one byte each, then the value (see serialize). A
// reference keeps only the unique id of its object; the database is the
// reader's (setDatabase), the class follows from the type. A reference to
// an object the storage has not numbered yet is held as the reference until
// the owner's commit numbers the object (syncReference, run when the owner
// is written); until then it serializes as none.
//
// What may be held is checked where a value comes in, so that every variant
// serializes and reads back as it is:
// - a type above 13 is refused (20025 on construction, 30006 on reading),
//   and the (type, number) constructor refuses the types a number cannot
//   be (strings, references): only 1 to 8 and the Boolean 11;
// - a quantity that does not fit its stored byte (above 255) is refused
//   (20006) instead of coming back as another quantity;
// - a string setter refused for length (20022) leaves the variant as it was;
// - a string ends at its first zero character, as its stored form does.
// The payload size is counted, not measured by writing: a string of 255
// wide characters takes 514 bytes and fits any block with room for it.
//
// Its exported handle is DbVariantC, made on first request (GetApiBase).
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include "API_Base.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace ODM {

class InStreamC;
class OutStreamC;

class VariantC : public API::ImplObjectC {
public:
    // The stored type numbers.
    enum ValueTypeT : int32_t {
        VT_None = 0,
        VT_Char = 1,
        VT_UChar = 2,
        VT_Short = 3,
        VT_UShort = 4,
        VT_Long = 5,
        VT_ULong = 6,
        VT_Float = 7,
        VT_Double = 8,
        VT_WString = 9,
        VT_ASCIIString = 10,
        VT_Boolean = 11,
        VT_TechPointRef = 12,
        VT_VectorRef = 13,
    };
    static constexpr int32_t kLastValueType = VT_VectorRef;
    // A kind number the library keeps and compares but gives no meaning;
    // the callers' kinds are named, any other number up to 255 is held too.
    enum PhysicalQuantityKindT : int32_t { PQ_None = 0, PQ_Length = 1, PQ_Time = 4, PQ_Angle = 9 };
    static constexpr int32_t kLastQuantity = 255;
    static constexpr uint32_t kMaxStringLength = 255;
    // The string setters' count meaning: up to the terminator.
    static constexpr uint32_t kUpToTerminator = 0xFFFFFFFF;

    VariantC();
    // An empty value of the type: numbers 0, strings empty, references null.
    VariantC(ValueTypeT type, PhysicalQuantityKindT quantity);
    // A number held as the type, converted to it: an integer (or a Boolean)
    // as any of the types 1 to 8 and 11 (true when not 0), a floating-point
    // number as 7 or 8. Any other type raises 20025.
    template <class Number>
    VariantC(ValueTypeT type, Number number, PhysicalQuantityKindT quantity = PQ_None)
    {
        if constexpr (std::is_floating_point_v<Number>) {
            setReal(type, static_cast<double>(number), quantity);
        } else {
            static_assert(std::is_integral_v<Number>, "a variant holds numbers, strings and references");
            setInteger(type, static_cast<int64_t>(number), quantity);
        }
    }
    // Types 10 and 9 as the string setters make them.
    VariantC(const char* text, uint32_t count);
    VariantC(const char16_t* text, uint32_t count);
    VariantC(const VariantC& other);
    VariantC& operator=(const VariantC& other);
    ~VariantC() override = default;

    API::BaseC* GetApiBase() const override;

    ValueTypeT getValueType() const { return m_type; }
    PhysicalQuantityKindT getPhysicalQuantity() const { return m_quantity; }
    void setPhysicalQuantity(PhysicalQuantityKindT quantity);

    // Setters change the type to theirs; getters of another type raise 20021.
    void setCharVal(int8_t value);
    void setUCharVal(uint8_t value);
    void setShortVal(int16_t value);
    void setUShortVal(uint16_t value);
    void setLongVal(int32_t value);
    void setULongVal(uint32_t value);
    void setFloatVal(float value);
    void setDoubleVal(double value);
    void setBooleanVal(bool value);
    [[nodiscard]] int8_t getCharVal() const;
    [[nodiscard]] uint8_t getUCharVal() const;
    [[nodiscard]] int16_t getShortVal() const;
    [[nodiscard]] uint16_t getUShortVal() const;
    [[nodiscard]] int32_t getLongVal() const;
    [[nodiscard]] uint32_t getULongVal() const;
    [[nodiscard]] float getFloatVal() const;
    [[nodiscard]] double getDoubleVal() const;
    [[nodiscard]] bool getBooleanVal() const;

    // `count` characters of the text, kUpToTerminator for all of them; more
    // than 255 raise 20022 and change nothing. A null text is the empty
    // string.
    void setWStringVal(const char16_t* text, uint32_t count);
    void setASCIIStringVal(const char* text, uint32_t count);
    // The string and, when `length` is not null, its length.
    [[nodiscard]] const char16_t* getWStringVal(uint32_t* length) const;
    [[nodiscard]] const char* getASCIIStringVal(uint32_t* length) const;
    // Copies min(length, string length) characters and a terminator only
    // when the string is shorter than `length`; `length` becomes the
    // string's length (not below the buffer size: no terminator; above it:
    // the string was cut).
    void copyWStringVal(char16_t* destination, uint32_t& length) const;
    void copyASCIIStringVal(char* destination, uint32_t& length) const;

    // A reference of another class than the setter's raises 20005.
    void setTechPointRefVal(const d_Ref_AnyC& reference);
    void setVectorRefVal(const d_Ref_AnyC& reference);
    // The reference (database, class, unique id); loaded when used. One to
    // an object without number yet is the reference it was set from.
    [[nodiscard]] d_Ref_AnyC getTechPointRefVal() const;
    [[nodiscard]] d_Ref_AnyC getVectorRefVal() const;
    // The database a reference value resolves in.
    void setDatabase(const DatabaseRefC& database) { m_database = database; }
    const DatabaseRefC& getDatabase() const { return m_database; }
    // A reference to an object without number takes the number the object
    // has now; false while the value still names an object without one.
    // (ODM_BlockReferences.cpp: the block reader needs no transaction.)
    bool syncReference();

    void serialize(OutStreamC& stream) const;
    // Replaces the value by the one read; a value it cannot hold (a type
    // above 13, a string over 255 characters) raises 30006 and leaves the
    // variant empty. Reference values keep the variant's database.
    void deserialize(InStreamC& stream);
    // Bytes serialize writes.
    [[nodiscard]] uint32_t getPayloadSize() const;

    // Type, quantity and value equal; two empty variants are not equal.
    bool operator==(const VariantC& other) const;
    bool operator!=(const VariantC& other) const { return !(*this == other); }
    // Type and quantity equal and this value not above the other's.
    [[nodiscard]] bool isLessOrEqual(const VariantC& other) const;

private:
    void setReal(ValueTypeT type, double real, PhysicalQuantityKindT quantity);
    void setInteger(ValueTypeT type, int64_t integer, PhysicalQuantityKindT quantity);
    // Frees a string and zeroes the value when the type changes; the cached
    // size goes in every case.
    void changeType(ValueTypeT type);
    void checkType(ValueTypeT type, unsigned long line) const;
    union NumberT;
    template <class T>
    void store(ValueTypeT type, T NumberT::*field, T value);
    template <class T>
    T fetch(ValueTypeT type, T NumberT::*field, unsigned long line) const;
    void setReference(ValueTypeT type, DomainClassIDEnumT classId, const d_Ref_AnyC& reference);
    d_Ref_AnyC getReference(ValueTypeT type, DomainClassIDEnumT classId) const;

    union NumberT {
        int8_t c;
        uint8_t uc;
        int16_t s;
        uint16_t us;
        int32_t l;
        uint32_t ul;
        float f;
        double d;
        uint64_t bits;
    };
    NumberT m_value{.bits = 0};
    std::u16string m_wide;
    std::string m_narrow;
    ValueTypeT m_type = VT_None;
    PhysicalQuantityKindT m_quantity = PQ_None;
    mutable int64_t m_payloadSize = -1;
    DatabaseRefC m_database;
    // The object a reference value names until it has a number (null
    // otherwise).
    d_Ref_AnyC m_unnumbered;
};

} // namespace ODM
