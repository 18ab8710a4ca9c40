#pragma once
// The stop handler the screens switch the system off through
// (GUI::SubSystemC::GetStopFirmwareHandler): the survey closes for good, the
// wake-up survey at a session's end.
//
// A stop that is not forced runs only when the toolkit allows it (no box
// open, every application agrees to close); otherwise the message line says
// so (4211) and the system keeps running. A stop closes the applications,
// compacts the job storage's code lists and global transformation set and
// then asks the firmware to shut down; everything but the shut-down itself
// runs on the caller's thread.
#include "uikit/GUI_StopFirmware.h"

class StopFirmwareC : public GUI::StopFirmwareI {
public:
    static constexpr unsigned short TOK_STOP_NOT_ALLOWED = 4211;

    void StopFirmware(bool force) override;
};
