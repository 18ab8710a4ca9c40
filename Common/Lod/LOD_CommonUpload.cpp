/*
 * Lists and uploads firmware files from the memory devices and sends a font file to the receiver.
 * A listing is a session: getFirstUploadFileFromCF opens a search and remembers the directory,
 * getNextUploadFileFromCF goes on with it, and both leave the filtering to nextMatch. The search
 * handle stays open until endOfFileListSession, a new first call or the destructor closes it.
 * uploadFromCF just builds a path and hands it to the common loader, while transferFontToTerminal
 * parses the file itself and drives a receiver loader directly.
 */
#include "Lod/LOD_CommonUpload.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_FileInfo.h"
#include "Lod/LOD_LoaderLog.h"
#include "Lod/LOD_RX_RxLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace LOD {

namespace {
using HalPath = BSS::HAL::PathMapC;

// Lowest byte first: 78 56 34 12 (hex) gives 0x12345678. The top byte is widened to unsigned
// before the shift, since as an int a value from 0x80 up would run into the sign bit.
uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The length of a system directory as the controller names it on its drive,
// "/<drive>/system/": the host directory's last two levels, wherever the
// simulated drives lie on the host.
std::size_t driveDirectoryLength(const std::string& directory)
{
    // For "/srv/sim/ata0a/system/" (22 characters) start goes from 21 to 14 to 8, and 22 - 8 = 14
    // is the length of "/ata0a/system/". A directory with fewer levels counts in full.
    std::size_t start = directory.empty() ? 0 : directory.size() - 1; // its closing '/'
    for (int level = 0; level < 2; ++level) {
        // The test for 0 comes first because start - 1 would wrap around and make rfind search
        // from the end again.
        if (start == 0 || (start = directory.rfind('/', start - 1)) == std::string::npos) {
            return directory.size();
        }
    }
    return directory.size() - start;
}
} // namespace

CommonUploadC::~CommonUploadC()
{
    endOfFileListSession();
}

long CommonUploadC::uploadFromCF(const char* name, CDT::DeviceType device)
{
    char path[UPLOAD_PATH_SIZE] = {};
    if (!name || !CDT::FIL::PathMapC::getPath(device, FIRMWARE_FILE_KIND, path)) {
        return CPI::RC_NOTOK;
    }
    const std::size_t used = std::strlen(path);
    // The terminator needs a place too: after a directory path of 1200 characters, a name of 95
    // fits the 1296 bytes and one of 96 is refused.
    if (used + std::strlen(name) >= sizeof path) {
        return CPI::RC_NOTOK;
    }
    std::strcat(path, name);
    // A name from the caller stays on its drive.
    if (!CDT::FIL::PathMapC::isConfinedToDrive(path)) {
        return CPI::RC_NOTOK;
    }
    CommonLoaderC* loader = CommonLoaderC::getCommonLoaderInstance();
    return loader ? loader->startUpload(path) : CPI::RC_NOTOK;
}

bool CommonUploadC::validFileType(unsigned short type)
{
    // Types outside this table are left out of the listing; uploadFromCF does not consult it.
    static constexpr unsigned short TYPES[] = {206, 310, 320, 350, 400, 401, 450, 451, 454,
                                               456, 457, 458, 459, 460, 480, 481, 484, 486};
    for (unsigned short valid : TYPES) {
        if (valid == type) {
            return true;
        }
    }
    return false;
}

long CommonUploadC::getHeaderData(const char* path, LGE::LogObjHdrT& header)
{
    LGE::CompactFlashLoadC reader;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        return CPI::RC_NOTOK;
    }
    const long rc = reader.readLogObjHeaders(in);
    // The caller's header is filled on success alone, so nextMatch tests the return code before it
    // looks at the type.
    if (rc == CPI::RC_OK) {
        reader.getLogObjHeaderData(header);
    }
    return rc;
}

void CommonUploadC::fillupFileInfo(FileInfo& info, const LGE::LogObjHdrT& header, const BSS::HAL::FILEINFO& entry,
                                   CDT::DeviceType device)
{
    // At most 100 characters are copied, which leaves the last byte of the 101 for the terminator
    // even if the entry's name has none within that range.
    const std::size_t nameLength = strnlen(entry.name, sizeof info.szFileName - 1);
    std::memcpy(info.szFileName, entry.name, nameLength);
    info.szFileName[nameLength] = '\0';
    std::snprintf(info.szObjectName, sizeof info.szObjectName, "%s", header.phyHdr.szName);
    info.ulLogObjInfo = header.ulLogObjInfo;
    info.uiMajorVersion = header.phyHdr.uiMajorVersion;
    info.uiMinorVersion = header.phyHdr.uiMinorVersion;
    info.ucDay = header.phyHdr.ucDay;
    info.ucMonth = header.phyHdr.ucMonth;
    info.uiYear = header.phyHdr.uiYear;
    info.ulBodyLength = header.phyHdr.ulBodyLength;
    info.uiObjectType = header.phyHdr.uiObjectType;
    info.device = device;
}

