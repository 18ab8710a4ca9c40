/*
 * Takes files that already lie on a memory device into the running system, for both the upload and
 * the copy commands. Each intake reads or names the file, hands it to the controller responsible
 * for that data and turns the outcome into a request result. Controllers are fetched anew for each
 * call and may be absent, which is answered with RESULT_NOT_AVAILABLE for lists and transformation
 * sets. Only the configuration set intake removes its file itself and may answer later through a
 * callback; for the others the caller cleans up.
 */
#include "Owi/OWI_MsgFileIntake.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/CDT_TransferElement.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"

#include <sys/stat.h>

namespace OWI {

namespace {

constexpr char MSG_FILE_INTAKE_TRANSFORMATION_SET[] = "trfset.dat";
constexpr unsigned char LOAD_TRANSFORMATION_SET = 1;

// Gives 0 when stat fails, so a missing file looks the same as an empty one.
unsigned long fileSize(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long>(st.st_size) : 0;
}

std::string intakeBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Without a hardware controller the transfer is returned unconnected rather than refused, and the
// caller gets no sign of it.
CDT::TransferC connectedTransfer(SubControllerC& subController)
{
    CDT::TransferC transfer;
    if (BSS::HAL::HardwareControllerC* hardware = subController.getContainer().getHardwareController()) {
        transfer.connect(hardware);
        transfer.connect(hardware->getMemDeviceController());
    }
    return transfer;
}

// The header is read first, so a file that is no readable set is dropped before any transfer
// starts. The file is removed on the failure paths as well, so callers must not use the path
// afterwards.
int takeConfigurationSet(SubControllerC& subController, const std::string& path, const IntakeAnswerT& answer)
{
    CCF::InfoConfigC header;
    if (CCF::ConfigSetWrapperC().readExportableHeader(path.c_str(), header) != CPI::RC_OK) {
        (void)BSS::HAL::PathMapC::removeFile(path.c_str()); // the next upload under the fixed name replaces it
        return RESULT_OUT_OF_RANGE;
    }
    CDT::TransferConfigurationElementC element;
    element.setFileName(intakeBaseName(path).c_str());
    element.setName(header.getName());
    element.setSecondName(header.getDescription());
    // The size has to be read here, while the file still exists; it is removed right after the
    // transfer.
    element.setSize(static_cast<uint32_t>(fileSize(path)));
    element.setDevice(CDT::DEVICE_RAM_DISK);
    bool replaced = false;
    const long rc =
        connectedTransfer(subController).transferConfigurationElement(element, CDT::DEVICE_RAM_DISK, true, path.c_str(),
                                                                      &replaced);
    (void)BSS::HAL::PathMapC::removeFile(path.c_str()); // the next upload under the fixed name replaces it
    // An incomplete set is accepted like a complete one. When the transfer reports no replacement,
    // the request is finished at once.
    if (rc == CPI::RC_OK || rc == CPI::RC_SET_INCOMPL) {
        if (!replaced) {
            return RESULT_DONE;
        }
        const long queued = subController.activateConfigurationLater(
            narrow(header.getName()).c_str(),
            [answer](long activated) { answer(activated == CPI::RC_OK ? RESULT_DONE : RESULT_NOT_AVAILABLE); });
        // NO_ACKNOWLEDGEMENT tells the caller to send no reply now, as the callback will. If
        // queuing fails, the result is returned directly instead.
        return queued == CPI::RC_OK ? NO_ACKNOWLEDGEMENT : RESULT_NOT_AVAILABLE;
    }
    return rc == CDT::TransferC::RC_TRANSFER_NO_SPACE ? RESULT_DEVICE_FAILED : RESULT_OUT_OF_RANGE;
}

// A missing configurator, a missing antenna collection and an unreadable list give
// RESULT_NOT_AVAILABLE; the failure argument covers only the merge. The copy command passes
// RESULT_FILE_FAILED there, the upload RESULT_NOT_AVAILABLE.
unsigned char takeAntennaList(SubControllerC& subController, const std::string& path, unsigned char failure)
{
    QCF::CorvoConfiguratorC* configurator = subController.getContainer().getConfigurator();
    QCF::ANT::AntennaProxyCollectionC* antennas =
        configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
    CDT::FIL::AntennaListC list;
    if (antennas == nullptr || !list.setup(path.c_str())) {
        return RESULT_NOT_AVAILABLE;
    }
    return antennas->merge(list, true) == CPI::RC_OK ? static_cast<unsigned char>(RESULT_DONE) : failure;
}

// Works as the antenna list does, but reaches its collection through the common configurator and
// so needs no port.
unsigned char takeStationList(const std::string& path, unsigned char failure)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    CDT::FIL::StationListC list;
    if (interfaces == nullptr || !list.setup(path.c_str())) {
        return RESULT_NOT_AVAILABLE;
    }
    return interfaces->getStationProxyCollection()->merge(list, true) == CPI::RC_OK ? static_cast<unsigned char>(RESULT_DONE) : failure;
}

unsigned char loadTransformationSet(SubControllerC& subController)
{
    CSC::AXC::AblExchangeControllerC* exchange = subController.getContainer().getExchangeController();
    if (exchange == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    CSC::AXC::ExchangeLoadInformationC load;
    load.setRequest(LOAD_TRANSFORMATION_SET, MSG_FILE_INTAKE_TRANSFORMATION_SET);
    // Two things must hold: the request was accepted, and the load itself reported 0. An accepted
    // request with another load result still fails.
    return exchange->requestLoad(load) == CPI::RC_OK && load.getResult() == 0 ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

} // namespace OWI
