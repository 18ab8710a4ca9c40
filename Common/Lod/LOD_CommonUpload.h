#pragma once
// Uploads firmware files from the memory devices, lists them, and sends a
// font file to the terminal.
#include "Cdt/CDT_FormatDevice.h"

#include <cstddef>

namespace BSS::HAL {
struct FILEINFO;
}
namespace LOD::LGE {
struct LogObjHdrT;
}

namespace LOD {

struct FileInfo;

class CommonUploadC {
public:
    static constexpr unsigned UPLOAD_PATH_SIZE = 1296;
    // Bound of a searched path as the controller names it on its drive
    // ("/ata0a/system/<name>"), whatever host directory the drive lies in.
    static constexpr unsigned SEARCH_PATH_SIZE = 100;
    static constexpr unsigned char FIRMWARE_FILE_KIND = 118;

    CommonUploadC() = default;
    ~CommonUploadC();
    CommonUploadC(const CommonUploadC&) = delete;
    CommonUploadC& operator=(const CommonUploadC&) = delete;

    [[nodiscard]] long uploadFromCF(const char* name, CDT::DeviceType device);
    // The firmware files ("*.fw") of the CF card's (device 1) or the
    // internal memory's system directory whose type is a firmware type.
    [[nodiscard]] long getFirstUploadFileFromCF(FileInfo& info, CDT::DeviceType device);
    [[nodiscard]] long getNextUploadFileFromCF(FileInfo& info, CDT::DeviceType device);
    void endOfFileListSession();
    [[nodiscard]] long transferFontToTerminal(const char* path);

    static bool validFileType(unsigned short type);

private:
    // Goes on from the search's current file to the first that is a
    // readable firmware file. A name too long for the drive is passed over
    // with its reason in the loader log.
    [[nodiscard]] long nextMatch(FileInfo& info, CDT::DeviceType device, long found, BSS::HAL::FILEINFO& entry);
    [[nodiscard]] long getHeaderData(const char* path, LGE::LogObjHdrT& header);
    void fillupFileInfo(FileInfo& info, const LGE::LogObjHdrT& header, const BSS::HAL::FILEINFO& entry,
                        CDT::DeviceType device);

    void* m_search = nullptr;
    const char* m_directory = nullptr;
    // The length of m_directory as the controller names it ("/ata0a/system/").
    std::size_t m_driveDirectoryLength = 0;
};

} // namespace LOD
