/*
 * Packs tagged values into a memory buffer and keeps that buffer as one record in a file shared
 * with other archives, each record being found by its application and key numbers. For writing, an
 * empty archive gets a version number, values go in with <<, and Store frames the buffer with a
 * header and checksums and replaces the file. For reading, Load takes an empty archive, checks the
 * record and fills the buffer, and >> takes the values out in the order they went in. The state
 * enforces this split: a loaded archive can be neither written nor stored until it is cleared. The
 * three derived archives differ in the file they choose and in whether a store is announced.
 */
#include "Cpi/CPI_Archive.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ArchiveData.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"
#include "os/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace CPI {

namespace {
// The tag goes into the file before its value, so these numbers are part of the stored format:
// renumbering one makes existing records unreadable.
enum TagT : unsigned char {
    TAG_STRING = 1,
    TAG_WSTRING = 2,
    TAG_CHAR = 3,
    TAG_UCHAR = 4,
    TAG_BOOL = 5,
    TAG_SHORT = 6,
    TAG_USHORT = 7,
    TAG_LONG = 8,
    TAG_ULONG = 9,
    TAG_FLOAT = 10,
    TAG_DOUBLE = 11,
};

// Two sync bytes, application (4), key (4), length (2), version (4) and the header checksum (2)
// make 18.
constexpr unsigned RECORD_HEADER = 18;
// The header's 18 bytes plus the 2-byte data checksum that follows the data.
constexpr unsigned RECORD_OVERHEAD = 20;

// The record header after the sync bytes: application, key, length, version.
struct RecordHeaderT {
    uint32_t application = 0;
    uint32_t key = 0;
    // Counts the whole record, overhead included: 10 data bytes give a length of 30.
    uint16_t length = 0;
    uint32_t version = 0;
};

// `raw` must have room for RECORD_HEADER bytes. Each out call moves the cursor on, so the order of
// the calls is the layout that findRecord reads back.
void encodeHeader(const RecordHeaderT& header, unsigned char* raw)
{
    unsigned char* cursor = raw;
    BSS::BIO::outUint8_t(cursor, CIO::QX2::SYNC1);
    BSS::BIO::outUint8_t(cursor, CIO::QX2::SYNC2);
    BSS::BIO::outUint32_t(cursor, header.application);
    BSS::BIO::outUint32_t(cursor, header.key);
    BSS::BIO::outUint16_t(cursor, header.length);
    BSS::BIO::outUint32_t(cursor, header.version);
    // Covers the 14 bytes from application to version, without the sync bytes, and so must come
    // after they are written.
    BSS::BIO::outUint16_t(cursor, CIO::QX2::calcQX2Checksum(14, raw + 2));
}

// How a search for a record ended.
enum class SearchT { FOUND, ABSENT, CUT, READ_ERROR };

// Finds the record of (application, key): its offset and header. A record
// whose header checksum is wrong is skipped from its second sync byte on.
// CUT: the file ends inside a record header that may be the one sought (its
// numbers are those sought, or only some of them are there and they begin
// alike, and the sync bytes lie past every whole record before them, so
// they are no data of one). Sync bytes with none of the numbers after them
// begin no record that is sought.
SearchT findRecord(std::FILE* file, uint32_t application, uint32_t key, long& offset, RecordHeaderT& found)
{
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        return SearchT::READ_ERROR;
    }
    constexpr size_t NUMBERS = 8; // application and key, after the sync bytes
    // The sought numbers are encoded just as a header holds them, so even a partly present header
    // can be compared byte by byte.
    unsigned char soughtNumbers[NUMBERS];
    unsigned char* place = soughtNumbers;
    BSS::BIO::outUint32_t(place, application);
    BSS::BIO::outUint32_t(place, key);
    long covered = 0; // the end of the sound records met so far
    while (CIO::QX2::SynchronizeToQX2Msg(file, nullptr) == RC_OK) {
        // The synchronizing call leaves the file just behind the two sync bytes, so the record
        // begins 2 bytes back.
        const long start = std::ftell(file) - 2;
        unsigned char raw[RECORD_HEADER];
        raw[0] = CIO::QX2::SYNC1;
        raw[1] = CIO::QX2::SYNC2;
        const size_t got = std::fread(raw + 2, 1, RECORD_HEADER - 2, file);
        // The numbers there are, as far as the file holds them, those sought.
        const size_t numbers = std::min(got, NUMBERS);
        // With 5 bytes left after the sync bytes, only those 5 are compared. With none left
        // nothing can be alike, and the search ends as ABSENT.
        const bool alike = numbers > 0 && std::memcmp(raw + 2, soughtNumbers, numbers) == 0;
        const bool sought = alike && numbers == NUMBERS;
        if (got != RECORD_HEADER - 2) {
            if (std::ferror(file) != 0) {
                return SearchT::READ_ERROR;
            }
            // When both numbers are complete and match, the position does not matter. A partial
            // match counts only from `covered` on, because before it the sync bytes may be data of
            // a sound record.
            return sought || (alike && start >= covered) ? SearchT::CUT : SearchT::ABSENT;
        }
        const unsigned char* cursor = raw + 2 + NUMBERS;
        const uint16_t length = BSS::BIO::inUint16_t(cursor);
        const uint32_t version = BSS::BIO::inUint32_t(cursor);
        const bool sound = BSS::BIO::inUint16_t(cursor) == CIO::QX2::calcQX2Checksum(14, raw + 2);
        if (sound && sought) {
            found = RecordHeaderT{application, key, length, version};
            offset = start;
            return SearchT::FOUND;
        }
        // Only a sound header's length is used, and `covered` only grows, so sync bytes found
        // inside a record's data cannot pull it back.
        if (sound && start + static_cast<long>(length) > covered) {
            covered = start + static_cast<long>(length);
        }
        // Another record's numbers may hold the next record's sync bytes.
        if (std::fseek(file, start + (sought ? 1 : 2), SEEK_SET) != 0) {
            return SearchT::READ_ERROR;
        }
    }
    // The synchronizing call fails both at the end of the file and on a read error; only the
    // stream's error flag tells them apart.
    return std::ferror(file) != 0 ? SearchT::READ_ERROR : SearchT::ABSENT;
}

