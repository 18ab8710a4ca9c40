// File, system-object, database and load requests: each is carried out
// under the port's lock by the port's utility or sensor manager (or a
// database object), whose result is the acknowledgement; a format or a load
// holds its memory device while it works on it.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cdt/CDT_FormatDevice.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/OWI_ManagerSensorMessage.h"
#include "Owi/OWI_ManagerUtilityMessage.h"
#include "Owi/OWI_MsgGeoDatabase.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"

namespace OWI {

namespace {

// The only load kind that goes through the delayed restart; the others are carried out at once.
constexpr unsigned char PROCESSOR_FILES_LOAD_FIRMWARE = 1;
// After a firmware load has started, the receiver answers and restarts only
// once this time has passed.
constexpr unsigned long FIRMWARE_RESTART_DELAY_MS = 60000;

} // namespace

// The guard lives until the function returns, so the result is obtained while the port is still
// locked.
int ProcessorC::carryOutDEL(const DelRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().deleteFile(request);
}

int ProcessorC::carryOutTRF(const TrfRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().transferFile(request);
}

// The callback lets the utility manager acknowledge while the upload is still being carried out.
// It holds kind by reference, so it must not be kept or called after this function has returned.
int ProcessorC::carryOutULF(const UlfRequestT& request, const RequestKindT& kind)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    const unsigned char binary = request.binary;
    return m_subController->getUtilityManager().uploadFileBlock(
        request, m_blockData, [this, binary, &kind](unsigned char result) { acknowledge(binary, kind, result); });
}

// Uses the same m_blockData as carryOutULF; both take the port's lock before they pass it on.
int ProcessorC::carryOutJOB(const JobRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().uploadJobBlock(request, m_blockData);
}

int ProcessorC::carryOutDSO(const DsoRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().deleteSystemObject(request);
}

// The message object exists for this one request, and the result of execute() is the
// acknowledgement. No lock is taken at this level.
int ProcessorC::carryOutGDB(const GdbRequestT& request, const RequestKindT&)
{
    return MsgGeoDatabaseC(m_subController, request.binary != 0).execute(request);
}

int ProcessorC::carryOutFMT(const FmtRequestT& request, const RequestKindT&)
{
    static constexpr unsigned char FIRST_LOGGING_DEVICE = 2;
    const SubControllerContainerC& container = m_subController->getContainer();
    BSS::HAL::HardwareControllerC* hardware = container.getHardwareController();
    CSC::AXC::AblExchangeControllerC* exchange = container.getExchangeController();
    if (hardware == nullptr || exchange == nullptr) {
        return RESULT_REFUSED;
    }
    const auto device = static_cast<BSS::HAL::MemDeviceType>(request.memDevice);
    BSS::HAL::MemDeviceControllerC& devices = *hardware->getMemDeviceController();
    // From here to releaseDeviceAccess there must be no early return, or the device would stay
    // claimed; that is why failures are collected in done.
    devices.claimDeviceAccess(device);
    CSC::AXC::ExchangeFormatMemoryDeviceC format;
    format.setMemoryDevice(request.memDevice);
    // Two things have to hold: the exchange controller accepted the request, and the format itself
    // reported 0.
    bool done = exchange->requestFormat(format) == CPI::RC_OK && format.getResult() == 0;
    // Devices numbered 2 and above need a second format, which runs only if the first succeeded:
    // device 1 takes one step, device 2 takes both.
    if (done && request.memDevice >= FIRST_LOGGING_DEVICE) {
        CDT::FormatDeviceC logging;
        logging.connect(hardware);
        done = logging.formatDevice(static_cast<CDT::DeviceType>(request.memDevice), true, true) == CPI::RC_OK;
    }
    devices.releaseDeviceAccess(device);
    return done ? RESULT_DONE : RESULT_REFUSED;
}

int ProcessorC::carryOutLOD(const LodRequestT& request, const RequestKindT& kind)
{
    SubControllerContainerC& container = m_subController->getContainer();
    BSS::HAL::HardwareControllerC* hardware = container.getHardwareController();
    if (hardware == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    // Shared by both paths below. The device is claimed before the port is locked and released
    // after the unlock, so the port's lock is held only for startDownload and not while access to
    // the device is being obtained.
    const auto load = [this, &request, hardware]() -> unsigned char {
        const auto device = static_cast<BSS::HAL::MemDeviceType>(request.memDevice);
        BSS::HAL::MemDeviceControllerC& devices = *hardware->getMemDeviceController();
        devices.claimDeviceAccess(device);
        unsigned char result = RESULT_NOT_AVAILABLE;
        {
            BSS::TSK::GuardC guard(m_subController->getLock());
            result = m_subController->getSensorManager().startDownload(request.memDevice, request.loadKind,
                                                                        request.fileName);
        }
        devices.releaseDeviceAccess(device);
        return result;
    };
    // Here the load runs directly, and its result is the acknowledgement.
    if (request.loadKind != PROCESSOR_FILES_LOAD_FIRMWARE) {
        return load();
    }
    // This port's requests go on being read and answered during the wait.
    const unsigned char result =
        container.loadFirmwareAndRestart(m_subController->getPortIndex(),
                                         {request.binary != 0, kind.id, kind.subId, kind.code},
                                         FIRMWARE_RESTART_DELAY_MS, load);
    // After a successful start the answer is sent later, using the request's identification handed
    // over above, so none may be sent now. Any other result is returned and acknowledged in the
    // usual way.
    return result == RESULT_DONE ? NO_ACKNOWLEDGEMENT : result;
}

} // namespace OWI
