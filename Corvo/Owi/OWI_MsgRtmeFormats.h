#pragma once
// What the real-time link request and its report messages share: the
// format codes and the link format and variant each stands for (the CMR
// variant, the RTCM 2.x message set, or the RTCM 3 output flag).
#include "Qcf/QCF_RtmeConfig.h"

#include <cstdint>
#include <optional>

namespace OWI {

struct RtmeFormatT {
    uint8_t code;
    uint8_t format;  // QCF::RtmeFormatT
    uint8_t variant; // CMR variant, RTCM 2.x message set or RTCM 3 flag; 0 for format 3
};

// The link format of a code; none for a code outside the table.
std::optional<RtmeFormatT> rtmeFormatOfCode(uint8_t code);
// The code of a link's format and variant; none when the table has none.
std::optional<uint8_t> rtmeCodeOf(uint8_t format, uint8_t variant);

// Which fields of an output link the rate codes 1 to 4 and the options 1
// and 2 of a format code stand for (null: the code has no such byte).
struct RtmeRateSlotsT {
    static constexpr unsigned RATES = 4;
    static constexpr unsigned OPTIONS = 2;
    uint8_t codes[2]; // the format codes the row serves
    uint32_t QCF::RtmeOutConfigItemC::* rates[RATES];
    uint8_t QCF::RtmeOutConfigItemC::* options[OPTIONS];
};
// Null for a format code without rates.
const RtmeRateSlotsT* rtmeRateSlotsOf(uint8_t code);

} // namespace OWI
