#pragma once
// The almanac file: version (2), data length n (at most 875) and the sum of
// the data bytes modulo 65536, then the data: the engine's almanac byte for
// byte (32 entries of 24 bytes, 72 bytes of global parameters) and its 35
// validity flags as bytes 0 or 1. Integers little-endian.
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"

namespace CDT {

class AlmanacFileC {
public:
    static constexpr unsigned char KIND = 156; // almanac files are listed and copied here
    static constexpr unsigned short VERSION = 2;
    static constexpr unsigned HEADER_SIZE = 8;
    static constexpr unsigned DATA_SIZE = sizeof(CDV::MEC::MeAlmanacT) + CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS;
    static_assert(DATA_SIZE == 875);

    using FlagsT = bool[CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS];

    AlmanacFileC() = delete;

    // RC_NA when the file cannot be opened; RC_NOTOK for a wrong version,
    // a length above 875, missing data or a checksum that does not match.
    // A shorter almanac leaves the rest zero.
    [[nodiscard]] static long read(const char* path, CDV::MEC::MeAlmanacT& almanac, FlagsT& flags);
    // A full almanac; RC_NOTOK when the file cannot be written.
    [[nodiscard]] static long write(const char* path, const CDV::MEC::MeAlmanacT& almanac, const FlagsT& flags);
};

} // namespace CDT
