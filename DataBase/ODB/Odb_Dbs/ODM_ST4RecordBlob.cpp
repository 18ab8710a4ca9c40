/*
 * Turns result blocks and variants into byte buffers for a record's variable-length part, and
 * back. The writing functions zero the size, serialize into a local stream and have streamToBlob
 * copy the bytes out, since the stream ends with the call. The reading functions take size 0 or a
 * null pointer as nothing stored.
 */
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"
#include "ODB/Odb_Ool/ODM_Variant.h"

#include <cstring>

namespace ODM {

namespace {

constexpr const char* kST4RecordBlobSource = "DataBase/ODB/Odb_Dbs/ODM_ST4RecordBlob";

// The bytes written to `stream` in a buffer of their own; null and size 0
// for none. Over 65535 bytes: 20029.
std::unique_ptr<std::uint8_t[]> streamToBlob(const OutStreamC& stream, std::uint16_t& size)
{
    const std::size_t bytes = stream.outputCount();
    // Leaves `size` alone; both callers have already set it to 0.
    if (bytes == 0) {
        return nullptr;
    }
    // The length has 16 bits: 65535 still fits, while 65536 would become 0 and read back as no
    // part.
    if (bytes > 0xFFFF) {
        DbErrorC::throwSpecializedError(20029, "", "", kST4RecordBlobSource, __LINE__);
    }
    auto blob = std::make_unique<std::uint8_t[]>(bytes);
    std::memcpy(blob.get(), stream.data(), bytes);
    size = std::uint16_t(bytes);
    return blob;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> blockToBlob(const GenericResultC* block, std::uint16_t& size)
{
    size = 0;
    if (block == nullptr) {
        return nullptr;
    }
    OutStreamC stream;
    block->serialize(stream);
    return streamToBlob(stream, size);
}

std::unique_ptr<std::uint8_t[]> valueToBlob(const VariantC& value, std::uint16_t& size)
{
    size = 0;
    if (value.getValueType() == VariantC::VT_None) {
        return nullptr;
    }
    OutStreamC stream;
    value.serialize(stream);
    return streamToBlob(stream, size);
}

[[gnu::hot]] std::unique_ptr<GenericResultC> blobToBlock(const std::uint8_t* data, std::uint16_t size,
                                            const DatabaseRefC& database, std::uint32_t capacity)
{
    if (size == 0 || data == nullptr) {
        return nullptr;
    }
    InStreamC stream(data, size);
    auto block = std::make_unique<GenericResultC>(nullptr, capacity);
    // Bound before deserializing, so the block has its database while its contents are read.
    block->setDatabase(database);
    block->deserialize(stream);
    return block;
}

void blobToValue(const std::uint8_t* data, std::uint16_t size, VariantC& value)
{
    // Reset first, so an absent part cannot leave the caller's previous value standing.
    value = VariantC();
    if (size == 0 || data == nullptr) {
        return;
    }
    InStreamC stream(data, size);
    value.deserialize(stream);
}

}  // namespace ODM
