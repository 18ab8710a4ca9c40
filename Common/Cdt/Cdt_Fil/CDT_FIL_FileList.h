#pragma once
// Lists the files that match a pattern, one file per request, for a remote
// peer: request 0 starts, 1 moves to the next file, 2 repeats the current
// one, 3 aborts. Directories are not listed.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

#include <cstdint>

namespace CDT::FIL {

class ConfinedDirC;

class FileListC {
public:
    struct FileInformationT {
        uint8_t lastFile = 0;
        uint32_t filesLeft = 0; // not yet delivered, the current one included
        BSS::TIM::YmdhmsC lastWriteTime;
        BSS::TIM::YmdhmsC creationTime;
        char name[84] = {}; // without directory, at most 83 characters
        uint32_t size = 0;
    };

    FileListC() = default;
    virtual ~FileListC();
    FileListC(const FileListC&) = delete;
    FileListC& operator=(const FileListC&) = delete;

    [[nodiscard]] long setup(const char* pattern);
    [[nodiscard]] long execute(unsigned char request);
    [[nodiscard]] long getNumFileMatches(unsigned long& matches) const;
    void abort();
    bool isFirstMessage() const { return m_firstMessage; }
    const FileInformationT& getFileInformation() const { return m_info; }
    unsigned long getFileIndex() const { return m_index; }

private:
    // The first match in `first`, or the next of the search without it.
    bool nextFile(const ConfinedDirC* first);

    FileInformationT m_info;
    unsigned long m_index = 0;
    unsigned long m_matches = 0;
    bool m_setUp = false;
    bool m_firstMessage = true;
    void* m_search = nullptr;
};

} // namespace CDT::FIL
