#pragma once
// The class of the physical port a controller talks through. Bit 2: the
// port takes serial settings; bit 3: it takes USB settings.
#include <cstdint>

namespace BSS::BIO {

enum CtrlClassTypeT : uint32_t {
    CTRL_CLASS_NONE = 0,
    CTRL_CLASS_SIO = 2,
    CTRL_CLASS_RS232 = 4, // serial with a switchable baud rate
    CTRL_CLASS_USB = 8,
};

} // namespace BSS::BIO
