/*
 * Tests the data records for GNSS measurements, instruments and total stations. Many parts are
 * optional and are guarded by mask or status bits: a setter marks its part as present, and a
 * getter returns false when the mark is missing. The tests also reach through GetImpl to prepare
 * raw fields, then read them back through the public handles and their copies.
 */
#include "SDI_GPSMeasData.h"
#include "SDI_InstrumentInfo.h"
#include "SDI_RexaData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GnssAnnotations, AntennaHeightAndDops)
{
    struct Case {
        float height;
        bool vertical;
        float offset;
        float expected;
    };
    // A slant height is reduced by Pythagoras: the root of 1.5² - 0.9² = 1.44 is 1.2. A slant of
    // 0.5 is shorter than the offset and has no real root, so it comes back unchanged, as does a
    // height marked vertical.
    const Case cases[] = {{1.5f, false, 0.9f, 1.2f}, {0.5f, false, 0.9f, 0.5f}, {1.5f, true, 0.9f, 1.5f}};
    for (const auto& c : cases) {
        SDI::GPSAntHeightC h;
        h.SetHeight(c.height, c.vertical);
        h.SetHorzOffset(c.offset);
        EXPECT_NEAR(h.GetVertAntHeight(), c.expected, 1e-6f);
    }

    SDI::GPSDOPsC dops;
    EXPECT_EQ(dops.GetHDOP(), -1.0);
    EXPECT_EQ(dops.GetPDOP(), -1.0);
    EXPECT_EQ(dops.GetGDOP(), -1.0);
    // The raw fields count tenths, so 12 and 16 mean 1.2 and 1.6, and PDOP is the root of 1.44 +
    // 2.56, which is 2.
    dops.GetImpl()->hdop = 12;
    dops.GetImpl()->vdop = 16;
    EXPECT_DOUBLE_EQ(dops.GetPDOP(), 2.0);
    // GDOP also needs the time part. It stays at -1 until that is set, and a stored 0 counts as a
    // known value.
    EXPECT_EQ(dops.GetGDOP(), -1.0);
    dops.GetImpl()->tdop = 0;
    EXPECT_DOUBLE_EQ(dops.GetGDOP(), 2.0);
    EXPECT_NEAR(dops.GetHDOP(), 1.2, 1e-12);
}

TEST(GnssAnnotations, OptionalPartsFollowTheirMaskBits)
{
    SDI::GPSMeasDataImplC m;
    SDI::VelocityC v(9, 9, 9);
    EXPECT_FALSE(m.getVelocity(v));
    // A failed getter leaves the output argument as it was, so callers must check the result.
    EXPECT_EQ(v.get(0), 9.0);

    const short offsets[5] = {1, 2, 3, 4, 5};
    // Of the five values only two are kept, and reading an index past them gives 0.
    m.setSideOffsets(offsets, 5);
    EXPECT_EQ(m.getNumSideOffsets(), 2);
    EXPECT_EQ(m.getSideOffset(1), 2);
    EXPECT_EQ(m.getSideOffset(2), 0);

    m.setVelocity(SDI::VelocityC(1, 2, 3));
    m.setSatInfo(7, 5);
    m.setStaticFlag();
    m.referenceEntryCount = 1;
    m.referenceEntry[0] = 42;
    // This entry lies beyond the count of 1. The copy below must still carry it, which shows that
    // the array is copied whole and not just up to the count.
    m.referenceEntry[1] = 0xDEADBEEF;

    SDI::GPSMeasDataC handle;
    *handle.GetImpl() = m;
    SDI::GPSMeasDataC copy(handle);
    SDI::VelocityC out;
    EXPECT_TRUE(copy.GetVelocity(out));
    EXPECT_EQ(out.get(2), 3.0);
    unsigned char a = 0;
    unsigned char b = 0;
    EXPECT_TRUE(copy.GetSatInfo(a, b));
    EXPECT_EQ(a + b, 12);
    EXPECT_TRUE(copy.IsStatic());
    EXPECT_FALSE(copy.IsPredicted());
    EXPECT_EQ(copy.GetImpl()->referenceEntry[1], 0xDEADBEEFu);
    unsigned short ci = 0;
    EXPECT_FALSE(copy.GetConfIndic(ci));

    SDI::GPSAntHeightC h;
    h.SetHeight(2.0f, true);
    copy.SetAntHeight(h);
    SDI::GPSAntHeightC back;
    EXPECT_TRUE(copy.GetAntHeight(back));
    EXPECT_EQ(back.GetVertAntHeight(), 2.0f);
}

TEST(GnssAnnotations, ReferenceStationPartsNeedTheirStatusBits)
{
    SDI::GPSRefStationDataC ref;
    SDI::CoordinateReferenceSystemC crs;
    SDI::CoordinatePointC coords(1, 1, 1);
    EXPECT_FALSE(ref.GetCRS(crs));
    EXPECT_FALSE(ref.GetCoords(coords));
    // With no status bits set the argument keeps its own value.
    EXPECT_EQ(coords.GetOrd1(), 1.0);

    // The raw coordinates are only visible because this bit is set with them; the antenna height
    // stays absent.
    ref.GetImpl()->status = SDI::GPSRefStationDataImplC::kHasCoords;
    ref.GetImpl()->coords.setOrd2(5.0);
    EXPECT_TRUE(ref.HasCoords());
    EXPECT_FALSE(ref.HasAntHeight());
    EXPECT_TRUE(ref.GetCoords(coords));
    EXPECT_EQ(coords.GetOrd2(), 5.0);
}

