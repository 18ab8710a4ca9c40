#pragma once
// The GPS navigation-message parity equations: for each data bit d1..d24 the
// parity bits it enters (bit 0 = D25 ... bit 5 = D30), and the terms of the
// previous word's D29* and D30*.
namespace CIO::RTCM2 {

constexpr unsigned char c_parityTerms[24] = {0x15, 0x0B, 0x37, 0x0E, 0x3D, 0x3B, 0x16, 0x2C,
                                             0x38, 0x31, 0x23, 0x07, 0x2F, 0x1F, 0x3E, 0x1C,
                                             0x19, 0x13, 0x26, 0x0D, 0x1A, 0x34, 0x29, 0x32};
constexpr unsigned D29_STAR_TERMS = 0x25; // D25, D27, D30
constexpr unsigned D30_STAR_TERMS = 0x1A; // D26, D28, D29

} // namespace CIO::RTCM2
