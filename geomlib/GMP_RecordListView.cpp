/*
 * Treats a raw buffer as a header followed by records of equal size and reads, appends, replaces
 * and removes records in place. Attach() decodes the header into m_header, and the other methods
 * take their limits from that copy. Changes to the count go through SetCount(), which keeps copy
 * and buffer in step. The objects encode and decode themselves through a stream laid over the
 * buffer.
 */
#include "GMP_RecordListView.h"

#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

#include <cstring>

namespace GMP {

namespace {

// Has to match the place where PackHeader() puts the count.
constexpr uint32_t kCountOffset = 2;

} // namespace

RecordListViewC::RecordListViewC(uint8_t* buffer)
{
    Attach(buffer);
}

// Keeps the pointer, not a copy, so the buffer must outlive its use here. A null buffer leaves the
// old m_header in place, which is why the accessors test m_buffer before the count.
void RecordListViewC::Attach(uint8_t* buffer)
{
    m_buffer = buffer;
    m_records = nullptr;
    if (buffer != nullptr) {
        // Refused only without a buffer.
        (void)UnpackHeader(buffer, m_header);
        m_records = buffer + kHeaderSize;
    }
}

int32_t RecordListViewC::GetRecord(uint32_t index, PersistStreamC& object) const
{
    if (m_buffer == nullptr || index >= m_header.count) {
        return E_FAIL;
    }
    // The stream runs to the end of the used records, not of this one: with 5 records of 28 bytes,
    // index 3 gets 56 bytes.
    StreamC stream(RecordAt(index), (m_header.count - index) * m_header.recordSize, false);
    return object.Load(stream);
}

int32_t RecordListViewC::GetLeadingField(uint32_t index, uint32_t& value) const
{
    if (m_buffer == nullptr || index >= m_header.count || m_header.recordSize < 4) {
        return E_FAIL;
    }
    value = GetU32(RecordAt(index));
    return S_OK;
}

int32_t RecordListViewC::GetDoubleField(uint32_t index, uint32_t offset, double& value) const
{
    // The whole double must lie inside the record: in a 28-byte point record Y starts at 20, and
    // 20 + 8 just fits.
    if (m_buffer == nullptr || index >= m_header.count || offset + 8 > m_header.recordSize) {
        return E_FAIL;
    }
    value = GetF64(RecordAt(index) + offset);
    return S_OK;
}

int32_t RecordListViewC::AppendRecord(const PersistStreamC& object)
{
    if (m_buffer == nullptr || m_header.count >= m_header.capacity) {
        return E_FAIL;
    }
    StreamC stream(RecordAt(m_header.count), (m_header.capacity - m_header.count) * m_header.recordSize, false);
    if (Failed(object.Save(stream, true, false))) {
        return E_FAIL;
    }
    // Raised only after the save succeeded, so a failed append leaves the list as long as it was.
    SetCount(m_header.count + 1);
    m_modified = true;
    return S_OK;
}

int32_t RecordListViewC::SetRecord(uint32_t index, const PersistStreamC& object)
{
    if (m_buffer == nullptr || index >= m_header.count) {
        return E_FAIL;
    }
    StreamC stream(RecordAt(index), (m_header.capacity - index) * m_header.recordSize, false);
    if (Failed(object.Save(stream, false, false))) {
        return E_FAIL;
    }
    m_modified = true;
    return S_OK;
}

int32_t RecordListViewC::RemoveRecords(uint32_t first, uint32_t count)
{
    if (m_buffer == nullptr) {
        return E_FAIL;
    }
    // Comparing with the remainder avoids first + count, which could wrap around.
    if (count == 0 || first > m_header.count || count > m_header.count - first) {
        return E_INVALIDARG;
    }
    const uint32_t behind = m_header.count - first - count;
    // The ranges may overlap, hence memmove. Removing 3 of 10 records from index 2 moves records 5
    // to 9 down to 2 to 6; order is kept, but their indexes change.
    std::memmove(RecordAt(first), RecordAt(first + count), static_cast<std::size_t>(behind) * m_header.recordSize);
    SetCount(m_header.count - count);
    m_modified = true;
    return S_OK;
}

// Does not set m_modified; the callers here do that.
void RecordListViewC::SetCount(uint32_t count)
{
    if (m_buffer == nullptr) {
        return;
    }
    m_header.count = count;
    PutU32(m_buffer + kCountOffset, count);
}

int32_t RecordListViewC::PackHeader(uint8_t* buffer, const HeaderT& header)
{
    if (buffer == nullptr) {
        return E_INVALIDARG;
    }
    const auto version = static_cast<uint16_t>(header.version);
    buffer[0] = static_cast<uint8_t>(version);
    buffer[1] = static_cast<uint8_t>(version >> 8);
    PutU32(buffer + 2, header.count);
    PutU32(buffer + 6, header.recordSize);
    PutU32(buffer + 10, header.capacity);
    return S_OK;
}

int32_t RecordListViewC::UnpackHeader(const uint8_t* buffer, HeaderT& header)
{
    if (buffer == nullptr) {
        return E_INVALIDARG;
    }
    // Low byte first; the cast restores the sign, so two bytes of 0xFF give -1.
    header.version = static_cast<int16_t>(uint16_t(buffer[0]) | uint16_t(buffer[1]) << 8);
    header.count = GetU32(buffer + 2);
    header.recordSize = GetU32(buffer + 6);
    header.capacity = GetU32(buffer + 10);
    return S_OK;
}

} // namespace GMP
