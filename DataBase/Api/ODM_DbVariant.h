#pragma once
// The exported typed value of the job database: a number, a flag, a string
// of at most 255 characters or a reference to a technical point or a
// vector, with a value type and a physical-quantity kind. Generic result
// blocks store these values; the stored form is the value object's.
//
// The value object refuses what it cannot store: a number constructor
// given a string or reference type raises 20025, as a type above 13 does,
// so that every variant serializes and reads back as it is.
#include "ODB/Odb_Ool/ODM_Variant.h"

#include "API_Base.h"

#include <type_traits>

namespace ODM {

class DbTechnicalPointRefC;
class DbVectorRefC;

class DbVariantC : public API::HandleT<DbVariantC, VariantC> {
public:
    using ValueTypeT = VariantC::ValueTypeT;
    using PhysicalQuantityKindT = VariantC::PhysicalQuantityKindT;

    using HandleT::HandleT;
    // Empty: type 0, quantity 0.
    DbVariantC();
    // An empty value of `type`; a type above 13 raises 20025.
    DbVariantC(ValueTypeT type, PhysicalQuantityKindT quantity);
    DbVariantC(ValueTypeT type, unsigned char value, PhysicalQuantityKindT quantity);
    DbVariantC(ValueTypeT type, unsigned short value, PhysicalQuantityKindT quantity);
    DbVariantC(ValueTypeT type, float value, PhysicalQuantityKindT quantity);
    DbVariantC(ValueTypeT type, double value, PhysicalQuantityKindT quantity);
    DbVariantC(ValueTypeT type, bool value);
    // A number of another type would be taken as the flag above and stored as
    // 1: a long or any other value goes through its setter instead.
    template <class NumberT>
        requires std::is_arithmetic_v<NumberT>
    DbVariantC(ValueTypeT type, NumberT value) = delete;
    // Quantity 0, the string as SetASCIIStringVal / SetWStringVal take it.
    DbVariantC(ValueTypeT type, const char* text, unsigned count);
    DbVariantC(ValueTypeT type, const char16_t* text, unsigned count);
    // Quantity 0, the reference's unique id and database; the type is the
    // reference's own, whatever `type` says (as for strings).
    DbVariantC(ValueTypeT type, const DbTechnicalPointRefC& reference);
    DbVariantC(ValueTypeT type, const DbVectorRefC& reference);
    DbVariantC(const DbVariantC& other) = default;
    DbVariantC& operator=(const DbVariantC& other) = default;
    ~DbVariantC() override = default;

    // Type, quantity and value equal; two empty variants are never equal.
    bool operator==(const DbVariantC& other) const;

    ValueTypeT GetValueType() const;
    PhysicalQuantityKindT GetPhysicalQuantity() const;
    void SetPhysicalQuantity(PhysicalQuantityKindT quantity);

    // Setters change the type to theirs; getters of another type raise 20021.
    void SetCharVal(signed char value);
    void SetUCharVal(unsigned char value);
    void SetShortVal(short value);
    void SetUShortVal(unsigned short value);
    void SetLongVal(int32_t value);
    void SetULongVal(uint32_t value);
    void SetFloatVal(float value);
    void SetDoubleVal(double value);
    void SetBooleanVal(bool value);
    [[nodiscard]] signed char GetCharVal() const;
    [[nodiscard]] unsigned char GetUCharVal() const;
    [[nodiscard]] short GetShortVal() const;
    [[nodiscard]] unsigned short GetUShortVal() const;
    [[nodiscard]] int32_t GetLongVal() const;
    [[nodiscard]] uint32_t GetULongVal() const;
    [[nodiscard]] float GetFloatVal() const;
    [[nodiscard]] double GetDoubleVal() const;
    [[nodiscard]] bool GetBooleanVal() const;

    // `count` characters, 0xFFFFFFFF for all up to the terminator; more than
    // 255 raise 20022 and change nothing; a null text is the empty string.
    void SetWStringVal(const char16_t* text, unsigned count);
    void SetASCIIStringVal(const char* text, unsigned count);
    // Copies min(count, length) characters, a terminator only when the
    // string is shorter than `count`; `count` becomes the string's length.
    void CopyWStringVal(char16_t* destination, unsigned& count) const;
    void CopyASCIIStringVal(char* destination, unsigned& count) const;
    // The wide string and its length; null and 0 for any other type.
    [[nodiscard]] const char16_t* GetWStringVal(unsigned* length) const;

    // Types 12 and 13. The getters build a reference from the stored
    // database, class and unique id; nothing is loaded until it is used.
    void SetTechPointRefVal(const DbTechnicalPointRefC& reference);
    void SetVectorRefVal(const DbVectorRefC& reference);
    [[nodiscard]] DbTechnicalPointRefC GetTechPointRefVal() const;
    [[nodiscard]] DbVectorRefC GetVectorRefVal() const;

    // Bytes of the stored form.
    [[nodiscard]] unsigned GetPayloadSize() const;

    // The value object; 20003 when the handle holds none.
    VariantC* GetImpl() const;
};

}  // namespace ODM
