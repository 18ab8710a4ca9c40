/*
 * Sends the files of one ring buffer to a client, one block for each request. The first request,
 * of type 0, lists the matching files and starts the file sequence; later ones step that sequence,
 * and a success ends in one block message, binary or text. The sequence's running state is kept
 * between calls and decides which of the two happens, so one object serves one transfer at a time.
 */
#include "Owi/OWI_MsgRingBuffer.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_Types.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace OWI {

namespace {

using CDT::FIL::KIND_RING_BUFFER;

// The result points into the given path, so it is valid only while that string lives unchanged. A
// path without a slash is returned whole.
const char* ringFileBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

MsgDownloadRingBufferC::MsgDownloadRingBufferC(SubControllerC* subController, bool binary)
    : m_subController(subController), m_binary(binary)
{
    if (subController == nullptr) {
        SYS_PANIC("m_pSubController != 0:%lx, %lx", 0, 0);
    }
}

MsgDownloadRingBufferC::~MsgDownloadRingBufferC() = default;

unsigned char MsgDownloadRingBufferC::start(unsigned char device, unsigned char ringBuffer,
                                            unsigned short blockLength)
{
    std::string directory;
    struct stat st{};
    // A missing directory is refused before anything is changed, so the sequence stays as it was.
    if (!getKindDirectory(device, KIND_RING_BUFFER, directory) || ::stat(directory.c_str(), &st) != 0) {
        return RESULT_REFUSED;
    }
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "rb%1u.m??", ringBuffer);
    std::vector<FileSequenceC::FileT> files;
    void* search = BSS::HAL::PathMapC::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    // Directory and pattern are joined without a separator, so the directory has to end with one.
    for (long r = BSS::HAL::PathMapC::findFirstFile((directory + pattern).c_str(), search, &info); r == CPI::RC_OK;
         r = BSS::HAL::PathMapC::findNextFile(search, &info)) {
        if (!(info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY)) {
            files.push_back({directory + info.name, 0});
        }
    }
    BSS::HAL::PathMapC::findClose(search);
    m_reply = RingBufferBlockRecT{};
    m_reply.ringBuffer = ringBuffer;
    return m_files.start(std::move(files), blockLength, RESULT_NOT_AVAILABLE);
}

unsigned char MsgDownloadRingBufferC::sendBlock()
{
    const auto& block = m_files.getBlock();
    m_reply.fileCount = m_files.getFileCount();
    m_reply.fileNumber = m_files.getFileNumber();
    m_reply.blockCount = block.blocks;
    m_reply.blockNumber = block.block;
    copyName(m_reply.fileName, ringFileBaseName(m_files.getFile().path));
    const long sent =
        m_binary ? m_subController->getQX2Encoder().writeRingBufferBlock(m_reply, block.buffer, block.length)
                 : m_subController->getTextEncoder().encodeRBD(m_reply, block.buffer, block.length);
    return answerResult(m_binary, sent);
}

unsigned char MsgDownloadRingBufferC::downloadBlock(unsigned char device, unsigned char ringBuffer,
                                                    unsigned short blockLength, unsigned char requestType)
{
    unsigned char result;
    if (!m_files.isRunning()) {
        // Only request type 0 opens a transfer. Device, ring buffer and block length count only
        // then; while a transfer runs they are ignored.
        if (requestType != 0) {
            return RESULT_OUT_OF_RANGE;
        }
        result = start(device, ringBuffer, blockLength);
    } else {
        result = m_files.step(requestType, RESULT_NOT_AVAILABLE);
    }
    return result == RESULT_DONE ? sendBlock() : result;
}

} // namespace OWI