// The whole file from its start.
bool readWhole(std::FILE* file, std::vector<unsigned char>& bytes)
{
    // The size is taken by seeking to the end, so the file must be open in binary mode. An empty
    // file gives an empty vector and counts as success.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// `path` must already hold a terminated directory, and the name goes behind it. A result that
// would be cut to fit CONFIG_PATH_SIZE gives false, so no file is opened under a shortened name.
bool appendPath(char* path, const char* name, const char* extension)
{
    const size_t used = std::strlen(path);
    const int n = std::snprintf(path + used, CCF::CONFIG_PATH_SIZE - used, "%s%s", name, extension);
    return n > 0 && static_cast<size_t>(n) < CCF::CONFIG_PATH_SIZE - used;
}

// Without a proxy the answer is false, which selects the regular directory and allows the
// announcement.
bool usesArchiveCopy(const BSS::UTI::SmartPtrC<CCF::CommonConfigSetProxyC>& proxy)
{
    return proxy && proxy->bUseCopyOfArchiveFile();
}
} // namespace

// The numbers are kept as 32 bits, the width they have in the record header.
ArchiveC::ArchiveC(unsigned long application, unsigned long key) : m_poData(new ArchiveDataC)
{
    m_poData->m_application = static_cast<uint32_t>(application);
    m_poData->m_key = static_cast<uint32_t>(key);
}

// Begins in the written state, so the archive can be filled and stored at once; Load refuses it
// until Clear has been called.
ArchiveC::ArchiveC(unsigned long application, unsigned long key, unsigned long version) : ArchiveC(application, key)
{
    m_poData->m_state = ArchiveDataC::STATE_WRITTEN;
    m_poData->m_versionPresent = 1;
    m_poData->m_version = static_cast<uint32_t>(version);
}

// Each archive owns its data object, so a copy gets its own buffer, position and state, and
// reading from one does not move the other.
ArchiveC::ArchiveC(const ArchiveC& other) : m_poData(new ArchiveDataC(*other.m_poData)) {}

ArchiveC& ArchiveC::operator=(const ArchiveC& other)
{
    if (this != &other) {
        *m_poData = *other.m_poData;
    }
    return *this;
}

ArchiveC::~ArchiveC()
{
    delete m_poData;
}

