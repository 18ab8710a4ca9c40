/*
 * Implements a byte stream in one memory block with a current position and an upper size limit.
 * Write and both Insert methods get their room from ManageMemory, which enlarges the block in
 * steps and carries the position over when the block moves. Reading, writing, inserting and
 * cutting work at the position that Seek sets; Read and Write advance it, Insert and Cut leave it
 * in place. A block can also be attached from outside, and it is then used within its given length
 * and not enlarged.
 */
#include "GMP_Stream.h"

#include "GMP_Result.h"

#include <cstdlib>
#include <cstring>

namespace GMP {

// Three sizes are kept apart: size counts the content bytes, capacity the bytes available in the
// block, and maximumSize the limit for growth. position points into buffer and has to be
// recomputed whenever the block moves.
class StreamDataC {
public:
    bool changed = false;
    bool ownsBuffer = true;
    uint32_t maximumSize = 0;
    uint32_t capacity = 0;
    uint32_t size = 0;
    uint8_t* buffer = nullptr;
    uint8_t* position = nullptr;

    void release()
    {
        // An owned block is given to free, and to realloc when it grows, so it must come from
        // malloc or its relatives, not from new.
        if (ownsBuffer) {
            std::free(buffer);
        }
        buffer = nullptr;
        position = nullptr;
    }
};

StreamC::StreamC(uint32_t maximumSize) : m_data(new StreamDataC)
{
    // A constructor cannot answer: a stream left without a buffer refuses
    // every read and write instead.
    (void)StreamC::SetMaxSize(maximumSize);
}

StreamC::StreamC(void* buffer, uint32_t length, bool owns) : m_data(new StreamDataC)
{
    Attach(buffer, length, owns);
}

StreamC::StreamC(StreamC& other) : m_data(new StreamDataC)
{
    *this = other;
}

StreamC::~StreamC()
{
    m_data->release();
    delete m_data;
}

// Offsets survive a reallocation while pointers do not, so the methods compute with this value. A
// missing position counts as 0.
uint32_t StreamC::PositionOffset() const
{
    return m_data->position == nullptr ? 0 : uint32_t(m_data->position - m_data->buffer);
}

// The whole block counts as content at once: size and capacity both become length. The maximum is
// raised to length if it was lower, but not reduced.
void StreamC::Attach(void* buffer, uint32_t length, bool owns)
{
    m_data->release();
    m_data->buffer = static_cast<uint8_t*>(buffer);
    m_data->position = m_data->buffer;
    m_data->capacity = length;
    m_data->size = length;
    m_data->ownsBuffer = owns;
    if (m_data->maximumSize < length) {
        m_data->maximumSize = length;
    }
}

StreamC& StreamC::operator=(StreamC& other)
{
    if (&other == this) {
        return *this;
    }
    // An empty source clears this stream but leaves its maximum and memory as they are.
    if (other.GetSize() == 0) {
        Clear();
        return *this;
    }
    // Remembered because the seek below moves the source; both streams are set to this offset
    // after the copy.
    const uint32_t otherOffset = other.PositionOffset();
    // The size is zeroed first so that ManageMemory asks for the source's bytes alone, not for old
    // and new content together.
    m_data->size = 0;
    m_data->position = m_data->buffer;
    m_data->maximumSize = other.GetSize();
    if (other.Seek(0, eSeekBegin) != nullptr && ManageMemory(other.GetSize()) == S_OK) {
        m_data->position = m_data->buffer;
        (void)Write(other.GetData()->buffer, other.GetSize());  // into the room just made
        if (otherOffset <= other.GetSize()) {
            other.Seek(int32_t(otherOffset), eSeekBegin);
            Seek(int32_t(otherOffset), eSeekBegin);
        }
    }
    // Comes last, because Clear and Write mark the stream as changed.
    m_data->changed = other.IsDirty();
    return *this;
}

void StreamC::Append(StreamC& other)
{
    // Writes at the current position, not at the end: with 30 bytes and the position at 10,
    // appending 5 replaces bytes 10 to 14 and the size stays 30. If the room is too small nothing
    // is written, and the caller is not told. The maximum is compared with the offset before the
    // subtraction, which would otherwise wrap.
    const uint32_t length = other.GetSize();
    if (length == 0 || m_data->position == nullptr || m_data->maximumSize < PositionOffset() ||
        m_data->maximumSize - PositionOffset() < length) {
        return;
    }
    if (other.Seek(0, eSeekBegin) == nullptr) {
        return;
    }
    (void)Write(other.GetData()->buffer, length);  // its room was checked above
    other.Seek(0, eSeekEnd);
}

// Changes the left stream itself and returns it, exactly as += does; no new stream is made.
StreamC& StreamC::operator+(StreamC& other)
{
    Append(other);
    return *this;
}

StreamC& StreamC::operator+=(StreamC& other)
{
    Append(other);
    return *this;
}

int32_t StreamC::SetMaxSize(uint32_t size)
{
    if (m_data->buffer == nullptr && m_data->capacity == 0) {
        // One byte is enough to make the buffer non-null, which marks the stream as usable. The
        // capacity stays 0, so the first real write still goes through ManageMemory.
        m_data->buffer = static_cast<uint8_t*>(std::malloc(1));
        m_data->ownsBuffer = true;
        if (m_data->buffer == nullptr) {
            return E_OUTOFMEMORY;
        }
    }
    m_data->maximumSize = size;
    m_data->position = m_data->buffer;
    return S_OK;
}

uint32_t StreamC::GetMaxSize() const
{
    return m_data->maximumSize;
}

uint32_t StreamC::GetSize() const
{
    return m_data->size;
}

uint32_t StreamC::GetUnusedSize() const
{
    // A maximum lowered below the content leaves no room, not a wrapped count.
    return GetMaxSize() > GetSize() ? GetMaxSize() - GetSize() : 0;
}

int32_t StreamC::ManageMemory(uint32_t extra)
{
    StreamDataC* d = m_data;
    if (d == nullptr) {
        return E_UNEXPECTED;
    }
    // Summed in 64 bits, so a large request cannot wrap round to a small one.
    const uint64_t needed = uint64_t(d->size) + extra;
    if (needed <= d->capacity) {
        return S_OK;
    }
    if (needed > d->maximumSize || d->capacity >= d->maximumSize) {
        return E_FAIL;
    }
    uint64_t capacity = 0;
    if (needed <= 1024) {
        capacity = 1024;
    } else if (needed <= 2048) {
        capacity = 2048;
    } else {
        // Above 2048 the block grows in steps of 4096. A need of 3000 gives 2048 + 4096 * 1 =
        // 6144, cut to the maximum if that is lower; a need of exactly 6144 already gives 10240.
        capacity = 2048 + 4096 * ((needed - 2048) / 4096 + 1);
        if (capacity > d->maximumSize) {
            capacity = d->maximumSize;
        }
    }
    // Saved before realloc, since the old position pointer is useless once the block has moved.
    uint32_t offset = PositionOffset();
    if (offset > d->maximumSize) {
        offset = 0;
    }
    // A buffer owned elsewhere is written only within its length.
    if (!d->ownsBuffer) {
        return E_FAIL;
    }
    auto* grown = static_cast<uint8_t*>(std::realloc(d->buffer, std::size_t(capacity)));
    if (grown == nullptr) {
        // A failed realloc leaves the old block allocated, so it is freed here. The content is
        // lost, and the stream ends without a buffer, refusing further reads and writes.
        std::free(d->buffer);
        d->buffer = nullptr;
        d->maximumSize = 0;
        d->capacity = 0;
        d->size = 0;
        d->position = nullptr;
        return E_OUTOFMEMORY;
    }
    const bool moved = grown != d->buffer;
    d->buffer = grown;
    d->capacity = uint32_t(capacity);
    d->position = d->buffer + offset;
    // Reported after buffer, capacity and position hold their new values, so the hook finds a
    // consistent stream.
    if (moved) {
        OnMemoryReallocated();
    }
    return S_OK;
}

int32_t StreamC::Read(void* destination, uint32_t length)
{
    if (destination == nullptr) {
        return E_POINTER;
    }
    if (m_data->buffer == nullptr || m_data->position == nullptr) {
        return E_UNEXPECTED;
    }
    // A read is all or nothing: with size 10 and the position at 8, a request for 4 bytes fails
    // and the position stays at 8.
    if (m_data->size - PositionOffset() < length) {
        return E_FAIL;
    }
    std::memcpy(destination, m_data->position, length);
    m_data->position += length;
    return S_OK;
}

int32_t StreamC::Write(const void* source, uint32_t length)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    StreamDataC* d = m_data;
    const uint32_t offset = PositionOffset();
    // Bytes between the position and the end are overwritten, so only the rest needs room. With
    // size 10, position 6 and length 7, after is 4, ManageMemory is asked for 3, and the size
    // becomes 13.
    const uint32_t after = offset <= d->size ? d->size - offset : 0;
    if (uint64_t(length) > uint64_t(after) + GetUnusedSize()) {
        return E_FAIL;
    }
    if (d->buffer == nullptr || d->position == nullptr || offset > d->size) {
        return E_UNEXPECTED;
    }
    if (length > after && ManageMemory(length - after) != S_OK) {
        return E_FAIL;
    }
    std::memmove(d->position, source, length);
    d->position += length;
    if (offset + length > d->size) {
        d->size = offset + length;
    }
    d->changed = true;
    return S_OK;
}

