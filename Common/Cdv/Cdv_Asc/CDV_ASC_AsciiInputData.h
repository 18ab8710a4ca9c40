#pragma once
// One line of an ASCII input that matched the user's patterns, as handed to
// the device data controller.
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"

namespace CDV::ASC {

struct AsciiInputDataT {
    static constexpr unsigned PATTERN_COUNT = 4;
    static constexpr unsigned TEXT_SIZE = 256;

    unsigned char anyMatch;
    unsigned char matched[PATTERN_COUNT];
    char text[PATTERN_COUNT][TEXT_SIZE];
    unsigned short source; // port number of the ASCII input
    BSS::TIM::GpsTimeC time;
};

} // namespace CDV::ASC
