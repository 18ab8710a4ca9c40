/*
 * Moves a job as a numbered series of files, each a numbered series of blocks. On upload, the
 * first request for the next file opens it through startFile(), further blocks go to the same
 * FileUploadC, and the last block makes the application side refresh its job list. On download,
 * the first request fetches the file list and starts the sequence, later requests step it, and
 * each success ends in sendBlock(). Both classes keep their position between requests, so one
 * object has to serve the whole transfer.
 */
#include "Owi/OWI_MsgJobTransfer.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"

namespace OWI {

namespace {

using CDT::FIL::KIND_CODE_LIST;
using CDT::FIL::KIND_JOB;
using CDT::FIL::KIND_TRANSFORMATION_SET;

constexpr unsigned char INTERNAL_MEMORY = 0;
// A refreshed job list leaves the code lists alone for this kind.
constexpr unsigned char KIND_WITHOUT_CODE_LISTS = 3;

// The reported kind of a job file by the application side's kind.
unsigned char jobFileKind(unsigned char kind)
{
    // The application side numbers file kinds differently from the message: its kind 2 is reported
    // as 104. A kind not listed here, such as 0 or 4, goes out as a plain job file and does not
    // stop the download.
    switch (kind) {
    case 1: return 103;
    case 2: return 104;
    case 3: return 106;
    default: return KIND_JOB;
    }
}

} // namespace

// --- upload ------------------------------------------------------------------

MsgUploadJobC::MsgUploadJobC(SubControllerC* subController, bool)
    : m_subController(subController), m_upload(CDT::FIL::FileUploadC::MAX_BLOCK)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

MsgUploadJobC::~MsgUploadJobC() = default;

unsigned char MsgUploadJobC::startFile(const JobRequestT& request)
{
    // The next file may open only after the last block of the one before it. With file 1 at block
    // 2 of 5, a request for file 2 is refused here and file 1 stays open.
    if (!m_previousComplete) {
        return RESULT_OUT_OF_RANGE;
    }
    // A job's files stay inside the job directory, a transformation set in
    // the code-list directory: a name that climbs out is refused.
    const unsigned char directoryKind = request.fileKind == KIND_TRANSFORMATION_SET ? KIND_CODE_LIST : KIND_JOB;
    std::string directory;
    std::string path;
    if (!getKindDirectory(request.memDevice, directoryKind, directory) ||
        !CDT::FIL::PathMapC::confineName(directory, request.fileName, path)) {
        return RESULT_OUT_OF_RANGE;
    }
    // Clears whatever the shared upload object still holds before it is set up for the new path.
    // This comes after the name checks, so a refused name leaves the object untouched.
    m_upload.abort();
    // A job's files may lie in directories of their own, made as they come.
    if (m_upload.setup(path.c_str(), request.blockCount, request.fileKind == KIND_JOB) != CPI::RC_OK) {
        return RESULT_OUT_OF_RANGE;
    }
    // Stored only once the setup has succeeded. After a failed start the number still names the
    // previous file, so the client can ask for the same file again and reach startFile() once
    // more.
    m_fileNumber = request.fileNumber;
    m_fileKind = request.fileKind;
    return RESULT_DONE;
}

void MsgUploadJobC::refreshJobList(unsigned char device, unsigned char fileKind)
{
    CSC::AXC::AblExchangeControllerC* exchange = m_subController->getContainer().getExchangeController();
    if (exchange == nullptr) {
        return;
    }
    CSC::AXC::ExchangeDatabaseInfoRefreshC refresh;
    // The first flag is 1 for internal memory and 0 for any other device; the second is 0 only for
    // kind 3, which keeps the code lists out of the refresh.
    refresh.setRequest(device == INTERNAL_MEMORY ? 1 : 0, fileKind != KIND_WITHOUT_CODE_LISTS ? 1 : 0);
    // Only brings the application's job list up to date: the upload stands either way.
    (void)exchange->requestDatabaseInfoRefresh(refresh);
}

unsigned char MsgUploadJobC::uploadBlock(const JobRequestT& request, const unsigned char* data)
{
    // A fresh object accepts only file 1 as its first request. Setting the number to 0 makes that
    // file the next one in the test below, since 1 == 0 + 1.
    if (m_idle) {
        if (request.fileNumber != 1) {
            return RESULT_OUT_OF_RANGE;
        }
        m_fileCount = request.fileCount;
        m_fileNumber = 0;
        m_idle = false;
    }
    // Each request carries its file number, but only a step to the next number opens a file. After
    // file 1, the first request for file 2 matches 1 + 1 and opens it; its second block no longer
    // matches 2 + 1 and goes straight to the open upload.
    if (request.fileNumber == m_fileNumber + 1) {
        if (const unsigned char result = startFile(request); result != RESULT_DONE) {
            return result;
        }
    }
    const long rc = m_upload.execute(request.blockNumber, request.dataLength, reinterpret_cast<const char*>(data));
    if (rc != CPI::RC_OK) {
        // A short write is reported as a device failure, so the client can tell it from a block
        // that was not accepted.
        return rc == CDT::FIL::RC_FILE_SHORT_WRITE ? RESULT_DEVICE_FAILED : RESULT_OUT_OF_RANGE;
    }
    // Worked out anew for each accepted block: block 4 of 5 keeps the next file locked out, block
    // 5 of 5 lets it in. A failed block returns earlier and leaves the flag alone.
    m_previousComplete = request.blockNumber == request.blockCount;
    if (m_previousComplete) {
        refreshJobList(request.memDevice, m_fileKind);
    }
    return RESULT_DONE;
}

// --- download ----------------------------------------------------------------

MsgDownloadJobC::MsgDownloadJobC(SubControllerC* subController, bool binary)
    : m_subController(subController), m_binary(binary)
{
    if (subController == nullptr) {
        SYS_PANIC("m_pSubController != 0:%lx, %lx", 0, 0);
    }
}

MsgDownloadJobC::~MsgDownloadJobC() = default;

unsigned char MsgDownloadJobC::start(unsigned char device, const char* jobName, unsigned char listKind,
                                     unsigned short blockLength)
{
    CSC::AXC::AblExchangeControllerC* exchange = m_subController->getContainer().getExchangeController();
    if (exchange == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    CSC::AXC::ExchangeJobFileListC list;
    list.setRequest(device, listKind, jobName);
    if (exchange->requestJobFileList(list) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    // The call went through, but the application side has no list to give for this request; that
    // is answered as out of range, while a failed call above counts as refused.
    if (list.getResult() != 0) {
        return RESULT_OUT_OF_RANGE;
    }
    std::vector<FileSequenceC::FileT> files;
    for (const CSC::AXC::JobFileEntryT& entry : list.getFileList()) {
        // The path is a fixed array that may be filled to its end without a terminator, so its
        // length is bounded by the array size.
        files.push_back({std::string(entry.path, strnlen(entry.path, sizeof entry.path)), entry.kind});
    }
    m_device = device;
    // The job name is set once here and stays for all blocks; sendBlock() overwrites the other
    // fields each time.
    m_reply = JobBlockRecT{};
    copyName(m_reply.jobName, jobName);
    return m_files.start(std::move(files), blockLength, RESULT_FILE_FAILED);
}

unsigned char MsgDownloadJobC::sendBlock()
{
    const auto& block = m_files.getBlock();
    const unsigned char kind = jobFileKind(m_files.getFile().kind);
    std::string base;
    getKindDirectory(m_device, kind == KIND_TRANSFORMATION_SET ? KIND_CODE_LIST : KIND_JOB, base);
    char relative[CDT::FIL::PathMapC::PATH_CAPACITY];
    // The client gets the name relative to the kind's directory, not the device's full path. A
    // file for which no relative name can be formed fails the request before a block is sent.
    if (BSS::HAL::PathMapC::generateRelativFileName(m_files.getFile().path.c_str(), base.c_str(), relative) !=
        CPI::RC_OK) {
        return RESULT_FILE_FAILED;
    }
    m_reply.fileCount = m_files.getFileCount();
    m_reply.fileNumber = m_files.getFileNumber();
    m_reply.blockCount = block.blocks;
    m_reply.blockNumber = block.block;
    m_reply.fileKind = kind;
    copyName(m_reply.fileName, relative);
    const long sent = m_binary ? m_subController->getQX2Encoder().writeJobBlock(m_reply, block.buffer, block.length)
                               : m_subController->getTextEncoder().encodeJOB(m_reply, block.buffer, block.length);
    return answerResult(m_binary, sent);
}

unsigned char MsgDownloadJobC::downloadBlock(unsigned char device, const char* jobName, unsigned char listKind,
                                             unsigned short blockLength, unsigned char requestType)
{
    unsigned char result;
    // Only request type 0 can begin a download. Device, job name, list kind and block length are
    // read at this start alone; while the sequence runs they are ignored and just the request type
    // counts.
    if (!m_files.isRunning()) {
        if (requestType != 0) {
            return RESULT_OUT_OF_RANGE;
        }
        result = start(device, jobName, listKind, blockLength);
    } else {
        result = m_files.step(requestType, RESULT_FILE_FAILED);
    }
    return result == RESULT_DONE ? sendBlock() : result;
}

} // namespace OWI
