/*
 * Loads one framed point record from a given offset of a raw-data file, then either unpacks it
 * into an annotation and a point or patches a few fields and writes it back. Both public methods
 * get the frame from readRecord, which checks its header, and let locateBlocks turn the block mask
 * into offsets before they touch a block. The record keeps its length, so an update overwrites it
 * in place. m_file carries the open stream from readRecord to the caller, which closes it whatever
 * the result.
 */
#include "Cdt/CDT_MDB_MdbManager.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "SDI_GPSMeasData.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace CDT::MDB {

namespace {

using namespace BSS::BIO;
using Point = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

// Two sync bytes, the two-byte length word and the message id come before the body.
constexpr unsigned BODY_OFFSET = 5;
constexpr unsigned FIXED_BODY = 12; // week, ms, occupation ms, mask
// The largest accepted length word, 498, plus the 2 bytes it does not count, so an accepted frame
// fits the buffer.
constexpr unsigned FRAME_CAPACITY = 500;
// 17 two-byte characters and the four-byte value make up the 38 bytes of block 1.
constexpr unsigned ID_CHARACTERS = 17;
constexpr uint8_t STATE_ZERO = 0x01;
constexpr uint8_t STATE_NOT_ZERO = 0x02;

// Size of a block whose first bytes are at `at`; 0 when it does not fit.
unsigned blockSize(unsigned block, const unsigned char* at, unsigned left)
{
    unsigned size = 0;
    switch (block) {
    case 0: size = 12; break;
    case 1: size = 38; break;
    case 2: size = 5; break;
    // The one size that depends on the content: a count of 3 gives 19 bytes. The count may be read
    // only if a byte is left; with none, size 1 fails the check below.
    case 3: size = left >= 1 ? 1 + 6u * at[0] : 1; break;
    case 4: size = 28; break;
    case 5: size = 29; break; // content byte, mean error and always the three pairs
    case 6: size = 5; break;
    case 7: size = 7; break;
    case 8: size = 2; break;
    case 9: size = 13; break;
    default: return 0;
    }
    return size <= left ? size : 0;
}

// Offsets of the blocks of `mask` in the body; false when one runs past it.
bool locateBlocks(const unsigned char* body, unsigned length, uint16_t mask, unsigned (&offsets)[10])
{
    // readRecord guarantees a body of at least 12 bytes, and each accepted block fits what is
    // left, so length - at cannot wrap below zero. For mask 0x005, block 0 lies at 12 and block 2
    // at 24, and the body needs 29 bytes.
    unsigned at = FIXED_BODY;
    for (unsigned block = 0; block < 10; ++block) {
        // An absent block gets 0, which would point at the week, so callers must test the mask bit
        // before they use an offset.
        offsets[block] = 0;
        if (!(mask & (1u << block))) {
            continue;
        }
        const unsigned size = blockSize(block, body + at, length - at);
        if (size == 0) {
            return false;
        }
        offsets[block] = at;
        at += size;
    }
    return true;
}

std::string recordPath(const Point& point)
{
    // Either field may fill its array without a terminator; strnlen keeps the read inside it.
    return std::string(point.filePath, strnlen(point.filePath, sizeof point.filePath)) + "." +
           std::string(point.fileExtension, strnlen(point.fileExtension, sizeof point.fileExtension));
}

} // namespace

MdbManagerC::MdbManagerC() : m_mutex(std::make_shared<BSS::TSK::MutexC>()) {}

MdbManagerC::~MdbManagerC() = default;

// Leaves m_file open after any step behind the fopen, failed ones too, so the caller must close it
// when it is not null. total is set only once the header has passed, which lets the update tell a
// record that is cut short from a place that holds none.
long MdbManagerC::readRecord(Point& point, const char* mode, unsigned char* frame, unsigned short& total, long noFile,
                             long noHeader)
{
    const std::string path = recordPath(point);
    // The locator comes from a job file: it must name a file on a drive.
    if (!FIL::PathMapC::isConfinedToDrive(path.c_str())) {
        return CPI::RC_NOTOK;
    }
    m_file = std::fopen(path.c_str(), mode);
    if (m_file == nullptr) {
        // errno has to be read before another library call can change it. A file that exists but
        // does not open in this mode gives RC_NOTOK, not the caller's code.
        return errno == ENOENT ? noFile : CPI::RC_NOTOK;
    }
    // Seeking past the end of a file normally succeeds; such an offset shows up as a short read
    // below and gives noHeader.
    if (std::fseek(m_file, static_cast<long>(point.recordOffset), SEEK_SET) != 0) {
        return CPI::RC_NOTOK;
    }
    if (std::fread(frame, 1, BODY_OFFSET, m_file) != BODY_OFFSET) {
        return std::ferror(m_file) != 0 ? CPI::RC_NOTOK : noHeader;
    }
    // The length word counts the five leading bytes and the body, but not the last two bytes of
    // the frame. A word of 55 means a body of 50 and a total of 57; the smallest accepted, 17,
    // leaves just the fixed part.
    const unsigned lengthWord = frame[2] | frame[3] << 8;
    if (frame[0] != CIO::QX2::SYNC1 || frame[1] != CIO::QX2::SYNC2 || frame[4] != POINT_RECORD_ID ||
        lengthWord > MAX_LENGTH_WORD || lengthWord < BODY_OFFSET + FIXED_BODY) {
        return CPI::RC_NA;
    }
    total = static_cast<unsigned short>(lengthWord + 2);
    if (std::fread(frame + BODY_OFFSET, 1, total - BODY_OFFSET, m_file) != total - BODY_OFFSET) {
        return std::ferror(m_file) != 0 ? CPI::RC_NOTOK : CPI::RC_NA;  // cut short by the file's end
    }
    return CPI::RC_OK;
}

