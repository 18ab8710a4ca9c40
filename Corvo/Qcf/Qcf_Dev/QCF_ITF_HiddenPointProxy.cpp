/*
 * Stands for a range finder whose kind number steers its behaviour. While a controller is on the
 * port, the kind and the measurement request go to it; otherwise the stored device data supplies
 * the kind and a measurement is refused. The controller itself is made from the stored kind.
 */
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"

#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_SensorControllers.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

#include <iterator>

namespace QCF::ITF {

namespace {

// Device types of the kinds 0 to 4.
constexpr unsigned short DEVICE_TYPE_OF_KIND[] = {1014, 1013, 1011, 1010, 1012};

} // namespace

HiddenPointProxyC::HiddenPointProxyC(CCF::ITF::DeviceProxyCollectionC* collection) : RS232ProxyC(collection)
{
    setName(u"HiddenPoint");
}

void HiddenPointProxyC::accept(CCF::ITF::DeviceProxyVisitorC* visitor)
{
    if (CorvoDeviceProxyVisitorC* corvo = CorvoDeviceProxyVisitorC::getCorvoVisitor(visitor)) {
        corvo->visitHiddenPoint(this);
    } else {
        visitor->visitRS232(this);
    }
}

unsigned short HiddenPointProxyC::getDeviceType()
{
    // If getType leaves the kind unset, 0xFFFF lies past the table and the type is 0; kind 2 gives
    // 1011.
    unsigned short kind = 0xFFFF;
    getType(kind);
    return kind < std::size(DEVICE_TYPE_OF_KIND) ? DEVICE_TYPE_OF_KIND[kind] : 0;
}

CDV::COM::DevControllerC* HiddenPointProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    QDV::SensorControllerMakerI* maker = QDV::SensorControllerMakerI::get();
    if (maker == nullptr) {
        return nullptr;
    }
    CDV::DeviceDataControllerC* deviceData = getInterfController()->getCommonDeviceDataController();
    unsigned short kind = 0;
    {
        // The lock covers just the read of the kind and is released before the maker is called.
        BSS::TSK::GuardC guard(m_mutex);
        kind = getDeviceData(true)->getType();
    }
    return maker->makeHiddenPoint(port, getPortNum(), kind, deviceData);
}

HiddenPointDevDataC* HiddenPointProxyC::getDeviceData(bool load)
{
    return dataOnDemand<HiddenPointDevDataC>(load);
}

bool HiddenPointProxyC::mayHaveBridgeDevice()
{
    char16_t name[NAME_LENGTH];
    getName(name);
    // The current name decides, so a renamed Lasko5 no longer counts as bridged.
    return CDT::FIL::compareNames(name, u"Lasko5", NAME_LENGTH) == 0;
}

long HiddenPointProxyC::getType(unsigned short& kind)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (QDV::HPT::HiddenPointControllerC* controller = getController()) {
        // The controller's result code is passed on as it is; a failure there does not fall back
        // to the stored kind.
        return controller->getType(kind);
    }
    kind = getDeviceData(true)->getType();
    return CPI::RC_OK;
}

long HiddenPointProxyC::initMeasurement()
{
    return callController<QDV::HPT::HiddenPointControllerC, long>(CPI::RC_NA,
                                                                  &QDV::HPT::HiddenPointControllerC::initMeasurement);
}

QDV::HPT::HiddenPointControllerC* HiddenPointProxyC::getController()
{
    return RS232ProxyC::getController<QDV::HPT::HiddenPointControllerC>();
}

} // namespace QCF::ITF
