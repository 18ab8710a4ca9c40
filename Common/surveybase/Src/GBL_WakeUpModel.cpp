/*
 * Looks sessions up in the firmware's store, copies one into the model for the screens to work on,
 * and translates between the store's job input values and the screens' device values. The point
 * input mode is settled late: 0 means not chosen yet, and the first read then takes the archived
 * default. Sessions are only read here; writing them back is left to the code that calls
 * GetDataManager, which must expect null from it.
 */
#include "GBL_WakeUpModel.h"

#include "GBL_Assert.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Wup/WUP_Controller.h"
#include "Wup/WUP_DataManager.h"
#include "appframe/ABL_ConfigSetRecord.h"

namespace GBL {

void WakeUpConfigSetC::LoadConfig()
{
    // Set first, so that both early returns below leave the default in place.
    m_pointInputMode = DEFAULT_POINT_INPUT;
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, {});
    if (!ABL::LoadArchive(archive, "Wake-up settings")) {
        return;
    }
    unsigned long version = 0;
    if (archive.GetVersionNumber(&version) && version != ARCHIVE_VERSION) {
        return;
    }
    long mode = DEFAULT_POINT_INPUT;
    archive >> mode;
    m_pointInputMode = mode;
}

bool WakeUpConfigSetC::StoreConfig() const
{
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, {});
    // Writes the version and then the single value, matching what LoadConfig checks and reads. A
    // change to the stored contents needs a new ARCHIVE_VERSION, as that number is the only thing
    // by which LoadConfig recognises an archive it should not read.
    archive.Clear();
    (void)Expect(archive.SetVersionNumber(ARCHIVE_VERSION), __FILE__, __LINE__, "oArchive.SetVersionNumber( 1 )");
    archive << m_pointInputMode;
    return Expect(archive.Store(), __FILE__, __LINE__, "oArchive.Store()");
}

WUP::DataManagerC* WakeUpModelC::GetDataManager()
{
    WUP::ControllerC* controller = QMN::CorvoSystemAccessorC::getWakeUpController();
    return controller != nullptr ? controller->getDataManager() : nullptr;
}

// Walks the sessions from the first until the id matches. The walk overwrites `info` even when
// nothing is found, which is why LoadSession and SetPointInputMode pass a local one and leave the
// model untouched until the result is known.
bool WakeUpModelC::FindSession(unsigned short id, WUP::InfoC& info)
{
    WUP::DataManagerC* store = GetDataManager();
    if (store == nullptr || id == 0) {
        return false;
    }
    for (long rc = store->getFirstWakeUpSession(info); rc == CPI::RC_OK; rc = store->getNextWakeUpSession(info)) {
        if (info.unSessionId == id) {
            return true;
        }
    }
    return false;
}

bool WakeUpModelC::LoadSession(unsigned short id)
{
    WUP::InfoC info;
    if (!FindSession(id, info)) {
        return false;
    }
    m_info = info;
    return true;
}

void WakeUpModelC::SetPointInputMode(unsigned short id)
{
    WUP::InfoC info;
    m_pointInputMode = FindSession(id, info) ? info.pointInputMode : 0;
}

WUP::POINTINPUT_T WakeUpModelC::GetPointInputMode()
{
    // A stored value of 0 is replaced by POINT_SELECT, so the result is never 0. It is kept in the
    // member, and the archive is not read again until SetPointInputMode resets the mode to 0.
    if (m_pointInputMode == 0) {
        WakeUpConfigSetC stored;
        stored.LoadConfig();
        m_pointInputMode = stored.GetPointInputMode() != 0 ? stored.GetPointInputMode() : long{WUP::POINT_SELECT};
    }
    return static_cast<WUP::POINTINPUT_T>(m_pointInputMode);
}

WUP::JOBINPUT_T WakeUpModelC::GetJobInput(eDevicesT device)
{
    // Both enumerations use the same numbers for the two job devices, hence the comparison as int.
    // A device that is neither of them becomes JOB_NONE, and GetDevice turns JOB_NONE back into 0.
    switch (static_cast<int>(device)) {
    case WUP::JOB_DEVICE_1:
        return WUP::JOB_DEVICE_1;
    case WUP::JOB_DEVICE_2:
        return WUP::JOB_DEVICE_2;
    default:
        return WUP::JOB_NONE;
    }
}

WakeUpModelC::eDevicesT WakeUpModelC::GetDevice(WUP::JOBINPUT_T jobInput)
{
    switch (jobInput) {
    case WUP::JOB_DEVICE_1:
    case WUP::JOB_DEVICE_2:
        return static_cast<eDevicesT>(jobInput);
    default:
        return static_cast<eDevicesT>(0);
    }
}

bool WakeUpModelC::IsMemoryAvailable()
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    if (hardware == nullptr) {
        return false;
    }
    BSS::HAL::MemDeviceControllerC* memory = hardware->getMemDeviceController();
    if (!Expect(memory != nullptr, __FILE__, __LINE__, "NULL != poMemDevCtrl")) {
        return false; // no memory device controller: no job memory either
    }
    return memory->isAvailable(BSS::HAL::MEM_CFCARD) || memory->isAvailable(BSS::HAL::MEM_FLASH);
}

double WakeUpModelC::LocalNow()
{
    BSS::TIM::ModJulC now;
    return now.setFromLocalTime().getDate();
}

} // namespace GBL
