/*
 * Picks, creates, continues or recycles binary raw-data files and appends framed records to them.
 * An open call finds a path, takePath splits it into the name members, and openPath trims a torn
 * tail and opens the file for appending. The write methods then build a PayloadC from the caller's
 * data and pass it to append, which frames, writes and flushes it. The stream, the names and two
 * file marks are shared state under m_lock. Writing an observation state moves those marks, and
 * later point, ambiguity and cancellation records refer back to them, so the states have to be
 * written first.
 */
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbDirectory.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbNames.h"
#include "ODM_Position.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/Qdv/QDV_Data.h"
#include "SDI_GPSMeasData.h"
#include "os/ByteSink.h"
#include "os/FixedText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace DAT::MDB {

namespace {

using OS::ByteOrderT;
using OS::ByteSinkC;
using BSS::TSK::GuardC;
using OS::copyText;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

using CDT::FIL::KIND_RAW_DATA;
using CDT::FIL::KIND_RING_BUFFER;

// Frame head in front of the payload. The stored length of a frame counts this head and the
// payload but not the two checksum bytes, which is why repairMdbTail rejects lengths below 5 and
// steps by length + 2.
constexpr unsigned BODY_OFFSET = 5;
// Leaves 3000 - 5 - 2 = 2993 bytes for a payload. A record that needs more is refused by append as
// a whole.
constexpr unsigned FRAME_CAPACITY = 3000;
constexpr uint16_t FORMAT_VERSION = 0x0101;
constexpr uint8_t KIND_VERSION = 0x11;
// The file header stores a one-byte count and then a pair of kind and KIND_VERSION per entry: 25
// entries make 1 + 50 bytes. The count byte limits the list to 255 entries.
constexpr uint8_t HEADER_KINDS[] = {101, 102, 104, 105, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                                    120, 121, 122, 123, 124, 125, 127, 128, 130, 131, 132, 133};
constexpr unsigned PREVIOUS_FILE_SIZE = 64;
// Field width of a point id in UTF-16 units, closing zero included.
constexpr unsigned ID_UNITS = 17;
constexpr double SPEED_OF_LIGHT = 299792458.0;
// Wavelengths in metres, about 0.1903 for L1 and 0.2442 for L2.
constexpr double LAMBDA_L1 = SPEED_OF_LIGHT / 1575.42e6;
constexpr double LAMBDA_L2 = SPEED_OF_LIGHT / 1227.60e6;

// A ring slot's old data and index file go before the slot is written
// again: data that stayed would be appended to, an index that stayed would
// be read as the new data's. A file that is not there is gone already.
bool gone(const std::string& path)
{
    return BSS::HAL::PathMapC::removeFile(path.c_str()) == RC_OK || ::access(path.c_str(), F_OK) != 0;
}

bool usableMedium(BSS::HAL::MemDeviceType medium)
{
    return medium == BSS::HAL::MEM_INTERNAL || medium == BSS::HAL::MEM_CFCARD || medium == BSS::HAL::MEM_FLASH;
}

// Checks the length and the leading letter but not the two characters after it, so a caller that
// needs the sequence number still has to decode it and test for a negative result.
bool isMdbExtension(const std::string& extension)
{
    return extension.size() == 3 && (extension[0] == 'm' || extension[0] == 'M');
}

// Bits 5 and 6 of the flags pick the code: 0x20 gives 32, 0x40 gives 64, and both or neither give
// 0. writeObservation ors the result into the channel word above the channel index, so it must
// stay within these two bits.
uint8_t signalKindCode(uint32_t flags)
{
    switch (flags & 0x60) {
    case 0x20: return 32;
    case 0x40: return 64;
    default: return 0;
    }
}

} // namespace

// Types 0 and 3 share one code. An unlisted type yields 0, which no listed type maps to.
uint8_t receiverTypeCode(unsigned short sensorType)
{
    switch (sensorType) {
    case 0:
    case 3: return 0x12;
    case 1: return 0x10;
    case 2: return 0x11;
    case 10: return 0x13;
    case 11: return 0x14;
    default: return 0;
    }
}

// The payload of one record, built after the frame head; the two checksum
// bytes follow it.
class MdbFileC::PayloadC : public ByteSinkC {
public:
    // The base class is constructed before m_frame, which works because just the address is handed
    // over. The frame bytes stay uninitialised until the sink or the framing writes them.
    PayloadC() : ByteSinkC(m_frame + BODY_OFFSET, FRAME_CAPACITY - BODY_OFFSET - 2, ByteOrderT::LITTLE) {}

    // Six bytes: the week and the milliseconds. A whole week is 604,800,000 ms and fits the 32-bit
    // field.
    void time(const SDI::GPSTimeC& t)
    {
        u16(t.getWeek());
        u32(t.getMilliseconds());
    }
    void mark(const MdbMarkT& m)
    {
        u32(m.offset);
        u16(m.sequence);
    }
    // `n` UTF-16 units, cut to the field, zero-filled.
    void wide(const char16_t* s, unsigned n)
    {
        unsigned i = 0;
        // A null text leaves i at 0, so the second loop fills the whole field with zeros. A text
        // of n units or more fills the field with no closing zero.
        for (; s != nullptr && i < n && s[i] != 0; ++i) {
            u16(s[i]);
        }
        for (; i < n; ++i) {
            u16(0);
        }
    }
    // Every byte of an 8-bit text up to its end (at most `limit`) becomes
    // one unit; cut to the `n` units of the field.
    void widened(const char* s, unsigned limit, unsigned n)
    {
        // The bounded length lets the source be a fixed array without a terminator, as long as
        // limit does not exceed its size.
        const size_t used = s != nullptr ? strnlen(s, limit) : 0;
        unsigned i = 0;
        for (; i < used && i < n; ++i) {
            // Without the cast to unsigned char, a byte such as 0xE9 could be sign-extended and
            // stored as 0xFFE9.
            u16(static_cast<unsigned char>(s[i]));
        }
        for (; i < n; ++i) {
            u16(0);
        }
    }
    // Start of the whole frame, head included, as the framing call and fwrite need it; the payload
    // itself begins BODY_OFFSET bytes later.
    unsigned char* frame() { return m_frame; }

private:
    // Payloads are locals of the write methods, so a task that writes records needs about 3000
    // bytes of stack for this array.
    unsigned char m_frame[FRAME_CAPACITY];
};

// Walks the frames from the start and cuts the file behind the last one that is whole and correct.
// Returns the length kept, or -1 when reading or cutting fails. With correct frames of 400 and 400
// bytes followed by 200 bytes of a torn one, the file is cut to 800. The walk stops at the first
// bad frame, so whatever follows it goes too. An empty file yields 0.
long repairMdbTail(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error, and the stream can no longer be asked once
    // it is closed. Going on after an error would cut off good records that were merely not read.
    const bool readOk = !std::ferror(file);
    std::fclose(file);
    if (!readOk) {
        return -1;
    }
    size_t at = 0;
    // The head is read just below, so at least a minimal frame must remain in the buffer first.
    while (at + CIO::QX2::MIN_FRAME_LENGTH <= bytes.size()) {
        const unsigned char* frame = bytes.data() + at;
        const unsigned length = CIO::QX2::storedQX2Length(frame);
        // The order of the tests matters: the length is checked against the buffer before
        // isCorrectQX2 runs, because that call is given no size to stop at.
        if (frame[0] != CIO::QX2::SYNC1 || frame[1] != CIO::QX2::SYNC2 || length < BODY_OFFSET ||
            at + length + 2 > bytes.size() || !CIO::QX2::isCorrectQX2(frame)) {
            break;
        }
        at += length + 2;
    }
    // A file that consists of whole frames up to its end is not touched.
    if (at != bytes.size() && ::truncate(path, static_cast<off_t>(at)) != 0) {
        return -1;
    }
    return static_cast<long>(at);
}

MdbFileC::MdbFileC() = default;

