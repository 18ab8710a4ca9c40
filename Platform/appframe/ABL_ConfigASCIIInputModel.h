#pragma once
// The framework's model of the ASCII input (configuration item 2013): the
// serial device whose text records fill annotations 1 to 4. Loaded and
// stored as ABL_ConfigItemModel.h says.
//
// Decision of this stand-in: external input of annotation n (1 to 4) is
// pattern n being active: an active pattern fills that annotation from the
// device.
#include "Ccf/CCF_AsciiInputConfig.h"
#include "appframe/ABL_ConfigItemModel.h"
#include "appframe/ABL_PortUse.h"

namespace ABL {

class ConfigASCIIInputModelC : public ConfigItemModelC<CCF::AsciiInputConfigC>, public PortUseI {
public:
    using ConfigItemModelC::ConfigItemModelC;

    bool IsDeviceUsed() const override { return Item().isEnabled(); }
    void SetDeviceUsed(bool used) override { Item().setEnabled(used); }
    unsigned char GetPort() const override { return Item().getPort(); }
    void SetPort(unsigned char port) override { Item().setPort(port); }
    // Annotation 1 to 4; false for any other number.
    bool IsExternalInput(unsigned annotation) const;
    void SetExternalInput(unsigned annotation, bool external);
};

} // namespace ABL