// Makes the archive ready for another Load or SetVersionNumber. The application and key numbers
// stay, and so does the proxy, so the same record is addressed afterwards.
void ArchiveC::Clear()
{
    ArchiveDataC& d = *m_poData;
    d.m_state = ArchiveDataC::STATE_EMPTY;
    d.m_versionPresent = 0;
    d.m_version = 0;
    d.m_freeBytes = BUFFER_SIZE;
    d.m_position = 0;
    std::memset(d.m_buffer, 0, sizeof d.m_buffer);
    d.m_loadResult = LOAD_OK;
    d.m_loadFailure = "";
}

// Works only on an empty archive: a second call, or one after Load, returns false and keeps the
// version there is. Store needs this state, so values put in without a version cannot be stored.
bool ArchiveC::SetVersionNumber(unsigned long version)
{
    if (m_poData->m_state != ArchiveDataC::STATE_EMPTY) {
        return false;
    }
    m_poData->m_state = ArchiveDataC::STATE_WRITTEN;
    m_poData->m_versionPresent = 1;
    m_poData->m_version = static_cast<uint32_t>(version);
    return true;
}

// Without a version, `*version` is left untouched.
bool ArchiveC::GetVersionNumber(unsigned long* version) const
{
    if (m_poData->m_versionPresent == 0) {
        return false;
    }
    *version = m_poData->m_version;
    return true;
}

// Claims room for the tag and `length` bytes and returns the place behind the tag. It returns null
// for a loaded archive or when the room is too small; the << operators then drop the value without
// a sign to the caller. Position and free bytes change together, so the used part of the buffer
// ends at the write position.
unsigned char* ArchiveC::reserve(unsigned char tag, uint32_t length)
{
    ArchiveDataC& d = *m_poData;
    if (d.m_state == ArchiveDataC::STATE_LOADED || d.m_freeBytes < 1u + length) {
        return nullptr;
    }
    unsigned char* place = d.m_buffer + d.m_position;
    place[0] = tag;
    d.m_position += 1u + length;
    d.m_freeBytes -= 1u + length;
    return place + 1;
}

// Writes the low byte first whatever the processor's byte order: the unsigned short 0x1234 becomes
// the bytes 7, 0x34, 0x12. The callers pass unsigned types, so the shifts bring in no sign bits.
template <class T>
ArchiveC& ArchiveC::putValue(unsigned char tag, T value)
{
    if (unsigned char* place = reserve(tag, sizeof(T))) {
        for (unsigned i = 0; i < sizeof(T); ++i) {
            place[i] = static_cast<unsigned char>(value >> (8 * i));
        }
    }
    return *this;
}

// Takes the next value only if its tag matches and it lies wholly in the used part of the buffer.
// Otherwise the target and the position stay as they are, so a default set beforehand survives and
// a read with the right type can still follow. An archive that is not loaded gives zero instead.
template <class T>
ArchiveC& ArchiveC::getValue(unsigned char tag, T& value)
{
    ArchiveDataC& d = *m_poData;
    if (d.m_state != ArchiveDataC::STATE_LOADED) {
        value = T{};
        return *this;
    }
    // The size check comes first, so the tag is not looked at beyond the used bytes. A 32-bit
    // value needs 5 bytes: its tag and 4 more.
    if (d.m_position + 1 + sizeof(T) > BUFFER_SIZE - d.m_freeBytes || d.m_buffer[d.m_position] != tag) {
        return *this;
    }
    std::make_unsigned_t<T> raw = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) {
        raw = static_cast<std::make_unsigned_t<T>>(raw | static_cast<std::make_unsigned_t<T>>(d.m_buffer[d.m_position + 1 + i]) << (8 * i));
    }
    value = static_cast<T>(raw);
    d.m_position += 1u + sizeof(T);
    return *this;
}

// The stored length counts the terminator, so "AB" has length 3 and takes 6 bytes with its tag and
// length field. An overlong string is dropped whole rather than cut.
ArchiveC& ArchiveC::operator<<(const char* value)
{
    const size_t length = std::strlen(value) + 1;
    if (length > MAX_WRITE_STRING) {
        return *this; // its length would not fit the 16-bit field
    }
    if (unsigned char* place = reserve(TAG_STRING, static_cast<uint32_t>(2 + length))) {
        BSS::BIO::outUint16_t(place, static_cast<uint16_t>(length));
        std::memcpy(place, value, length);
    }
    return *this;
}