// Takes no lock, so no other task may still be using the writer when it is destroyed.
MdbFileC::~MdbFileC()
{
    if (m_file != nullptr) {
        std::fflush(m_file);
        std::fclose(m_file);
    }
}

void MdbFileC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

// Finds and creates the directory for a medium and record kind. `directory` needs NAME_SIZE bytes,
// and the longest path accepted has NAME_SIZE - 2 characters. Callers put file names directly
// behind the result, so the path has to end in a '/'.
bool MdbFileC::directoryOf(BSS::HAL::MemDeviceType medium, unsigned char kind, char* directory)
{
    if (!usableMedium(medium)) {
        return false;
    }
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    if (!CDT::FIL::PathMapC::getPath(medium, kind, path) || std::strlen(path) + 1 >= NAME_SIZE) {
        return false;
    }
    BSS::HAL::PathMapC::makeDirStructure(path);
    copyText(directory, NAME_SIZE, path);
    return true;
}

// Splits `path` into directory (with its '/'), base and extension.
void MdbFileC::takePath(const char* path)
{
    // "/d/JOB.A.m03" becomes "/d/", "JOB.A" and "m03", since the last slash and the last dot
    // decide. A name without a dot gets an empty extension. The previous-file and index extensions
    // are left alone and are the caller's to set.
    const std::string text(path);
    const size_t slash = text.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = name.rfind('.');
    copyText(m_directory, NAME_SIZE, directory.c_str());
    copyText(m_baseName, NAME_SIZE, name.substr(0, dot).c_str());
    copyText(m_extension, EXTENSION_SIZE, dot == std::string::npos ? "" : name.substr(dot + 1).c_str());
}

// An existing file is repaired before it is appended to: records written behind a torn one would
// be lost at the next repair, which stops there. m_file is overwritten without being closed, so a
// file that was open must have gone through close() first. The caller holds the lock.
bool MdbFileC::openPath(const char* path)
{
    if (access(path, F_OK) == 0 && repairMdbTail(path) < 0) {
        std::printf("File could not be opened\n");
        return false;
    }
    m_file = std::fopen(path, "ab");
    if (m_file == nullptr) {
        std::printf("File could not be opened\n");
        return false;
    }
    return true;
}

// Continues the file with the highest sequence of the series or starts a new one. With JOB.m00 and
// JOB.m03 present, the name "JOB" opens JOB.m03; with none it creates JOB.m00. A generated name
// already carries its extension and is looked up as it stands. The result tells the caller whether
// the file is new and still needs its header records.
unsigned char MdbFileC::openFirst(const char* name, BSS::HAL::MemDeviceType medium, bool generatedName)
{
    GuardC guard(m_lock);
    char directory[NAME_SIZE];
    if (name == nullptr || !directoryOf(medium, KIND_RAW_DATA, directory)) {
        return OPEN_FAILED;
    }
    const std::string pattern = std::string(directory) + name + (generatedName ? "" : ".m*");
    std::string chosen;
    int best = -1;
    for (const MdbFoundFileT& f : findMdbFiles(pattern)) {
        const std::string extension = extensionOf(f.name);
        const int sequence = isMdbExtension(extension) ? decodeSequence(extension.c_str() + 1) : -1;
        // The first match is taken even if its sequence cannot be decoded (-1); any decodable one
        // found later replaces it.
        if (isMdbExtension(extension) && (chosen.empty() || sequence > best)) {
            chosen = f.name;
            best = sequence;
        }
    }
    const std::string path = std::string(directory) + (!chosen.empty() ? chosen : std::string(name) + (generatedName ? "" : ".m00"));
    takePath(path.c_str());
    if (!openPath(path.c_str())) {
        return OPEN_FAILED;
    }
    // A file whose writer died before its first whole record holds nothing
    // to continue: it is written from its file header on, as the new file of
    // the series it was made as.
    struct stat held {};
    // openPath has already cut a torn tail, so size 0 means that no whole record was left. If the
    // size cannot be read, the file counts as continued.
    if (!chosen.empty() && (::fstat(fileno(m_file), &held) != 0 || held.st_size > 0)) {
        return OPEN_CONTINUED;
    }
    char code[3];
    // Names the predecessor for the file header: an emptied JOB.m04 gets "m03". Sequence 0 has
    // none, and a series with no file found has best at -1, so both skip this.
    if (!generatedName && best > 0 && encodeSequence(static_cast<unsigned>(best - 1), code)) {
        std::snprintf(m_previousExtension, EXTENSION_SIZE, "m%s", code);
    }
    return OPEN_CREATED;
}

// Names of the current file as they were before a change, so that goBack can restore them when the
// next file cannot be opened.
struct MdbFileC::NamesT {
    std::string path;
    std::string previousExtension;
    std::string indexExtension;
};

MdbFileC::NamesT MdbFileC::currentNames() const
{
    return {std::string(m_directory) + m_baseName + "." + m_extension, m_previousExtension, m_indexExtension};
}

// Restores the saved names and reopens the old file. The result is RC_NOTOK even when reopening
// works, so callers can return it directly as "no new file"; isOpen tells whether there is a file
// to write to. takePath does not set the two extra extensions, so they are copied separately.
long MdbFileC::goBack(const NamesT& before)
{
    takePath(before.path.c_str());
    copyText(m_previousExtension, EXTENSION_SIZE, before.previousExtension.c_str());
    copyText(m_indexExtension, EXTENSION_SIZE, before.indexExtension.c_str());
    // A current file that cannot be opened again leaves the writer without
    // one: records are dropped until the next change succeeds.
    (void)openPath(before.path.c_str());
    return RC_NOTOK;
}

// Expects the current file to be closed already. Without generated names it moves one step along
// the series: from JOB.m03 it goes to JOB.m04 and remembers "m03" as the predecessor. instrumentId
// matters for generated names alone.
long MdbFileC::openNext(const char16_t* instrumentId, bool generatedName)
{
    GuardC guard(m_lock);
    const NamesT before = currentNames();
    std::string path;
    if (generatedName) {
        char name[GENERATED_NAME_SIZE];
        // Generated names are built from local time, so the GPS time is converted first.
        BSS::TIM::YmdhmsC now(BSS::TIM::GpsC::getCurrentTime());
        now.toTimeBase(BSS::TIM::TB_LOCAL);
        makeGeneratedFileName(instrumentId, now, name);
        path = std::string(m_directory) + name;
        takePath(path.c_str());
    } else {
        char code[3];
        const int current = extensionSequence(m_extension);
        if (current < 0 || !encodeSequence(static_cast<unsigned>(current) + 1, code)) {
            // The series has no further name: go on in the current file.
            std::printf("No further file of series %s after %s\n", m_baseName, m_extension);
            return goBack(before);
        }
        // Has to come before the next line overwrites m_extension, or the new file would name
        // itself as its predecessor.
        copyText(m_previousExtension, EXTENSION_SIZE, m_extension);
        std::snprintf(m_extension, EXTENSION_SIZE, "m%s", code);
        path = std::string(m_directory) + m_baseName + "." + m_extension;
    }
    // A file that already has this name is repaired and appended to, not replaced.
    return openPath(path.c_str()) ? RC_OK : goBack(before);
}

// Picks the raw-data file of the medium with the latest creation time. Returns RC_NOTOK without
// touching `name` when there is none or when checkAge is set and the file is too old. `name` needs
// room for the full file name with its extension.
long MdbFileC::findNewestFile(BSS::HAL::MemDeviceType medium, const SDI::GPSTimeC& maxAge, bool checkAge, char* name)
{
    char directory[NAME_SIZE];
    if (!directoryOf(medium, KIND_RAW_DATA, directory)) {
        return RC_NOTOK;
    }
    const MdbFoundFileT* newest = nullptr;
    const std::vector<MdbFoundFileT> files = findMdbFiles(std::string(directory) + "*.m*");
    for (const MdbFoundFileT& f : files) {
        // The pointer refers into `files`, which therefore has to stay unchanged until the name is
        // copied. Of equally new files the first one found is kept.
        if (isMdbExtension(extensionOf(f.name)) && (newest == nullptr || f.created > newest->created)) {
            newest = &f;
        }
    }
    if (newest == nullptr) {
        return RC_NOTOK;
    }
    // Both sides are in file time units. A file created at 10:00 with a maximum age of one hour is
    // still taken at 10:59 and refused from 11:00 on.
    if (checkAge && newest->created + fileTimeSpan(BSS::TIM::GpsC(maxAge).getTotalMs()) <= nowInFileTime()) {
        return RC_NOTOK;
    }
    std::strcpy(name, newest->name.c_str());
    return RC_OK;
}

