#pragma once
// The radio that takes short text commands: it is called into its command
// state with "RCM" (answering "MNO=3"), answers a command with "END" and
// leaves the command state on "CDL".
#include "Cdv/Cdv_Com/CDV_COM_RadioBase.h"

namespace CDV::COM {

class ATRXM500ControllerC : public RadioBaseC {
public:
    explicit ATRXM500ControllerC(InBetweenPortC* port) : RadioBaseC(port) {}

    // RC_NA without a serial port behind the device's port; otherwise the
    // command's answer: RC_OK for "END", RC_TIME_OUT without it.
    [[nodiscard]] long command(unsigned char* text, unsigned short length) override;
    [[nodiscard]] long setChannel(short channel) override;
    // The radio cannot say: RC_NA.
    [[nodiscard]] long getChannel(short& channel) override;
};

} // namespace CDV::COM
