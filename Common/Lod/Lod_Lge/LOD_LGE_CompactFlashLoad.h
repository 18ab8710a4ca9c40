#pragma once
// Reads one load file: its logical header, the physical headers behind it,
// checks both checksums and streams each object through a loader manager.
// Every length read from the file is checked against the file's size
// before it drives a read or an allocation. The file is read through a
// descriptor the caller opened, never by its name.
#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace LOD::LGE {

class LoaderManagerC;

// One entry per physical object of the last upload, in load-file order.
struct UploadHistoryEntryT {
    uint32_t objectType = 0;
    uint32_t processedSteps = 0; // 0 header seen, 1 loader started, 2 body delivered, 3 finished
    uint8_t done = 0;
};
constexpr unsigned UPLOAD_HISTORY_SIZE = 30;
using UploadHistoryT = std::array<UploadHistoryEntryT, UPLOAD_HISTORY_SIZE>;
// A copy of the one history table of the system, which an upload on another
// thread may be writing.
UploadHistoryT uploadHistory();
void clearUploadHistory();

class CompactFlashLoadC {
public:
    static constexpr unsigned long BLOCK_SIZE = 2048;

    CompactFlashLoadC() = default;
    ~CompactFlashLoadC() { disposeResources(); }
    CompactFlashLoadC(const CompactFlashLoadC&) = delete;
    CompactFlashLoadC& operator=(const CompactFlashLoadC&) = delete;

    // Reads the open file `fd` through a duplicate of it (the caller keeps
    // its own descriptor).
    [[nodiscard]] long setSource(int fd);
    [[nodiscard]] long readLogObjHeaders(std::istream& in);
    // Always RC_OK.
    long getLogObjHeaderData(LogObjHdrT& out) const;
    [[nodiscard]] long getPhyObjHeaderData(unsigned long index, CommonPhyHdrT& out) const;
    unsigned long getNumOfPhyObjects() const { return m_phyHeaders.size(); }

    [[nodiscard]] long startUpload(int fd, LoaderManagerC* manager);
    [[nodiscard]] long startUpload(LoaderManagerC* manager);
    [[nodiscard]] long saveHeaders(const char* path) const;

private:
    [[nodiscard]] long checkLogObjFile();
    [[nodiscard]] long setPhysicalObjectInfo();
    // Streams the body of object `index` in blocks; `block` is the running
    // block number of the upload.
    [[nodiscard]] long deliverBody(unsigned long index, LoaderManagerC& manager, unsigned long& block);
    void disposeResources();

    LogObjHdrT m_logHdr;
    std::vector<unsigned char> m_rawLogHdr;
    std::vector<std::vector<unsigned char>> m_rawPhyHdrs;
    std::vector<CommonPhyHdrT> m_phyHeaders;
    std::unique_ptr<std::istream> m_file;
    unsigned long m_fileSize = 0;
};

} // namespace LOD::LGE
