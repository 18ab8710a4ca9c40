#pragma once
// Reads a file out in numbered blocks for a remote peer. The first request
// must be block 1; asking again for the block in the buffer returns it
// unread, so a peer can repeat a request after a lost reply; any other block
// is read from its own place in the file.
#include <cstdint>
#include <cstdio>
#include <string>

namespace CDT::FIL {

class FileDownloadC {
public:
    static constexpr unsigned short MAX_BLOCK = 1800;

    struct TransferInformationT {
        uint16_t blocks = 0;
        uint16_t block = 0; // the block in the buffer
        uint16_t length = 0;
        char name[81] = {}; // name and extension, at most 80 characters
        unsigned char buffer[MAX_BLOCK] = {};
    };

    explicit FileDownloadC(unsigned short maxBlock);
    virtual ~FileDownloadC();
    FileDownloadC(const FileDownloadC&) = delete;
    FileDownloadC& operator=(const FileDownloadC&) = delete;

    [[nodiscard]] long setup(const char* path, unsigned short blockSize);
    [[nodiscard]] long execute(unsigned short block);
    void abort();
    bool isFirstMessage() const { return m_firstMessage; }
    const TransferInformationT& getTransferInformation() const { return m_info; }

private:
    TransferInformationT m_info;
    unsigned short m_maxBlock;
    unsigned short m_blockSize = 0;
    std::string m_path;
    std::FILE* m_file = nullptr;
    unsigned long m_size = 0;
    unsigned short m_lastBlockLength = 0;
    bool m_firstMessage = true;
};

} // namespace CDT::FIL