// Reuses the newest existing file name unless forceNew is set, so that logging can carry on in
// that file; otherwise makes a name from the instrument and the local time. splitTime acts as an
// age limit just when splitOn is set. Either name includes its extension, as openFirst expects of
// a generated one.
long MdbFileC::makeGeneratedName(BSS::HAL::MemDeviceType medium, const SDI::GPSTimeC& splitTime,
                                 const char16_t* instrumentId, bool splitOn, bool forceNew, char* name)
{
    if (!usableMedium(medium)) {
        return RC_OK;
    }
    if (!forceNew && findNewestFile(medium, splitTime, splitOn, name) == RC_OK) {
        return RC_OK;
    }
    BSS::TIM::YmdhmsC now(BSS::TIM::GpsC::getCurrentTime());
    now.toTimeBase(BSS::TIM::TB_LOCAL);
    makeGeneratedFileName(instrumentId, now, name);
    return RC_OK;
}

// Starts a fresh file in the slot after the newest one; it does not continue an old file. Reports
// the slot being written in `next` and the oldest remaining one in `oldest`. Both are left as they
// were when the ring is still empty, so the caller has to preset them.
unsigned char MdbFileC::openRingBuffer(const char* base, BSS::HAL::MemDeviceType medium,
                                       const unsigned char* fileCount, unsigned char* oldest, unsigned char* next)
{
    GuardC guard(m_lock);
    char directory[NAME_SIZE];
    if (base == nullptr || fileCount == nullptr || oldest == nullptr || next == nullptr ||
        !directoryOf(medium, KIND_RING_BUFFER, directory)) {
        return OPEN_FAILED;
    }
    const std::string stem = std::string(directory) + base;
    const std::vector<MdbFoundFileT> files = findMdbFiles(stem + ".m*");
    const MdbFoundFileT* newest = nullptr;
    unsigned count = 0;
    for (const MdbFoundFileT& f : files) {
        const std::string extension = extensionOf(f.name);
        if (isMdbExtension(extension) && decodeSequence(extension.c_str() + 1) >= 0) {
            ++count;
            // Equal creation times are settled by the higher sequence, so the choice does not
            // depend on the order in which the directory lists the files.
            if (newest == nullptr || f.created > newest->created ||
                (f.created == newest->created &&
                 decodeSequence(extension.c_str() + 1) > decodeSequence(extensionOf(newest->name).c_str() + 1))) {
                newest = &f;
            }
        }
    }
    char code[3];
    std::string path;
    if (newest == nullptr) {
        path = stem + ".m00";
        copyText(m_indexExtension, EXTENSION_SIZE, "i00");
    } else {
        const unsigned current = static_cast<unsigned>(decodeSequence(extensionOf(newest->name).c_str() + 1));
        // Slots run from 0 to *fileCount inclusive. With *fileCount = 10, slot 9 is followed by 10
        // and slot 10 by 0. Once more than 10 files exist the ring is full and the oldest is the
        // slot after the one being reused: writing slot 4 makes it 5, writing slot 10 makes it 0.
        // Before that, slot 0 is the oldest.
        unsigned following = current + 1 > *fileCount ? 0 : current + 1;
        *oldest = static_cast<unsigned char>(count > *fileCount && following < *fileCount ? following + 1 : 0);
        *next = static_cast<unsigned char>(following);
        encodeSequence(following, code);
        path = stem + ".m" + code;
        // The index goes first: if it cannot be removed, the test ends there and the old data file
        // is kept.
        if (!gone(stem + ".i" + code) || !gone(path)) {
            return OPEN_FAILED;
        }
        std::snprintf(m_indexExtension, EXTENSION_SIZE, "i%s", code);
    }
    takePath(path.c_str());
    return openPath(path.c_str()) ? OPEN_CREATED : OPEN_FAILED;
}

// Deletes the file with the earliest creation time and opens a new one under the same name. Equal
// times are settled by the lower sequence. On failure the former file is opened again through
// goBack. As in openNext, the current file must have been closed before.
long MdbFileC::reuseOldestRingSlot()
{
    GuardC guard(m_lock);
    const NamesT before = currentNames();
    const std::vector<MdbFoundFileT> files = findMdbFiles(std::string(m_directory) + m_baseName + ".m*");
    const MdbFoundFileT* oldest = nullptr;
    for (const MdbFoundFileT& f : files) {
        const std::string extension = extensionOf(f.name);
        if (!isMdbExtension(extension) || decodeSequence(extension.c_str() + 1) < 0) {
            continue;
        }
        if (oldest == nullptr || f.created < oldest->created ||
            (f.created == oldest->created &&
             decodeSequence(extension.c_str() + 1) < decodeSequence(extensionOf(oldest->name).c_str() + 1))) {
            oldest = &f;
        }
    }
    if (oldest == nullptr) {
        return goBack(before);
    }
    const std::string path = std::string(m_directory) + oldest->name;
    // Unlike with the index further down, a failure here is taken as it is, since the file was
    // listed just before.
    if (BSS::HAL::PathMapC::removeFile(path.c_str()) != RC_OK) {
        return goBack(before);
    }
    takePath(path.c_str());
    // takePath has just set m_extension, so both extensions are now equal. writeFileHeader takes
    // that as "no previous file" and leaves the field empty, since the recycled slot does not
    // continue a named predecessor.
    copyText(m_previousExtension, EXTENSION_SIZE, m_extension);
    makeIndexExtension(m_extension, m_indexExtension);
    const std::string index = std::string(m_directory) + m_baseName + "." + m_indexExtension;
    if (!gone(index) || !openPath(path.c_str())) {
        return goBack(before);
    }
    return RC_OK;
}

// Returns RC_NOTOK when nothing is open or when flushing or closing fails. The pointer is cleared
// even then, because a stream must not be used after fclose. The names stay, and openNext and
// reuseOldestRingSlot start from them.
long MdbFileC::close()
{
    GuardC guard(m_lock);
    if (m_file == nullptr) {
        return RC_NOTOK;
    }
    const bool flushed = std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return flushed && closed ? RC_OK : RC_NOTOK;
}

bool MdbFileC::isOpen()
{
    GuardC guard(m_lock);
    return m_file != nullptr;
}

// Keeps the sequence and swaps the first letter: "m07" gives "i07". A null or empty extension
// gives just "i".
void MdbFileC::makeIndexExtension(const char* extension, char* out)
{
    std::snprintf(out, EXTENSION_SIZE, "i%s", extension != nullptr && extension[0] != 0 ? extension + 1 : "");
}

// The names change while files are switched, so this and the following getters copy them out under
// the lock. The caller provides NAME_SIZE bytes here and for the base name.
void MdbFileC::getDirectory(char* out)
{
    GuardC guard(m_lock);
    std::strcpy(out, m_directory);
}

void MdbFileC::getBaseName(char* out)
{
    GuardC guard(m_lock);
    std::strcpy(out, m_baseName);
}

// The caller provides EXTENSION_SIZE bytes, as for the other two extension getters.
void MdbFileC::getExtension(char* out)
{
    GuardC guard(m_lock);
    std::strcpy(out, m_extension);
}

void MdbFileC::getPreviousExtension(char* out)
{
    GuardC guard(m_lock);
    std::strcpy(out, m_previousExtension);
}

