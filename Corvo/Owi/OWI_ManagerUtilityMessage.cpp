/*
 * Routes one port's listing, transfer and file command requests to the message objects that carry
 * them out. Get requests find their handler by class and subclass, the message log by its code,
 * and the handlers pull their parameters by position through `number` and `text`. Directory
 * listings and downloads keep their object between requests through `instance` and drop it through
 * `stop`. Uploads use `instance` too, but end by block number or on a device failure. System
 * information, deletion and copying use an object that lasts for one call.
 */
#include "Owi/OWI_ManagerUtilityMessage.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_MsgDirectoryOfMemory.h"
#include "Owi/OWI_MsgFileCommands.h"
#include "Owi/OWI_MsgFileTransfer.h"
#include "Owi/OWI_MsgJobTransfer.h"
#include "Owi/OWI_MsgMessageLog.h"
#include "Owi/OWI_MsgRingBuffer.h"
#include "Owi/OWI_MsgSystem.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"

#include <cstring>

namespace OWI {

namespace {

constexpr unsigned char MANAGER_UTILITY_MESSAGE_EXTENDED = 250;
constexpr unsigned char DIRECTORY = 3;
constexpr unsigned char SYSTEM_INFORMATION = 9;
constexpr unsigned char FILE_DOWNLOAD = 142;
constexpr unsigned char JOB_DOWNLOAD = 150;
constexpr unsigned char RING_BUFFER_DOWNLOAD = 164;
constexpr unsigned char STOP = 3;
// The message log's requests name it by code, in class 0.
constexpr unsigned char BY_CODE = 0;
constexpr const char* MESSAGE_LOG = "MSG";
constexpr unsigned char MESSAGE_LOG_ID = 156;
// A system-information request of this mode asks with parameter 0.
constexpr unsigned char MODE_WITHOUT_PARAMETER = 2;

// A number parameter of any width; 0 when the request does not hold it.
unsigned long number(const MsgRequestT& request, unsigned index)
{
    const RequestParamT* p = request.param(index);
    if (p == nullptr) {
        return 0;
    }
    // A text parameter reads as 0 just like a missing one, so callers cannot tell either from a
    // real 0.
    switch (p->type) {
    case PARAM_U8: return p->value.u8;
    case PARAM_U16: return p->value.u16;
    case PARAM_U32: return p->value.u32;
    default: return 0;
    }
}

// Hands out the request's text without copying it, so the pointer must not be kept beyond the
// request. A missing or non-text parameter gives a literal instead of a null pointer.
const char* text(const MsgRequestT& request, unsigned index)
{
    const RequestParamT* p = request.param(index);
    return p != nullptr && p->type == PARAM_TEXT ? p->value.text : "";
}

} // namespace

ManagerUtilityMessageC::ManagerUtilityMessageC(SubControllerC& subController) : m_subController(subController) {}

// Defined here, where the message classes are complete, because the header only declares them and
// `unique_ptr` needs the whole class to delete an object.
ManagerUtilityMessageC::~ManagerUtilityMessageC() = default;

// The encoding is fixed when the object is made; later requests of that encoding get the same
// object with the state it has kept.
template <class T>
T& ManagerUtilityMessageC::instance(PairT<T>& pair, bool binary)
{
    std::unique_ptr<T>& object = pair.of(binary);
    if (!object) {
        object = std::make_unique<T>(&m_subController, binary);
    }
    return *object;
}

// Works without an open transfer too: the slot ends up empty and the acknowledgement is written
// either way. The binary form echoes the request's class and subclass, the text form carries
// `code`.
template <class T>
unsigned char ManagerUtilityMessageC::stop(PairT<T>& pair, const MsgRequestT& request, const char* code)
{
    pair.of(request.binary != 0).reset();
    if (request.binary != 0) {
        m_subController.getQX2Encoder().writeAcknowledge(request.msgClass, request.subClass, RESULT_DONE);
    } else {
        m_subController.getTextEncoder().sendAck(code, RESULT_DONE);
    }
    return RESULT_DONE;
}

unsigned char ManagerUtilityMessageC::handleOutputRequest(const MsgRequestT& request)
{
    // Tested before the class check below, which would let a class 0 request pass as done without
    // paging the log.
    if (request.msgClass == BY_CODE && std::strncmp(request.code, MESSAGE_LOG, sizeof request.code) == 0) {
        return pageMessageLog(request);
    }
    if (request.msgClass != MANAGER_UTILITY_MESSAGE_EXTENDED) {
        return RESULT_DONE;
    }
    switch (request.subClass) {
    case DIRECTORY: return listDirectory(request);
    case SYSTEM_INFORMATION: return listSystemInformation(request);
    case FILE_DOWNLOAD: return downloadFile(request);
    case JOB_DOWNLOAD: return downloadJob(request);
    case RING_BUFFER_DOWNLOAD: return downloadRingBuffer(request);
    default: return RESULT_DONE;
    }
}

unsigned char ManagerUtilityMessageC::pageMessageLog(const MsgRequestT& request)
{
    const auto type = static_cast<unsigned char>(number(request, 0));
    if (type == MsgMessageLogC::PAGE_FORGET) {
        m_messageLog.reset();
        if (request.binary == 0) {
            m_subController.getTextEncoder().sendAck(MESSAGE_LOG, RESULT_DONE);
        }
        return RESULT_DONE;
    }
    if (!m_messageLog) {
        m_messageLog = std::make_unique<MsgMessageLogC>(request.binary != 0, MESSAGE_LOG_ID, request.rate,
                                                        &m_subController);
    }
    return m_messageLog->page(type) == CPI::RC_OK ? RESULT_DONE : RESULT_ANSWER_FAILED;
}

unsigned char ManagerUtilityMessageC::listDirectory(const MsgRequestT& request)
{
    // The request type is the third parameter here, the fifth for jobs and the fourth for ring
    // buffers. It is looked at first so that a stop request makes no object.
    const auto type = static_cast<unsigned char>(number(request, 2));
    if (type == STOP) {
        return stop(m_directory, request, "DIR");
    }
    const bool binary = request.binary != 0;
    // The binary request names its pattern in the fourth parameter; the
    // text request also says whether only the current file is listed.
    return instance(m_directory, binary)
        .list(static_cast<unsigned char>(number(request, 0)), static_cast<unsigned char>(number(request, 1)), type,
              text(request, 3), !binary && number(request, 4) != 0);
}

// Has no stop request, as no object outlives the call. Mode 2 is passed on as 0, other modes as
// they are, so 1 stays 1.
unsigned char ManagerUtilityMessageC::listSystemInformation(const MsgRequestT& request)
{
    const auto mode = static_cast<unsigned char>(number(request, 2));
    return MsgSystemInformationC(&m_subController, request.binary != 0)
        .collect(static_cast<unsigned char>(number(request, 0)), static_cast<unsigned char>(number(request, 1)),
                 mode == MODE_WITHOUT_PARAMETER ? 0 : mode);
}

unsigned char ManagerUtilityMessageC::downloadJob(const MsgRequestT& request)
{
    const auto type = static_cast<unsigned char>(number(request, 4));
    if (type == STOP) {
        return stop(m_jobDownload, request, "JOB");
    }
    return instance(m_jobDownload, request.binary != 0)
        .downloadBlock(static_cast<unsigned char>(number(request, 0)), text(request, 1),
                       static_cast<unsigned char>(number(request, 2)), static_cast<unsigned short>(number(request, 3)),
                       type);
}

unsigned char ManagerUtilityMessageC::downloadRingBuffer(const MsgRequestT& request)
{
    const auto type = static_cast<unsigned char>(number(request, 3));
    if (type == STOP) {
        return stop(m_ringBufferDownload, request, "RBD");
    }
    return instance(m_ringBufferDownload, request.binary != 0)
        .downloadBlock(static_cast<unsigned char>(number(request, 0)), static_cast<unsigned char>(number(request, 1)),
                       static_cast<unsigned short>(number(request, 2)), type);
}

// There is no request type here: the block number in the fifth parameter decides, and 0 ends the
// download. The file name, third in the request, goes last in the call.
unsigned char ManagerUtilityMessageC::downloadFile(const MsgRequestT& request)
{
    const auto block = static_cast<unsigned short>(number(request, 4));
    if (block == 0) {
        return stop(m_fileDownload, request, "DLF");
    }
    return instance(m_fileDownload, request.binary != 0)
        .downloadBlock(static_cast<unsigned char>(number(request, 0)), static_cast<unsigned char>(number(request, 1)),
                       static_cast<unsigned short>(number(request, 3)), block, text(request, 2));
}

int ManagerUtilityMessageC::uploadFileBlock(const UlfRequestT& request, const unsigned char* data,
                                            const IntakeAnswerT& answer)
{
    // A reference to the slot itself, so the object that `instance` puts there can be dropped
    // through it below.
    std::unique_ptr<MsgUploadFileC>& upload = m_fileUpload.of(request.binary != 0);
    if (request.blockNumber == 0) {
        upload.reset();
        return RESULT_DONE;
    }
    const int result = instance(m_fileUpload, request.binary != 0).uploadBlock(request, data, answer);
    // A block whose acknowledgement comes later counts as taken, so block 5 of 5 ends the upload
    // on either result. Another refusal of that block keeps the object, while a device failure
    // drops it at any block, even 2 of 5.
    const bool taken = result == RESULT_DONE || result == NO_ACKNOWLEDGEMENT;
    if (result == RESULT_DEVICE_FAILED || (taken && request.blockNumber == request.totalBlocks)) {
        upload.reset();
    }
    return result;
}

unsigned char ManagerUtilityMessageC::uploadJobBlock(const JobRequestT& request, const unsigned char* data)
{
    std::unique_ptr<MsgUploadJobC>& upload = m_jobUpload.of(request.binary != 0);
    if (request.blockNumber == 0) {
        upload.reset();
        return RESULT_DONE;
    }
    const unsigned char result = instance(m_jobUpload, request.binary != 0).uploadBlock(request, data);
    // With 2 files of 4 blocks, block 4 of file 1 leaves the object in place for file 2, and block
    // 4 of file 2 ends the upload.
    const bool last = request.blockNumber == request.blockCount && request.fileNumber == request.fileCount;
    if (result == RESULT_DEVICE_FAILED || (result == RESULT_DONE && last)) {
        upload.reset();
    }
    return result;
}

unsigned char ManagerUtilityMessageC::deleteSystemObject(const DsoRequestT& request)
{
    return MsgDeleteSystemObjectC(&m_subController).deleteObject(request.kind, request.name);
}

unsigned char ManagerUtilityMessageC::deleteFile(const DelRequestT& request)
{
    // The date travels in the first three entries of the name field, whose order is kept.
    const MsgDeleteFileC::DateT date{request.nameField[0], request.nameField[1], request.nameField[2]};
    return MsgDeleteFileC(&m_subController).deleteFiles(request.memDevice, request.fileKind, date, request.fileName);
}

unsigned char ManagerUtilityMessageC::transferFile(const TrfRequestT& request)
{
    return MsgTransferFileC(&m_subController)
        .transfer(request.fileKind, request.sourceDevice, request.fileName, request.targetDevice, request.targetName);
}

} // namespace OWI
