/*
 * Chains each visit to the next more general one down to visitRS232, so a subclass overrides just
 * the level it needs. A Met3A proxy passes visitMeteoMet3A, then visitMeteo, then visitRS232.
 */
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "Qcf/Qcf_Dev/QCF_ITF_SensorProxies.h"

namespace QCF::ITF {

void CorvoDeviceProxyVisitorC::visitHiddenPoint(HiddenPointProxyC* proxy) { visitRS232(proxy); }
void CorvoDeviceProxyVisitorC::visitMeteo(MeteoProxyC* proxy) { visitRS232(proxy); }
void CorvoDeviceProxyVisitorC::visitTilt(TiltProxyC* proxy) { visitRS232(proxy); }
void CorvoDeviceProxyVisitorC::visitMeteoMet3A(Met3ProxyC* proxy) { visitMeteo(proxy); }
void CorvoDeviceProxyVisitorC::visitTiltMD900T(TiltMD900TProxyC* proxy) { visitTilt(proxy); }
void CorvoDeviceProxyVisitorC::visitTiltDMCSX(TiltDMCSXProxyC* proxy) { visitTilt(proxy); }

CorvoDeviceProxyVisitorC* CorvoDeviceProxyVisitorC::getCorvoVisitor(CCF::ITF::DeviceProxyVisitorC* visitor)
{
    // A null visitor gives null too, like one of another class.
    return dynamic_cast<CorvoDeviceProxyVisitorC*>(visitor);
}

} // namespace QCF::ITF
