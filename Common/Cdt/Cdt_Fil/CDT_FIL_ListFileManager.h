#pragma once
// A record list file: the common header, then the records. The list is never
// edited in place: every change is written into a temporary file (the list
// file's name with the list kind number as its extension), which is flushed
// to the disk and then replaces the list file in one rename, the directory
// flushed after it. A change that returned survives a power cut; one cut
// short, or failed on the way, leaves the old list or the new one whole.
#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

#include <cstdio>

namespace CDT::FIL {

class ListFileManagerC {
public:
    static constexpr unsigned PATH_CAPACITY = 776;

    ListFileManagerC(unsigned short listKind, unsigned short minorVersion, unsigned short majorVersion);
    virtual ~ListFileManagerC();
    ListFileManagerC(const ListFileManagerC&) = delete;
    ListFileManagerC& operator=(const ListFileManagerC&) = delete;

    // Opens the list (created with a fresh header when missing), reads its
    // header and starts a temporary file.
    [[nodiscard]] virtual bool setup(const char* path);
    [[nodiscard]] bool finishEditing();
    [[nodiscard]] bool reopenFiles();
    [[nodiscard]] bool readFileHeader(std::FILE* file);
    // Stamps the current versions, the first-record offset and today's date.
    [[nodiscard]] bool writeFileHeader(std::FILE* file);

    const LOD::LGE::CommonPhyHdrT& getFileHeader() const { return m_header; }
    const char* getListPath() const { return m_listPath; }

protected:
    void closeFiles();

    LOD::LGE::CommonPhyHdrT m_header;
    std::FILE* m_list = nullptr;
    std::FILE* m_temp = nullptr;
    char m_listPath[PATH_CAPACITY] = {};
    char m_tempPath[PATH_CAPACITY] = {};
    unsigned long m_firstRecord = 0;
    unsigned short m_listKind;
    unsigned short m_minorVersion;
    unsigned short m_majorVersion;
};

} // namespace CDT::FIL