TEST(InstrumentInfo, TextsNamesAndEquality)
{
    SDI::InstrumentInfoDataC a;
    SDI::InstrumentInfoDataC b;
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_STREQ(a.GetInstrumentType(), "");

    // The name has 17 characters, more than the field takes, and is refused whole instead of being
    // cut.
    a.SetInstrumentName(u"ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(a.GetInstrumentName()[0], 0);
    // A null text is stored as an empty one, so the getter still returns a valid pointer.
    a.SetInstrumentType(nullptr);
    ASSERT_NE(a.GetInstrumentType(), nullptr);
    EXPECT_STREQ(a.GetInstrumentType(), "");

    a.GetImpl()->modifyInstrumentInfoStatus(0x2, 0);
    // The first argument is set before the second is cleared: (0x2 | 0x5) without 0x1 is 0x6. The
    // other order would give 0x7.
    a.ModifyInstrumentInfoStatus(0x5, 0x1);
    EXPECT_EQ(a.GetInstrumentInfoStatus(), 0x6u);

    SDI::InstrumentInfoDataC c(u"TS", 0, "type", "fam", "123", "E1", 1.0f, 1, 2, 3, 4);
    SDI::InstrumentInfoDataC d(c);
    EXPECT_TRUE(c.IsEqual(d));
    d.SetEDMSerialNum("E2");
    EXPECT_FALSE(c.IsEqual(d));
    // Restores the serial number so that it no longer decides the next comparison.
    d.SetEDMSerialNum("E1");
    d.SetAngleAccuracy(1.0f + std::ldexp(1.0f, -24));
    EXPECT_TRUE(c.IsEqual(d));
    EXPECT_EQ(d.GetQuickfindFwVersion(), 4u);
}

TEST(TotalStationRecords, DefaultsStatusAndEquality)
{
    SDI::RexaCorrectionDataC corr;
    EXPECT_EQ(corr.GetScaleFactorCentralMeridian(), 1.0);
    EXPECT_EQ(corr.GetPressure(), 0.0);
    EXPECT_EQ(SDI::RexaCorrectionDataC::ConvertScaleFactorToPPM(1.0), 0.0);
    // The scale factor is 1 plus the ppm value times 1e-6, here 1 - 0.0000125.
    EXPECT_DOUBLE_EQ(SDI::RexaCorrectionDataC::ConvertPPMToScaleFactor(-12.5), 0.9999875);

    SDI::RexaMeasDataC meas;
    meas.SetReflectorName(u"ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(meas.GetReflectorName()[0], 0);
    meas.ModifyMeasurementStatus(0x3, 0);
    meas.ModifyMeasurementStatus(0x10, 0);
    meas.ModifyMeasurementStatus(0, 0x10);
    EXPECT_EQ(meas.GetMeasurementStatus(), 0x3u);
    // A bit that is named in both arguments ends up cleared, so the status remains 0x3.
    meas.ModifyMeasurementStatus(0x10, 0x10);
    EXPECT_EQ(meas.GetMeasurementStatus(), 0x3u);

    SDI::RexaMeasDataC other(meas);
    EXPECT_TRUE(meas.IsEqual(other));
    other.SetFaceKind(SDI::RexaMeasDataC::FaceKindT{1});
    EXPECT_FALSE(meas.IsEqual(other));

    SDI::RexaCalibrationDataC cal;
    cal.SetHzCollimationError(0.001);
    SDI::RexaCalibrationDataC cal2(cal);
    // One representable step apart still counts as equal, unlike the change of the other error
    // below.
    cal2.SetHzCollimationError(std::nextafter(0.001, 1.0));
    EXPECT_TRUE(cal.IsEqual(cal2));
    cal2.SetTiltingAxisError(1e-3);
    EXPECT_FALSE(cal.IsEqual(cal2));

    // The three source kinds differ so that swapped arguments would be noticed; the last one
    // belongs to the instrument height.
    const SDI::RexaSetupDataC setup(1.0, 0x4, 2, 0.1, 0.2, 0.3, 0.4, 1.5f, 0.01f, 0.02f,
                                    SDI::RexaSetupDataC::DataSourceKindT{1}, SDI::RexaSetupDataC::DataSourceKindT{2},
                                    SDI::RexaSetupDataC::DataSourceKindT{3});
    EXPECT_EQ(setup.GetSetupStatus(), 0x4u);
    EXPECT_EQ(setup.GetSetupMethod(), 2);
    EXPECT_EQ(setup.GetInstrHeightSource(), 3);
    EXPECT_FLOAT_EQ(setup.GetInstrumentHeight(), 1.5f);
}

} // namespace
