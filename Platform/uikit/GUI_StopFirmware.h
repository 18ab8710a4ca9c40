#pragma once
// The handler through which the screens switch the system off.
//
// Decisions of this toolkit:
// - IsStopAllowed: a stop may run while no modal box is open and every
//   running application agrees to close (ConfirmClose(false)).
// - PrepareForStop closes the running applications from the top with
//   EC_KEY_QUIT without asking (their close hooks run); an application that
//   refuses is deleted all the same.
namespace GUI {

class StopFirmwareI {
public:
    virtual ~StopFirmwareI() = default;

    bool IsStopAllowed();
    virtual void StopFirmware(bool force) = 0;

    static void PrepareForStop();
};

} // namespace GUI
