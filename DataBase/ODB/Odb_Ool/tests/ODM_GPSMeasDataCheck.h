#pragma once
// GNSS measurement data for the tests of the data containers: a value with
// a time, an antenna height, the static flag and two side offsets, and the
// field-by-field comparison of two values.
#include "SDI_GPSMeasData.h"

#include <cstdint>

namespace OdmTest {

[[nodiscard]] SDI::GPSMeasDataImplC occupationData(std::uint16_t week, float antennaHeight);
void expectSameGPSMeasData(const SDI::GPSMeasDataImplC& expected, const SDI::GPSMeasDataImplC& actual);

}  // namespace OdmTest