int32_t StreamC::Insert(uint32_t count)
{
    StreamDataC* d = m_data;
    if (d->buffer == nullptr || d->position < d->buffer) {
        return E_FAIL;
    }
    const uint32_t offset = PositionOffset();
    if (uint64_t(offset) + count > d->maximumSize) {
        return E_FAIL;
    }
    if (ManageMemory(count) != S_OK) {
        return E_FAIL;
    }
    // Opens a gap without filling it: with size 10, position 4 and count 3, bytes 4 to 9 move to 7
    // to 12. The gap holds leftover bytes until the caller writes there, and the position stays at
    // its start.
    std::memmove(d->position + count, d->position, d->size - offset);
    d->size += count;
    return S_OK;
}

int32_t StreamC::Insert(const void* source, uint32_t length, StreamC& overflow)
{
    StreamDataC* d = m_data;
    if (source == nullptr || d->buffer == nullptr || d->position < d->buffer) {
        return E_FAIL;
    }
    const uint32_t offset = PositionOffset();
    // With content within the maximum, this test also keeps the tail cut off below behind the
    // position: the size then drops to maximum minus length, which is not less than the offset.
    if (uint64_t(offset) + length > d->maximumSize) {
        return E_FAIL;
    }
    const uint32_t unused = GetUnusedSize();
    if (unused < length) {
        // The tail that no longer fits goes to the overflow stream.
        const uint32_t moved = length - unused;
        overflow.Clear();
        if (overflow.Write(d->buffer + d->size - moved, moved) != S_OK) {
            return E_FAIL;
        }
        d->size -= moved;
    }
    if (ManageMemory(length) != S_OK) {
        return E_FAIL;
    }
    std::memmove(d->position + length, d->position, d->size - offset);
    std::memcpy(d->position, source, length);
    d->size += length;
    return S_OK;
}

