/*
 * Turns port output requests into compact byte records, keeps them in numbered slots of one file
 * and reads them back. A store call checks its range, builds the record image and hands it to
 * writeRecord; a read walks the slots of one port and passes each record to the decoder of the
 * wanted kind. Both kinds share one cursor, so a read must be ended before the next can begin. A
 * process-wide set of paths decides which object may work on a file, and the object's own lock
 * covers the cursor and the file access.
 */
#include "Owi/OWI_Config.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace OWI {

using namespace CPI;

namespace {

constexpr unsigned char RECORD_MARK = 0;
// hasHeader accepts this version alone, so raising it makes every record already in a file
// unreadable.
constexpr unsigned char RECORD_VERSION = 2;
constexpr unsigned char KIND_OUTPUT = 1;
constexpr unsigned char KIND_NMEA = 2;
constexpr unsigned char HEADER_LENGTH = 3;
// Beyond the last NMEA record index (62 is never written).
constexpr unsigned short READ_END = ConfigC::SLOTS_PER_PORT;
// The RAM disk's system directory.
constexpr unsigned char STORE_DEVICE = 2;
constexpr unsigned char STORE_KIND = 158;
constexpr const char* SELF_TEST_FILE = "owitest.ffg";

// The files that a store serves, so that a second store on one is refused.
std::mutex g_servedMutex;
// Guarded by g_servedMutex. A path stays in the set from the constructor that claimed it until
// that object's destructor.
std::set<std::string> g_servedFiles;

// Callers append a file name directly to the result, so the directory has to end with its
// separator.
std::string storeDirectory()
{
    // Cleared first, so that it is a terminated string even when nothing is written to it.
    char path[CDT::FIL::PathMapC::PATH_CAPACITY] = {};
    (void)CDT::FIL::PathMapC::getPath(STORE_DEVICE, STORE_KIND, path); // the RAM disk has every kind but the almanac
    return path;
}

// Writes the type byte and then the value in the width of its type, moving the caller's cursor
// past both. Signed values go through the unsigned member of the same width, which keeps their
// bits. Unknown types must be ruled out beforehand, because whatever is not listed is written as
// text.
void writeParam(unsigned char*& cursor, const RequestParamT& param)
{
    using namespace BSS::BIO;
    outUint8_t(cursor, param.type);
    switch (param.type) {
    case PARAM_U8:
    case PARAM_I8:
        outUint8_t(cursor, param.value.u8);
        break;
    case PARAM_U16:
    case PARAM_I16:
        outUint16_t(cursor, param.value.u16);
        break;
    case PARAM_U32:
    case PARAM_I32:
        outUint32_t(cursor, param.value.u32);
        break;
    case PARAM_FLOAT:
        outFloat(cursor, param.value.f);
        break;
    case PARAM_DOUBLE:
        outDouble(cursor, param.value.d);
        break;
    default: // text, copied unchanged
        std::memcpy(cursor, param.value.text, PARAM_TEXT_SIZE);
        cursor += PARAM_TEXT_SIZE;
        break;
    }
}

// Reads the value alone. decodeOutput has already taken the type byte and checked that the type is
// known and its full width is left; no bounds are checked here.
void readParamValue(const unsigned char*& cursor, RequestParamT& param)
{
    using namespace BSS::BIO;
    switch (param.type) {
    case PARAM_U8:
    case PARAM_I8:
        param.value.u8 = *cursor++;
        break;
    case PARAM_U16:
    case PARAM_I16:
        param.value.u16 = inUint16_t(cursor);
        break;
    case PARAM_U32:
    case PARAM_I32:
        param.value.u32 = inUint32_t(cursor);
        break;
    case PARAM_FLOAT:
        param.value.f = inFloat(cursor);
        break;
    case PARAM_DOUBLE:
        param.value.d = inDouble(cursor);
        break;
    default:
        std::memcpy(param.value.text, cursor, PARAM_TEXT_SIZE);
        cursor += PARAM_TEXT_SIZE;
        break;
    }
}

// The length is tested first, so a record shorter than the header is turned away before its bytes
// are read.
bool hasHeader(const unsigned char* record, unsigned short length, unsigned char kind)
{
    return length >= HEADER_LENGTH && record[0] == RECORD_MARK && record[1] == RECORD_VERSION && record[2] == kind;
}

// Output records: header, binary, code (4), class, subclass, mask, rate, count.
constexpr unsigned short OUTPUT_FIXED_PART = HEADER_LENGTH + 1 + 4 + 5;

} // namespace