// The length field counts bytes, not units: two characters and the terminator give 6. The units go
// out one by one so that their byte order is that of the record.
ArchiveC& ArchiveC::operator<<(const char16_t* value)
{
    const size_t length = 2u * (BSS_UTI_wcslen(value) + 1u);
    if (length > MAX_WRITE_STRING) {
        return *this;
    }
    if (unsigned char* place = reserve(TAG_WSTRING, static_cast<uint32_t>(2 + length))) {
        BSS::BIO::outUint16_t(place, static_cast<uint16_t>(length));
        for (size_t i = 0; i < length / 2; ++i) {
            BSS::BIO::outUint16_t(place, value[i]);
        }
    }
    return *this;
}

ArchiveC& ArchiveC::operator<<(char value) { return putValue(TAG_CHAR, static_cast<uint8_t>(value)); }
ArchiveC& ArchiveC::operator<<(unsigned char value) { return putValue(TAG_UCHAR, static_cast<uint8_t>(value)); }
ArchiveC& ArchiveC::operator<<(bool value) { return putValue(TAG_BOOL, static_cast<uint8_t>(value ? 1 : 0)); }
ArchiveC& ArchiveC::operator<<(short value) { return putValue(TAG_SHORT, static_cast<uint16_t>(value)); }
ArchiveC& ArchiveC::operator<<(unsigned short value) { return putValue(TAG_USHORT, static_cast<uint16_t>(value)); }
// Longs are stored as 32 bits even where the platform's long is wider; higher bits are lost.
ArchiveC& ArchiveC::operator<<(long value) { return putValue(TAG_LONG, static_cast<uint32_t>(value)); }
ArchiveC& ArchiveC::operator<<(unsigned long value) { return putValue(TAG_ULONG, static_cast<uint32_t>(value)); }

// The bit pattern is copied, not converted, so the value comes back exactly, and the integer path
// fixes the byte order.
ArchiveC& ArchiveC::operator<<(float value)
{
    uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return putValue(TAG_FLOAT, raw);
}

ArchiveC& ArchiveC::operator<<(double value)
{
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return putValue(TAG_DOUBLE, raw);
}

// Copies the string's bytes, terminator included, and moves past it. `target` must have room for
// MAX_READ_STRING bytes. A longer string is skipped without being copied and still returns true,
// so the values behind it stay readable. On false nothing has moved.
bool ArchiveC::getString(unsigned char tag, unsigned char* target)
{
    ArchiveDataC& d = *m_poData;
    const uint32_t used = BUFFER_SIZE - d.m_freeBytes;
    if (d.m_position + 3 > used || d.m_buffer[d.m_position] != tag) {
        return false;
    }
    // For the bytes 1, 3, 0, 'A', 'B', 0 at position 0 the length is 3. With 6 bytes used, 0 + 3 +
    // 3 just fits, and the position becomes 6.
    const uint16_t length = static_cast<uint16_t>(d.m_buffer[d.m_position + 1] | d.m_buffer[d.m_position + 2] << 8);
    if (d.m_position + 3 + length > used) {
        return false;
    }
    if (length <= MAX_READ_STRING) {
        std::memcpy(target, d.m_buffer + d.m_position + 3, length);
    }
    d.m_position += 3u + length;
    return true;
}

// No size is passed, so the caller's buffer must hold MAX_READ_STRING bytes. It becomes an empty
// string when the archive is not loaded, and keeps its text when the next value is no string or is
// too long.
ArchiveC& ArchiveC::operator>>(char* value)
{
    if (m_poData->m_state != ArchiveDataC::STATE_LOADED) {
        value[0] = '\0';
        return *this;
    }
    getString(TAG_STRING, reinterpret_cast<unsigned char*>(value));
    return *this;
}

