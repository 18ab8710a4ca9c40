#pragma once
// The host's screen window as the toolkit sees it. The toolkit calls it from
// any thread; the host hands each call over to its own UI thread.
namespace GUI {

// User messages of the screen window (offsets above the host's first user
// message number). The toolkit posts only UM_SYSTEM_OFF; the host sends the
// other two to itself.
enum SimUserMessageT : unsigned {
    UM_START_FIRMWARE = 4, // start the firmware
    UM_OFF_KEY = 5,        // send the OFF key to the toolkit
    UM_SYSTEM_OFF = 6,     // the system has been switched off
};

class SimWindowI {
public:
    // Posts user message `offset`; returns at once.
    virtual void postUserMessage(unsigned offset) = 0;
    // The frame buffer changed: the window is to show it again.
    virtual void screenChanged() = 0;
    // One beep of the simulated controller.
    virtual void beep() = 0;

protected:
    ~SimWindowI() = default;
};

} // namespace GUI
