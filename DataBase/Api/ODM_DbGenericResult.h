#pragma once
// The exported generic result block: a result type, a byte capacity and
// key/value pairs in ascending key order whose values are variants. An
// owner record's block is reached through the owner (the handle belongs to
// the block); a block made with the constructor is the caller's.
//
// Keys set through SetVariant are 1 to 16 characters and do not begin
// with an underscore (20016 empty, 20027 too long, 20017 underscore); the
// system's own accessors store their "_" keys with FW_setVariantIntern,
// whose keys may be longer. GetFirstVariant and GetNextVariant write at
// most 17 bytes into the caller's key buffer: a longer key comes out cut
// to 16 characters. A stored block is outside input: Deserialize refuses
// (30007) one that ends early, holds a value type above 13 or a string
// over 255 characters, or more than the capacity, and 20018 another
// version; a refused block leaves this one as it was.
#include "Api/ODM_DbVariant.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include "API_Base.h"

namespace ODM {

class InStreamC;
class OutStreamC;

class DbGenericResultC : public API::HandleT<DbGenericResultC, GenericResultC> {
public:
    static constexpr unsigned MAX_KEY_NAME_SIZE = GenericResultC::MAX_KEY_NAME_SIZE;

    using HandleT::HandleT;
    // An empty block; a null name is the empty one.
    explicit DbGenericResultC(const char* resultType = nullptr, unsigned capacity = GenericResultC::kDefaultCapacity);
    // Name, capacity, values and bound database; the copy has no observer.
    DbGenericResultC(const DbGenericResultC& other) = default;
    // The same, and the target's observer is dropped and it counts as
    // unchanged.
    DbGenericResultC& operator=(const DbGenericResultC& other) = default;
    ~DbGenericResultC() override = default;

    const char* GetResultType() const;

    void SetVariant(const char* key, const DbVariantC& value);
    void FW_setVariantIntern(const char* key, const DbVariantC& value);
    // False, `out` unchanged, when the key is not there.
    [[nodiscard]] bool GetVariant(const char* key, DbVariantC& out) const;
    // `key` holds MAX_KEY_NAME_SIZE + 1 bytes. False for an empty block or
    // at the end (and on every later call).
    [[nodiscard]] bool GetFirstVariant(char* key, DbVariantC& out);
    [[nodiscard]] bool GetNextVariant(char* key, DbVariantC& out);

    unsigned GetPayLoadSize() const;
    unsigned GetCapacity() const;
    // 2 + key length + the value's stored size, stored or not.
    [[nodiscard]] unsigned GetSizeOfPair(const char* key, DbVariantC& value);

    void Serialize(OutStreamC& stream) const;
    void Deserialize(InStreamC& stream);

    // The block; 20003 when the handle holds none.
    GenericResultC* GetImpl() const;
};

// The block's handle (the block owns it); null for no block.
[[nodiscard]] DbGenericResultC* blockHandleOf(GenericResultC* block);
// The block behind the handle; null for no handle.
[[nodiscard]] GenericResultC* blockImplOf(const DbGenericResultC* block);

}  // namespace ODM
