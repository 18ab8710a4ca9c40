/*
 * Supplies the sample value and the comparison that the container tests share, so that a lost or
 * altered field shows up as a failed expectation in the calling test.
 */
#include "ODM_GPSMeasDataCheck.h"

#include <gtest/gtest.h>

namespace OdmTest {

SDI::GPSMeasDataImplC occupationData(std::uint16_t week, float antennaHeight)
{
    SDI::GPSMeasDataImplC data;
    data.time = SDI::GPSTimeC(week, 3600000u);
    data.setStaticFlag();
    SDI::GPSAntHeightImplC height;
    height.height = antennaHeight;
    data.setAntHeight(height);
    // One offset is negative so that a lost sign would show; the count passed below must match the
    // array.
    const short offsets[] = {12, -7};
    data.setSideOffsets(offsets, 2);
    return data;
}

void expectSameGPSMeasData(const SDI::GPSMeasDataImplC& expected, const SDI::GPSMeasDataImplC& actual)
{
    EXPECT_EQ(expected.time, actual.time);
    EXPECT_EQ(expected.flags, actual.flags);
    EXPECT_EQ(expected.availabilityMask, actual.availabilityMask);
    EXPECT_EQ(expected.antHeight.height, actual.antHeight.height);
    // A differing count ends this helper, so the loop does not ask for an offset that one side
    // lacks.
    ASSERT_EQ(expected.getNumSideOffsets(), actual.getNumSideOffsets());
    for (unsigned char i = 0; i < expected.getNumSideOffsets(); ++i) {
        EXPECT_EQ(expected.getSideOffset(i), actual.getSideOffset(i));
    }
}

}  // namespace OdmTest
