/*
 * Moves one file in numbered blocks between a remote client and a memory device, one class for
 * each direction. Block 1 ends whatever session was open and starts a new one; later blocks are
 * accepted only while a session runs. An upload to the RAM disk of a kind with a fixed name is
 * handed to the intake functions after its last block. A download of a RAM disk configuration set
 * first packs the set into a temporary file, which stop removes again. stop is also what the
 * destructors call, so an interrupted session is cleaned up there.
 */
#include "Owi/OWI_MsgFileTransfer.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_MsgFileIntake.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <cstdio>
#include <cstring>

namespace OWI {

namespace {

constexpr unsigned char MSG_FILE_TRANSFER_RAM_DISK = 2;
using CDT::FIL::KIND_ANTENNA_LIST;
using CDT::FIL::KIND_CONFIGURATION_SET;
using CDT::FIL::KIND_STATION_LIST;
using CDT::FIL::KIND_TEMP_COORDINATE_SYSTEM;

using CDT::FIL::KIND_TRANSFORMATION_SET;

// The fixed names under which the RAM disk takes files into the system.
struct FixedNameT {
    unsigned char kind;
    // Where the file is stored, which can differ from the kind requested: a transformation set
    // goes to the temporary coordinate-system directory, from which it is loaded.
    unsigned char directoryKind;
    const char* name;
};
constexpr FixedNameT FIXED_NAMES[] = {
    {KIND_CONFIGURATION_SET, KIND_CONFIGURATION_SET, "temp.xfg"},
    {KIND_ANTENNA_LIST, KIND_ANTENNA_LIST, "list2.ant"},
    {KIND_TRANSFORMATION_SET, KIND_TEMP_COORDINATE_SYSTEM, "trfset.dat"},
    {KIND_STATION_LIST, KIND_STATION_LIST, "stationZento2.fil"},
};

// Null means that the file is stored under the name from the request and not taken into the
// system. That holds for devices other than the RAM disk and for kinds outside the table.
const FixedNameT* fixedName(unsigned char device, unsigned char kind)
{
    if (device != MSG_FILE_TRANSFER_RAM_DISK) {
        return nullptr;
    }
    for (const FixedNameT& fixed : FIXED_NAMES) {
        if (fixed.kind == kind) {
            return &fixed;
        }
    }
    return nullptr;
}

std::string fileNameWithoutExtension(const char* name)
{
    std::string text(name);
    const size_t dot = text.find_last_of('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

} // namespace

// --- upload ------------------------------------------------------------------

// An upload answers through the request's result code, the same in either
// encoding: the encoding only picks the object.
MsgUploadFileC::MsgUploadFileC(SubControllerC* subController, bool /*binary*/)
    : CDT::FIL::FileUploadC(MAX_BLOCK), m_subController(subController)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

MsgUploadFileC::~MsgUploadFileC()
{
    stop();
}

// Leaves m_path and m_device alone; takeIntoSystem calls stop first and still needs the path.
void MsgUploadFileC::stop()
{
    abort();
    m_running = false;
}

// Chooses the target path and opens it. For a fixed-name kind the file name in the request is
// ignored; otherwise it is confined to the directory of its kind. The session state is set only
// after setup has succeeded.
unsigned char MsgUploadFileC::start(const UlfRequestT& request)
{
    std::string path;
    if (const FixedNameT* fixed = fixedName(request.memDevice, request.fileKind)) {
        // The temporary directory has to exist before setup opens a file in it.
        if (fixed->kind == KIND_TRANSFORMATION_SET && !CDT::FIL::PathMapC::createTempCoordinateSystemDir(MSG_FILE_TRANSFER_RAM_DISK)) {
            return RESULT_OUT_OF_RANGE;
        }
        if (!getKindDirectory(MSG_FILE_TRANSFER_RAM_DISK, fixed->directoryKind, path)) {
            return RESULT_OUT_OF_RANGE;
        }
        path += fixed->name;
    } else {
        std::string directory;
        if (!getKindDirectory(request.memDevice, request.fileKind, directory) ||
            !CDT::FIL::PathMapC::confineName(directory, request.fileName, path)) {
            return RESULT_OUT_OF_RANGE;
        }
    }
    if (setup(path.c_str(), request.totalBlocks) != CPI::RC_OK) {
        stop();
        return RESULT_FILE_FAILED;
    }
    m_device = request.memDevice;
    m_path = path;
    m_running = true;
    return RESULT_DONE;
}

int MsgUploadFileC::uploadBlock(const UlfRequestT& request, const unsigned char* data, const IntakeAnswerT& answer)
{
    // A repeated block 1 therefore starts the upload over instead of failing as out of sequence.
    if (request.blockNumber == 1) {
        stop();
    }
    if (!m_running) {
        if (request.blockNumber != 1) {
            return RESULT_OUT_OF_RANGE;
        }
        if (const unsigned char result = start(request); result != RESULT_DONE) {
            return result;
        }
    }
    const long rc = execute(request.blockNumber, request.dataLength, reinterpret_cast<const char*>(data));
    if (rc != CPI::RC_OK) {
        // Only unreadable, short-write and sequence errors have results of their own; the rest
        // become RESULT_NOT_AVAILABLE. The session is not stopped here.
        return blockTransferResult(rc, RESULT_NOT_AVAILABLE);
    }
    // The intake runs once the last block is written, so block 5 of 5 triggers it and block 4 of 5
    // just returns RESULT_DONE. Its result becomes the answer to that last block and may be
    // NO_ACKNOWLEDGEMENT for a configuration set.
    if (m_device == MSG_FILE_TRANSFER_RAM_DISK && request.blockNumber == request.totalBlocks &&
        fixedName(MSG_FILE_TRANSFER_RAM_DISK, request.fileKind) != nullptr) {
        return takeIntoSystem(request.fileKind, answer);
    }
    return RESULT_DONE;
}

int MsgUploadFileC::takeIntoSystem(unsigned char fileKind, const IntakeAnswerT& answer)
{
    stop(); // every block arrived: the file is closed and kept
    SubControllerC& port = *m_subController;
    // Once taken, the uploaded file has served: one that cannot be removed
    // is replaced by the next upload under its fixed name.
    switch (fileKind) {
    // This intake removes the file itself, unlike the cases below, which remove it after reading
    // the result.
    case KIND_CONFIGURATION_SET: return takeConfigurationSet(port, m_path, answer);
    case KIND_ANTENNA_LIST: {
        const unsigned char result = takeAntennaList(port, m_path, RESULT_NOT_AVAILABLE);
        (void)BSS::HAL::PathMapC::removeFile(m_path.c_str());
        return result;
    }
    case KIND_TRANSFORMATION_SET: {
        const unsigned char result = loadTransformationSet(port);
        (void)BSS::HAL::PathMapC::removeFile(m_path.c_str());
        (void)CDT::FIL::PathMapC::removeTempCoordinateSystemDir(MSG_FILE_TRANSFER_RAM_DISK);
        return result;
    }
    // Only the station list gets here: uploadBlock lets just the four kinds of the fixed-name
    // table through, and the other three have their own case.
    default: {
        const unsigned char result = takeStationList(m_path, RESULT_NOT_AVAILABLE);
        (void)BSS::HAL::PathMapC::removeFile(m_path.c_str());
        return result;
    }
    }
}

// --- download ----------------------------------------------------------------

MsgDownloadFileC::MsgDownloadFileC(SubControllerC* subController, bool binary)
    : CDT::FIL::FileDownloadC(MAX_BLOCK), m_subController(subController), m_binary(binary)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

MsgDownloadFileC::~MsgDownloadFileC()
{
    stop();
}

void MsgDownloadFileC::stop()
{
    abort();
    m_running = false;
    if (!m_packedFile.empty()) {
        (void)BSS::HAL::PathMapC::removeFile(m_packedFile.c_str()); // the next packing of the set writes over it
        // Cleared so that a later stop, such as the one in the destructor, does not try to remove
        // the file a second time.
        m_packedFile.clear();
    }
}

unsigned char MsgDownloadFileC::start(unsigned char device, unsigned char fileKind, unsigned short blockLength,
                                      const char* fileName)
{
    m_device = device;
    std::string directory;
    if (!getKindDirectory(device, fileKind, directory)) {
        return RESULT_OUT_OF_RANGE;
    }
    std::string path;
    // A set on the RAM disk is not sent from an existing file: it is looked up by name among the
    // configurator's sets and packed into one file for this download. Other files are opened
    // directly under their confined name.
    if (device == MSG_FILE_TRANSFER_RAM_DISK && fileKind == KIND_CONFIGURATION_SET) {
        QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
        if (configurator == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        CCF::ConfigSetListC sets;
        configurator->getConfigSetList(MSG_FILE_TRANSFER_RAM_DISK, sets);
        // A request for "SITE.xfg" looks for the set "SITE"; a name without a dot is compared
        // whole.
        const std::string wanted = fileNameWithoutExtension(fileName);
        CCF::InfoConfigC info;
        bool found = false;
        for (size_t i = 0; i < sets.size() && !found; ++i) {
            if (narrow(sets[i].getName()) == wanted) {
                info = sets[i];
                found = true;
            }
        }
        if (!found) {
            return RESULT_OUT_OF_RANGE;
        }
        if (CCF::ConfigSetWrapperC().packConfigSet(info, MSG_FILE_TRANSFER_RAM_DISK, directory.c_str()) != CPI::RC_OK) {
            return RESULT_NOT_AVAILABLE;
        }
        path = directory + info.getFileName() + ".xfg";
        // Recorded before setup, so that the stop after a failed setup also removes the packed
        // file.
        m_packedFile = path;
    } else if (!CDT::FIL::PathMapC::confineName(directory, fileName, path)) {
        return RESULT_OUT_OF_RANGE;
    }
    if (setup(path.c_str(), blockLength) != CPI::RC_OK) {
        stop();
        return RESULT_FILE_FAILED;
    }
    m_fileKind = fileKind;
    m_running = true;
    return RESULT_DONE;
}

// Device, kind, block length and file name count only with block 1; for later blocks the running
// session decides and these arguments are not read. Sending the last block does not stop the
// session, so a packed file remains until the next block 1, a stop or the destructor.
unsigned char MsgDownloadFileC::downloadBlock(unsigned char device, unsigned char fileKind, unsigned short blockLength,
                                              unsigned short blockNumber, const char* fileName)
{
    if (blockNumber == 1) {
        stop();
    }
    if (!m_running) {
        if (blockNumber != 1) {
            return RESULT_OUT_OF_RANGE;
        }
        if (const unsigned char result = start(device, fileKind, blockLength, fileName); result != RESULT_DONE) {
            return result;
        }
    }
    if (const long rc = execute(blockNumber); rc != CPI::RC_OK) {
        return blockTransferResult(rc, RESULT_NOT_AVAILABLE);
    }
    const TransferInformationT& block = getTransferInformation();
    FileBlockRecT record;
    record.totalBlocks = block.blocks;
    record.blockNumber = block.block;
    // Taken from the session and not from the argument, so the reply names the kind that was
    // opened.
    record.fileKind = m_fileKind;
    copyName(record.fileName, block.name);
    // The encoding was fixed when the object was made; both encoders get the same record and data,
    // and answerResult turns their return into the request result.
    const long sent = m_binary ? m_subController->getQX2Encoder().writeFileBlock(record, block.buffer, block.length)
                               : m_subController->getTextEncoder().encodeDLF(record, block.buffer, block.length);
    return answerResult(m_binary, sent);
}

} // namespace OWI
