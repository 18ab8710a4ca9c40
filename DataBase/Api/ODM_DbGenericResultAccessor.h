#pragma once
// Base of the typed views of one kind of generic result block: attached to
// a block (its own, made with Create, or one an owner keeps), it reads and
// writes the block's values. Every value operation needs an attached block
// (20003 without one).
//
// The accessor never owns a block an owner keeps. A block made by Create is
// the accessor's until Detach hands its handle to the caller, who passes it
// on to an owner's SetGenericResult or deletes it. A copy of an accessor
// holds no view at all (every operation raises 20003); assignment makes the
// target view the source's block.
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVariant.h"

#include "API_Base.h"

#include <cstdint>

namespace ODM {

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
    // At most `capacity` - 1 characters of the stored text and a terminator
    // into `buffer`, whose other units up to `capacity` are cleared; an
    // absent key clears them all when `clearWhenAbsent`, else leaves the
    // buffer as it was. False for an absent key.
    [[nodiscard]] bool CopyTextValue(const char* key, char16_t* buffer, unsigned capacity, bool clearWhenAbsent) const;

    // The attached block's handle or null.
    DbGenericResultC* GetGenericResult() const;
    // 20003 when no block is attached; `function` names the caller.
    void AssertPointer(const char* function) const;
};

}  // namespace ODM
