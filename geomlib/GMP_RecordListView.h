#pragma once
// View of one list of equal-sized records inside a buffer it does not own:
// a 14-byte list header (version, count, record size, capacity) followed by
// the records. Persistent objects move in and out of records through a
// memory stream; the count in the buffer is kept equal to the view's.

#include <cstdint>

namespace GMP {

class PersistStreamC;

class RecordListViewC {
public:
    struct HeaderT {
        int16_t version = 1;
        uint32_t count = 0;
        uint32_t recordSize = 0;
        uint32_t capacity = 0;
    };
    static constexpr uint32_t kHeaderSize = 14;

    RecordListViewC() = default;
    // Initialised over the buffer (null: unbound).
    explicit RecordListViewC(uint8_t* buffer);

    // Binds the view; any version value is accepted.
    void Attach(uint8_t* buffer);
    bool IsBound() const { return m_buffer != nullptr; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    const HeaderT& GetHeader() const { return m_header; }

    uint32_t GetCount() const { return m_buffer != nullptr ? m_header.count : 0; }
    uint32_t GetCapacity() const { return m_buffer != nullptr ? m_header.capacity : 0; }
    uint32_t GetFreeCount() const { return GetCapacity() - GetCount(); }

    [[nodiscard]] int32_t GetRecord(uint32_t index, PersistStreamC& object) const;
    // The first field of a record, an unsigned 32-bit value, read in place.
    [[nodiscard]] int32_t GetLeadingField(uint32_t index, uint32_t& value) const;
    // A 64-bit floating-point field at `offset` in a record, read in place.
    [[nodiscard]] int32_t GetDoubleField(uint32_t index, uint32_t offset, double& value) const;
    [[nodiscard]] int32_t AppendRecord(const PersistStreamC& object);
    [[nodiscard]] int32_t SetRecord(uint32_t index, const PersistStreamC& object);
    [[nodiscard]] int32_t RemoveRecords(uint32_t first, uint32_t count);
    void SetCount(uint32_t count);

    // Field by field, little-endian; E_INVALIDARG for a null buffer.
    [[nodiscard]] static int32_t PackHeader(uint8_t* buffer, const HeaderT& header);
    [[nodiscard]] static int32_t UnpackHeader(const uint8_t* buffer, HeaderT& header);

private:
    uint8_t* RecordAt(uint32_t index) const { return m_records + static_cast<uint64_t>(index) * m_header.recordSize; }

    bool m_modified = false;
    uint8_t* m_buffer = nullptr;
    uint8_t* m_records = nullptr;
    HeaderT m_header{1, 0, 0, 0};
};

} // namespace GMP
