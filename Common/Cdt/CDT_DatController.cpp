#include "Cdt/CDT_DatController.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"

#include <string>

namespace CDT {

using FIL::KIND_ANTENNA_LIST;

using FIL::KIND_STATION_LIST;

DatControllerC::DatControllerC()
{
    for (unsigned char device : {DEVICE_RAM_DISK, DEVICE_FLASH, DEVICE_CF_CARD, DEVICE_INTERNAL_MEMORY}) {
        FIL::PathMapC::createDefDir(device);
    }
    for (unsigned char device : {DEVICE_RAM_DISK, DEVICE_FLASH, DEVICE_CF_CARD, DEVICE_INTERNAL_MEMORY}) {
        FIL::PathMapC::createDefFiles(device);
    }
}

// The station list goes before the antenna list.
DatControllerC::~DatControllerC()
{
    m_stationList.reset();
    m_antennaList.reset();
}

void DatControllerC::init(BSS::TSK::StartModeT mode)
{
    // Both lists live on the RAM disk under kinds the path map always knows, so a
    // path that cannot be named is a broken build and stops the system. A list
    // file that cannot be taken is set aside where it can be and the list starts
    // empty; a list without a file refuses every change.
    char path[FIL::PathMapC::PATH_CAPACITY];
    if (!FIL::PathMapC::getPath(DEVICE_RAM_DISK, KIND_STATION_LIST, path)) {
        SYS_PANIC("bSuccess", 0, 0);
    }
    m_stationList = std::make_unique<FIL::StationListC>();
    (void)m_stationList->setup((std::string(path) + "stationZento.fil").c_str());

    if (!FIL::PathMapC::getPath(DEVICE_RAM_DISK, KIND_ANTENNA_LIST, path)) {
        SYS_PANIC("bSuccess", 0, 0);
    }
    m_antennaList = std::make_unique<FIL::AntennaListC>();
    (void)m_antennaList->setup((std::string(path) + "list.ant").c_str());
    // The system connects before the lists exist.
    m_transfer.connect(m_antennaList.get());
    SysComponentContainerC::init(mode);
}

void DatControllerC::connect(BSS::HAL::HardwareControllerC* hardware)
{
    m_formatDevice.connect(hardware);
    m_transfer.connect(hardware);
    m_transfer.connect(hardware != nullptr ? hardware->getMemDeviceController() : nullptr);
    m_transfer.connect(m_antennaList.get());
    m_messageLogger.connect(hardware);
}

bool DatControllerC::isCategory(CPI::eIdTemplateCategory category)
{
    if (category < 0 || category >= CPI::ID_CATEGORY_COUNT) {
        SYS_PANIC("false", category, 0);
        return false;
    }
    return true;
}

IDG::IdGeneratorC* DatControllerC::getCurrentIdGenerator(CPI::eIdTemplateCategory category)
{
    return isCategory(category) ? &m_idGenerators[category] : nullptr;
}

void DatControllerC::setCurrentIdGenerator(CPI::eIdTemplateCategory category, IDG::IdGeneratorC& generator)
{
    if (isCategory(category)) {
        m_idGenerators[category] = generator;
    }
}

void DatControllerC::SetIdGeneratorSubject(CPI::eIdTemplateCategory category, BSS::TSK::SubjectC* subject)
{
    if (isCategory(category)) {
        m_idSubjects[category] = subject;
    }
}

BSS::TSK::SubjectC* DatControllerC::GetIdGeneratorSubject(CPI::eIdTemplateCategory category)
{
    return isCategory(category) ? m_idSubjects[category] : nullptr;
}

} // namespace CDT