void MdbFileC::getIndexExtension(char* out)
{
    GuardC guard(m_lock);
    std::strcpy(out, m_indexExtension);
}

MdbMarkT MdbFileC::getCurrentMark()
{
    GuardC guard(m_lock);
    return m_currentMark;
}

// The mark of the last observation state that was written with flag 0x01, whereas the current mark
// also follows other states.
MdbMarkT MdbFileC::getSavedMark()
{
    GuardC guard(m_lock);
    return m_savedMark;
}

// Records where the next record will begin: with 4096 bytes in JOB.m03 the mark is offset 4096,
// sequence 3. A position or sequence that cannot be determined becomes 0, and without an open file
// the old mark stays. The caller holds the lock.
void MdbFileC::markPosition()
{
    if (m_file != nullptr) {
        const long at = std::ftell(m_file);
        const int sequence = extensionSequence(m_extension);
        m_currentMark.offset = at < 0 ? 0 : static_cast<uint32_t>(at);
        m_currentMark.sequence = static_cast<uint16_t>(sequence < 0 ? 0 : sequence);
    }
}

// m_clock is shared, so the caller must hold the lock. The methods that start with this stamp
// therefore lock before they build the payload, while several others lock just for append.
void MdbFileC::stampNow(PayloadC& payload)
{
    m_clock.setFromCurrentTime();
    payload.time(m_clock);
}

// Frames the payload and appends it in one piece; the caller holds the lock.
long MdbFileC::append(uint8_t id, PayloadC& payload)
{
    // Without a file the record is dropped, and RC_NA sets this apart from a write that failed.
    if (m_file == nullptr) {
        return RC_NA;
    }
    // The sink notes when a write did not fit. Such a record is dropped whole, since a shortened
    // one would be misread.
    if (!payload.ok()) {
        std::printf("MDB record %u does not fit its frame\n", id);
        return RC_NOTOK;
    }
    // Adds the head and checksum around the payload inside the same buffer and returns the full
    // frame length, or 0 if it could not.
    const uint16_t total = CIO::QX2::wrapQX2Msg(id, -1, static_cast<unsigned short>(payload.size()),
                                                FRAME_CAPACITY, payload.frame());
    if (total == 0) {
        return RC_NOTOK;
    }
    // Flushing after each record hands it to the system at once, so a program that dies leaves at
    // most its last record torn, which repairMdbTail cuts at the next opening. The error state is
    // cleared so that it does not carry over to later records.
    if (std::fwrite(payload.frame(), 1, total, m_file) != total || std::fflush(m_file) != 0) {
        std::clearerr(m_file);
        return RC_NOTOK;
    }
    return RC_OK;
}

long MdbFileC::writeFileHeader()
{
    GuardC guard(m_lock);
    PayloadC p;
    stampNow(p);
    p.u16(FORMAT_VERSION);
    p.u8(static_cast<uint8_t>(sizeof HEADER_KINDS));
    for (uint8_t kind : HEADER_KINDS) {
        p.u8(kind);
        p.u8(KIND_VERSION);
    }
    char previous[PREVIOUS_FILE_SIZE] = {};
    // Equal extensions mean that there is no predecessor, and the 64-byte field stays zero.
    // Otherwise it holds the base name with the former extension, such as "JOB.m03" in the header
    // of JOB.m04.
    if (std::strcmp(m_extension, m_previousExtension) != 0) {
        copyText(previous, sizeof previous, (std::string(m_baseName) + "." + m_previousExtension).c_str());
    }
    p.bytes(previous, sizeof previous);
    return append(MDB_FILE_HEADER, p);
}

long MdbFileC::writeSurveyInfo(const char* jobName, const char* description, const char* creator, const char* agency)
{
    GuardC guard(m_lock);
    PayloadC p;
    stampNow(p);
    p.u8(0);
    // Up to 97 source bytes are looked at, but the field takes 33: a name of 40 bytes is cut to 33
    // and one of 20 is followed by 13 zero units. The fixed widths keep the later texts at fixed
    // offsets.
    p.widened(jobName, 97, 33);
    p.widened(description, 193, 65);
    p.widened(creator, 97, 33);
    p.widened(agency, 97, 33);
    return append(MDB_SURVEY_INFO, p);
}

long MdbFileC::writeEquipment(BSS::HAL::MemDeviceType medium, const MdbEquipmentT& e)
{
    GuardC guard(m_lock);
    PayloadC p;
    stampNow(p);
    p.u8(0);
    p.u8(0);
    for (const MdbEquipmentT::VersionT& v : {e.firmware, e.firmwareBoot, e.measurementEngine}) {
        p.u16(v.release);
        p.u16(v.version);
    }
    // The two medium bytes together: internal memory gives 1 and 3, the CF card 2 and 3, flash 1
    // and 2.
    p.u8(medium == BSS::HAL::MEM_CFCARD ? 2 : 1);
    p.u8(medium == BSS::HAL::MEM_INTERNAL || medium == BSS::HAL::MEM_CFCARD ? 3 : 2);
    p.u16(0);
    p.wide(e.instrumentId, 5);
    p.fixedText(e.equipmentNo, sizeof e.equipmentNo);
    p.u32(e.serialNo);
    p.u8(e.receiverTypeCode);
    p.u32(e.buildNo);
    p.zeros(52);
    return append(MDB_EQUIPMENT, p);
}

long MdbFileC::writeDeviceStatus(const MdbDeviceStatusT& s)
{
    GuardC guard(m_lock);
    PayloadC p;
    stampNow(p);
    p.u8(0);
    for (int8_t level : s.battery) {
        // Levels are signed; the cast keeps the bit pattern, so -1 is stored as 0xFF.
        p.u8(static_cast<uint8_t>(level));
    }
    p.u8(static_cast<uint8_t>(s.backupBattery));
    p.i16(s.temperature);
    p.u32(s.usedSpace);
    p.u32(s.freeSpace);
    return append(MDB_DEVICE_STATUS, p);
}

// Writes the antenna description and, if flagged, its phase centre corrections. The content flags
// decide which blocks follow, so a reader depends on flags and blocks agreeing. A grid too large
// for the frame makes append refuse the whole record.
long MdbFileC::writeAntenna(const CDT::FIL::AntennaT& a)
{
    const CDT::FIL::AntennaHeaderT& h = a.header;
    const CDT::FIL::AntennaPhaseCenterT& pc = a.phaseCenter;
    const CDT::FIL::AntennaPCVariationsT& grid = pc.variations;
    PayloadC p;
    // The two low bits go into the file, and the tests below use the same masked value.
    const uint8_t flags = h.flags & 0x03;
    p.u8(flags);
    p.wide(h.name, CDT::FIL::ANTENNA_NAME_LENGTH);
    p.fixedText(h.text, CDT::FIL::ANTENNA_TEXT_LENGTH);
    p.u8(h.type);
    p.fixedText(h.text2, CDT::FIL::ANTENNA_TEXT_LENGTH);
    p.u8(h.value);
    p.u8(h.creator);
    p.f32(a.offset.height1);
    p.f32(a.offset.height2);
    if (flags & CDT::FIL::AntennaHeaderT::PC_CORRECTION) {
        const uint8_t content = pc.flags & 0x0F;
        // The counts come with the data and index the fixed arrays below, so they are limited to
        // the array sizes.
        const unsigned nAz = grid.azimuths < CDT::FIL::MAX_AZIMUTHS ? grid.azimuths : CDT::FIL::MAX_AZIMUTHS;
        const unsigned nEl = grid.elevations < CDT::FIL::MAX_ELEVATIONS ? grid.elevations : CDT::FIL::MAX_ELEVATIONS;
        const bool l1Only = flags & CDT::FIL::AntennaHeaderT::L1_ONLY;
        // Cells run through the elevations of one azimuth before the next azimuth. Unless the
        // antenna is L1 only, the two frequencies alternate cell by cell, which doubles the number
        // of values but not the cell count written before them.
        const auto cells = [&] {
            for (unsigned az = 0; az < nAz; ++az) {
                for (unsigned el = 0; el < nEl; ++el) {
                    p.i16(grid.values[0][az][el]);
                    if (!l1Only) {
                        p.i16(grid.values[1][az][el]);
                    }
                }
            }
        };
        p.u8(content);
        if (content & CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET) {
            for (float v : pc.constOffset.offset) {
                p.f32(v);
            }
        }
        if (content & CDT::FIL::AntennaPhaseCenterT::GRID_AZIMUTH_STEPS) {
            // The steps are in whole degrees. The azimuth circle does not repeat its start, so 24
            // columns give 360 / 24 = 15; the elevations include both ends, so 19 rows give 90 /
            // 18 = 5. A single row or column gets 0, which also avoids dividing by zero.
            p.u16(static_cast<uint16_t>(nAz > 1 ? 360 / nAz : 0));
            p.u16(static_cast<uint16_t>(nEl > 1 ? 90 / (nEl - 1) : 0));
            p.u16(static_cast<uint16_t>(nAz * nEl));
            cells();
        }
        if (content & CDT::FIL::AntennaPhaseCenterT::GRID_SYMMETRIC) {
            p.u8(static_cast<uint8_t>(nEl));
            // Half the azimuth count without the middle column: 9 columns give 4. The test for 0
            // keeps the unsigned subtraction from wrapping around.
            p.u8(static_cast<uint8_t>(nAz > 0 ? (nAz - 1) / 2 : 0));
            p.u16(static_cast<uint16_t>(nAz * nEl));
            cells();
        }
    }
    GuardC guard(m_lock);
    return append(MDB_ANTENNA, p);
}

