#pragma once
// The receiver's device proxy factory: the framework's devices plus the
// hidden-point devices, the meteo and tilt sensors and the export to the
// field book, the receiver's built-in devices, and the pseudo devices of the
// three network ports.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyFactory.h"

namespace QCF::ITF {

class CorvoDeviceProxyFactoryC : public CCF::ITF::DeviceProxyFactoryC {
public:
    static constexpr short NET_PORT_PROXY = 32000;

    [[nodiscard]] long generateProxy(const CDT::FIL::DeviceHeaderT& header,
                       BSS::UTI::SmartPtrC<CCF::ITF::DeviceProxyC>& proxy) override;
    // A network port's pseudo device (kind 32000, network port 1 to 3).
    [[nodiscard]] long generateSpecialProxy(short kind, unsigned long number,
                              BSS::UTI::SmartPtrC<CCF::ITF::DeviceProxyC>& proxy) override;
    // The framework's built-in devices first, then the receiver's; a name
    // adds only the device of that name.
    [[nodiscard]] long addDefaultProxiesToList(const char16_t* name) override;
    bool verifyDeviceType(unsigned short type) override;
};

} // namespace QCF::ITF
