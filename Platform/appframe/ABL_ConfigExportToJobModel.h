#pragma once
// The framework's model of the job export (configuration item 2014): the
// serial port on which jobs are sent. Loaded and stored as
// ABL_ConfigItemModel.h says.
//
// Decision of this stand-in: the item holds at most one port entry; the
// device is used while that entry exists and is active, and setting the
// port or the flag makes the entry when there is none.
#include "Ccf/CCF_ExportJobConfig.h"
#include "appframe/ABL_ConfigItemModel.h"
#include "appframe/ABL_PortUse.h"

namespace ABL {

class ConfigExportToJobModelC : public ConfigItemModelC<CCF::ExportJobConfigC>, public PortUseI {
public:
    using ConfigItemModelC::ConfigItemModelC;

    bool IsDeviceUsed() const override;
    void SetDeviceUsed(bool used) override;
    // 0 while there is no entry.
    unsigned char GetPort() const override;
    void SetPort(unsigned char port) override;

private:
    CCF::ExportJobConfigItemC& Entry();
};

} // namespace ABL