long MdbFileC::writeMovingAntennaHeight(const float& height, const bool& isSet)
{
    PayloadC p;
    p.u8(0);
    p.f32(height);
    // The stored flag is inverted: a height that is set gives 0, a missing one 1.
    p.u8(isSet ? 0 : 1);
    GuardC guard(m_lock);
    return append(MDB_ANTENNA_HEIGHT, p);
}

long MdbFileC::writeApproxPosition(double x, double y, double z)
{
    GuardC guard(m_lock);
    PayloadC p;
    stampNow(p);
    p.u8(0);
    p.f64(x);
    p.f64(y);
    p.f64(z);
    return append(MDB_APPROX_POSITION, p);
}

// Writes the reference station's position and, if its antenna height is valid, the antenna block.
// The content byte announces the blocks, so it has to match what is written below.
long MdbFileC::writeRefStation(const POS_REF_POINT& point, const POS_REF_PARAMETERS& parameters,
                               unsigned char receiverType)
{
    PayloadC p;
    const POS_POINT& pt = point.point;
    p.time(pt.epoch_time);
    p.widened(point.station_name, sizeof point.station_name, 17);
    p.u32(pt.db_id);
    p.u16(static_cast<uint16_t>(point.station_id));
    p.u8(receiverType);
    const bool withAntenna = pt.valid1 & POS_V1_ANT_HEIGHT;
    // Bit 0 is fixed, bit 1 copies bit 1 of the coordinate flags and bit 2 announces the antenna
    // block. With both conditions met the byte is 0x07.
    const uint8_t content = static_cast<uint8_t>(0x01 | ((point.coord_flags & 0x02) ? 0x02 : 0) |
                                                 (withAntenna ? 0x04 : 0));
    p.u8(content);
    for (double c : pt.coords.c) {
        p.f64(c);
    }
    if (content & 0x04) {
        const POS_ANT_INFO& antenna = parameters.antenna;
        p.f32(pt.ant_height);
        p.u8(pt.ant_height_kind);
        p.wide(antenna.name, 31);
        // Antenna types outside 1 to 21 are stored as 0.
        p.u8(antenna.type >= 1 && antenna.type <= 21 ? antenna.type : 0);
        // The order is the record layout: two antenna offsets, the up offsets of L1 and L2, then
        // east and north for L1 and for L2.
        for (float v : {antenna.vert_offset, antenna.horz_offset, antenna.l1_pco_up, antenna.l2_pco_up,
                        antenna.l1_pco_e, antenna.l1_pco_n, antenna.l2_pco_e, antenna.l2_pco_n}) {
            p.f32(v);
        }
    }
    GuardC guard(m_lock);
    return append(MDB_REF_STATION, p);
}

// Locks before building because it copies m_currentMark. Kind 2 is stored as 0 and followed by the
// known point; other kinds are stored as 1 and end there.
long MdbFileC::writeAmbInit(const POS_CTL_AMB_INIT_DATA& data)
{
    GuardC guard(m_lock);
    PayloadC p;
    p.time(data.start_time);
    p.u32(BSS::TIM::GpsC(data.duration).getAsMilliseconds());
    p.mark(m_currentMark);
    p.u8(0);
    p.u8(data.kind == 2 ? 0 : 1);
    if (data.kind == 2) {
        const POS_POINT& known = data.known_point;
        const float accuracy[6] = {known.quality.q11, known.quality.q12, known.quality.q13,
                                   known.quality.q22, known.quality.q23, known.quality.q33};
        bool anyAccuracy = false;
        for (float v : accuracy) {
            // An element of 1e9 or more stands for "not available". One usable element is enough
            // for the accuracy block to be written.
            anyAccuracy = anyAccuracy || v < 1e9f;
        }
        p.wide(known.name, 17);
        p.u32(known.db_id);
        // Bit 0 announces the accuracy block, 0x06 is set in any case and bit 3 marks result 3.
        // With accuracy and result 3 the byte is 0x0F.
        p.u8(static_cast<uint8_t>((anyAccuracy ? 0x01 : 0) | 0x06 | (data.result == 3 ? 0x08 : 0)));
        p.f32(known.ant_height);
        p.u8(known.valid2 != 0 ? 1 : 0);
        for (double c : known.coords.c) {
            p.f64(c);
        }
        if (anyAccuracy) {
            // The levels build on one another, so a gap ends the list. If q11, q12 and q13 are
            // usable but q22 is not, just `first` holds: the flags are 1 and the pair q11, q12 is
            // written. If q11 is missing, the flags are 0 and m0 stands alone.
            const bool first = accuracy[0] < 1e9f;
            const bool four = first && accuracy[1] < 1e9f && accuracy[2] < 1e9f && accuracy[3] < 1e9f;
            const bool six = four && accuracy[4] < 1e9f && accuracy[5] < 1e9f;
            p.u8(static_cast<uint8_t>((first ? 1 : 0) | (four ? 2 : 0) | (six ? 4 : 0)));
            p.f32(known.quality.m0);
            for (unsigned pair = 0; pair < 3; ++pair) {
                if ((pair == 0 && first) || (pair == 1 && four) || (pair == 2 && six)) {
                    p.f32(accuracy[2 * pair]);
                    p.f32(accuracy[2 * pair + 1]);
                }
            }
        }
    }
    return append(MDB_AMB_INIT, p);
}

