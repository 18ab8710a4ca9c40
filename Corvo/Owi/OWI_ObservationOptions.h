#pragma once
// The observation options kept in the receiver's NV-RAM user data: one byte
// each, read by the observation message, its poll and the settings requests.
#include <cstdint>

namespace QSS::HAL {
class CorvoNvRamControllerC;
}

namespace OWI {

// Whether observations carry Doppler (1) or not.
constexpr unsigned char OUTPUT_OPTION_BLOCK = 0;
// The preprocessing (smoothing) mode of the observations.
constexpr unsigned char PREPROCESSING_BLOCK = 1;

// One byte of NV-RAM user data; without NV-RAM the default. A block that is
// missing or not one byte long is written back with its default (a failed
// write-back is told on stderr, the default is answered either way).
uint8_t userDataByte(QSS::HAL::CorvoNvRamControllerC* nvram, unsigned char block, uint8_t fallback);

} // namespace OWI
