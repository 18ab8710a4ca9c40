#pragma once
// One field list per stored record. A record names its fields once, in
// their stored order, in a function `fields(RecordArchiveC&)`; the writing
// archive puts them into the record and the reading archive takes them out
// of it, so that a reader and its writer cannot disagree. Values pass
// through the platform's byte cursor and sink, little-endian.
//
// Neither form passes the end of its buffer: a field that does not fit
// leaves the archive failed (isOk() false) and that field and every later
// one untouched. Where a record's reading differs from its writing (a field
// older versions lack, a value normalised on the way out) the field list
// asks isReading() or version().
#include "Cpi/CPI_ResultCodes.h"
#include "os/ByteCursor.h"
#include "os/ByteSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace CCF {

class RecordArchiveC {
public:
    bool isReading() const { return m_reading; }
    bool isOk() const { return m_reading ? m_in.ok() : m_out.ok(); }
    // The version of the record: the one being read, or the one written.
    unsigned char version() const { return m_version; }
    // Bytes read or written so far.
    unsigned short used() const
    {
        return static_cast<unsigned short>(m_reading ? m_in.position() : m_out.size());
    }

    void field(uint8_t& value);
    void field(uint16_t& value);
    void field(int16_t& value);
    void field(uint32_t& value);
    void field(int32_t& value);
    void field(float& value);
    void field(double& value);
    // Written as 1 or 0; any byte but 0 reads as true.
    void field(bool& value);
    // A value held in another integral type than the stored one.
    template <class StoredT, class HeldT>
    void fieldAs(HeldT& value);
    // Flags packed into one byte, the first in bit 0; a null entry is a bit
    // written 0 and not read.
    void flagBits(std::initializer_list<bool*> flags);
    // Bytes carried as they are.
    void bytes(void* data, size_t size);
    // A text in a fixed field of `size` bytes: written up to its terminator
    // with zeros behind it, read with the field's last byte made the
    // terminator.
    void text(char* text, size_t size);
    template <size_t N>
    void text(char (&field)[N])
    {
        text(field, N);
    }
    // A text of 16-bit units in a fixed field, handled as `text`: the units
    // behind the terminator are written 0.
    void text(char16_t* text, size_t units);
    template <size_t N>
    void text(char16_t (&field)[N])
    {
        text(field, N);
    }
    // A count byte and that many units of a text field of `units` units:
    // written with the whole field; read, the first min(count, units)
    // units are kept, the rest of the field cleared and the field
    // terminated. Returns the stored count (the units a reader must still
    // skip are 2 * (count - units) bytes where the count is larger).
    unsigned countedText(char16_t* text, unsigned char units);
    // Passes over stored bytes: zeros when writing.
    void skip(size_t size);

protected:
    RecordArchiveC(bool reading, unsigned char* out, const unsigned char* in, unsigned short size,
                   unsigned char version)
        : m_reading(reading), m_version(version), m_in(in, reading ? size : 0, ORDER),
          m_out(out, reading ? 0 : size, ORDER)
    {
    }

private:
    static constexpr OS::ByteOrderT ORDER = OS::ByteOrderT::LITTLE;

    // One value: read, it is kept only when it was there.
    template <class T>
    void transfer(T& value, T (OS::ByteCursorC::*read)(), void (OS::ByteSinkC::*write)(T));

    bool m_reading;
    unsigned char m_version;
    OS::ByteCursorC m_in;
    OS::ByteSinkC m_out;
};

class RecordWriterC : public RecordArchiveC {
public:
    RecordWriterC(unsigned char* buffer, unsigned short room, unsigned char version = 0)
        : RecordArchiveC(false, buffer, nullptr, room, version)
    {
    }
};

class RecordReaderC : public RecordArchiveC {
public:
    RecordReaderC(const unsigned char* buffer, unsigned short length, unsigned char version = 0)
        : RecordArchiveC(true, nullptr, buffer, length, version)
    {
    }
};

