#include "Rem/REM_COX_Functions.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Com/COM_OrdexController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "ODM_Position.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Rem/REM_COX_CorvoOrdex.h"
#include "SDI_GPSMeasData.h"

#include <cstring>
#include <numbers>

namespace REM::COX {

namespace {

constexpr unsigned short CODE_FAILED = 26;
constexpr unsigned short CODE_NOT_AVAILABLE = 27;
constexpr unsigned short CODE_NOT_IMPLEMENTED = 5;
constexpr unsigned char LAST_POSITION_KIND = 1;
constexpr int32_t GEOGRAPHIC_SYSTEM = 2;
constexpr unsigned short NO_HANDLE = 0xFFFF;
constexpr size_t ME_NAME_LENGTH = 16;

// Ports 1 to 3 are reserved and released at once; the answer is that of a
// port that cannot be switched (26), other ports are not available (27).
unsigned short touchPort(int32_t port)
{
    if (port < 1 || port > 3) {
        return CODE_NOT_AVAILABLE;
    }
    const unsigned char number = static_cast<unsigned char>(port);
    if (CorvoOrdexC::getRS232Port(number, false, true) != nullptr) {
        CorvoOrdexC::releaseRS232Port(number);
    }
    return CODE_FAILED;
}

} // namespace

unsigned short COX_GetSerialNo(int32_t& serial)
{
    serial = 0;
    unsigned long stored = 0;
    BSS::HAL::HardwareControllerC* hardware = COM::OrdexControllerC::getCommonHwController();
    if (hardware != nullptr && hardware->getNvRamController()->getSerialNo(&stored) == CPI::RC_OK) {
        serial = static_cast<int32_t>(stored);
    }
    return 0;
}

unsigned short COX_GetSensorType(char* name)
{
    name[0] = '\0';
    if (QCF::CorvoConfiguratorC* configurator = CorvoOrdexC::getCorvoConfigurator()) {
        configurator->getSensorTypeProperties()->getSensorType(name);
    }
    return 0;
}

unsigned short COX_PortQuery(int32_t port, int32_t& answer)
{
    answer = 0;
    return touchPort(port);
}

unsigned short COX_PortSetting(int32_t port)
{
    return touchPort(port);
}

unsigned short COX_GetLastPosition(COX_POSITION& position)
{
    position = COX_POSITION{};
    QSC::CorvoSystemControllerC* system = CorvoOrdexC::getCorvoSystemController();
    if (system == nullptr) {
        return CODE_NOT_AVAILABLE;
    }
    CSC::CommonStatusControllerC* status = system->getCommonStatusController();
    const unsigned short handle = status->getPositionHandleLast(LAST_POSITION_KIND);
    ODM::PositionC last;
    SDI::GPSMeasDataImplC meas;
    if (handle == NO_HANDLE || status->getPosition(handle, &last, &meas) != CPI::RC_OK ||
        static_cast<int32_t>(last.getCRS().getSystemKind()) != GEOGRAPHIC_SYSTEM) {
        return CODE_NOT_AVAILABLE;
    }
    constexpr double DEGREES = 180.0 / std::numbers::pi;
    position.coordinates[0] = last.getCoords().getOrd1() * DEGREES;
    position.coordinates[1] = last.getCoords().getOrd2() * DEGREES;
    position.coordinates[2] = last.getCoords().getOrd3();
    return 0;
}

unsigned short COX_GetMeErrorStatus(COX_ME_STATUS& status)
{
    // The engine's error status message is not kept by the engine link.
    status = COX_ME_STATUS{};
    return CODE_NOT_AVAILABLE;
}

unsigned short COX_GetMeVersion(COX_ME_VERSION& version)
{
    version = COX_ME_VERSION{};
    CDV::MEC::MeasEngControllerC* engine = CorvoOrdexC::getMEController();
    CIO::QX2::Msg13HdrT header{};
    CIO::QX2::Msg13ComponentHdrT component{};
    CIO::QX2::Msg13ComponentME2T me2{};
    if (engine == nullptr || engine->getMEVersionInfo(header, component, me2) != CPI::RC_OK) {
        return CODE_NOT_AVAILABLE;
    }
    std::memcpy(version.name1, me2.auiRaw, ME_NAME_LENGTH);
    std::memcpy(version.name2, me2.auiRaw + ME_NAME_LENGTH, ME_NAME_LENGTH);
    version.value1 = me2.uiValue1;
    version.value2 = me2.uiValue2;
    version.value3 = me2.unValue3;
    version.value4 = me2.unValue4;
    version.value5 = me2.uiValue5;
    version.value6 = me2.unValue6;
    version.value7 = me2.unValue7;
    version.value8 = me2.uiValue8;
    version.value9 = me2.uiValue9;
    version.value10 = me2.unValue10;
    version.value11 = me2.unValue11;
    std::memcpy(version.tail, me2.auiTail, sizeof version.tail);
    return 0;
}

// The simulated receiver has no Bluetooth module: every query of it fails.
unsigned short COX_SetBluetoothName(const char*)
{
    return CODE_FAILED;
}

unsigned short COX_GetBluetoothName(char* name)
{
    name[0] = '\0';
    return CODE_FAILED;
}

unsigned short COX_GetBluetoothMode(int32_t& mode)
{
    mode = 0;
    return CODE_FAILED;
}

unsigned short COX_GetBluetoothAddress(char* address)
{
    address[0] = '\0';
    return CODE_FAILED;
}

unsigned short COX_GetBluetoothFwVersion(char* version)
{
    version[0] = '\0';
    return CODE_FAILED;
}

unsigned short COX_NotSupported()
{
    return CODE_NOT_IMPLEMENTED;
}

} // namespace REM::COX