ArchiveC& ArchiveC::operator>>(char16_t* value)
{
    if (m_poData->m_state != ArchiveDataC::STATE_LOADED) {
        value[0] = u'\0';
        return *this;
    }
    // The bytes are read aside first, since the units must be put together in the record's byte
    // order.
    unsigned char bytes[MAX_READ_STRING] = {};
    const uint32_t before = m_poData->m_position;
    if (getString(TAG_WSTRING, bytes)) {
        // getString does not return the length, so it is worked out from how far the position
        // moved, less the tag and the length field: a move of 9 means 6 bytes, or 3 units. A
        // string that was skipped as too long shows here as well and leaves `value` alone.
        const uint16_t length = static_cast<uint16_t>(m_poData->m_position - before - 3);
        if (length <= MAX_READ_STRING) {
            const unsigned char* cursor = bytes;
            for (uint16_t i = 0; i < length / 2; ++i) {
                value[i] = BSS::BIO::inUint16_t(cursor);
            }
        }
    }
    return *this;
}

ArchiveC& ArchiveC::operator>>(char& value)
{
    // `raw` starts from the current value, because getValue leaves it alone when the tag does not
    // match and it is then written back unchanged. The other operators that read through `raw`
    // rely on the same.
    uint8_t raw = static_cast<uint8_t>(value);
    getValue(TAG_CHAR, raw);
    value = static_cast<char>(raw);
    return *this;
}

// The position moves only when a value is taken or skipped, so comparing it before and after a
// read shows whether the read found its value.
uint32_t ArchiveC::GetReadPosition() const { return m_poData->m_position; }

ArchiveC& ArchiveC::operator>>(unsigned char& value) { return getValue(TAG_UCHAR, value); }

ArchiveC& ArchiveC::operator>>(bool& value)
{
    uint8_t raw = value ? 1 : 0;
    getValue(TAG_BOOL, raw);
    value = raw != 0;
    return *this;
}

ArchiveC& ArchiveC::operator>>(short& value)
{
    uint16_t raw = static_cast<uint16_t>(value);
    getValue(TAG_SHORT, raw);
    value = static_cast<short>(raw);
    return *this;
}

ArchiveC& ArchiveC::operator>>(unsigned short& value) { return getValue(TAG_USHORT, value); }

ArchiveC& ArchiveC::operator>>(long& value)
{
    uint32_t raw = static_cast<uint32_t>(value);
    getValue(TAG_LONG, raw);
    // Going through int32_t restores the sign where long is wider than 32 bits: 0xFFFFFFFF reads
    // as -1.
    value = static_cast<int32_t>(raw);
    return *this;
}

ArchiveC& ArchiveC::operator>>(unsigned long& value)
{
    uint32_t raw = static_cast<uint32_t>(value);
    getValue(TAG_ULONG, raw);
    value = raw;
    return *this;
}

ArchiveC& ArchiveC::operator>>(float& value)
{
    uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    getValue(TAG_FLOAT, raw);
    std::memcpy(&value, &raw, sizeof raw);
    return *this;
}

ArchiveC& ArchiveC::operator>>(double& value)
{
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    getValue(TAG_DOUBLE, raw);
    std::memcpy(&value, &raw, sizeof raw);
    return *this;
}

ArchiveC::LoadResultT ArchiveC::GetLoadResult() const
{
    return m_poData->m_loadResult;
}

const char* ArchiveC::GetLoadFailureReason() const
{
    return m_poData->m_loadFailure;
}

namespace {
// Returns false so that a load step can record its failure and end in one statement.
bool failLoad(ArchiveDataC& d, ArchiveC::LoadResultT result, const char* reason)
{
    d.m_loadResult = result;
    d.m_loadFailure = reason;
    return false;
}
} // namespace

// Lets Load put a failed path into its chain of conditions: the reason is recorded and the chain
// ends with false.
bool ArchiveC::refuseLoad(const char* reason)
{
    return failLoad(*m_poData, LOAD_REFUSED, reason);
}