// Writes a stored point, a state change point or an external event. The method first collects
// which data exist, turns them into a content mask, then writes the block of each set bit in
// rising order. A bit without its block, or the reverse, would shift the rest of the record for a
// reader. position and meas may be null. On return `point` tells where the record was placed.
long MdbFileC::writePoint(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                          SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point, const MdbPointExtraT& extra,
                          const MdbEventTimeT& eventTime, unsigned char fileChange)
{
    const bool event = extra.kind == POINT_EXT_EVENT;
    const bool both = position != nullptr && meas != nullptr;
    const bool dimensions = position != nullptr && position->getNumOfDimensions() > 0;
    // The low three bits each stand for one pair of covariance elements. Without a position the
    // value is 0, which also keeps the quality block out.
    const unsigned long quality = position != nullptr ? position->getQuality().getStatus() & 0x07 : 0;
    SDI::GPSAntHeightImplC height;
    SDI::GPSDOPsImplC dops;
    SDI::VelocityC velocity;
    unsigned char satellites[2] = {0, 0};
    unsigned short confidence = 0;
    const bool hasHeight = meas != nullptr && meas->getAntHeight(height);
    const bool hasDops = meas != nullptr && meas->getDOPs(dops);
    const bool hasSatellites = meas != nullptr && meas->getSatInfo(satellites[0], satellites[1]);
    const bool hasVelocity = meas != nullptr && meas->getVelocity(velocity);
    if (meas != nullptr) {
        meas->getConfIndic(confidence);
    }

    // Mark and point id, the minimum that is used when position or measurement data are missing.
    uint16_t content = 0x003;
    if (event) {
        // A negative position time means that the event has no position, which leaves the mark and
        // the event block.
        if (eventTime.positionTime < 0.0) {
            content = 0x801;
        } else {
            // The kinds carry less and less: kind 1 may have position, velocity and quality, kind
            // 2 drops the quality, kind 3 the velocity too, and kind 4 keeps just the mark and
            // event block. Any other kind writes no blocks at all.
            switch (eventTime.eventKind) {
            case 1: content = static_cast<uint16_t>(0x801 | (dimensions ? 0x010 : 0) | (hasVelocity ? 0x200 : 0) |
                                                    (quality ? 0x020 : 0));
                break;
            case 2: content = static_cast<uint16_t>(0x801 | (dimensions ? 0x010 : 0) | (hasVelocity ? 0x200 : 0));
                break;
            case 3: content = static_cast<uint16_t>(0x801 | (dimensions ? 0x010 : 0)); break;
            case 4: content = 0x801; break;
            default: content = 0; break;
            }
        }
    } else if (both) {
        // The blocks for 0x008 and 0x040 read through meas without a test of their own. They are
        // safe from a null pointer because these bits are set in this branch alone, where both
        // pointers exist.
        content = static_cast<uint16_t>(0x003 | (hasHeight ? 0x004 : 0) | (meas->referenceEntryCount ? 0x008 : 0) |
                                        (dimensions ? 0x010 : 0) | (quality ? 0x020 : 0) |
                                        (meas->getNumSideOffsets() ? 0x040 : 0) | (hasDops ? 0x080 : 0) |
                                        (hasSatellites ? 0x100 : 0) | (hasVelocity ? 0x200 : 0));
    }

    uint8_t pointClass = 0;
    // A state change takes class 1 whatever its position says. For other points the coordinate
    // source decides, and for an unlisted source the measurement: static gives 2, instantaneous 4.
    if (extra.kind == POINT_STATE_CHANGE) {
        pointClass = 1;
    } else if (position != nullptr) {
        switch (static_cast<int>(position->getCoordinateSourcePos())) {
        case 50: pointClass = 2; break;
        case 51: pointClass = 4; break;
        case 52: pointClass = 6; break;
        case 55: pointClass = 8; break;
        default:
            pointClass = meas == nullptr ? 0 : meas->isStatic() ? 2 : meas->isInstantaneous() ? 4 : 0;
            break;
        }
    } else {
        pointClass = extra.kind == POINT_NO_POSITION ? 10 : 0;
    }
    // Stays 0 unless both position and measurement exist. Source 52 sets bit 2 in place of the
    // instantaneous bit 0. An instantaneous point with coordinates and nothing else gets 1 + 0x400
    // + 0x800 = 0xC01.
    uint32_t properties = 0;
    if (both) {
        if (static_cast<int>(position->getCoordinateSourcePos()) == 52) {
            properties |= 1u << 2;
        } else if (meas->isInstantaneous()) {
            properties |= 1u << 0;
        }
        properties |= meas->isHeightFixed() ? 1u << 12 : 0;
        properties |= meas->isPredicted() ? 1u << 14 : 0;
        properties |= dimensions ? (1u << 10 | 1u << 11) : 0;
        properties |= fileChange == 1 ? 1u << 16 : 0;
    }

    // Held from here to the append, so that the marks, the file name and the offset reported to
    // the caller belong to the same file as the record.
    GuardC guard(m_lock);
    PayloadC p;
    if (event) {
        p.time(eventTime.time);
    } else {
        p.time(meas != nullptr ? meas->time : SDI::GPSTimeC());
    }
    // The time stamp is the start of the occupation; this field is its
    // length, so the start survives every GPS week.
    p.u32(event || meas == nullptr ? 0 : BSS::TIM::GpsC(meas->occupationTime).getAsMilliseconds());
    p.u16(content);
    if (content & 0x001) {
        // A static point refers to the saved mark, where its occupation was recorded, because the
        // current mark may have moved since. State changes, events and moving points refer to the
        // current one.
        const bool saved = meas != nullptr && meas->isStatic() && extra.kind != POINT_STATE_CHANGE && !event;
        p.mark(saved ? m_savedMark : m_currentMark);
        // Bit 0 of the status is stored inverted.
        p.u8(static_cast<uint8_t>(1 - (extra.status & 1)));
        p.u8(pointClass);
        p.u32(properties);
    }
    if (content & 0x002) {
        char16_t id[ID_UNITS + 1] = {};
        // The id may fill its array without a terminator, hence the bounded length. At most 16
        // units are requested, so the last of the 17 zeroed units stays as the closing zero.
        short used = static_cast<short>(strnlen(point.pointId, sizeof point.pointId));
        BSS_UTI_Utf8ToWChar(point.pointId, ID_UNITS - 1, used, id);
        p.wide(id, ID_UNITS);
        p.u32(point.pointValue);
    }
    if (content & 0x004) {
        p.f32(height.height);
        p.u8(height.vertical ? 0 : 1);
    }
    if (content & 0x008) {
        // The measurement data keeps one reference time.
        p.u8(meas->referenceEntryCount > 0 ? 1 : 0);
        if (meas->referenceEntryCount > 0) {
            p.u16(static_cast<uint16_t>(meas->referenceEntry[0]));
            p.u32(meas->referenceEntry[1]);
        }
    }
    if (content & 0x010) {
        // Subclasses 2 to 4 are stored as 1 to 3, all others as 0.
        const int subClass = static_cast<int>(position->getCoordinateSubClass());
        p.u16(confidence);
        p.u8(static_cast<uint8_t>(static_cast<int>(position->getCoordinateClass()) & 0xFF));
        p.u8(static_cast<uint8_t>(subClass >= 2 && subClass <= 4 ? subClass - 1 : 0));
        p.f64(position->getCoords().getOrd1());
        p.f64(position->getCoords().getOrd2());
        p.f64(position->getCoords().getOrd3());
    }
    if (content & 0x020) {
        const ODM::QMatrixC& q = position->getQuality().getQMatrix();
        const float pairs[3][2] = {{q.getElem11(), q.getElem12()}, {q.getElem13(), q.getElem22()},
                                   {q.getElem23(), q.getElem33()}};
        p.u8(static_cast<uint8_t>(quality));
        p.f32(position->getQuality().getMeanError());
        for (unsigned pair = 0; pair < 3; ++pair) {
            // All six values are written to keep the block length fixed; a pair whose bit is
            // missing becomes zeros. Quality 5 keeps q11, q12 and q23, q33 and blanks q13, q22.
            // writeAmbInit differs here and leaves missing pairs out.
            const bool present = quality & (1u << pair);
            p.f32(present ? pairs[pair][0] : 0.0f);
            p.f32(present ? pairs[pair][1] : 0.0f);
        }
    }
    if (content & 0x040) {
        const unsigned n = meas->getNumSideOffsets();
        // Both value fields are written in either case. One offset gives flag 1, the value and 0;
        // two offsets give flag 0 and both values.
        p.u8(n == 1 ? 1 : 0);
        p.i16(n >= 1 ? meas->getSideOffset(0) : 0);
        p.i16(n == 2 ? meas->getSideOffset(1) : 0);
    }
    if (content & 0x080) {
        const uint16_t values[3] = {dops.hdop, dops.vdop, dops.tdop};
        uint8_t present = 0;
        for (unsigned i = 0; i < 3; ++i) {
            // One bit per value in the order hdop, vdop, tdop. If just vdop is not available the
            // byte is 5, and 0 is written in its place below.
            present |= values[i] != SDI::GPSDOPsImplC::kNotAvailable ? static_cast<uint8_t>(1u << i) : 0;
        }
        p.u8(present);
        for (unsigned i = 0; i < 3; ++i) {
            p.u16((present & (1u << i)) ? values[i] : 0);
        }
    }
    if (content & 0x100) {
        p.u8(satellites[0]);
        p.u8(satellites[1]);
    }
    if (content & 0x200) {
        p.u8(7);
        p.f32(static_cast<float>(velocity.get(0)));
        p.f32(static_cast<float>(velocity.get(1)));
        p.f32(static_cast<float>(velocity.get(2)));
    }
    if (content & 0x800) {
        p.u8(eventTime.inputNumber);
        p.u32(eventTime.subMillisecond);
    }
    if (m_file != nullptr) {
        // Since the lock is held and records are appended, the current position is where this
        // record will begin. It is reported before the write, so the caller still has to check the
        // result. filePath carries no extension, which is returned separately.
        const long at = std::ftell(m_file);
        point.recordOffset = at < 0 ? 0 : static_cast<uint32_t>(at);
        std::snprintf(point.fileExtension, sizeof point.fileExtension, "%s", m_extension);
        copyText(point.filePath, sizeof point.filePath, (std::string(m_directory) + m_baseName).c_str());
    }
    return append(MDB_POINT, p);
}