ConfigC::ConfigC() : ConfigC(storeDirectory() + FILE_NAME) {}

// Claims the path by inserting it into the shared set. When the same text is there already, insert
// reports false and the object exists without a claim.
ConfigC::ConfigC(const std::string& path) : m_path(path)
{
    std::lock_guard lock(g_servedMutex);
    m_serving = g_servedFiles.insert(m_path).second;
    if (!m_serving) {
        std::fprintf(stderr, "owi: the port configuration store %s is served already; this store is refused\n",
                     m_path.c_str());
    }
}

ConfigC::~ConfigC()
{
    // Only the holder of the claim gives it back; a refused object would otherwise free the path
    // under the store that still uses it.
    if (m_serving) {
        std::lock_guard lock(g_servedMutex);
        g_servedFiles.erase(m_path);
    }
}

// The image has 13 fixed bytes (3 of header, 1 binary, 4 of code, 5 single-byte fields), then a
// type byte and a value for each parameter.
unsigned short ConfigC::serialiseOutput(const MsgRequestT& request, unsigned char (&buffer)[MAX_OUTPUT_RECORD])
{
    using namespace BSS::BIO;
    // The limited count is also the one stored, so it matches the parameters that follow it.
    const unsigned char count = request.paramCount > MAX_REQUEST_PARAMS ? MAX_REQUEST_PARAMS : request.paramCount;
    unsigned char* cursor = buffer;
    outUint8_t(cursor, RECORD_MARK);
    outUint8_t(cursor, RECORD_VERSION);
    outUint8_t(cursor, KIND_OUTPUT);
    outUint8_t(cursor, request.binary);
    std::memcpy(cursor, request.code, sizeof request.code);
    cursor += sizeof request.code;
    outUint8_t(cursor, request.msgClass);
    outUint8_t(cursor, request.subClass);
    outUint8_t(cursor, request.portMask);
    outUint8_t(cursor, request.rate);
    outUint8_t(cursor, count);
    for (unsigned char i = 0; i < count; ++i) {
        // An unknown type has width 0 and must not reach writeParam. The buffer is partly filled
        // by now and means nothing to the caller.
        if (paramWidth(request.params[i].type) == 0) {
            return 0;
        }
        writeParam(cursor, request.params[i]);
    }
    return static_cast<unsigned short>(cursor - buffer);
}

// Decodes into a local request and copies it out at the end, so the caller's request is unchanged
// when the record turns out bad half way.
long ConfigC::decodeOutput(const unsigned char* record, unsigned short length, MsgRequestT& request)
{
    if (!hasHeader(record, length, KIND_OUTPUT) || length < OUTPUT_FIXED_PART) {
        return RC_NOTOK;
    }
    MsgRequestT decoded;
    const unsigned char* cursor = record + HEADER_LENGTH;
    const unsigned char* const end = record + length;
    decoded.binary = *cursor++ != 0 ? 1 : 0;
    std::memcpy(decoded.code, cursor, sizeof decoded.code);
    cursor += sizeof decoded.code;
    decoded.msgClass = *cursor++;
    decoded.subClass = *cursor++;
    decoded.portMask = *cursor++;
    decoded.rate = *cursor++;
    const unsigned char count = *cursor++;
    // A larger count is cut to the size of the params array; what follows in the record is left
    // unread.
    decoded.paramCount = count > MAX_REQUEST_PARAMS - 1 ? MAX_REQUEST_PARAMS : count;
    for (unsigned char i = 0; i < decoded.paramCount; ++i) {
        // The length check above covers the fixed part only, so each parameter is checked for its
        // type byte and then for its value. With 2 bytes left, a PARAM_U16 passes the first check,
        // finds 1 byte for a width of 2 and fails.
        if (cursor == end) {
            return RC_NOTOK;
        }
        RequestParamT& param = decoded.params[i];
        param.type = *cursor++;
        const unsigned short width = paramWidth(param.type);
        if (width == 0 || end - cursor < width) {
            return RC_NOTOK;
        }
        readParamValue(cursor, param);
    }
    request = decoded;
    return RC_OK;
}