template <class StoredT, class HeldT>
void RecordArchiveC::fieldAs(HeldT& value)
{
    auto stored = static_cast<StoredT>(value);
    field(stored);
    if (m_reading && isOk()) {
        value = static_cast<HeldT>(stored);
    }
}

// A record of two leading bytes, `lead` and `version`, and the item's
// fields. RC_IVPARAM, nothing written, when the buffer holds less than
// `room` bytes; `length` receives the bytes written.
template <class ItemT>
[[nodiscard]] long writeRecord(ItemT& item, unsigned char lead, unsigned char version, unsigned short room, unsigned short& length,
                 unsigned char* buffer)
{
    if (length < room) {
        return CPI::RC_IVPARAM;
    }
    RecordWriterC writer(buffer, length, version);
    writer.field(lead);
    writer.field(version);
    item.fields(writer);
    if (!writer.isOk()) {
        return CPI::RC_IVPARAM;
    }
    length = writer.used();
    return CPI::RC_OK;
}

// The item's fields behind a record's two leading bytes (already checked by
// the caller), read as of the record's version; RC_IVPARAM when the record
// ends inside a field.
template <class ItemT>
[[nodiscard]] long readFields(ItemT& item, unsigned short length, const unsigned char* buffer)
{
    if (length < 2) {
        return CPI::RC_IVPARAM;
    }
    RecordReaderC reader(buffer + 2, static_cast<unsigned short>(length - 2), buffer[1]);
    item.fields(reader);
    return reader.isOk() ? CPI::RC_OK : CPI::RC_IVPARAM;
}

// A list stored as a count byte and always `Max` entry records: the first
// entries, then default ones. Reading appends the counted entries (at most
// `Max`) all or none: one working entry is read from record to record, so
// a field an older entry record lacks keeps the value before it.
template <unsigned Max, class EntryT>
void fixedList(RecordArchiveC& archive, std::vector<EntryT>& entries)
{
    if (!archive.isReading()) {
        auto count = static_cast<uint8_t>(std::min<size_t>(entries.size(), Max));
        archive.field(count);
        for (unsigned i = 0; i < Max; ++i) {
            EntryT entry = i < count ? entries[i] : EntryT();
            entry.fields(archive);
        }
        return;
    }
    uint8_t count = 0;
    archive.field(count);
    std::vector<EntryT> read;
    EntryT working;
    for (unsigned i = 0; i < std::min<unsigned>(count, Max) && archive.isOk(); ++i) {
        working.fields(archive);
        read.push_back(working);
    }
    if (archive.isOk()) {
        entries.insert(entries.end(), read.begin(), read.end());
    }
}

// A list stored as a count byte and that many entry records, at most `Max`,
// each written and read by `entryFields(archive, entry)`. Reading appends
// the counted entries (at most `Max`), each from a fresh entry, all or none.
template <unsigned Max, class EntryT, class FieldsT>
void boundedList(RecordArchiveC& archive, std::vector<EntryT>& entries, FieldsT entryFields)
{
    auto count = static_cast<uint8_t>(std::min<size_t>(entries.size(), Max));
    archive.field(count);
    if (!archive.isReading()) {
        for (unsigned i = 0; i < count; ++i) {
            EntryT entry = entries[i];
            entryFields(archive, entry);
        }
        return;
    }
    std::vector<EntryT> read;
    for (unsigned i = 0; i < std::min<unsigned>(count, Max) && archive.isOk(); ++i) {
        EntryT entry;
        entryFields(archive, entry);
        read.push_back(entry);
    }
    if (archive.isOk()) {
        entries.insert(entries.end(), read.begin(), read.end());
    }
}

// The same of entries that list their own fields.
template <unsigned Max, class EntryT>
void boundedList(RecordArchiveC& archive, std::vector<EntryT>& entries)
{
    boundedList<Max>(archive, entries, [](RecordArchiveC& a, EntryT& entry) { entry.fields(a); });
}

} // namespace CCF
