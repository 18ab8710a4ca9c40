#pragma once
// Messages of the measurement engine made from RINEX files, as a real
// engine would send them: the measurement message (0x0D) of one epoch, the
// phase of each signal and the code as an offset from it, and the
// navigation record message (0x88) of one broadcast ephemeris.
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace CDV::MEC::TEST {

constexpr uint8_t MEASUREMENT_TIME_STATUS = 100;
constexpr float MEASUREMENT_CN0 = 45.25f;
constexpr uint8_t MEASUREMENT_QUALITY = 0x53;
// The lock flag of an epoch's status byte, sent as the message's lock flag.
constexpr uint8_t EPOCH_LOCKED = 0x02;

// The whole cycles taken off one satellite's signal, by PRN and signal.
using AmbiguityKeyT = std::pair<unsigned, unsigned>;

inline double wavelengthOf(const POS_OBS_CHANNEL& c)
{
    return POS_ChannelSignal(c) == POS_SIG_L2 ? 299792458.0 / 1227.60e6 : 299792458.0 / 1575.42e6;
}

// The file's arbitrary whole-cycle phase is moved near the code at each
// satellite's first epoch (`ambiguities` keeps the shift); the engine holds
// lock when the epoch's lock flag is set.
inline std::vector<unsigned char> measurementFrame(const POS_OBSERVATION& o,
                                                   std::map<AmbiguityKeyT, double>& ambiguities,
                                                   uint8_t timeKind = 0)
{
    CIO::QX2::TEST::BodyC b;
    const uint8_t lock = (o.status & EPOCH_LOCKED) != 0 ? CIO::QX2::MSG0D_FLAG_LOCK : 0;
    b.u8(13).u8(23).u8(CIO::QX2::MSG0D_FLAG_DOPPLER | lock | timeKind << 3);
    b.u32(o.time.getMilliseconds()).u16(o.time.getWeek()).u8(MEASUREMENT_TIME_STATUS);
    for (const POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn == 0) {
            continue;
        }
        const double lambda = wavelengthOf(c);
        const unsigned kind = POS_ChannelSignal(c);
        auto [it, fresh] = ambiguities.try_emplace({c.uiPrn, kind}, 0.0);
        if (fresh) {
            it->second = std::round(c.phase - c.range / lambda);
        }
        const double phase = c.phase - it->second;
        double whole = std::floor(phase);
        long fraction = std::lround((phase - whole) * 65536.0);
        if (fraction == 65536) {
            whole += 1;
            fraction = 0;
        }
        const double sent = whole + fraction / 65536.0;
        const long offset = std::lround((c.range / lambda - sent) * 32.0);
        const uint32_t status = c.chan | kind << 5 | 0x80u | 1u << 25 | ((c.flags & 1) ? 1u << 10 : 0);
        b.u32(status).u8(c.uiPrn).f32(MEASUREMENT_CN0).u8(MEASUREMENT_QUALITY).u8(0).u32(static_cast<uint32_t>(whole));
        b.u16(static_cast<unsigned>(fraction)).u16(static_cast<uint16_t>(static_cast<int16_t>(offset)));
        b.u32(static_cast<uint32_t>(CIO::QX2::MSG0D_NO_DOPPLER));
    }
    return b.frame(0x0D);
}

// The ephemeris record of message 0x88 (with its three extension bytes).
inline std::vector<unsigned char> ephemerisFrame(const POS_SAT_EPHEMERIS& e)
{
    CIO::QX2::TEST::BodyC b;
    b.u8(CIO::QX2::MSG88_EXTENSION | CIO::QX2::MSG88_EPHEMERIS).u8(e.prn).u8(e.valid);
    b.u16(static_cast<uint16_t>(e.health)).u16(e.week).u16(e.iodc);
    for (uint16_t word : e.producer) {
        b.u16(word);
    }
    b.u16(static_cast<uint16_t>(e.iode)).f32(e.tgd).f64(e.m0).f32(e.delta_n);
    for (double value : {e.e, e.sqrt_a, e.omega0, e.i0, e.omega}) {
        b.f64(value);
    }
    for (float value : {e.omega_dot, e.idot, e.cuc, e.cus, e.crc, e.crs, e.cic, e.cis}) {
        b.f32(value);
    }
    b.u32(e.toe).u32(e.toc).f32(e.af0).f32(e.af1).f32(e.af2).u8(0).u8(0).u8(0);
    return b.frame(0x88);
}

} // namespace CDV::MEC::TEST
