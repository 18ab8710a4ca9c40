#pragma once
// The receiver's visitor over device proxies: the receiver's sensors and
// range finders pass by default to the visit of their more general kind, so
// a visitor of serial devices sees every one of them as a serial device.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"

namespace QCF::ITF {

class HiddenPointProxyC;
class MeteoProxyC;
class TiltProxyC;
class Met3ProxyC;
class TiltMD900TProxyC;
class TiltDMCSXProxyC;

class CorvoDeviceProxyVisitorC : public CCF::ITF::DeviceProxyVisitorC {
public:
    virtual void visitHiddenPoint(HiddenPointProxyC* proxy);
    virtual void visitMeteo(MeteoProxyC* proxy);
    virtual void visitTilt(TiltProxyC* proxy);
    virtual void visitMeteoMet3A(Met3ProxyC* proxy);
    virtual void visitTiltMD900T(TiltMD900TProxyC* proxy);
    virtual void visitTiltDMCSX(TiltDMCSXProxyC* proxy);

    // The visitor itself when it is a receiver visitor, else null.
    static CorvoDeviceProxyVisitorC* getCorvoVisitor(CCF::ITF::DeviceProxyVisitorC* visitor);
};

} // namespace QCF::ITF
