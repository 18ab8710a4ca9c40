/*
 * Keeps typed values under string keys within a byte budget and converts them to and from their
 * BLOB form. Each store through the setters is checked against key length, pair count, budget and
 * database before the owner's observer hears of it and the map changes. The payload is adjusted by
 * the difference on a store and recounted after copying, assignment or reading. Enumeration runs
 * on one cursor inside the block, so two walks over the same block disturb each other.
 */
#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_GenericResultObserver.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ODM {

namespace {

constexpr const char* kGenericResultSource = "DataBase/ODB/Odb_Ool/ODM_GenericResult";
// The 16-bit length and count fields of the BLOB.
constexpr std::size_t kMaxFieldValue = std::numeric_limits<uint16_t>::max();
// Version, result type length, pair count.
constexpr uint32_t kHeaderBytes = 5;

[[noreturn]] void raiseResultError(unsigned long code, unsigned long line, const std::string& message = "")
{
    DbErrorC::throwSpecializedError(code, message, "", kGenericResultSource, line);
}

bool isReference(const VariantC& value)
{
    return value.getValueType() == VariantC::VT_TechPointRef || value.getValueType() == VariantC::VT_VectorRef;
}

bool isGone(const DatabaseRefC& database)
{
    return database.get_state() == DatabaseRegistryEntryC::Gone;
}

} // namespace

GenericResultC::GenericResultC(const char* name, uint32_t capacity)
    : m_resultType(name != nullptr ? name : ""), m_capacity(capacity)
{
    if (m_resultType.size() > kMaxFieldValue) {
        raiseResultError(20027, __LINE__, "A result type has at most 65535 bytes.\n");
    }
    recomputePayload();
}

GenericResultC::GenericResultC(const GenericResultC& other) : GenericResultC(other, other.m_capacity) {}

// The base budget check uses the new capacity, not the source's. The copied cursor would belong to
// the other map, so recomputePayload sets it to this map's end.
GenericResultC::GenericResultC(const GenericResultC& other, uint32_t capacity)
    : API::ImplObjectC(other), m_values(other.m_values), m_resultType(other.m_resultType),
      m_database(other.m_database), m_capacity(capacity)
{
    recomputePayload();
    if (m_payload > m_capacity) {
        raiseResultError(20020, __LINE__, "The values do not fit the capacity of the block.\n");
    }
}

GenericResultC& GenericResultC::operator=(const GenericResultC& other)
{
    if (this != &other) {
        m_database = other.m_database;
        m_values = other.m_values;
        // Capacity comes over with the values, so a source within its budget stays within it here
        // and no check is needed.
        m_capacity = other.m_capacity;
        m_resultType = other.m_resultType;
        // The observer belongs to the target's former state and is dropped without a call; an
        // owner that wants notifications must set it again after assigning.
        m_observer = nullptr;
        m_modified = false;
        recomputePayload();
    }
    return *this;
}

GenericResultC::~GenericResultC()
{
    if (m_observer != nullptr) {
        m_observer->genericResultChanged(GenericResultObserverI::GR_Destroyed, this);
    }
}

// The 2 is the key's length field. A key of 4 bytes with a value that serializes to 9 costs 2 + 4
// + 9 = 15.
uint32_t GenericResultC::pairSize(const std::string& key, const VariantC& value)
{
    return 2 + static_cast<uint32_t>(key.size()) + value.getPayloadSize();
}

uint32_t GenericResultC::getSizeOfPair(const char* key, const VariantC& value) const
{
    return 2 + static_cast<uint32_t>(key != nullptr ? std::strlen(key) : 0) + value.getPayloadSize();
}

// Must follow every wholesale change of the map, since it also replaces the cursor. Result type
// "AB" and one pair of 15 bytes give 5 + 2 + 15 = 22.
void GenericResultC::recomputePayload()
{
    uint32_t payload = kHeaderBytes + static_cast<uint32_t>(m_resultType.size());
    for (const auto& [key, value] : m_values) {
        payload += pairSize(key, value);
    }
    m_payload = payload;
    m_cursor = m_values.end();
}