long MdbManagerC::readPointRecFromMDB(SDI::GPSMeasDataImplC* annotation, Point& point)
{
    if (annotation == nullptr) {
        return CPI::RC_NOTOK;
    }
    unsigned char frame[FRAME_CAPACITY];
    unsigned short total = 0;
    long result = readRecord(point, "rb", frame, total, CPI::RC_NA, CPI::RC_NA);
    // The whole frame is in memory by now, so the stream is closed before the result is looked at
    // and no return below can leak it.
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (result != CPI::RC_OK) {
        return result;
    }
    const unsigned char* body = frame + BODY_OFFSET;
    const unsigned length = total - 2u - BODY_OFFSET;
    const unsigned char* cursor = body;
    // The reads move the cursor on, so their order is the layout of the record.
    const uint16_t week = inUint16_t(cursor);
    const uint32_t ms = inUint32_t(cursor);
    const uint32_t occupation = inUint32_t(cursor);
    const uint16_t mask = inUint16_t(cursor);
    unsigned offsets[10];
    // Checked before the first output is set: a damaged record leaves annotation and point as they
    // were.
    if (!locateBlocks(body, length, mask, offsets)) {
        return CPI::RC_NOTOK;  // a point record, damaged
    }
    annotation->time = SDI::GPSTimeC(week, ms);
    annotation->occupationTime = SDI::GPSTimeC(0, occupation);
    if (mask & 0x001) {
        // Six bytes are skipped; state, quality and the four status bytes fill the block up to 12.
        cursor = body + offsets[0] + 6;
        const uint8_t state = *cursor++;
        const uint8_t quality = *cursor++;
        const uint32_t status = inUint32_t(cursor);
        // Replaces just the two state bits: 0x82 with a recorded state of 0 becomes 0x81.
        point.state = static_cast<uint8_t>((point.state & ~(STATE_ZERO | STATE_NOT_ZERO)) |
                                           (state == 0 ? STATE_ZERO : STATE_NOT_ZERO));
        if (quality & 0x02) {
            annotation->setStaticFlag();
        }
        if (quality & 0x04) {
            annotation->setInstantaneousFlag();
        }
        if (status & (1u << 14)) {
            annotation->setPredictedFlag();
        }
    }
    if (mask & 0x002) {
        cursor = body + offsets[1];
        // One element more than the record holds, so the id is terminated even when all 17
        // characters are in use.
        char16_t id[ID_CHARACTERS + 1] = {};
        for (unsigned i = 0; i < ID_CHARACTERS; ++i) {
            id[i] = static_cast<char16_t>(inUint16_t(cursor));
        }
        // Clearing the whole field first leaves nothing of a longer id from before.
        std::memset(point.pointId, 0, sizeof point.pointId);
        const unsigned short idLength = BSS_UTI_wcslen(id) < 16 ? BSS_UTI_wcslen(id) : 16;
        BSS_UTI_WCharToUtf8(id, idLength, sizeof point.pointId, point.pointId);
        point.pointValue = inUint32_t(cursor);
    }
    if (mask & 0x004) {
        cursor = body + offsets[2];
        SDI::GPSAntHeightImplC height;
        height.height = inFloat(cursor);
        // The byte behind the four of the height gives its kind: 1 is not vertical, any other
        // value is.
        height.vertical = *cursor != 1;
        annotation->setAntHeight(height);
    }
    if (mask & 0x008) {
        cursor = body + offsets[3];
        const uint8_t count = *cursor++;
        // The annotation keeps one reference entry.
        annotation->referenceEntryCount = count > 0 ? 1 : 0;
        if (count > 0) {
            annotation->referenceEntry[0] = inUint16_t(cursor);
            annotation->referenceEntry[1] = inUint32_t(cursor);
        }
    }
    if (mask & 0x010) {
        cursor = body + offsets[4];
        annotation->setConfIndic(inUint16_t(cursor));
    }
    // Block 5 is not unpacked, but locateBlocks has stepped over its 29 bytes to find this one.
    if (mask & 0x040) {
        cursor = body + offsets[6] + 1;
        // A braced list is evaluated from left to right, so the two reads keep their order; as
        // plain function arguments they need not.
        const short values[2] = {inInt16_t(cursor), inInt16_t(cursor)};
        annotation->setSideOffsets(values, 2);
    }
    if (mask & 0x080) {
        cursor = body + offsets[7] + 1;
        SDI::GPSDOPsImplC dops;
        dops.hdop = inUint16_t(cursor);
        dops.vdop = inUint16_t(cursor);
        dops.tdop = inUint16_t(cursor);
        annotation->setDOPs(dops);
    }
    if (mask & 0x100) {
        cursor = body + offsets[8];
        annotation->setSatInfo(cursor[0], cursor[1]);
    }
    if (mask & 0x200) {
        cursor = body + offsets[9] + 1;
        // Read into variables first, because the order in which constructor arguments in
        // parentheses are evaluated is not fixed.
        const double v1 = inFloat(cursor);
        const double v2 = inFloat(cursor);
        const double v3 = inFloat(cursor);
        annotation->setVelocity(SDI::VelocityC(v1, v2, v3));
    }
    return CPI::RC_OK;
}

