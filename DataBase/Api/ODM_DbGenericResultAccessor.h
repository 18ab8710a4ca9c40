#pragma once
// Base of the typed views of one kind of generic result block: attached to
// a block (its own, made with Create, or one an owner keeps), it reads and
// writes the block's values. Every value operation needs an attached block
// (20003 without one).
//
// The accessor never owns a block an owner keeps. A block made by Create is
// the accessor's until Detach hands its handle to the caller, who passes it
// on to an owner's SetGenericResult or deletes it. A copy and an
// assignment follow one rule: the target views the source's block, or,
// when that is a block the source made and nobody took yet, an equal block
// of its own.
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVariant.h"

#include "API_Base.h"

#include <cstdint>

namespace ODM {

class DbApplicationC;
class DbPointResultC;
class DbRexaMeasurementC;
class DbTechnicalPointC;
class GenericResultAccessorC;

class DbGenericResultAccessorC : public API::BaseC {
public:
    // Attached to `block`, or to none.
    explicit DbGenericResultAccessorC(DbGenericResultC* block = nullptr);
    DbGenericResultAccessorC(const DbGenericResultAccessorC& other);
    DbGenericResultAccessorC& operator=(const DbGenericResultAccessorC& other);
    ~DbGenericResultAccessorC() override;

    // The name of the accessor's kind of block; "" here.
    virtual const char* GetAccessorName() const;
    // Writes the kind's default values; nothing here.
    virtual void InitDefaults();

    // A new empty block with capacity 15000, attached.
    void Create();
    // Null detaches.
    void Attach(DbGenericResultC* block);
    // The owner's block (an application holds a settings and a result
    // block): the one it has, whatever its name, or, when it has none, a new
    // one named GetAccessorName() with capacity 15000, made after the owner
    // is marked modified. 20003 for a null owner.
    void AttachApplSettings(DbApplicationC* application);
    void AttachApplResult(DbApplicationC* application);
    void AttachTechPointGenResult(DbTechnicalPointC* point);
    void AttachPointResult(DbPointResultC* result);
    void AttachRexaMeasResult(DbRexaMeasurementC* measurement);
    // The attached block's handle (null when none); the accessor is left
    // without block.
    [[nodiscard]] DbGenericResultC* Detach();

    void SetVariant(const char* key, const DbVariantC& value);
    [[nodiscard]] bool GetVariant(const char* key, DbVariantC& out) const;
    [[nodiscard]] bool GetFirstVariant(char* key, DbVariantC& out);
    [[nodiscard]] bool GetNextVariant(char* key, DbVariantC& out);
    [[nodiscard]] unsigned GetPayLoadSize() const;
    [[nodiscard]] unsigned GetCapacity() const;
    [[nodiscard]] unsigned GetSizeOfPair(const char* key, DbVariantC& value);

    // The accessor object; 20003 when the handle holds none.
    GenericResultAccessorC* GetImpl() const;

protected:
    // The typed values of the system's own accessors under their "_" keys
    // (written through the framework path, which allows such keys). A
    // getter answers the form's default for an absent key and raises 20021
    // for a value of another type; every one raises 20003 without a block.
    [[nodiscard]] DbTechnicalPointRefC GetPointValue(const char* key) const;
    void SetPointValue(const char* key, const DbTechnicalPointRefC& point);
    // An enumeration as its low 8 bits.
    [[nodiscard]] std::uint8_t GetKindValue(const char* key) const;
    void SetKindValue(const char* key, std::int32_t kind);
    [[nodiscard]] double GetDoubleValue(const char* key) const;
    void SetDoubleValue(const char* key, double value, VariantC::PhysicalQuantityKindT quantity);
    [[nodiscard]] short GetCountValue(const char* key) const;
    void SetCountValue(const char* key, short count);
    // A text of at most 255 characters (20022 beyond; null is empty).
    void SetTextValue(const char* key, const char16_t* text);
    // CopyText of the value under `key`; an absent key clears the buffer's
    // `capacity` units when `clearWhenAbsent`, else leaves the buffer as it
    // was. False for an absent key.
    [[nodiscard]] bool CopyTextValue(const char* key, char16_t* buffer, unsigned capacity, bool clearWhenAbsent) const;
    // At most `capacity` - 1 characters of a text value and a terminator
    // into `buffer`, whose other units up to `capacity` are cleared; a value
    // of another type is the empty text. Nothing is written for a capacity
    // of 0.
    static void CopyText(const VariantC& value, char16_t* buffer, unsigned capacity) noexcept;

    // The attached block's handle; null, not an error, when none is
    // attached (the value operations and AssertPointer raise 20003 then).
    DbGenericResultC* GetGenericResult() const;
    // 20003 when no block is attached; `function` names the caller.
    void AssertPointer(const char* function) const;
};

}  // namespace ODM