void GenericResultC::setVariant(const char* key, const VariantC& value)
{
    if (key == nullptr || *key == '\0') {
        raiseResultError(20016, __LINE__);
    }
    if (std::strlen(key) > MAX_KEY_NAME_SIZE) {
        raiseResultError(20027, __LINE__, "String attribute 'm_strResultType' has max size 'MAX_KEY_NAME_SIZE'\n");
    }
    if (key[0] == '_') {
        raiseResultError(20017, __LINE__,
                         "Key strings set by function setVariant() must not start with an underscore character!\n");
    }
    fW_setVariantIntern(key, value);
}

void GenericResultC::fW_setVariantIntern(const char* key, const VariantC& value)
{
    if (key == nullptr) {
        raiseResultError(20016, __LINE__);
    }
    const std::string name(key);
    // Tested before pairSize narrows the length to 32 bits, and because serialize writes it as 16
    // bits.
    if (name.size() > kMaxFieldValue) {
        raiseResultError(20027, __LINE__, "A key has at most 65535 bytes.\n");
    }
    const auto present = m_values.find(name);
    // Only a new key counts against the limit; a full block still accepts a new value for a key it
    // holds.
    if (present == m_values.end() && m_values.size() == kMaxFieldValue) {
        raiseResultError(20020, __LINE__, "A block holds at most 65535 pairs.\n");
    }
    const uint64_t oldSize = present != m_values.end() ? pairSize(name, present->second) : 0;
    const uint64_t newSize = pairSize(name, value);
    // The replaced pair's bytes are credited on the capacity side, which avoids an unsigned
    // subtraction. With payload 14990 and capacity 15000, replacing 10 bytes by 20 compares 15010
    // with 15010 and is accepted, ending at exactly 15000.
    if (m_payload + newSize > m_capacity + oldSize) {
        raiseResultError(20020, __LINE__);
    }
    // Checked before anything changes, so that a refused store leaves the
    // block and its owner as they were.
    const bool bindsBlock = isReference(value) && (m_database.is_null() || isGone(m_database));
    // Databases are compared only when both are known and still present; a value without one, or
    // whose database is gone, is let through.
    if (isReference(value) && !bindsBlock && !value.getDatabase().is_null() && !isGone(value.getDatabase())
        && value.getDatabase() != m_database) {
        raiseResultError(20019, __LINE__);
    }
    // The observer is told before the change and only once until clearModified. The flag is set
    // after the call, so an exception from the observer leaves the block unchanged and the next
    // store notifies again.
    if (!m_modified) {
        if (m_observer != nullptr) {
            m_observer->genericResultChanged(GenericResultObserverI::GR_Modified, this);
        }
        m_modified = true;
    }
    if (bindsBlock) {
        m_database = value.getDatabase();
    }
    // Neither branch invalidates the map's iterators, so a store during an enumeration keeps the
    // cursor usable; a new key sorting after it is still visited.
    if (present != m_values.end()) {
        present->second = value;
    } else {
        m_values.emplace(name, value);
    }
    m_payload = static_cast<uint32_t>(m_payload + newSize - oldSize);
}

bool GenericResultC::getVariant(const char* key, VariantC& out) const
{
    if (key == nullptr) {
        return false;
    }
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return false;
    }
    out = found->second;
    return true;
}

// Requires a cursor that is not at the end. A key cut to 16 characters no longer finds its pair
// when passed to getVariant.
bool GenericResultC::copyCurrent(char* keyBuffer, VariantC& out) const
{
    const std::string& key = m_cursor->first;
    const std::size_t length = std::min(key.size(), MAX_KEY_NAME_SIZE);
    std::memcpy(keyBuffer, key.data(), length);
    keyBuffer[length] = '\0';
    out = m_cursor->second;
    return true;
}