int32_t StreamC::Cut(uint32_t count)
{
    StreamDataC* d = m_data;
    if (d->buffer == nullptr || d->position < d->buffer) {
        return E_FAIL;
    }
    const uint32_t offset = PositionOffset();
    if (d->size - offset < count) {
        return E_FAIL;
    }
    // With size 10, position 4 and count 3, bytes 7 to 9 move down to 4 to 6 and the size becomes
    // 7. The capacity is kept.
    std::memmove(d->position, d->position + count, d->size - offset - count);
    d->size -= count;
    return S_OK;
}

// Returns a pointer to the new position, or null with the position unchanged. The pointer holds
// until the block is reallocated.
void* StreamC::Seek(int32_t offset, StreamSeek origin)
{
    StreamDataC* d = m_data;
    if (d->buffer == nullptr) {
        return nullptr;
    }
    int64_t target = 0;
    switch (origin) {
    case eSeekBegin:
        target = offset;
        break;
    case eSeekCurrent:
        target = int64_t(PositionOffset()) + offset;
        break;
    case eSeekEnd:
        if (offset > 0) {
            return nullptr;
        }
        // Offsets from the end are zero or negative: -4 in a stream of 10 bytes gives 6.
        target = int64_t(d->size) + offset;
        break;
    default:
        return nullptr;
    }
    // The end itself is a valid target, since writing there extends the content.
    if (target < 0 || target > int64_t(d->size)) {
        return nullptr;
    }
    d->position = d->buffer + target;
    return d->position;
}

int32_t StreamC::Clear()
{
    StreamDataC* d = m_data;
    d->changed = true;
    d->size = 0;
    if (d->buffer != nullptr) {
        // The whole capacity is zeroed, not just the content, and this also holds for an attached
        // block. Memory and maximum are kept.
        std::memset(d->buffer, 0, d->capacity);
    }
    d->position = d->buffer;
    return S_OK;
}

bool StreamC::IsDirty() const
{
    return m_data->changed;
}

void StreamC::SetDirty(bool dirty)
{
    m_data->changed = dirty;
}

// Does nothing here; ManageMemory calls it when the block has changed its address.
void StreamC::OnMemoryReallocated() {}

void* StreamC::SetNewSize(int32_t value, StreamSeek origin)
{
    StreamDataC* d = m_data;
    if (d->buffer == nullptr) {
        return nullptr;
    }
    int64_t newSize = 0;
    switch (origin) {
    case eSeekBegin:
        newSize = value;
        break;
    case eSeekCurrent:
        newSize = int64_t(PositionOffset()) + value;
        break;
    case eSeekEnd:
        if (value > 0) {
            return nullptr;
        }
        newSize = int64_t(d->size) + value;
        break;
    default:
        return nullptr;
    }
    // Sizes counted from the end skip the maximum test, because their value is at most 0 and
    // cannot enlarge the stream.
    if (newSize < 0 || (origin != eSeekEnd && newSize > int64_t(d->maximumSize))) {
        return nullptr;
    }
    if (newSize <= int64_t(d->size)) {
        d->size = uint32_t(newSize);
    } else if (ManageMemory(uint32_t(newSize - d->size)) != S_OK) {
        return nullptr;
    }
    // A position cut off by the smaller size goes back to the start, not to the new end.
    if (PositionOffset() > d->size) {
        d->position = d->buffer;
    }
    d->changed = true;
    // The start of the block, unlike Seek, which returns the position.
    return d->buffer;
}

}  // namespace GMP
