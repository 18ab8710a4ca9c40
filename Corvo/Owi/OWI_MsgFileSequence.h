#pragma once
// The files of a job or a ring buffer read out one after the other in
// numbered blocks for a remote client: request type 0 starts at block 1 of
// the first file, 1 moves to the next block (and from a file's last block
// to the next file), 2 asks for the last block again.
#include "Cdt/Cdt_Fil/CDT_FIL_FileDownload.h"

#include <string>
#include <vector>

namespace OWI {

class FileSequenceC {
public:
    struct FileT {
        std::string path;
        unsigned char kind = 0;
    };

    FileSequenceC();

    bool isRunning() const { return m_running; }
    // Starts at the first of `files` with blocks of `blockLength` bytes;
    // `missing`: the result when the first file cannot be read.
    unsigned char start(std::vector<FileT> files, unsigned short blockLength, unsigned char missing);
    // Moves as request type 1 or 2 (or 0 while still at the first block)
    // asks; the block is then in getBlock(). Result code of the request.
    unsigned char step(unsigned char requestType, unsigned char missing);
    void stop();

    const CDT::FIL::FileDownloadC::TransferInformationT& getBlock() const { return m_transfer.getTransferInformation(); }
    const FileT& getFile() const { return m_files[m_file]; }
    unsigned short getFileCount() const { return static_cast<unsigned short>(m_files.size()); }
    unsigned short getFileNumber() const { return static_cast<unsigned short>(m_file + 1); }

private:
    unsigned char openFile(unsigned char missing);
    unsigned char readBlock(unsigned short block);

    CDT::FIL::FileDownloadC m_transfer;
    std::vector<FileT> m_files;
    size_t m_file = 0;
    unsigned short m_blockLength = 0;
    bool m_running = false;
};

} // namespace OWI
