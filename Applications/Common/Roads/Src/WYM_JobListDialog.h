#pragma once
// One device's page of a job list (the project list, the road job list):
// the device's databases of one sub kind in a table, the row of the
// initial choice selected when the page opens, ENTER on a row handed to
// the list's controller as its choice.
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DatabaseDynList.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class JobListDialogC : public OBS::CommandC, public GUI::TableDialogC {
public:
    using eDevicesT = ABL::AppSystemInfoC::eDevicesT;

    ~JobListDialogC() override;

    eDevicesT GetDevice() const { return m_device; }
    ABL::DatabaseDynListC* GetList() const;
    ABL::DatabaseListIteratorC* GetJobs() const;
    // Reads the device's databases again and selects `name` (else the first).
    void ReadAgain(const StringC& name);

    void OnInitDialog() override;
    void OnDialogActivated() override;

protected:
    JobListDialogC(eDevicesT device, long subKind);

    // The initial choice of the list's model, if it is on this page's device.
    virtual bool GetInitialName(StringC& name) const = 0;
    // ENTER on a row: the list's controller takes the selected row.
    virtual void OnRowAccepted() = 0;

private:
    void OnListEvent(unsigned short event, unsigned long param);

    OBS::ObserverC m_observer;
    eDevicesT m_device;
};

} // namespace WYM