// Expects the state to have been set by `loadable`. The record is read and checked aside, and only
// when all of it is sound do the buffer, version and position change.
bool ArchiveC::loadFrom(const char* path)
{
    ArchiveDataC& d = *m_poData;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        // A missing file is told apart from one that cannot be opened, so a caller can treat
        // "nothing stored yet" differently from a failure.
        return errno == ENOENT ? failLoad(d, LOAD_NO_FILE, "no archive file")
                               : failLoad(d, LOAD_READ_ERROR, "the archive file cannot be opened");
    }
    long offset = 0;
    RecordHeaderT header;
    const SearchT search = findRecord(file, d.m_application, d.m_key, offset, header);
    // Data and checksum read aside: a failure leaves the buffer as it was.
    std::vector<unsigned char> data;
    LoadResultT result = LOAD_OK;
    const char* reason = "";
    if (search == SearchT::READ_ERROR) {
        result = LOAD_READ_ERROR;
        reason = "the archive file cannot be read";
    } else if (search == SearchT::CUT) {
        result = LOAD_DAMAGED;
        reason = "the archive file ends inside a record header";
    } else if (search == SearchT::ABSENT) {
        result = LOAD_NO_RECORD;
        // The lower bound is tested first, because the unsigned subtraction after it would wrap
        // for a length below 20.
        reason = "no record of the archive in its file";
    } else if (header.length < RECORD_OVERHEAD || header.length - RECORD_OVERHEAD > BUFFER_SIZE) {
        // A length below the record's own overhead marks a damaged record.
        result = LOAD_DAMAGED;
        reason = "the record's length is out of range";
    } else {
        // The data and its checksum are read together: a length of 30 means 10 data bytes and 12
        // bytes to read.
        data.resize(header.length - RECORD_OVERHEAD + 2u);
        if (std::fseek(file, offset + static_cast<long>(RECORD_HEADER), SEEK_SET) != 0 ||
            std::fread(data.data(), 1, data.size(), file) != data.size()) {
            // The error flag has to be asked for before the file is closed. A short read without
            // it means that the file itself ends too early.
            result = std::ferror(file) != 0 ? LOAD_READ_ERROR : LOAD_DAMAGED;
            reason = result == LOAD_DAMAGED ? "the archive file ends inside the record"
                                            : "the archive file cannot be read";
        } else {
            const size_t dataLength = data.size() - 2u;
            const unsigned char* trailer = data.data() + dataLength;
            const uint16_t stored = BSS::BIO::inUint16_t(trailer);
            if (stored != CIO::QX2::calcQX2Checksum(static_cast<unsigned short>(dataLength), data.data())) {
                result = LOAD_DAMAGED;
                reason = "the record's data checksum is wrong";
            }
        }
    }
    std::fclose(file);
    if (result != LOAD_OK) {
        return failLoad(d, result, reason);
    }
    const size_t dataLength = data.size() - 2u;
    std::memcpy(d.m_buffer, data.data(), dataLength);
    // From here the used size equals the record's data length, which is the limit the >> operators
    // check against.
    d.m_freeBytes = static_cast<uint32_t>(BUFFER_SIZE - dataLength);
    d.m_position = 0;
    d.m_version = header.version;
    d.m_versionPresent = 1;
    d.m_loadResult = LOAD_OK;
    d.m_loadFailure = "";
    return true;
}

namespace {
// The record of `d`: header, data and the data's checksum.
void encodeRecord(const ArchiveDataC& d, unsigned char (&raw)[RECORD_HEADER], unsigned char (&trailer)[2],
                  uint32_t& dataLength)
{
    // While writing, the used part is what is no longer free. `storable` has made sure that the
    // free count does not exceed the buffer, so this cannot wrap.
    dataLength = ArchiveC::BUFFER_SIZE - d.m_freeBytes;
    RecordHeaderT header{d.m_application, d.m_key, static_cast<uint16_t>(dataLength + RECORD_OVERHEAD), d.m_version};
    encodeHeader(header, raw);
    const uint16_t dataChecksum = CIO::QX2::calcQX2Checksum(static_cast<unsigned short>(dataLength), d.m_buffer);
    unsigned char* place = trailer;
    BSS::BIO::outUint16_t(place, dataChecksum);
}
} // namespace

// The bytes added number exactly what the header's length field says, which storeTo relies on when
// it compares a found record's length with the new one.
void ArchiveC::appendRecordTo(std::vector<unsigned char>& image) const
{
    unsigned char raw[RECORD_HEADER];
    unsigned char trailer[2];
    uint32_t dataLength = 0;
    encodeRecord(*m_poData, raw, trailer, dataLength);
    image.insert(image.end(), raw, raw + RECORD_HEADER);
    image.insert(image.end(), m_poData->m_buffer, m_poData->m_buffer + dataLength);
    image.insert(image.end(), trailer, trailer + 2);
}

