/*
 * Passes a job export on to the controller of one instrument. The base class holds the shared
 * calls: they take m_mutex, ask the virtual getInstrumentController for the controller and hand
 * the call to it. Each instrument class supplies its controller type, its data type and its
 * visitor call. It also makes its controller, with the port number and the stored export type;
 * while that controller exists, getType asks it and not the stored data.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_ExportJobProxy.h"

#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cdv/Cdv_Ejb/CDV_EJB_ArvenaSpruceController.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

ExportJobProxyC::ExportJobProxyC(DeviceProxyCollectionC* collection) : RS232ProxyC(collection)
{
    setName(u"ExportJob");
}

ExportJobDevDataC* ExportJobProxyC::getDeviceData(bool load)
{
    return dataOnDemand<ExportJobDevDataC>(load);
}

unsigned short ExportJobProxyC::getStoredExportType()
{
    BSS::TSK::GuardC guard(m_mutex);
    // getDeviceData is virtual, so the type comes from the instrument's own data object; true asks
    // for it to be loaded, since none may exist yet when the controller is made.
    return getDeviceData(true)->getExportType();
}

long ExportJobProxyC::getType(unsigned short& type)
{
    BSS::TSK::GuardC guard(m_mutex);
    // An existing controller has the last word, failure codes included; the stored type is then
    // not looked at.
    if (CDV::EJB::ExportJobBaseControllerC* controller = getInstrumentController()) {
        return controller->getType(type);
    }
    // For Geodimeter and SokkiaSDR33 loadsDataForType is false: if no data object exists yet, the
    // answer is RC_NA and type stays untouched. ArvenaSpruce and ZeissRec500 pass this test and
    // load the data below.
    if (!loadsDataForType() && getDeviceDataPtr() == nullptr) {
        return CPI::RC_NA;
    }
    type = getDeviceData(true)->getExportType();
    return CPI::RC_OK;
}

long ExportJobProxyC::open()
{
    // The lock covers both fetching the controller and the call on it, so another thread that
    // wants m_mutex waits until the controller has answered. The same holds for write and close.
    BSS::TSK::GuardC guard(m_mutex);
    CDV::EJB::ExportJobBaseControllerC* controller = getInstrumentController();
    return controller ? controller->open() : CPI::RC_NA;
}

long ExportJobProxyC::write(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    CDV::EJB::ExportJobBaseControllerC* controller = getInstrumentController();
    return controller ? controller->write(text) : CPI::RC_NA;
}

long ExportJobProxyC::close()
{
    BSS::TSK::GuardC guard(m_mutex);
    CDV::EJB::ExportJobBaseControllerC* controller = getInstrumentController();
    return controller ? controller->close() : CPI::RC_NA;
}

GeodimeterProxyC::GeodimeterProxyC(DeviceProxyCollectionC* collection) : ExportJobProxyC(collection)
{
    setName(u"Geodimeter");
}

void GeodimeterProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitGeodimeter(this);
}

CDV::COM::DevControllerC* GeodimeterProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    // The member pointer picks the controller to be made; the other instruments differ only in it.
    // getStoredExportType takes and releases the lock itself before makeController runs.
    return makeController(&CDV::COM::DevControllerMakerI::makeGeodimeter, port,
                          static_cast<unsigned short>(getPortNum()), getStoredExportType());
}

GeodimeterDevDataC* GeodimeterProxyC::getDeviceData(bool load)
{
    return dataOnDemand<GeodimeterDevDataC>(load);
}

CDV::EJB::ExportJobBaseControllerC* GeodimeterProxyC::getInstrumentController()
{
    return getController<CDV::EJB::GeodimeterControllerC>();
}

ArvenaSpruceProxyC::ArvenaSpruceProxyC(DeviceProxyCollectionC* collection) : ExportJobProxyC(collection)
{
    // Unlike the other names set in these constructors, this one differs from the class name.
    setName(u"Arvena Sequoia");
}

void ArvenaSpruceProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitArvenaSpruce(this);
}

CDV::COM::DevControllerC* ArvenaSpruceProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeArvenaSpruce, port,
                          static_cast<unsigned short>(getPortNum()), getStoredExportType());
}

ArvenaSpruceDevDataC* ArvenaSpruceProxyC::getDeviceData(bool load)
{
    return dataOnDemand<ArvenaSpruceDevDataC>(load);
}

CDV::EJB::ExportJobBaseControllerC* ArvenaSpruceProxyC::getInstrumentController()
{
    return getController<CDV::EJB::ArvenaSpruceControllerC>();
}

long ArvenaSpruceProxyC::getRexaJob(std::vector<CDV::EJB::JobNameNumberPairT>& jobs)
{
    // Names ArvenaSpruceControllerC directly, because getInstrumentController returns only the
    // type common to all the instruments.
    return callController<CDV::EJB::ArvenaSpruceControllerC>(CPI::RC_NA, &CDV::EJB::ArvenaSpruceControllerC::getRexaJob,
                                                             jobs);
}

long ArvenaSpruceProxyC::setRexaJob(CDV::EJB::JobNameNumberPairT job)
{
    return callController<CDV::EJB::ArvenaSpruceControllerC>(CPI::RC_NA, &CDV::EJB::ArvenaSpruceControllerC::setRexaJob,
                                                             job);
}

ZeissRec500ProxyC::ZeissRec500ProxyC(DeviceProxyCollectionC* collection) : ExportJobProxyC(collection)
{
    setName(u"ZeissRec500");
}

void ZeissRec500ProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitZeissRec500(this);
}

CDV::COM::DevControllerC* ZeissRec500ProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeZeissRec500, port,
                          static_cast<unsigned short>(getPortNum()), getStoredExportType());
}

ZeissRec500DevDataC* ZeissRec500ProxyC::getDeviceData(bool load)
{
    return dataOnDemand<ZeissRec500DevDataC>(load);
}

CDV::EJB::ExportJobBaseControllerC* ZeissRec500ProxyC::getInstrumentController()
{
    return getController<CDV::EJB::ZeissRec500ControllerC>();
}

SokkiaSDR33ProxyC::SokkiaSDR33ProxyC(DeviceProxyCollectionC* collection) : ExportJobProxyC(collection)
{
    setName(u"SokkiaSDR33");
}

void SokkiaSDR33ProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitSokkiaSDR33(this);
}

CDV::COM::DevControllerC* SokkiaSDR33ProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeSokkiaSDR33, port,
                          static_cast<unsigned short>(getPortNum()), getStoredExportType());
}

SokkiaSDR33DevDataC* SokkiaSDR33ProxyC::getDeviceData(bool load)
{
    // The return type narrows that of ExportJobProxyC, so code holding this class gets the
    // instrument's own data type without a cast.
    return dataOnDemand<SokkiaSDR33DevDataC>(load);
}

CDV::EJB::ExportJobBaseControllerC* SokkiaSDR33ProxyC::getInstrumentController()
{
    return getController<CDV::EJB::SokkiaSDR33ControllerC>();
}

} // namespace CCF::ITF