// `found` is the result of the search step the caller has just made, and `entry` holds that step's
// file; both are renewed here for each file passed over.
long CommonUploadC::nextMatch(FileInfo& info, CDT::DeviceType device, long found, BSS::HAL::FILEINFO& entry)
{
    while (found == CPI::RC_OK) {
        LGE::LogObjHdrT header;
        // Files whose path is too long or whose header cannot be read are
        // passed over, never listed with another file's data; the callers
        // end their listing at the first failure.
        if (m_driveDirectoryLength + std::strlen(entry.name) >= SEARCH_PATH_SIZE) {
            // With "/ata0a/system/" (14 characters) a name of 85 still passes, and one of 86 lands
            // here because 14 + 86 reaches the limit of 100.
            loaderLog().logPrintf("CommonUploadC: firmware file name too long for the drive: %s\n", entry.name);
        } else if (getHeaderData((std::string(m_directory) + entry.name).c_str(), header) == CPI::RC_OK &&
                   validFileType(header.phyHdr.uiObjectType)) {
            fillupFileInfo(info, header, entry, device);
            return CPI::RC_OK;
        }
        found = HalPath::findNextFile(m_search, &entry);
    }
    // The search's own code tells the caller why the listing ended; the handle is still open at
    // this point.
    return found;
}

long CommonUploadC::getFirstUploadFileFromCF(FileInfo& info, CDT::DeviceType device)
{
    // Overwriting m_search without this would lose the handle of an earlier listing.
    endOfFileListSession();
    // Any device other than the CF card selects the internal memory.
    m_directory = device == CDT::DEVICE_CF_CARD ? HalPath::getCFCardSystemPath() : HalPath::getInternalMemorySystemPath();
    m_driveDirectoryLength = driveDirectoryLength(m_directory);
    static constexpr char PATTERN[] = "*.fw";
    if (m_driveDirectoryLength + std::strlen(PATTERN) >= SEARCH_PATH_SIZE) {
        return CPI::RC_NOTOK;
    }
    const std::string pattern = std::string(m_directory) + PATTERN;
    BSS::HAL::FILEINFO entry;
    const long found = HalPath::findFirstFile(pattern.c_str(), m_search, &entry);
    if (found != CPI::RC_OK) {
        // A null handle makes the next-file call refuse and keeps endOfFileListSession from
        // closing a search that did not start.
        m_search = nullptr;
        return found;
    }
    return nextMatch(info, device, found, entry);
}

long CommonUploadC::getNextUploadFileFromCF(FileInfo& info, CDT::DeviceType device)
{
    if (!m_search) {
        return CPI::RC_NOTOK;
    }
    BSS::HAL::FILEINFO entry;
    // The directory is the one chosen by the first call; `device` here merely labels the result,
    // so callers should pass the same one.
    return nextMatch(info, device, HalPath::findNextFile(m_search, &entry), entry);
}

void CommonUploadC::endOfFileListSession()
{
    if (m_search) {
        HalPath::findClose(m_search);
        // Cleared so that a second call, or the destructor after it, does not close the handle
        // twice.
        m_search = nullptr;
    }
}

long CommonUploadC::transferFontToTerminal(const char* path)
{
    std::printf("\n call of transferFontToTerminal(\"%s\")\n", path ? path : "");
    std::ifstream in(path ? path : "", std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        return LGE::RC_LOAD_OPEN;
    }
    in.seekg(0, std::ios::end);
    // A failed size query gives -1, which is tested together with the first read below.
    const std::streamoff fileSize = in.tellg();
    in.seekg(0);
    unsigned char length[2];
    if (!in.read(reinterpret_cast<char*>(length), 2) || fileSize < 0) {
        return LGE::RC_LOAD_READ;
    }
    // The file starts with its header length, low byte first: 2C 01 (hex) means 300.
    const unsigned long headerLength = length[0] | (length[1] << 8);
    if (headerLength < LGE::MIN_HEADER_LENGTH || headerLength > static_cast<unsigned long>(fileSize)) {
        return LGE::RC_LOAD_READ;
    }
    std::vector<unsigned char> header(headerLength);
    // The two length bytes belong to the header, so it is read again from the start.
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(headerLength))) {
        return LGE::RC_LOAD_READ;
    }
    const unsigned nameLength = header[8];
    if (nameLength >= LGE::NAME_CAPACITY) {
        SYS_panicDbg("CommonPhyHdr.uiNameLength < 100", SYS_PANIC_TYPE, nameLength, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    // The name sits inside the header and pushes the later fields back, so the header must be
    // longer by the name's length before those fields are read.
    if (headerLength < LGE::MIN_HEADER_LENGTH + nameLength) {
        return LGE::RC_LOAD_READ;
    }
    // With a name of 10 characters the body length is at bytes 19 to 22 and the body offset at 25
    // to 28.
    const unsigned long bodyLength = le32(&header[9 + nameLength]);
    const unsigned long bodyOffset = le32(&header[15 + nameLength]);
    // Both come from the file: checked against it before they size a buffer.
    const auto size = static_cast<unsigned long>(fileSize);
    // Subtracting instead of adding avoids a sum that wraps. In a file of 1000 bytes with offset
    // 900, a body of 100 passes and one of 101 fails; the first test keeps the difference from
    // going below zero.
    if (bodyOffset > size || bodyLength > size - bodyOffset) {
        return LGE::RC_LOAD_READ;
    }
    std::vector<unsigned char> body(bodyLength);
    in.seekg(static_cast<std::streamoff>(bodyOffset));
    if (!in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(bodyLength))) {
        return LGE::RC_LOAD_READ;
    }
    // The body is checked and read before the download starts, so that no
    // failure leaves the receiver in download mode.
    RX::RxLoaderC loader(0);
    // startLoader takes the pointer by reference and may move it, so it gets a variable of its
    // own.
    const unsigned char* cursor = header.data();
    long rc = loader.startLoader(cursor);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    rc = loader.loadData(body.data(), bodyLength);
    if (rc == CPI::RC_OK) {
        rc = loader.finishPhyObjLoad();
    }
    return rc;
}

} // namespace LOD