// Replaces the archive's own record and carries the others over unchanged. If the file exists but
// cannot be opened or read, the store fails, since writing then would lose the other records. A
// missing file is created with this record alone.
bool ArchiveC::storeTo(const char* path)
{
    const ArchiveDataC& d = *m_poData;
    std::vector<unsigned char> record;
    appendRecordTo(record);
    // Each store reads and rewrites the whole file: one at a time, so that
    // no store writes over a record another store wrote meanwhile.
    static std::mutex storing;
    const std::lock_guard<std::mutex> hold(storing);
    // The new contents of the whole file, which then replace it at once.
    std::vector<unsigned char> image;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr && errno != ENOENT) {
        return false;
    }
    if (file != nullptr) {
        long offset = 0;
        RecordHeaderT found;
        const SearchT search = findRecord(file, d.m_application, d.m_key, offset, found);
        const bool read = search != SearchT::READ_ERROR && readWhole(file, image);
        std::fclose(file);
        if (!read) {
            return false;
        }
        if (search == SearchT::FOUND) {
            const auto start = image.begin() + offset;
            // Equal lengths let the new record overwrite the old one without moving any other.
            if (found.length == record.size()) {
                // Rewritten in place (a record cut short is made whole).
                if (image.size() < static_cast<size_t>(offset) + record.size()) {
                    image.resize(static_cast<size_t>(offset) + record.size());
                }
                // The beginning is taken anew because the resize may have moved the storage and
                // made `start` invalid.
                std::copy(record.begin(), record.end(), image.begin() + offset);
                return OS::replaceFile(path, image.data(), image.size()) == 0;
            }
            // With another length the old record is cut out and the new one goes to the end: 30
            // bytes are removed and, say, 34 appended. The minimum keeps the erase inside the
            // image when the old record was cut short.
            image.erase(start, start + std::min<long>(found.length, static_cast<long>(image.size()) - offset));
        }
    }
    // A search that ended in CUT also comes here: the torn header stays in front of the new
    // record, and findRecord searches on from within it.
    image.insert(image.end(), record.begin(), record.end());
    return OS::replaceFile(path, image.data(), image.size()) == 0;
}

// Each config set has its own file, named after the set. Without a readable info or a file name
// there is no path, and Load and Store fail.
bool ConfigSetArchiveC::buildPath(char* path) const
{
    const ArchiveDataC& d = *GetDataClass();
    CCF::InfoConfigC info;
    if (info.get(d.m_proxy) != RC_OK || info.getFileName()[0] == '\0') {
        return false;
    }
    const auto kind = usesArchiveCopy(d.m_proxy) ? CCF::DIR_CONFIG_TEMP : CCF::DIR_CONFIG;
    return CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, kind, path) && appendPath(path, info.getFileName(), ".afg");
}

namespace {
// Only an archive that was given a version and was not loaded may be stored. To rewrite a loaded
// one, it must be cleared, given a version and filled again.
bool storable(const ArchiveDataC& d)
{
    return d.m_state == ArchiveDataC::STATE_WRITTEN && d.m_versionPresent != 0 &&
           d.m_freeBytes <= ArchiveC::BUFFER_SIZE && d.m_application != ArchiveC::UNUSABLE &&
           d.m_key != ArchiveC::UNUSABLE;
}

// Besides checking, this moves the archive to the loaded state before the file is touched. A load
// that fails later therefore stays in that state: getValue no longer zeroes its targets, and
// another Load is refused until Clear.
bool loadable(ArchiveDataC& d)
{
    if (d.m_state != ArchiveDataC::STATE_EMPTY) {
        return failLoad(d, ArchiveC::LOAD_REFUSED, "the archive is not empty");
    }
    if (d.m_application == ArchiveC::UNUSABLE || d.m_key == ArchiveC::UNUSABLE) {
        return failLoad(d, ArchiveC::LOAD_REFUSED, "the archive's numbers are unusable");
    }
    d.m_state = ArchiveDataC::STATE_LOADED;
    return true;
}

// The member pointer selects which of the configurator's subjects is notified. Stores into the
// temporary copy are not announced, and without a configurator nothing happens. The key is passed
// as its low 16 bits.
void announce(BSS::TSK::SubjectC* (CCF::CommonConfiguratorC::*subject)(), const ArchiveDataC& d)
{
    if (usesArchiveCopy(d.m_proxy)) {
        return;
    }
    if (CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator()) {
        (configurator->*subject)()->notify(static_cast<unsigned short>(d.m_key), d.m_application);
    }
}
} // namespace

