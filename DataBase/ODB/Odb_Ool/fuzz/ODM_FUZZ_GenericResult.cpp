// Fuzz target: any bytes as the BLOB of a generic result block. A block that
// reads must hold a payload equal to the length it writes, and read back to
// the same bytes; a block that does not read must be left as it was.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> written(const ODM::GenericResultC& block)
{
    ODM::OutStreamC stream;
    block.serialize(stream);
    return std::vector<unsigned char>(stream.data(), stream.data() + stream.outputCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the capacity, so blocks near it are tried.
    const uint32_t capacity = 5u + (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8);
    ODM::GenericResultC block("before", capacity);
    const std::vector<unsigned char> before = written(block);
    ODM::InStreamC stream(data + 2, size - 2);
    try {
        block.deserialize(stream);
    } catch (const ODM::DbErrorC&) {
        if (written(block) != before || block.getPayLoadSize() != before.size()) {
            __builtin_trap();
        }
        return 0;
    }
    const std::vector<unsigned char> bytes = written(block);
    if (bytes.size() != block.getPayLoadSize() || block.getPayLoadSize() > capacity) {
        __builtin_trap();
    }
    ODM::GenericResultC again(nullptr, capacity);
    ODM::InStreamC rereading(bytes.data(), bytes.size());
    again.deserialize(rereading);
    if (written(again) != bytes) {
        __builtin_trap();
    }
    return 0;
}
