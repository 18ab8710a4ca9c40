/*
 * Implements the sensor proxies once as a template; each concrete class supplies its maker and its
 * visit through the MAKE and VISIT member pointers. Making a controller goes through the installed
 * maker, and the sensor operations then look up that controller on the port and forward to it.
 */
#include "Qcf/Qcf_Dev/QCF_ITF_SensorProxies.h"

#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_SensorControllers.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

namespace QCF::ITF {

template <class SelfT, class BaseT, class ControllerT>
void SensorProxyT<SelfT, BaseT, ControllerT>::accept(CCF::ITF::DeviceProxyVisitorC* visitor)
{
    // A visitor of another class gets the plain serial visit; the cast holds because SelfT derives
    // from this template.
    if (CorvoDeviceProxyVisitorC* corvo = CorvoDeviceProxyVisitorC::getCorvoVisitor(visitor)) {
        (corvo->*SelfT::VISIT)(static_cast<SelfT*>(this));
    } else {
        visitor->visitRS232(this);
    }
}

template <class SelfT, class BaseT, class ControllerT>
CDV::COM::DevControllerC* SensorProxyT<SelfT, BaseT, ControllerT>::createDeviceController(
    CDV::COM::InBetweenPortC* port)
{
    QDV::SensorControllerMakerI* maker = QDV::SensorControllerMakerI::get();
    // Without an installed maker no controller can be made, and the caller gets null.
    if (maker == nullptr) {
        return nullptr;
    }
    return (maker->*SelfT::MAKE)(port, this->getPortNum(),
                                 this->getInterfController()->getCommonDeviceDataController());
}

template <class SelfT, class BaseT, class ControllerT>
long SensorProxyT<SelfT, BaseT, ControllerT>::getSerialNo(char* buffer, unsigned short size)
{
    return this->template callController<ControllerT, long>(CPI::RC_NA, &ControllerT::getSerialNo, buffer, size);
}

template <class SelfT, class BaseT, class ControllerT>
long SensorProxyT<SelfT, BaseT, ControllerT>::getLastData(QDV::QDV_DATA& data)
{
    // The mutex is held over both the look-up and the call, so the controller is used under the
    // same lock that found it.
    BSS::TSK::GuardC guard(this->m_mutex);
    ControllerT* controller = this->template getController<ControllerT>();
    if (controller == nullptr) {
        return CPI::RC_NA;
    }
    return controller->getLastData(data) ? CPI::RC_OK : CPI::RC_NOTOK;
}

template <class SelfT, class BaseT, class ControllerT>
long SensorProxyT<SelfT, BaseT, ControllerT>::setRate(unsigned long rate)
{
    BSS::TSK::GuardC guard(this->m_mutex);
    ControllerT* controller = this->template getController<ControllerT>();
    if (controller == nullptr) {
        return CPI::RC_NA;
    }
    controller->setRate(rate);
    return CPI::RC_OK;
}

// The member pointers are defined here because the header only declares the maker and visitor
// classes.
const Met3ProxyC::MakeT Met3ProxyC::MAKE = &QDV::SensorControllerMakerI::makeMet3;
const Met3ProxyC::VisitT Met3ProxyC::VISIT = &CorvoDeviceProxyVisitorC::visitMeteoMet3A;
const TiltMD900TProxyC::MakeT TiltMD900TProxyC::MAKE = &QDV::SensorControllerMakerI::makeMD900T;
const TiltMD900TProxyC::VisitT TiltMD900TProxyC::VISIT = &CorvoDeviceProxyVisitorC::visitTiltMD900T;
const TiltDMCSXProxyC::MakeT TiltDMCSXProxyC::MAKE = &QDV::SensorControllerMakerI::makeDMCSX;
const TiltDMCSXProxyC::VisitT TiltDMCSXProxyC::VISIT = &CorvoDeviceProxyVisitorC::visitTiltDMCSX;

// The template's bodies are visible in this source alone, so a new sensor needs its own line here
// or its users fail to link.
template class SensorProxyT<Met3ProxyC, MeteoProxyC, QDV::MET::Met3ControllerC>;
template class SensorProxyT<TiltMD900TProxyC, TiltProxyC, QDV::TLT::MD900TControllerC>;
template class SensorProxyT<TiltDMCSXProxyC, TiltProxyC, QDV::TLT::DMCSXControllerC>;

} // namespace QCF::ITF
