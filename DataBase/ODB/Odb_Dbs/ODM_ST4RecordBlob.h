#pragma once
// A generic result block or a typed value as the variable-length part of a
// record: its serialized form in a buffer the mapper allocates (and frees after the
// record call), and a block made again from a part the record layer read.
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"

#include <cstdint>
#include <memory>

namespace ODM {

class GenericResultC;
class VariantC;

// The serialized form of `block`; null and size 0 for no block or an empty
// form. A form over 65535 bytes is refused (20029).
[[nodiscard]] std::unique_ptr<std::uint8_t[]> blockToBlob(const GenericResultC* block, std::uint16_t& size);
// The serialized form of `value`; null and size 0 for an empty value (type
// 0) or an empty form. A form over 65535 bytes is refused (20029).
[[nodiscard]] std::unique_ptr<std::uint8_t[]> valueToBlob(const VariantC& value, std::uint16_t& size);
// `value` becomes the value of a part (unbound to a database); the empty
// value for size 0.
void blobToValue(const std::uint8_t* data, std::uint16_t size, VariantC& value);
// A new block without name of that capacity, bound to `database`, from a
// part; null for size 0.
[[nodiscard]] std::unique_ptr<GenericResultC> blobToBlock(const std::uint8_t* data, std::uint16_t size,
                                                          const DatabaseRefC& database, std::uint32_t capacity);

}  // namespace ODM
