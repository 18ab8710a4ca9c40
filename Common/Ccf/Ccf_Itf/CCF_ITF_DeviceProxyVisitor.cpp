/*
 * Forwards each visit to the visit of a broader kind until it arrives at visitDevice, which does
 * nothing by default. Each step is a virtual call, so an override on the way catches the kinds
 * that forward to it, and the climb stops there unless the override calls on. The proxy headers
 * are needed for the pointer conversions: a forward declaration does not tell the compiler that
 * one proxy derives from another.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"

#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ExportJobProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"

namespace CCF::ITF {

void DeviceProxyVisitorC::visitRS232(RS232ProxyC* proxy) { visitDevice(proxy); }
void DeviceProxyVisitorC::visitHazel(HazelProxyC* proxy) { visitRS232(proxy); }
void DeviceProxyVisitorC::visitExportJob(ExportJobProxyC* proxy) { visitDevice(proxy); }
// The four instruments go straight to visitDevice although they derive from ExportJobProxyC, so an
// override of visitExportJob or visitRS232 does not see them.
void DeviceProxyVisitorC::visitZeissRec500(ZeissRec500ProxyC* proxy) { visitDevice(proxy); }
void DeviceProxyVisitorC::visitGeodimeter(GeodimeterProxyC* proxy) { visitDevice(proxy); }
void DeviceProxyVisitorC::visitSokkiaSDR33(SokkiaSDR33ProxyC* proxy) { visitDevice(proxy); }
void DeviceProxyVisitorC::visitArvenaSpruce(ArvenaSpruceProxyC* proxy) { visitDevice(proxy); }
void DeviceProxyVisitorC::visitRadio(RadioProxyC* proxy) { visitRS232(proxy); }
void DeviceProxyVisitorC::visitPacCrestRadio(PacCrestRadioProxyC* proxy) { visitRadio(proxy); }
void DeviceProxyVisitorC::visitSat3ASRadio(Sat3ASRadioProxyC* proxy) { visitRadio(proxy); }
void DeviceProxyVisitorC::visitCDDevice(CDDevProxyC* proxy) { visitRS232(proxy); }
void DeviceProxyVisitorC::visitConnectDevice(CnnctDevProxyC* proxy) { visitCDDevice(proxy); }
void DeviceProxyVisitorC::visitPhone(PhoneProxyC* proxy) { visitConnectDevice(proxy); }
// The longest climb: visitPhoneUS, visitPhone, visitConnectDevice, visitCDDevice, visitRS232,
// visitDevice.
void DeviceProxyVisitorC::visitPhoneUS(PhoneUSProxyC* proxy) { visitPhone(proxy); }
void DeviceProxyVisitorC::visitConnectBlue(ConnectBlueProxyC* proxy) { visitCDDevice(proxy); }
void DeviceProxyVisitorC::visitRelaygate(RelaygateProxyC* proxy) { visitRS232(proxy); }
void DeviceProxyVisitorC::visitSat2ASxRadio(Sat2ASxRadioProxyC* proxy) { visitRadio(proxy); }
void DeviceProxyVisitorC::visitSat2ASxeRadio(Sat2ASxeRadioProxyC* proxy) { visitRadio(proxy); }
void DeviceProxyVisitorC::visitPacCrRFMRadio(PacCrRFMRadioProxyC* proxy) { visitRadio(proxy); }
void DeviceProxyVisitorC::visitATRXM500Radio(ATRXM500RadioProxyC* proxy) { visitRadio(proxy); }
void DeviceProxyVisitorC::visitNetPortDevice(NetPortDeviceProxyC* proxy) { visitDevice(proxy); }

} // namespace CCF::ITF
