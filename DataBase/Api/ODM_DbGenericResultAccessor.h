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
#include "Api/ODM_DbVariant.h"

#include "API_Base.h"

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
    // The attached block's handle or null.
    DbGenericResultC* GetGenericResult() const;
    // 20003 when no block is attached; `function` names the caller.
    void AssertPointer(const char* function) const;
};

}  // namespace ODM
