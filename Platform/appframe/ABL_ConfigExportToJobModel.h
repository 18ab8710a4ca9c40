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

namespace ABL {

class ConfigExportToJobModelC : public ConfigItemModelC<CCF::ExportJobConfigC> {
public:
    using ConfigItemModelC::ConfigItemModelC;

    bool IsDeviceUsed() const;
    void SetDeviceUsed(bool used);
    // 0 while there is no entry.
    unsigned char GetPort() const;
    void SetPort(unsigned char port);

private:
    CCF::ExportJobConfigItemC& Entry();
};

} // namespace ABL
