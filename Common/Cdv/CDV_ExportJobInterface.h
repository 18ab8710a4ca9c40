#pragma once
// The job export service on a serial port: sends job data to another
// maker's instrument through the device controller on that port.
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"

namespace CDV {

class ExportJobInterfaceC : public InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_TYPE = 1;

    ExportJobInterfaceC() : InterfaceBaseC(INTERFACE_TYPE) {}
};

} // namespace CDV
