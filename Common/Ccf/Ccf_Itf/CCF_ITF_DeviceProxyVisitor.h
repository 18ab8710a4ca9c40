#pragma once
// Visits a device proxy by its kind. Each visit by default passes the proxy
// on to the visit of the more general kind, so a visitor that overrides only
// visitPhone also sees US phones, and one that overrides only visitDevice
// sees every kind.
namespace CCF::ITF {

class ArvenaSpruceProxyC;
class ATRXM500RadioProxyC;
class CDDevProxyC;
class CnnctDevProxyC;
class ConnectBlueProxyC;
class DeviceProxyC;
class ExportJobProxyC;
class GeodimeterProxyC;
class HazelProxyC;
class NetPortDeviceProxyC;
class PacCrestRadioProxyC;
class PacCrRFMRadioProxyC;
class PhoneProxyC;
class PhoneUSProxyC;
class RadioProxyC;
class RelaygateProxyC;
class RS232ProxyC;
class Sat2ASxeRadioProxyC;
class Sat2ASxRadioProxyC;
class Sat3ASRadioProxyC;
class SokkiaSDR33ProxyC;
class ZeissRec500ProxyC;

class DeviceProxyVisitorC {
public:
    virtual ~DeviceProxyVisitorC() = default;

    virtual void visitDevice(DeviceProxyC*) {}
    virtual void visitRS232(RS232ProxyC* proxy);
    virtual void visitHazel(HazelProxyC* proxy);
    virtual void visitExportJob(ExportJobProxyC* proxy);
    virtual void visitZeissRec500(ZeissRec500ProxyC* proxy);
    virtual void visitGeodimeter(GeodimeterProxyC* proxy);
    virtual void visitSokkiaSDR33(SokkiaSDR33ProxyC* proxy);
    virtual void visitArvenaSpruce(ArvenaSpruceProxyC* proxy);
    virtual void visitRadio(RadioProxyC* proxy);
    virtual void visitPacCrestRadio(PacCrestRadioProxyC* proxy);
    virtual void visitSat3ASRadio(Sat3ASRadioProxyC* proxy);
    virtual void visitCDDevice(CDDevProxyC* proxy);
    virtual void visitConnectDevice(CnnctDevProxyC* proxy);
    virtual void visitPhone(PhoneProxyC* proxy);
    virtual void visitPhoneUS(PhoneUSProxyC* proxy);
    virtual void visitConnectBlue(ConnectBlueProxyC* proxy);
    virtual void visitRelaygate(RelaygateProxyC* proxy);
    virtual void visitSat2ASxRadio(Sat2ASxRadioProxyC* proxy);
    virtual void visitSat2ASxeRadio(Sat2ASxeRadioProxyC* proxy);
    virtual void visitPacCrRFMRadio(PacCrRFMRadioProxyC* proxy);
    virtual void visitATRXM500Radio(ATRXM500RadioProxyC* proxy);
    virtual void visitNetPortDevice(NetPortDeviceProxyC* proxy);
};

} // namespace CCF::ITF
