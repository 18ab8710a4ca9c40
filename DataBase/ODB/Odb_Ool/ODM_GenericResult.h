#pragma once
// A named block of key/value pairs with a byte budget, kept by a persistent
// object (an application's settings and results, a point's extra data) and
// stored in its record as a BLOB:
//
//   version 1 (1 byte) | result type (16-bit length, bytes) | pair count
//   (16-bit) | per pair in ascending key order: key (16-bit length, bytes),
//   then the value as VariantC serializes it
//
// All numbers little-endian, no padding, no terminators. The payload is the
// exact length of that form at all times; a store that would take it past
// the capacity is refused (20020) and changes nothing.
//
// Keys set through setVariant are 1 to 16 characters and do not begin with
// an underscore; fW_setVariantIntern is the system's own way in and checks
// no key rule, so its keys (such as "_IntersectionMethod") may be longer.
// Enumeration writes at most kKeyBufferSize bytes into the caller's buffer:
// a longer key comes out cut to 16 characters.
//
// What the format cannot carry is refused, never written wrapped: a result
// type or a key of more than 65535 bytes (20027), more than 65535 pairs
// (20020). Reading refuses (30007) a block that ends early, a value it
// cannot hold (a type above 13, a string over 255 characters), and a block
// larger than the capacity; version other than 1 gives 20018. A read that
// fails leaves the block as it was.
//
// A reference value must lie in the block's database: the first one binds
// an unbound block, one of another database is refused (20019). The BLOB
// keeps only unique ids, so a value read back resolves in the database the
// block is bound to. checkReferences, run before the owner is written,
// refuses (20015) a reference value of another database than the owner's
// (both known): written, it would name whatever object has that unique id
// in the owner's database. Nothing is dropped, so the owner's store fails
// rather than losing or bending a value.
//
// Its exported handle is DbGenericResultC, made on first request
// (GetApiBase) and owned by the block.
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_Variant.h"

#include "API_Base.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace ODM {

class GenericResultObserverI;
class InStreamC;
class OutStreamC;

class GenericResultC : public API::ImplObjectC {
public:
    static constexpr std::size_t MAX_KEY_NAME_SIZE = 16;
    static constexpr std::size_t kKeyBufferSize = MAX_KEY_NAME_SIZE + 1;
    // What owners give a block they create.
    static constexpr uint32_t kDefaultCapacity = 15000;
    static constexpr uint8_t kVersion = 1;

    // A null name is the empty one; a name over 65535 bytes raises 20027.
    explicit GenericResultC(const char* name = nullptr, uint32_t capacity = kDefaultCapacity);
    // Values, result type, binding and capacity; no observer, not modified.
    GenericResultC(const GenericResultC& other);
    // The same with a capacity of its own: 20020 when the values do not fit.
    GenericResultC(const GenericResultC& other, uint32_t capacity);
    GenericResultC& operator=(const GenericResultC& other);
    // Tells the observer first (GR_Destroyed).
    ~GenericResultC() override;

    API::BaseC* GetApiBase() const override;

    const char* getResultType() const { return m_resultType.c_str(); }

    // 20016 null or empty key, 20027 longer than 16, 20017 leading '_'.
    void setVariant(const char* key, const VariantC& value);
    void fW_setVariantIntern(const char* key, const VariantC& value);
    // False when the key is not there (out untouched).
    [[nodiscard]] bool getVariant(const char* key, VariantC& out) const;
    // keyBuffer takes kKeyBufferSize bytes. False at the end.
    [[nodiscard]] bool getFirstVariant(char* keyBuffer, VariantC& out);
    [[nodiscard]] bool getNextVariant(char* keyBuffer, VariantC& out);

    uint32_t getPayLoadSize() const { return m_payload; }
    uint32_t getCapacity() const { return m_capacity; }
    // 2 + key length + the value's serialized size.
    [[nodiscard]] uint32_t getSizeOfPair(const char* key, const VariantC& value) const;

    // Result type and pairs (keys, order, values); nothing else.
    [[nodiscard]] bool isEqual(const GenericResultC& other) const;

    void serialize(OutStreamC& stream) const;
    void deserialize(InStreamC& stream);

    void setDatabase(const DatabaseRefC& database) { m_database = database; }
    const DatabaseRefC& getDatabase() const { return m_database; }
    // Not owned; null clears it.
    void setObserver(GenericResultObserverI* observer) { m_observer = observer; }
    bool isModified() const { return m_modified; }
    // After the owner stored the block: the next change notifies again.
    void clearModified() { m_modified = false; }
    void checkReferences(const ObjectIdC& owner) const;
    // Reference values to objects without number take the numbers they
    // have now (ODM_BlockReferences.cpp); false while one still has none.
    bool syncReferences();
    // Whether a value names a technical point or a vector.
    [[nodiscard]] bool holdsReferences() const;

private:
    using ValuesT = std::map<std::string, VariantC>;

    static uint32_t pairSize(const std::string& key, const VariantC& value);
    // 5 + result type + every pair; the cursor goes to the end.
    void recomputePayload();
    [[nodiscard]] bool copyCurrent(char* keyBuffer, VariantC& out) const;

    ValuesT m_values;
    ValuesT::const_iterator m_cursor;
    std::string m_resultType;
    DatabaseRefC m_database;
    GenericResultObserverI* m_observer = nullptr;
    bool m_modified = false;
    uint32_t m_capacity;
    uint32_t m_payload = 0;
};

} // namespace ODM
