/*
 * Converts integers and doubles to and from little-endian bytes on a stream, whatever the byte
 * order of the host. The typed functions funnel into two byte loops, WriteLE and ReadLE, and hand
 * back the stream's result code. The other functions work on positions: StreamOffset turns the
 * pointers returned by Seek into an offset, and both the image copy and the slot skip build on it.
 */
#include "GMP_StreamIO.h"

#include "GMP_Stream.h"

#include <vector>

namespace GMP {

namespace {

// `bytes` must not exceed 8, the size of the local buffer. The low byte goes first, so 0x0102
// written in two bytes gives 02 01.
int32_t WriteLE(StreamC& stream, uint64_t bits, unsigned bytes)
{
    uint8_t buffer[8];
    for (unsigned i = 0; i < bytes; ++i) {
        buffer[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return stream.Write(buffer, bytes);
}

// `bits` is assigned only after a successful read, which lets the typed readers leave the caller's
// value untouched on failure.
int32_t ReadLE(StreamC& stream, uint64_t& bits, unsigned bytes)
{
    uint8_t buffer[8];
    const int32_t result = stream.Read(buffer, bytes);
    if (Failed(result)) {
        return result;
    }
    bits = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        bits |= static_cast<uint64_t>(buffer[i]) << (8 * i);
    }
    return result;
}

} // namespace

int32_t WriteU8(StreamC& stream, uint8_t value)
{
    return WriteLE(stream, value, 1);
}

int32_t WriteI16(StreamC& stream, int16_t value)
{
    return WriteLE(stream, static_cast<uint16_t>(value), 2);
}

int32_t WriteU32(StreamC& stream, uint32_t value)
{
    return WriteLE(stream, value, 4);
}

int32_t WriteI32(StreamC& stream, int32_t value)
{
    return WriteLE(stream, static_cast<uint32_t>(value), 4);
}

int32_t WriteF64(StreamC& stream, double value)
{
    uint64_t bits;
    // Copies the bit pattern; a numeric cast would store 0.5 as 0.
    std::memcpy(&bits, &value, sizeof bits);
    return WriteLE(stream, bits, 8);
}

int32_t ReadU8(StreamC& stream, uint8_t& value)
{
    uint64_t bits = 0;
    const int32_t result = ReadLE(stream, bits, 1);
    if (Succeeded(result)) {
        value = static_cast<uint8_t>(bits);
    }
    return result;
}

int32_t ReadI16(StreamC& stream, int16_t& value)
{
    uint64_t bits = 0;
    const int32_t result = ReadLE(stream, bits, 2);
    if (Succeeded(result)) {
        // Bytes FE FF arrive as 65534 and become -2 through the 16-bit casts.
        value = static_cast<int16_t>(static_cast<uint16_t>(bits));
    }
    return result;
}

int32_t ReadU32(StreamC& stream, uint32_t& value)
{
    uint64_t bits = 0;
    const int32_t result = ReadLE(stream, bits, 4);
    if (Succeeded(result)) {
        value = static_cast<uint32_t>(bits);
    }
    return result;
}

int32_t ReadI32(StreamC& stream, int32_t& value)
{
    uint32_t raw = 0;
    const int32_t result = ReadU32(stream, raw);
    if (Succeeded(result)) {
        value = static_cast<int32_t>(raw);
    }
    return result;
}

int32_t ReadF64(StreamC& stream, double& value)
{
    uint64_t bits = 0;
    const int32_t result = ReadLE(stream, bits, 8);
    if (Succeeded(result)) {
        std::memcpy(&value, &bits, sizeof value);
    }
    return result;
}

int64_t StreamOffset(StreamC& stream)
{
    // The position is known only as a pointer, so the current one has to be taken before the seek
    // to the start moves it; the seek further down puts it back.
    const char* current = static_cast<const char*>(stream.Seek(0, StreamC::eSeekCurrent));
    const char* begin = static_cast<const char*>(stream.Seek(0, StreamC::eSeekBegin));
    if (current == nullptr || begin == nullptr) {
        return -1;
    }
    const int64_t offset = current - begin;
    stream.Seek(static_cast<int32_t>(offset), StreamC::eSeekBegin);
    return offset;
}

void CopyStreamImage(StreamC& target, StreamC& source)
{
    const int64_t position = StreamOffset(source);
    // A source without a content buffer reports -1, which is treated as position 0.
    const int32_t restored = int32_t(position < 0 ? 0 : position);
    std::vector<uint8_t> bytes(source.GetSize());
    // The whole content is read from its start and written into a cleared
    // stream of the same maximum size: these steps are refused only for
    // empty content (nothing to copy) or when memory runs out, which leaves
    // the target empty and refusing later writes.
    source.StreamC::Seek(0, StreamC::eSeekBegin);
    (void)source.StreamC::Read(bytes.data(), uint32_t(bytes.size()));
    source.StreamC::Seek(restored, StreamC::eSeekBegin);
    (void)target.StreamC::SetMaxSize(source.GetMaxSize());
    // The maximum is already raised here, because a target with a smaller one, such as a new items
    // part with 4 bytes, could not take the content.
    target.StreamC::Clear();
    (void)target.StreamC::Write(bytes.data(), uint32_t(bytes.size()));
    target.StreamC::Seek(restored, StreamC::eSeekBegin);
}

int32_t SkipToSlotEnd(StreamC& stream, int64_t slotStart, uint32_t storedSize)
{
    const int64_t current = StreamOffset(stream);
    if (slotStart < 0 || current < 0) {
        return E_FAIL;
    }
    // With a slot at 100 and a stored size of 40 the end is 140: a position of 132 moves there,
    // while 140 or 150 stays and still succeeds.
    const int64_t end = slotStart + storedSize;
    if (end > current && stream.Seek(static_cast<int32_t>(end), StreamC::eSeekBegin) == nullptr) {
        return E_FAIL;
    }
    return S_OK;
}

} // namespace GMP