long MdbManagerC::updatePointRecFromMDB(const SDI::GPSMeasDataImplC* annotation, Point& point)
{
    unsigned char frame[FRAME_CAPACITY];
    unsigned short total = 0;
    // Opening for update needs write access. Here a missing file or nothing at the offset is a
    // failure, while a place that holds something other than a point record still gives RC_NA.
    long result = readRecord(point, "rb+", frame, total, CPI::RC_NOTOK, CPI::RC_NOTOK);
    if (result == CPI::RC_OK) {
        unsigned char* body = frame + BODY_OFFSET;
        const unsigned length = total - 2u - BODY_OFFSET;
        const unsigned char* in = body + 10;
        uint16_t mask = inUint16_t(in);
        if (annotation == nullptr) {
            // The antenna height comes from the annotation, so without one only blocks 0 and 1 are
            // changed. Just this local mask shrinks, not the one in the record, and the two blocks
            // keep their offsets because they come first.
            mask &= 0x003;
        }
        unsigned offsets[10];
        if (!locateBlocks(body, length, mask, offsets)) {
            result = CPI::RC_NA;
        } else {
            if (mask & 0x001) {
                body[offsets[0] + 6] = (point.state & STATE_ZERO) ? 0 : 1;
            }
            if (mask & 0x002) {
                // The array starts zeroed and all 17 characters are written, so no rest of a
                // longer old id stays in the record.
                char16_t id[ID_CHARACTERS] = {};
                short used = static_cast<short>(strnlen(point.pointId, sizeof point.pointId));
                BSS_UTI_Utf8ToWChar(point.pointId, ID_CHARACTERS - 1, used, id);
                unsigned char* out = body + offsets[1];
                for (char16_t c : id) {
                    outUint16_t(out, c);
                }
                outUint32_t(out, point.pointValue);
            }
            if (mask & 0x004) {
                SDI::GPSAntHeightImplC height;
                // annotation cannot be null here, as the mask would have lost this bit above.
                annotation->getAntHeight(height);
                unsigned char* out = body + offsets[2];
                outFloat(out, height.getVertAntHeight());
                *out = height.vertical ? 0 : 1;
            }
            const uint16_t rewrapped =
                CIO::QX2::wrapQX2Msg(POINT_RECORD_ID, -1, static_cast<unsigned short>(length), sizeof frame, frame);
            // The body kept its length, so the new frame must be as long as the one read. A
            // different length would spoil what follows in the file, so nothing is written then.
            if (rewrapped != total) {
                result = CPI::RC_NOTOK;
            } else {
                BSS::TSK::GuardC guard(*m_mutex);
                // C requires a reposition between reading and writing on an update stream, and the
                // flush brings a write error out while the result can still report it.
                const bool written = std::fseek(m_file, static_cast<long>(point.recordOffset), SEEK_SET) == 0 &&
                                     std::fwrite(frame, 1, total, m_file) == total && std::fflush(m_file) == 0;
                result = written ? CPI::RC_OK : CPI::RC_NOTOK;
            }
        }
    } else if (result == CPI::RC_NA && m_file != nullptr && total != 0) {
        result = CPI::RC_NOTOK; // the record could not be read completely: left alone
    }
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return result;
}

} // namespace CDT::MDB