// Gathers the valid readings of a device record into the form writeExtSensorData takes. The
// position in the local tables fixes the bit and the array index: temperature 0, pressure 1,
// humidity 2, and for the tilt north 0, east 1. Reordering them would change the file content.
MdbExtSensorDataT MdbExtSensorDataT::fromDeviceData(const QDV::QDV_DATA& record)
{
    MdbExtSensorDataT data;
    const struct {
        uint8_t valid;
        double value;
    } meteo[] = {{record.temperatureValid, record.temperature},
                 {record.pressureValid, record.pressure},
                 {record.humidityValid, record.humidity}},
      tilt[] = {{record.tiltNValid, record.tiltN}, {record.tiltEValid, record.tiltE}};
    for (unsigned i = 0; i < std::size(meteo); ++i) {
        if (meteo[i].valid != 0) {
            data.meteoPresent = static_cast<uint8_t>(data.meteoPresent | 1u << i);
            data.meteo[i] = meteo[i].value;
        }
    }
    for (unsigned i = 0; i < std::size(tilt); ++i) {
        if (tilt[i].valid != 0) {
            data.tiltPresent = static_cast<uint8_t>(data.tiltPresent | 1u << i);
            data.tilt[i] = tilt[i].value;
        }
    }
    if (record.sensorIdValid != 0) {
        // The precision stops the read at the end of sensorId, which need not be terminated.
        std::snprintf(data.deviceText, sizeof data.deviceText, "%.*s", static_cast<int>(sizeof record.sensorId),
                      record.sensorId);
    }
    data.time = record.time;
    return data;
}

long MdbFileC::writeExtSensorData(const MdbExtSensorDataT& data)
{
    const bool meteo = data.meteoPresent & 0x0F;
    const bool tilt = data.tiltPresent & 0x0F;
    // With neither weather nor tilt values there is nothing to record, which is reported as RC_NA.
    if (!meteo && !tilt) {
        return RC_NA;
    }
    const uint8_t valueContent = static_cast<uint8_t>((data.meteoPresent | data.tiltPresent) & 0x0F);
    PayloadC p;
    p.time(data.time);
    // Announces the blocks: 1 for weather, 2 for tilt, 3 for both, in that order.
    p.u8(static_cast<uint8_t>((meteo ? 1 : 0) | (tilt ? 2 : 0)));
    if (meteo) {
        p.u8(valueContent);
        for (double v : data.meteo) {
            p.f64(v);
        }
        p.fixedText(data.deviceText, MdbExtSensorDataT::TEXT_SIZE);
    }
    if (tilt) {
        // The two tilt angles; the third value of the block has no source.
        p.u8(valueContent);
        p.f64(data.tilt[0]);
        p.f64(data.tilt[1]);
        p.f64(0.0);
        p.fixedText(data.deviceText, MdbExtSensorDataT::TEXT_SIZE);
    }
    GuardC guard(m_lock);
    return append(MDB_EXT_SENSOR, p);
}

long MdbFileC::writeEphemeris(const POS_SAT_EPHEMERIS& e)
{
    // Invalid data and satellite numbers outside 1 to 32 are turned away before anything is
    // written.
    if (e.valid == 0 || e.prn < 1 || e.prn > 32) {
        return RC_NA;
    }
    PayloadC p;
    p.u8(0);
    p.u8(e.prn);
    p.i16(e.health);
    p.u16(e.week);
    p.u16(e.iodc);
    for (uint16_t v : e.producer) {
        p.u16(v);
    }
    p.i16(e.iode);
    p.f32(e.tgd);
    p.f64(e.m0);
    p.f32(e.delta_n);
    // The type of the loop variable sets the stored width: these five stay 64-bit, the next group
    // is 32-bit. Moving an element between the lists changes the record layout.
    for (double v : {e.e, e.sqrt_a, e.omega0, e.i0, e.omega}) {
        p.f64(v);
    }
    for (float v : {e.omega_dot, e.idot, e.cuc, e.cus, e.crc, e.crs, e.cic, e.cis}) {
        p.f32(v);
    }
    p.u32(e.toe);
    p.u32(e.toc);
    p.f32(e.af0);
    p.f32(e.af1);
    p.f32(e.af2);
    GuardC guard(m_lock);
    return append(MDB_EPHEMERIS, p);
}

long MdbFileC::writeEventDescriptions(unsigned char count, const MdbEventDescriptionT* entries)
{
    // At most two entries are written and further ones are dropped; the stored count is the
    // reduced one, so it matches the entries that follow.
    const unsigned n = count > 2 ? 2 : count;
    PayloadC p;
    p.u8(0);
    p.u8(static_cast<uint8_t>(n));
    for (unsigned i = 0; i < n; ++i) {
        const QSC::EVT::ExtEventDescriptionT& d = entries[i].description;
        p.u8(entries[i].input);
        p.wide(d.name, QSC::EVT::ExtEventDescriptionT::NAME_SIZE);
        p.i32(d.internalBias);
        p.i32(d.externalBias);
        p.u8(d.polarity);
    }
    GuardC guard(m_lock);
    return append(MDB_EVENT_DESCRIPTIONS, p);
}

