/*
 * Takes a load file apart and feeds its objects to a loader manager. setSource opens the
 * descriptor, keeps the raw headers and decodes them; startUpload then verifies the logical
 * object's checksums and passes each object's raw header and afterwards its body, in blocks, to
 * the manager. Raw and decoded physical headers are parallel vectors with the same index. A
 * failure in setSource or startUpload empties the object, while a successful upload keeps the
 * headers for later queries and saveHeaders. Progress goes into one process-wide history table
 * under a lock.
 */
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_LoadFile.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderManager.h"

#include <cstdio>
#include <mutex>
#include <new>

namespace LOD::LGE {

namespace {
std::mutex g_historyLock;
UploadHistoryT g_history;

// Entries beyond the table's size are not kept.
void recordHistory(unsigned long index, const UploadHistoryEntryT& entry)
{
    if (index < UPLOAD_HISTORY_SIZE) {
        std::lock_guard lock(g_historyLock);
        g_history[index] = entry;
    }
}

uint16_t le16(const unsigned char* p)
{
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char* p)
{
    // The top byte is made unsigned before the shift, since 0x80 or more moved up by 24 bits would
    // not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool readBytes(std::istream& in, unsigned char* to, unsigned long n)
{
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
    // A short read counts as a failure and leaves the stream's fail bits set, which is why callers
    // clear the stream before they seek again.
    return static_cast<unsigned long>(in.gcount()) == n;
}

// A name length of 100 or more cannot be held; reported as the panic.
bool decodeChecked(const unsigned char* raw, unsigned long size, CommonPhyHdrT& header)
{
    if (raw[8] >= NAME_CAPACITY) {
        SYS_panicDbg("pCommonPhyHdr->uiNameLength < 100", SYS_PANIC_TYPE, raw[8], 0, __FILE_NAME__, __LINE__);
        return false;
    }
    // The native name's length stands behind the name: with a name of 7 characters it is byte 38,
    // which exists only from a size of 39 on. A shorter header is left to decodeCommonPhyHdr.
    if (size > 31ul + raw[8] && raw[31 + raw[8]] >= NAME_CAPACITY) {
        SYS_panicDbg("pCommonPhyHdr->uiNativeNameLength < 100", SYS_PANIC_TYPE, raw[31 + raw[8]], 0, __FILE_NAME__,
                     __LINE__);
        return false;
    }
    return decodeCommonPhyHdr(raw, size, header);
}
} // namespace

UploadHistoryT uploadHistory()
{
    std::lock_guard lock(g_historyLock);
    return g_history;
}

void clearUploadHistory()
{
    std::lock_guard lock(g_historyLock);
    g_history = UploadHistoryT{};
}

// Returns the object to its state after construction, so that a later startUpload answers
// RC_LOAD_OPEN instead of using leftovers.
void CompactFlashLoadC::disposeResources()
{
    m_file.reset();
    m_logHdr = LogObjHdrT{};
    m_rawLogHdr.clear();
    m_rawPhyHdrs.clear();
    m_phyHeaders.clear();
    m_fileSize = 0;
}

long CompactFlashLoadC::setSource(int fd)
{
    disposeResources();
    auto file = std::make_unique<DescriptorStreamC>(fd, std::ios::in);
    if (!*file) {
        return RC_LOAD_OPEN;
    }
    m_file = std::move(file);
    long rc = readLogObjHeaders(*m_file);
    if (rc == CPI::RC_OK) {
        rc = setPhysicalObjectInfo();
    }
    if (rc != CPI::RC_OK) {
        disposeResources();
    }
    return rc;
}

// Appends to m_rawPhyHdrs, so the vector has to be empty on entry, as it is after
// disposeResources.
long CompactFlashLoadC::readLogObjHeaders(std::istream& in)
{
    try {
        in.clear();
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < 0) {
            return RC_LOAD_READ;
        }
        m_fileSize = static_cast<unsigned long>(size);
        in.seekg(0);
        unsigned char length[2];
        if (!readBytes(in, length, 2)) {
            return RC_LOAD_READ;
        }
        // The length counts its own two bytes, so the header is read again from position 0.
        const unsigned long logLength = le16(length);
        // The logical header holds at least the common fields and its count.
        if (logLength < MIN_HEADER_LENGTH + LOG_HEADER_EXTRA || logLength > m_fileSize) {
            return RC_LOAD_READ;
        }
        m_rawLogHdr.assign(logLength, 0);
        in.seekg(0);
        if (!readBytes(in, m_rawLogHdr.data(), logLength)) {
            return RC_LOAD_READ;
        }
        if (!decodeChecked(m_rawLogHdr.data(), logLength, m_logHdr.phyHdr)) {
            return RC_LOAD_READ;
        }
        const unsigned long fields = encodedLength(m_logHdr.phyHdr);
        // The extra fields begin where the common fields end, so their place is computed from the
        // decoded header.
        if (fields + LOG_HEADER_EXTRA > logLength) {
            return RC_LOAD_READ;
        }
        m_logHdr.ulLogObjInfo = le32(&m_rawLogHdr[fields]);
        m_logHdr.uiNumOfPhyObjects = le16(&m_rawLogHdr[fields + 4]);

        unsigned long position = logLength;
        m_rawPhyHdrs.reserve(m_logHdr.uiNumOfPhyObjects);
        for (unsigned i = 0; i < m_logHdr.uiNumOfPhyObjects; ++i) {
            if (!readBytes(in, length, 2)) {
                return RC_LOAD_READ;
            }
            const unsigned long phyLength = le16(length);
            // position stays at or below m_fileSize, so the subtraction cannot wrap. With 1000
            // bytes in the file and position at 60, a length of 950 is refused because only 940
            // remain.
            if (phyLength < MIN_HEADER_LENGTH || phyLength > m_fileSize - position) {
                return RC_LOAD_READ;
            }
            std::vector<unsigned char> raw(phyLength);
            raw[0] = length[0];
            raw[1] = length[1];
            if (!readBytes(in, raw.data() + 2, phyLength - 2)) {
                return RC_LOAD_READ;
            }
            position += phyLength;
            m_rawPhyHdrs.push_back(std::move(raw));
        }
    } catch (const std::bad_alloc&) {
        return RC_LOAD_NOMEMORY;
    }
    return CPI::RC_OK;
}

long CompactFlashLoadC::setPhysicalObjectInfo()
{
    try {
        // Same size and order as m_rawPhyHdrs, because startUpload walks the raw headers and
        // deliverBody uses the same index here.
        m_phyHeaders.assign(m_rawPhyHdrs.size(), CommonPhyHdrT{});
    } catch (const std::bad_alloc&) {
        return RC_LOAD_NOMEMORY;
    }
    for (std::size_t i = 0; i < m_rawPhyHdrs.size(); ++i) {
        if (!decodeChecked(m_rawPhyHdrs[i].data(), m_rawPhyHdrs[i].size(), m_phyHeaders[i])) {
            return RC_LOAD_READ;
        }
    }
    return CPI::RC_OK;
}

long CompactFlashLoadC::getLogObjHeaderData(LogObjHdrT& out) const
{
    out = m_logHdr;
    return CPI::RC_OK;
}

long CompactFlashLoadC::getPhyObjHeaderData(unsigned long index, CommonPhyHdrT& out) const
{
    if (index >= m_phyHeaders.size()) {
        return CPI::RC_NA;
    }
    out = m_phyHeaders[index];
    return CPI::RC_OK;
}

long CompactFlashLoadC::checkLogObjFile()
{
    const CommonPhyHdrT& header = m_logHdr.phyHdr;
    if (calcHeaderCRC(m_rawLogHdr.data(), m_rawLogHdr.size(), header.uiNameLength) != header.uiHeaderCRC) {
        return RC_LOAD_HEADER_CRC;
    }
    // Offset first, then length against what is left, as a sum of the two could overflow: in a
    // file of 1000 bytes, offset 900 with length 200 fails since 200 exceeds 100.
    if (header.ulBodyOffset > m_fileSize || header.ulBodyLength > m_fileSize - header.ulBodyOffset) {
        return RC_LOAD_BODY_CRC;
    }
    m_file->clear();
    m_file->seekg(header.ulBodyOffset);
    unsigned short crc = 0;
    if (!*m_file || BSS::UTI::CRC16C::calc(*m_file, header.ulBodyLength, crc) != CPI::RC_OK ||
        crc != header.uiBodyCRC) {
        return RC_LOAD_BODY_CRC;
    }
    m_file->clear();
    return CPI::RC_OK;
}

long CompactFlashLoadC::startUpload(int fd, LoaderManagerC* manager)
{
    const long rc = setSource(fd);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    if (m_logHdr.phyHdr.uiReserved != 0 || m_logHdr.phyHdr.uiHeaderFormat != 1) {
        disposeResources();
        return RC_LOAD_HEADER_REFUSED;
    }
    return startUpload(manager);
}

long CompactFlashLoadC::deliverBody(unsigned long index, LoaderManagerC& manager, unsigned long& block)
{
    const CommonPhyHdrT& header = m_phyHeaders[index];
    if (header.ulBodyOffset > m_fileSize || header.ulBodyLength > m_fileSize - header.ulBodyOffset) {
        return RC_LOAD_READ;
    }
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(BLOCK_SIZE);
    } catch (const std::bad_alloc&) {
        return RC_LOAD_NOMEMORY;
    }
    m_file->clear();
    m_file->seekg(header.ulBodyOffset);
    unsigned long remaining = header.ulBodyLength;
    // A body of 5000 bytes goes out as 2048, 2048 and 904. The loop runs at least once, so an
    // empty body still gives the manager one block of length 0.
    do {
        const unsigned long n = remaining < BLOCK_SIZE ? remaining : BLOCK_SIZE;
        if (!readBytes(*m_file, buffer.data(), n)) {
            return RC_LOAD_READ;
        }
        const long rc = manager.loadData(buffer.data(), n, block);
        if (rc != CPI::RC_OK) {
            return rc;
        }
        // Counts on across objects, because the manager expects one unbroken numbering from 1 for
        // the whole upload.
        ++block;
        remaining -= n;
    } while (remaining > 0);
    return CPI::RC_OK;
}

