/*
 * Serves a list of files as one run of numbered blocks, with one file open at a time. start opens
 * the first file and reads block 1; step then moves within the file or on to the next one, and the
 * block read stays in the transfer for getBlock. step and getFile rely on a successful start.
 */
#include "Owi/OWI_MsgFileSequence.h"

#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Types.h"

namespace OWI {

namespace {

constexpr unsigned char START = 0;
constexpr unsigned char NEXT = 1;
constexpr unsigned char REPEAT = 2;

} // namespace

FileSequenceC::FileSequenceC() : m_transfer(CDT::FIL::FileDownloadC::MAX_BLOCK) {}

void FileSequenceC::stop()
{
    m_transfer.abort();
    m_files.clear();
    m_file = 0;
    m_running = false;
}

unsigned char FileSequenceC::openFile(unsigned char missing)
{
    m_transfer.abort();
    const long rc = m_transfer.setup(m_files[m_file].path.c_str(), m_blockLength);
    // Only an unreadable file gives the caller's own code; other setup failures are out of range.
    if (rc == CPI::RC_OK) {
        return RESULT_DONE;
    }
    return rc == CDT::FIL::RC_FILE_NOT_READABLE ? missing : static_cast<unsigned char>(RESULT_OUT_OF_RANGE);
}

unsigned char FileSequenceC::readBlock(unsigned short block)
{
    return m_transfer.execute(block) == CPI::RC_OK ? RESULT_DONE : RESULT_OUT_OF_RANGE;
}

unsigned char FileSequenceC::start(std::vector<FileT> files, unsigned short blockLength, unsigned char missing)
{
    // Runs before the empty check, so even a refused start ends the earlier sequence.
    stop();
    if (files.empty()) {
        return RESULT_OUT_OF_RANGE;
    }
    m_files = std::move(files);
    m_blockLength = blockLength;
    m_running = true;
    if (const unsigned char result = openFile(missing); result != RESULT_DONE) {
        stop();
        return result;
    }
    return readBlock(1);
}

unsigned char FileSequenceC::step(unsigned char requestType, unsigned char missing)
{
    const CDT::FIL::FileDownloadC::TransferInformationT& block = getBlock();
    const bool lastBlock = block.block >= block.blocks;
    switch (requestType) {
    // Nothing is read again, as the last block is still held by the transfer.
    case REPEAT: return RESULT_DONE;
    case START: return m_file == 0 && block.block == 1 ? readBlock(1) : static_cast<unsigned char>(RESULT_OUT_OF_RANGE);
    case NEXT:
        // In a file of 3 blocks, NEXT at block 2 reads 3; at block 3 it opens the next file.
        if (!lastBlock) {
            return readBlock(static_cast<unsigned short>(block.block + 1));
        }
        if (m_file + 1 >= m_files.size()) {
            return RESULT_OUT_OF_RANGE;
        }
        ++m_file;
        if (const unsigned char result = openFile(missing); result != RESULT_DONE) {
            return result;
        }
        return readBlock(1);
    default: return RESULT_OUT_OF_RANGE;
    }
}

} // namespace OWI