// The length never varies: 3 header bytes, binary, 4 code bytes, mask, rate and sentence make 11.
unsigned short ConfigC::serialiseNmea(const NmeaRequestT& request, unsigned char (&buffer)[NMEA_RECORD])
{
    unsigned char* cursor = buffer;
    *cursor++ = RECORD_MARK;
    *cursor++ = RECORD_VERSION;
    *cursor++ = KIND_NMEA;
    *cursor++ = request.binary;
    std::memcpy(cursor, request.code, sizeof request.code);
    cursor += sizeof request.code;
    *cursor++ = request.portMask;
    *cursor++ = request.rate;
    *cursor++ = request.sentence;
    return NMEA_RECORD;
}

// Nothing can fail after the first check, so the fields go straight into the caller's request.
long ConfigC::decodeNmea(const unsigned char* record, unsigned short length, NmeaRequestT& request)
{
    if (!hasHeader(record, length, KIND_NMEA) || length < NMEA_RECORD) {
        return RC_NOTOK;
    }
    const unsigned char* cursor = record + HEADER_LENGTH;
    request.binary = *cursor++ != 0 ? 1 : 0;
    std::memcpy(request.code, cursor, sizeof request.code);
    cursor += sizeof request.code;
    request.portMask = *cursor++;
    request.rate = *cursor++;
    request.sentence = *cursor;
    return RC_OK;
}