bool GenericResultC::getFirstVariant(char* keyBuffer, VariantC& out)
{
    m_cursor = m_values.begin();
    return m_cursor != m_values.end() && copyCurrent(keyBuffer, out);
}

bool GenericResultC::getNextVariant(char* keyBuffer, VariantC& out)
{
    // The end must not be incremented. It is also where the cursor rests before getFirstVariant,
    // so a walk begun here yields nothing.
    if (m_cursor == m_values.end()) {
        return false;
    }
    ++m_cursor;
    return m_cursor != m_values.end() && copyCurrent(keyBuffer, out);
}

bool GenericResultC::isEqual(const GenericResultC& other) const
{
    return m_resultType == other.m_resultType && m_values == other.m_values;
}

void GenericResultC::serialize(OutStreamC& stream) const
{
    stream.putU8(kVersion);
    stream.putString(m_resultType);
    // The count fits 16 bits because stores stop at 65535 pairs and a read block takes its count
    // from the same field.
    stream.putU16(static_cast<uint16_t>(m_values.size()));
    for (const auto& [key, value] : m_values) {
        stream.putString(key);
        value.serialize(stream);
    }
}

void GenericResultC::deserialize(InStreamC& stream)
{
    // Read aside and taken over whole, so that a block that cannot be read
    // leaves this one as it was.
    std::string resultType;
    uint16_t count = 0;
    try {
        if (stream.getU8() != kVersion) {
            raiseResultError(20018, __LINE__, "Could not read BLOB version from stream.\n");
        }
        resultType = stream.getString();
        count = stream.getU16();
    } catch (const DbErrorC& error) {
        // Stream errors of kind 30006 become 30007 with a note on the part that failed; others,
        // such as the 20018 raised above, pass unchanged.
        if (error.GetKind() != 30006) {
            throw;
        }
        raiseResultError(30007, __LINE__, std::string(error.what()) + "Could not read header of BLOB from stream.\n");
    }
    ValuesT values;
    uint64_t payload = kHeaderBytes + resultType.size();
    try {
        for (uint32_t i = 0; i < count; ++i) {
            std::string key = stream.getString();
            VariantC value;
            value.deserialize(stream);
            // The stream carries no database for a reference, so the block must be bound before
            // reading for the value to resolve.
            if (isReference(value)) {
                value.setDatabase(m_database);
            }
            // Measured before the moves below empty key and value. A dropped duplicate adds
            // nothing, which keeps this sum equal to the later recount.
            const uint32_t size = pairSize(key, value);
            // The first of two pairs of one key is kept.
            if (values.emplace(std::move(key), std::move(value)).second) {
                payload += size;
            }
        }
    } catch (const DbErrorC& error) {
        if (error.GetKind() != 30006) {
            throw;
        }
        raiseResultError(30007, __LINE__,
                         std::string(error.what()) + "Could not read name/value pairs of BLOB from stream.\n");
    }
    if (payload > m_capacity) {
        raiseResultError(30007, __LINE__, "The BLOB holds more than the block's capacity.\n");
    }
    // Nothing before this point touches the members. After the swap the old cursor would point
    // into the map about to be destroyed, so the recount that resets it has to follow.
    m_resultType.swap(resultType);
    m_values.swap(values);
    recomputePayload();
}

void GenericResultC::checkReferences(const ObjectIdC& owner) const
{
    // A transient owner has no database to compare with yet, so its references are not judged
    // here.
    if (owner.is_transient()) {
        return;
    }
    for (const auto& [key, value] : m_values) {
        if (isReference(value) && !value.getDatabase().is_null()
            && value.getDatabase() != owner.get_database_ref()) {
            raiseResultError(20015, __LINE__, "The reference value '" + key + "' lies in another database.\n");
        }
    }
}

bool GenericResultC::holdsReferences() const
{
    return std::any_of(m_values.begin(), m_values.end(), [](const auto& pair) { return isReference(pair.second); });
}

} // namespace ODM