// Writes one epoch: a short head, then the used channels. A channel takes 5 bytes when it has no
// measurements and more when it does; bit 7 of its first word tells a reader which.
long MdbFileC::writeObservation(const POS_OBSERVATION& epoch)
{
    PayloadC p;
    p.time(epoch.time);
    p.u8(14);
    p.u8(23);
    p.u8(static_cast<uint8_t>(1 - (epoch.status & 1)));
    const uint8_t epochKind = epoch.status & 0x60;
    // Rearranges the epoch status. 0x20 is set in any case, status 0x02 becomes 0x04 and 0x08
    // becomes 0x40, while the epoch kinds 0x20 and 0x40 become 0x08 and 0x10. Status 0x22 gives
    // 0x20 + 0x04 + 0x08 = 0x2C.
    p.u8(static_cast<uint8_t>(0x20 | ((epoch.status & 0x02) ? 0x04 : 0) | ((epoch.status & 0x08) ? 0x40 : 0) |
                              (epochKind == 0x20 ? 0x08 : 0) | (epochKind == 0x40 ? 0x10 : 0)));
    p.u8(180);
    for (unsigned i = 0; i < POS_OBS_CHANNELS; ++i) {
        const POS_OBS_CHANNEL& c = epoch.chan[i];
        // Satellite number 0 marks an unused channel. The index goes into the channel word, so
        // skipped channels stay recognisable.
        if (c.uiPrn == 0) {
            continue;
        }
        const uint32_t kind = c.flags & 0x60;
        // Packs index and flags into one word: the index below bit 5, the signal kind in bits 5
        // and 6, then the flags moved to new places. Channel 3 with flags 0xA5 gives 3 + 0x20 +
        // 0x80 + 0x100 + 0x400 = 0x5A3. An index of 32 or more would run into the signal kind.
        uint32_t word = i | signalKindCode(c.flags) | (c.flags & 0x80) | ((c.flags & 0x04) ? 1u << 8 : 0) |
                        ((c.flags & 0x01) ? 1u << 10 : 0) | (((c.flags >> 8) & 0x1F) & 0x0F) << 19 |
                        ((c.flags & 0x1E000) >> 13) << 24;
        word &= 0x0FFFFFFF;
        p.u32(word);
        p.u8(c.uiPrn);
        if (!(c.flags & 0x80)) {
            continue;
        }
        p.u32(c.cont / 20u);
        p.u8(c.issue);
        // The code is taken of the signal strength in 1/20 dB-Hz, so of the
        // C/N0 in dB-Hz, which `sn` holds in quarter dB-Hz.
        const double strength = c.sn > 0 ? 25.0 * std::log(c.sn * OWI::CN0_DB_HZ_PER_SN) + 0.5 : 0.0;
        // 45 dB-Hz gives 25 * ln 45 + 0.5, about 95.7, and is stored as 95. Below 1 dB-Hz the
        // logarithm turns negative, and the clamp makes that 0.
        p.u8(static_cast<uint8_t>(std::clamp(static_cast<int>(strength), 0, 255)));
        const double range = c.range;
        const double whole = std::trunc(range);
        // The part behind the decimal point in steps of 1/65536: a range of 20000000.25 is split
        // into 20000000 and 16384.
        const uint32_t fraction = static_cast<uint32_t>((range - whole) * 65536.0 + 0.5);
        // Goes through a 64-bit integer because converting a negative double straight to an
        // unsigned type is undefined.
        p.u32(static_cast<uint32_t>(static_cast<int64_t>(whole)));
        p.u16(static_cast<uint16_t>(fraction));
        // With both kind bits set the wavelength is not defined here, so carrier and Doppler are
        // left out and the channel ends after the range.
        if (kind != 0x60) {
            const double lambda = kind == 0x40 ? LAMBDA_L2 : LAMBDA_L1;
            const double carrier = 32.0 * (c.phase / lambda - range - ((range - whole) * 65536.0 + 0.5) / 65536.0) + 0.5;
            p.i16(static_cast<int16_t>(static_cast<int64_t>(carrier)));
            const bool doppler = c.unAvFlags & 0x04;
            // Scaled by 1024 with the sign turned: a Doppler of 1.0 on L1 gives about -5381.
            // Without a valid Doppler the marker 0x80000001 is stored, so that 0 remains a real
            // value.
            p.i32(doppler ? static_cast<int32_t>(-1024.0 * c.doppler / lambda) : static_cast<int32_t>(0x80000001u));
        }
    }
    GuardC guard(m_lock);
    return append(MDB_OBSERVATION, p);
}

// Writes one record per satellite entry and three more for the ionosphere and the two health
// pages. The lock is held throughout, so no other record gets between them.
long MdbFileC::writeAlmanac(const POS_SAT_ALMANAC& almanac)
{
    GuardC guard(m_lock);
    long result = RC_OK;
    // Keeps the first failure as the result while the remaining records are still tried.
    const auto keep = [&result](long rc) { result = result == RC_OK ? rc : result; };
    for (const POS_SAT_ALM_ENTRY& entry : almanac.sat) {
        PayloadC p;
        const bool valid = entry.status == 2;
        p.time(almanac.ref_time);
        p.u8(valid ? 1 : 0);
        p.u8(entry.id);
        if (valid) {
            // The block is 24 bytes long: 21 are copied, byte 21 is replaced by 0, and bytes 22
            // and 23 follow. An entry whose status is not 2 ends after its id.
            p.bytes(entry.words, 21);
            p.u8(0);
            p.bytes(entry.words + 22, 2);
        }
        keep(append(MDB_ALMANAC, p));
    }
    {
        PayloadC p;
        p.time(almanac.ref_time);
        p.u8(almanac.iono_utc.status == 2 ? 1 : 0);
        // Unlike the other almanac records, the 24 bytes are written whatever the status, so a
        // reader has to look at the flag. Bytes 21 and 22 are blanked and byte 23 is kept.
        p.bytes(almanac.iono_utc.words, 21);
        p.u8(0);
        p.u8(0);
        p.u8(almanac.iono_utc.words[23]);
        keep(append(MDB_IONO_UTC, p));
    }
    {
        PayloadC p;
        const bool valid = almanac.health1.status == 2;
        p.time(almanac.ref_time);
        p.u8(valid ? 1 : 0);
        if (valid) {
            p.bytes(almanac.health1.words, 22);
            p.u8(0);
            p.u8(0);
        }
        keep(append(MDB_ALMANAC_PAGE22, p));
    }
    {
        PayloadC p;
        const bool valid = almanac.health2.status == 2;
        p.time(almanac.ref_time);
        p.u8(valid ? 1 : 0);
        if (valid) {
            p.bytes(almanac.health2.words, 24);
        }
        keep(append(MDB_ALMANAC_PAGE24, p));
    }
    return result;
}

long MdbFileC::writeTimeZone(short timeShift, signed char leapSeconds)
{
    PayloadC p;
    p.u8(0);
    // Leap seconds of 0 are flagged as not given, so a true count of 0 cannot be told apart from
    // an unknown one.
    p.u8(leapSeconds != 0 ? 1 : 0);
    p.i16(timeShift);
    p.u8(static_cast<uint8_t>(leapSeconds));
    GuardC guard(m_lock);
    return append(MDB_TIME_ZONE, p);
}

// Carries the saved mark, the same one a static point would have had, so a reader can tie the
// cancellation to its occupation.
long MdbFileC::writeCanceledPoint(unsigned char flag)
{
    GuardC guard(m_lock);
    PayloadC p;
    stampNow(p);
    p.u8(flag);
    p.mark(m_savedMark);
    return append(MDB_CANCELED_POINT, p);
}

long MdbFileC::writeLoggingRates(unsigned long interval, unsigned long second)
{
    PayloadC p;
    p.u8(0);
    p.u32(static_cast<uint32_t>(interval));
    p.u32(static_cast<uint32_t>(second));
    GuardC guard(m_lock);
    return append(MDB_LOGGING_RATES, p);
}

long MdbFileC::writeTimeTag(unsigned char flag, const BSS::TIM::GpsC& time)
{
    PayloadC p;
    p.time(time);
    p.u8(flag);
    GuardC guard(m_lock);
    return append(MDB_TIME_TAG, p);
}

// Records a change of the observation state and moves the marks that later records refer to.
// `second` is written just when flag 0x04 is set.
long MdbFileC::writeObsState(unsigned char flags, const SDI::GPSTimeC& time, const SDI::GPSTimeC& second)
{
    GuardC guard(m_lock);
    // The mark moves when neither 0x02 nor 0x08 is set, or when 0x08 comes together with 0x10.
    // Flags 0x01 move and save it, 0x02 or 0x08 alone keep the old one, and 0x18 moves it without
    // saving. It has to be taken before the append so that it points at this record itself; when
    // it does not move, the record refers back to the earlier state.
    if (m_file != nullptr && ((!(flags & 0x02) && !(flags & 0x08)) || ((flags & 0x08) && (flags & 0x10)))) {
        markPosition();
        if (flags & 0x01) {
            m_savedMark = m_currentMark;
        }
    }
    PayloadC p;
    p.time(time);
    p.mark(m_currentMark);
    p.u8(flags);
    if (flags & 0x04) {
        p.time(second);
    }
    return append(MDB_OBS_STATE, p);
}

} // namespace DAT::MDB