// The order matters: `loadable` must pass before the path is built, and `path` is filled only when
// buildPath returns true.
bool ConfigSetArchiveC::Load()
{
    char path[CCF::CONFIG_PATH_SIZE];
    return loadable(*GetDataClass()) && (buildPath(path) || refuseLoad("no path for the archive file")) && loadFrom(path);
}

bool ConfigSetArchiveC::Store()
{
    char path[CCF::CONFIG_PATH_SIZE];
    if (!storable(*GetDataClass()) || !buildPath(path) || !storeTo(path)) {
        return false;
    }
    // Told only after the file has been replaced, so an observer that loads the archive in
    // response finds the new record.
    announce(&CCF::CommonConfiguratorC::getConfigSetArchiveSubject, *GetDataClass());
    return true;
}

// The proxy is kept, so the archive still belongs to the same file.
void ConfigSetArchiveC::Clear()
{
    ArchiveC::Clear();
    std::memset(GetDataClass()->m_wszConfigSetName, 0, sizeof GetDataClass()->m_wszConfigSetName);
    GetDataClass()->m_reserved = 0;
}

void ConfigSetArchiveC::SetConfigSetProxy(BSS::UTI::SmartPtrC<CCF::CommonConfigSetProxyC>& proxy)
{
    GetDataClass()->m_proxy = proxy;
}

bool ConfigSetArchiveC::SetConfigSetName(const char16_t* name)
{
    // The name holds up to 128 units; a shorter one ends at its terminator and
    // nothing of an earlier name stays behind it.
    OS::copyText(GetDataClass()->m_wszConfigSetName, ArchiveDataC::NAME_LENGTH, name, NAME_UNITS);
    return true;
}

// Copies all NAME_UNITS units whatever the name's length, so the caller's array must hold that
// many. The name is not part of the stored record, and Load does not bring it back.
bool ConfigSetArchiveC::GetConfigSetName(char16_t* name) const
{
    std::memcpy(name, GetDataClass()->m_wszConfigSetName, NAME_UNITS * sizeof(char16_t));
    return true;
}

// One fixed file serves all system archives, so the proxy only decides between the regular and the
// temporary directory and may be missing.
bool SystemArchiveC::buildPath(char* path) const
{
    const auto kind = usesArchiveCopy(GetDataClass()->m_proxy) ? CCF::DIR_SYSTEM_TEMP : CCF::DIR_SYSTEM;
    return CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, kind, path) && appendPath(path, "system", ".afg");
}

bool SystemArchiveC::Load()
{
    char path[CCF::CONFIG_PATH_SIZE];
    return loadable(*GetDataClass()) && (buildPath(path) || refuseLoad("no path for the archive file")) && loadFrom(path);
}

bool SystemArchiveC::Store()
{
    char path[CCF::CONFIG_PATH_SIZE];
    if (!storable(*GetDataClass()) || !buildPath(path) || !storeTo(path)) {
        return false;
    }
    announce(&CCF::CommonConfiguratorC::getSystemArchiveSubject, *GetDataClass());
    return true;
}

void SystemArchiveC::SetConfigSetProxy(BSS::UTI::SmartPtrC<CCF::CommonConfigSetProxyC>& proxy)
{
    GetDataClass()->m_proxy = proxy;
}

// Shares the system directory but has a file of its own. No proxy is consulted, so there is no
// temporary copy.
bool TemporaryArchiveC::buildPath(char* path)
{
    return CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, CCF::DIR_SYSTEM, path) && appendPath(path, "temp", ".afg");
}

bool TemporaryArchiveC::Load()
{
    char path[CCF::CONFIG_PATH_SIZE];
    return loadable(*GetDataClass()) && (buildPath(path) || refuseLoad("no path for the archive file")) && loadFrom(path);
}

// Unlike the other two kinds, a store here notifies no one.
bool TemporaryArchiveC::Store()
{
    char path[CCF::CONFIG_PATH_SIZE];
    return storable(*GetDataClass()) && buildPath(path) && storeTo(path);
}

} // namespace CPI
