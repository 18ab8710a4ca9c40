/*
 * Translates between the format codes of the link messages and the format and variant in the
 * configuration, and finds the output link fields that hold a code's rates and options. Both
 * directions search the same table, so they cannot disagree. A miss gives an empty result or null,
 * never a default.
 */
#include "Owi/OWI_MsgRtmeFormats.h"

#include "Qcf/QCF_RtmeConfig.h"

namespace OWI {

namespace {

// Each row is code, format, variant. The first match wins, so codes and format-variant pairs must
// stay unique. RTCM 2 message set 4, for example, becomes code 7, and code 7 leads back to it.
constexpr RtmeFormatT FORMATS[] = {
    {9, QCF::FORMAT_CMR, 0},    {0, QCF::FORMAT_CMR, 1},    {12, QCF::FORMAT_CMR, 2},
    {3, QCF::FORMAT_RTCM2, 1},  {5, QCF::FORMAT_RTCM2, 2},  {7, QCF::FORMAT_RTCM2, 4},
    {8, QCF::FORMAT_RTCM2, 8},  {10, QCF::FORMAT_RTCM2, 5}, {11, QCF::FORMAT_RTCM2, 9},
    {13, QCF::FORMAT_RTCM3, 1}, {15, QCF::FORMAT_RTCM3, 0}, {14, QCF::FORMAT_SBAS, 0},
};

using QCF::RtmeOutConfigItemC;
// Fills the second key of rows that serve one code, so it must not become a real format code.
constexpr uint8_t NO_CODE = 255;

// The position in a row is the rate number in the message, so the order matters: the RTCM 2
// coordinate rate is the third rate for code 3 but the second for code 7. Code 14 has no row.
constexpr RtmeRateSlotsT RATE_SLOTS[] = {
    {{0, 9},
     {&RtmeOutConfigItemC::m_ulCmrDataRate, &RtmeOutConfigItemC::m_ulCmrCoordRate,
      &RtmeOutConfigItemC::m_ulCmrInfoRate, nullptr},
     {nullptr, nullptr}},
    {{12, NO_CODE}, {&RtmeOutConfigItemC::m_ulCmrDataRate, nullptr, nullptr, nullptr}, {nullptr, nullptr}},
    {{3, NO_CODE},
     {&RtmeOutConfigItemC::m_ulRtcm2Rate1And9, &RtmeOutConfigItemC::m_ulRtcm2Rate2,
      &RtmeOutConfigItemC::m_ulRtcm2CoordRate, nullptr},
     {&RtmeOutConfigItemC::m_ucRtcm2Rate2Repeat, nullptr}},
    {{5, NO_CODE},
     {&RtmeOutConfigItemC::m_ulRtcm2Rate1And9, &RtmeOutConfigItemC::m_ulRtcm2Rate2,
      &RtmeOutConfigItemC::m_ulRtcm2CoordRate, nullptr},
     {&RtmeOutConfigItemC::m_ucRtcm2Rate2Repeat, &RtmeOutConfigItemC::m_ucRtcm2SatsInMsg9}},
    {{7, 8},
     {&RtmeOutConfigItemC::m_ulRtcm2Rate18To21, &RtmeOutConfigItemC::m_ulRtcm2CoordRate, nullptr, nullptr},
     {nullptr, nullptr}},
    {{10, 11},
     {&RtmeOutConfigItemC::m_ulRtcm2Rate1And9, &RtmeOutConfigItemC::m_ulRtcm2Rate2,
      &RtmeOutConfigItemC::m_ulRtcm2Rate18To21, &RtmeOutConfigItemC::m_ulRtcm2CoordRate},
     {&RtmeOutConfigItemC::m_ucRtcm2Rate2Repeat, nullptr}},
    {{13, 15},
     {&RtmeOutConfigItemC::m_ulRtcm3DataRate, &RtmeOutConfigItemC::m_ulRtcm3CoordRate,
      &RtmeOutConfigItemC::m_ulRtcm3InfoRate, nullptr},
     {nullptr, nullptr}},
};

} // namespace

const RtmeRateSlotsT* rtmeRateSlotsOf(uint8_t code)
{
    for (const RtmeRateSlotsT& row : RATE_SLOTS) {
        if (row.codes[0] == code || row.codes[1] == code) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<RtmeFormatT> rtmeFormatOfCode(uint8_t code)
{
    for (const RtmeFormatT& f : FORMATS) {
        if (f.code == code) {
            return f;
        }
    }
    return std::nullopt;
}

std::optional<uint8_t> rtmeCodeOf(uint8_t format, uint8_t variant)
{
    for (const RtmeFormatT& f : FORMATS) {
        // SBAS matches whatever variant is passed. Other formats need an exact pair, so CMR
        // variant 3 finds no code.
        if (f.format == format && (f.variant == variant || format == QCF::FORMAT_SBAS)) {
            return f.code;
        }
    }
    return std::nullopt;
}

} // namespace OWI