long CompactFlashLoadC::startUpload(LoaderManagerC* manager)
{
    if (!m_file) {
        return RC_LOAD_OPEN;
    }
    long rc = checkLogObjFile();
    if (rc == CPI::RC_OK) {
        rc = manager->startUpload(2);
    }
    if (rc != CPI::RC_OK) {
        disposeResources();
        return rc;
    }
    // Only now is the previous upload's history dropped; a file refused by the checks above leaves
    // it in place.
    clearUploadHistory();
    unsigned long block = 1;
    for (unsigned long i = 0; i < m_rawPhyHdrs.size(); ++i) {
        UploadHistoryEntryT entry;
        entry.objectType = le16(&m_rawPhyHdrs[i][2]);
        recordHistory(i, entry);
        std::printf("Loading physical object type: %ld\n", static_cast<long>(entry.objectType));

        rc = manager->startLoader(m_rawPhyHdrs[i].data());
        // The manager stays ready after a skip, and the history entry keeps done at 0.
        if (rc == RC_LOAD_SKIP_OBJECT) {
            continue;
        }
        if (rc != CPI::RC_OK) {
            break;
        }
        entry.processedSteps = 1;
        recordHistory(i, entry);
        // isVeto also releases a vetoing loader and makes the manager ready again, so no body may
        // follow; such an object ends with done 1 but only 1 step.
        if (!manager->isVeto()) {
            rc = deliverBody(i, *manager, block);
            if (rc != CPI::RC_OK) {
                break;
            }
            entry.processedSteps = 2;
            recordHistory(i, entry);
            rc = manager->finishPhyObjLoad();
            if (rc != CPI::RC_OK) {
                break;
            }
            entry.processedSteps = 3;
        }
        entry.done = 1;
        recordHistory(i, entry);
    }
    // rc still holds the skip code when the last object was passed over, which counts as success.
    if (rc == CPI::RC_OK || rc == RC_LOAD_SKIP_OBJECT) {
        rc = manager->finishUpload();
    }
    if (rc != CPI::RC_OK) {
        manager->cancelUpload();
        disposeResources();
        return rc;
    }
    std::printf("Load of logical object completed\n");
    return CPI::RC_OK;
}

long CompactFlashLoadC::saveHeaders(const char* path) const
{
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        return RC_LOAD_OPEN;
    }
    out.write(reinterpret_cast<const char*>(m_rawLogHdr.data()), static_cast<std::streamsize>(m_rawLogHdr.size()));
    for (std::size_t i = 0; i < m_rawPhyHdrs.size(); ++i) {
        out.write(reinterpret_cast<const char*>(m_rawPhyHdrs[i].data()), m_phyHeaders[i].uiHeaderLength);
    }
    // Buffered bytes are pushed out here, so that a failed write shows in the state tested next.
    out.flush();
    return out ? CPI::RC_OK : RC_LOAD_WRITE_HEADERS;
}

} // namespace LOD::LGE