// Stores the bytes as they come, without looking at their header; the two store methods build
// valid images first.
long ConfigC::writeRecord(unsigned char port, unsigned char index, unsigned short length, const unsigned char* data)
{
    if (!m_serving) {
        return RC_NOTOK;
    }
    if (port >= PORT_COUNT || index >= SLOTS_PER_PORT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(*this);
    CDT::SimpleIndexedFileC file(m_path.c_str());
    long rc = file.open();
    // Only RC_NA leads to a new file. Any other failure to open skips both the creation and the
    // write.
    if (rc == RC_NA) {
        rc = file.create(SLOT_COUNT);
    }
    if (rc == RC_OK) {
        // Each port has 63 slots in a row: index 43 of port 7 is slot 43 + 63 * 7 = 484. The range
        // check above keeps an index from reaching into the next port.
        rc = file.add(static_cast<unsigned short>(index + SLOTS_PER_PORT * port), length, data);
    }
    (void)file.close(); // every write was flushed: a failed close loses nothing
    return rc == RC_OK ? RC_OK : RC_NOTOK;
}

long ConfigC::deleteRecord(unsigned char port, unsigned char index)
{
    if (!m_serving) {
        return RC_NOTOK;
    }
    if (port >= PORT_COUNT || index > LAST_NMEA_RECORD) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(*this);
    CDT::SimpleIndexedFileC file(m_path.c_str());
    long rc = file.open();
    // A delete creates no file; when the open fails, the answer is RC_NOTOK.
    if (rc == RC_OK) {
        rc = file.del(static_cast<unsigned short>(index + SLOTS_PER_PORT * port));
    }
    (void)file.close(); // every write was flushed: a failed close loses nothing
    return rc == RC_OK ? RC_OK : RC_NOTOK;
}

long ConfigC::storeOutputRecord(unsigned char port, unsigned char index, const MsgRequestT& request)
{
    if (index > LAST_OUTPUT_RECORD) {
        return RC_IVPARAM;
    }
    unsigned char buffer[MAX_OUTPUT_RECORD];
    const unsigned short length = serialiseOutput(request, buffer);
    // Without an image nothing is written, and the slot keeps what it held.
    if (length == 0) {
        return RC_NOTOK;
    }
    return writeRecord(port, index, length, buffer);
}

long ConfigC::storeNmeaRecord(unsigned char port, unsigned char index, const NmeaRequestT& request)
{
    if (index < FIRST_NMEA_RECORD || index > LAST_NMEA_RECORD) {
        return RC_IVPARAM;
    }
    unsigned char buffer[NMEA_RECORD];
    // The buffer is passed as a pointer and filled before writeRecord starts, whichever argument
    // is evaluated first.
    return writeRecord(port, index, serialiseNmea(request, buffer), buffer);
}

long ConfigC::beginRead(unsigned char port, unsigned char& handle)
{
    if (!m_serving) {
        return RC_NOTOK;
    }
    if (port >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(*this);
    // A second read is refused instead of moving the cursor of the one in progress.
    if (m_readHandle != NO_READ) {
        return RC_OVERFLOW;
    }
    m_readPort = port;
    m_readPosition = 0;
    m_readHandle = 0;
    handle = m_readHandle;
    return RC_OK;
}

// Goes on from the cursor to the next record the decoder accepts. Slots that cannot be read and
// records of the other kind are passed over for good, so fetching both kinds takes two separate
// reads.
template <class RecordT>
long ConfigC::readNext(unsigned char handle, RecordT& record,
                       long (*decode)(const unsigned char*, unsigned short, RecordT&))
{
    BSS::TSK::GuardC guard(*this);
    if (m_readHandle == NO_READ || handle != m_readHandle) {
        return RC_IVPARAM;
    }
    CDT::SimpleIndexedFileC file(m_path.c_str());
    if (file.open() != RC_OK) {
        // With the cursor at the end, later calls on this handle answer RC_NA as well, even if the
        // file opens by then. The handle stays taken until endRead.
        m_readPosition = READ_END;
        return RC_NA;
    }
    unsigned char buffer[MAX_OUTPUT_RECORD];
    long rc = RC_NA;
    while (rc != RC_OK && m_readPosition < READ_END) {
        // The position moves on before the slot is read, so a bad slot is not tried twice. For
        // port 7 the slots run from 441 to 503.
        const auto slot = static_cast<unsigned short>(m_readPosition++ + SLOTS_PER_PORT * m_readPort);
        unsigned short length = sizeof buffer;
        if (file.read(slot, length, buffer) == RC_OK && decode(buffer, length, record) == RC_OK) {
            rc = RC_OK;
        }
    }
    (void)file.close(); // only read from
    return rc;
}

long ConfigC::readNextOutputRecord(unsigned char handle, MsgRequestT& request)
{
    return readNext(handle, request, &ConfigC::decodeOutput);
}

long ConfigC::readNextNmeaRecord(unsigned char handle, NmeaRequestT& request)
{
    return readNext(handle, request, &ConfigC::decodeNmea);
}

// The methods called here take the same lock again, so it must admit its owner a second time.
// After RC_OK the read is open and the caller must end it; after a failure there is nothing to
// end.
template <class RecordT>
long ConfigC::readFirst(unsigned char port, unsigned char& handle, RecordT& record,
                        long (*decode)(const unsigned char*, unsigned short, RecordT&))
{
    BSS::TSK::GuardC guard(*this);
    long rc = beginRead(port, handle);
    if (rc != RC_OK) {
        return rc;
    }
    rc = readNext(handle, record, decode);
    if (rc != RC_OK) {
        (void)endRead(handle); // the handle was just begun under the same lock: it ends
        return RC_NA;
    }
    return RC_OK;
}

long ConfigC::readFirstOutputRecord(unsigned char port, unsigned char& handle, MsgRequestT& request)
{
    return readFirst(port, handle, request, &ConfigC::decodeOutput);
}

long ConfigC::readFirstNmeaRecord(unsigned char port, unsigned char& handle, NmeaRequestT& request)
{
    return readFirst(port, handle, request, &ConfigC::decodeNmea);
}

long ConfigC::endRead(unsigned char handle)
{
    BSS::TSK::GuardC guard(*this);
    if (m_readHandle == NO_READ || handle != m_readHandle) {
        return RC_IVPARAM;
    }
    m_readHandle = NO_READ;
    m_readPort = NO_READ;
    m_readPosition = 0;
    return RC_OK;
}

} // namespace OWI

namespace {

// Compares serialised images, so padding, unused parameters and unused bytes of a value do not
// count. A request that cannot be serialised equals nothing.
bool sameOutput(const OWI::MsgRequestT& a, const OWI::MsgRequestT& b)
{
    unsigned char imageA[OWI::ConfigC::MAX_OUTPUT_RECORD];
    unsigned char imageB[OWI::ConfigC::MAX_OUTPUT_RECORD];
    const unsigned short lengthA = OWI::ConfigC::serialiseOutput(a, imageA);
    return lengthA != 0 && lengthA == OWI::ConfigC::serialiseOutput(b, imageB) &&
           std::memcmp(imageA, imageB, lengthA) == 0;
}

} // namespace

extern "C" long testOwiConfig()
{
    using namespace OWI;
    MsgRequestT output;
    output.binary = 1;
    std::memcpy(output.code, "MRQ", 4);
    output.msgClass = 1;
    output.subClass = 0;
    output.portMask = 2;
    output.rate = 1;
    output.paramCount = 3;
    output.params[0].type = PARAM_I32;
    output.params[0].value.i32 = -123456;
    output.params[1].type = PARAM_DOUBLE;
    output.params[1].value.d = 47.123456789;
    output.params[2].type = PARAM_TEXT;
    std::strcpy(output.params[2].value.text, "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    NmeaRequestT nmea;
    nmea.binary = 1;
    std::memcpy(nmea.code, "M92", 4);
    nmea.portMask = 128;
    nmea.rate = 10;
    nmea.sentence = 5;

    const std::string path = storeDirectory() + SELF_TEST_FILE;
    // Records left by an earlier run would turn up in the walks below.
    std::remove(path.c_str());
    long rc = RC_NOTOK;
    {
        // The store lives in an inner scope, so its claim on the path is gone before the file is
        // removed.
        ConfigC store(path);
        unsigned char handle = 0;
        MsgRequestT outputRead;
        NmeaRequestT nmeaRead;
        const bool stored = store.storeOutputRecord(1, 1, output) == RC_OK &&
                            store.storeNmeaRecord(7, ConfigC::FIRST_NMEA_RECORD + 1, nmea) == RC_OK;
        // Port 7 holds one record, so the second read must answer RC_NA; it leaves nmeaRead as the
        // first one filled it. The read has to end here, or the one for outputs could not begin.
        const bool nmeaBack = stored && store.readFirstNmeaRecord(7, handle, nmeaRead) == RC_OK &&
                              store.readNextNmeaRecord(handle, nmeaRead) == RC_NA && store.endRead(handle) == RC_OK;
        const bool outputBack = nmeaBack && store.readFirstOutputRecord(1, handle, outputRead) == RC_OK &&
                                store.readNextOutputRecord(handle, outputRead) == RC_NA &&
                                store.endRead(handle) == RC_OK;
        if (outputBack && sameOutput(output, outputRead) && std::memcmp(nmeaRead.code, nmea.code, 4) == 0 &&
            nmeaRead.portMask == nmea.portMask && nmeaRead.rate == nmea.rate && nmeaRead.sentence == nmea.sentence) {
            rc = RC_OK;
        }
    }
    std::remove(path.c_str());
    return rc;
}
