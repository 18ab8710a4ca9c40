#pragma once
// The framework's device status page: the first three lines of the status
// pages of a port's device (phone, radio), which the system fills and
// follows with lines of its own: the device, its type and the port.
//
// Decisions of this stand-in:
// - The base makes all three lines (ABL_ReadOnlyLinesPage.h): device and
//   type are string lines, the port an integer line; labels "Device",
//   "Type", "Port".
// - The page is an observer (OBS::CommandC) for the system's refresh
//   timers and a model handler for pages that show a model.
#include "appframe/ABL_ReadOnlyLinesPage.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class StatusDeviceDlgC : public OBS::CommandC, public ReadOnlyLinesPageC, public GUI::ModelHandlerC {
public:
    enum BaseLineT : unsigned { LINE_DEVICE = 1, LINE_TYPE = 2, LINE_PORT = 3 };

    StatusDeviceDlgC();

    void SetPortNumber(long port);
};

} // namespace ABL
