// Conversions between the engine's flat records and the system's values.
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Csc/CSC_LocalUtilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CSC::convertPointToPositionAndMeas;

// The order of the bit tests matters: 0x08 with 0x04 gives class 35, subclass 4, while 0x04 alone
// gives 35 and 2, so 0x08 has to be looked at first. No bits at all, or only the unrecognised
// 0x20, fall through to class 45, subclass 0.
TEST(LocalUtilities, SolutionBitsGiveTheCoordinateClassFirstMatchWinning)
{
    struct CaseT {
        uint8_t solution;
        int32_t coordClass;
        int32_t subClass;
    };
    const CaseT cases[] = {
        {0x08 | 0x04, 35, 4}, {0x04, 35, 2}, {0x02, 40, 2}, {0x10, 15, 10}, {0x00, 45, 0}, {0x20, 45, 0},
    };
    for (const CaseT& c : cases) {
        // Zeroing the point leaves its validity words clear, so the class can only come from the
        // solution bits.
        POS_POINT p{};
        p.solution = c.solution;
        POS::PositionC position;
        // The measurement argument is optional; null asks for the position alone.
        convertPointToPositionAndMeas(p, position, nullptr);
        EXPECT_EQ(static_cast<int32_t>(position.getCoordinateClass()), c.coordClass) << int(c.solution);
        EXPECT_EQ(static_cast<int32_t>(position.getCoordinateSubClass()), c.subClass) << int(c.solution);
    }
}

TEST(LocalUtilities, PositionOfClass40RoundTripsThroughAPointWithoutExplicitClass)
{
    POS::PositionC position;
    position.setCRS(ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{2},
                                                    ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                    ODM::CoordinateReferenceSystemC::HeightKindT{1}));
    position.setCoords(ODM::CoordinatePointC(0.8, 0.2, 312.5));
    position.setCoordinateClass(ODM::PositionC::CoordinateClassEnumT{40});
    POS_POINT point{};
    CSC::convertPositionToPoint(position, point);
    EXPECT_EQ(point.solution, 2);
    EXPECT_EQ(point.status, 0x0C00);
    EXPECT_TRUE(point.valid1 & POS_V1_COORDS);
    EXPECT_DOUBLE_EQ(point.coords.c[2], 312.5);

    // With this word cleared, the way back has to derive the class from the solution bits:
    // solution 2 gives class 40.
    point.valid4 = 0; // without the explicit class
    POS::PositionC back;
    convertPointToPositionAndMeas(point, back, nullptr);
    EXPECT_EQ(static_cast<int32_t>(back.getCoordinateClass()), 40);
    // The subclass was never set on the original position; the 2 comes from the solution bits, as
    // in the table of the test above.
    EXPECT_EQ(static_cast<int32_t>(back.getCoordinateSubClass()), 2);
}

TEST(LocalUtilities, QualityWithoutHeightKeepsOnlyThePlane)
{
    // The fourth value, 2e9, lands in q13 and is far too large for a real cofactor, which marks
    // the height part as absent.
    POS_PNT_ERR err{0.5f, 1.0f, 0.1f, 2e9f, 2.0f, 0.2f, 3.0f};
    ODM::CoordinateQualityC q;
    CSC::convertPosQualityToQuality(err, q);
    EXPECT_EQ(q.getStatus(), 3u);
    EXPECT_FLOAT_EQ(q.getMeanError(), 0.5f);
    EXPECT_FLOAT_EQ(q.getQMatrix().getElem22(), 2.0f);
    EXPECT_FLOAT_EQ(q.getQMatrix().getElem13(), 0.0f);
    // q33 was given as 3.0 but is dropped along with q13, so no height figure remains without its
    // covariance.
    EXPECT_FLOAT_EQ(q.getQMatrix().getElem33(), 0.0f);
    // A plausible q13 brings the height part back, and the status goes from 3 to 7, gaining the
    // bit of value 4.
    err.q13 = 0.3f;
    CSC::convertPosQualityToQuality(err, q);
    EXPECT_EQ(q.getStatus(), 7u);
}

TEST(LocalUtilities, MeasurementAnnotationCarriesThePointsFigures)
{
    POS_POINT p{};
    // The second figure is in milliseconds: 518400000 is six days of 86400000 each.
    p.epoch_time = POS_GPS_TIME(1316, 518400000);
    p.num_extra = 1;
    p.extra_word = 759;
    p.valid1 = POS_V1_ANT_HEIGHT | 0x40;
    p.ant_height = 1.5f;
    // Kind 1 must come back as a height that is not vertical.
    p.ant_height_kind = 1;
    p.side_offset[0] = 12;
    p.side_offset[1] = -3;
    p.valid3 = POS_V3_STATIC | 0x80 | 0x04;
    p.static_flag = 1;
    p.static_count = 7;
    // The satellite counts are the numbers of set bits: 0x0F0F has eight and 0x0003 has two.
    p.sats_mask_l1 = 0x0F0F;
    p.sats_mask_l2 = 0x0003;
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    convertPointToPositionAndMeas(p, position, &meas);
    EXPECT_EQ(meas.time.getMilliseconds(), 518400000u);
    EXPECT_EQ(meas.referenceEntryCount, 1);
    EXPECT_EQ(meas.referenceEntry[0], 759u);
    EXPECT_TRUE(meas.isStatic());
    SDI::GPSAntHeightImplC h;
    ASSERT_TRUE(meas.getAntHeight(h));
    EXPECT_FLOAT_EQ(h.height, 1.5f);
    EXPECT_FALSE(h.vertical);
    ASSERT_EQ(meas.getNumSideOffsets(), 2);
    // Only the first side offset changes sign on the way, 12 becoming -12; the second keeps its
    // -3.
    EXPECT_EQ(meas.getSideOffset(0), -12);
    EXPECT_EQ(meas.getSideOffset(1), -3);
    unsigned short conf = 1;
    EXPECT_TRUE(meas.getConfIndic(conf));
    EXPECT_EQ(meas.m_ulStaticCount, 7u);
    EXPECT_EQ(meas.getNumSatsUsedL1(), 8);
    EXPECT_EQ(meas.getNumSatsUsedL2(), 2);
}

TEST(LocalUtilities, AntennaTablesAreCutToTheEnginesSize)
{
    CDT::FIL::AntennaT antenna;
    antenna.header.flags = CDT::FIL::AntennaHeaderT::PC_CORRECTION;
    antenna.header.creator = 1;
    antenna.header.type = 5;
    antenna.phaseCenter.flags = CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET | CDT::FIL::AntennaPhaseCenterT::GRID_AZIMUTH_STEPS;
    antenna.phaseCenter.constOffset.offset[0] = 0.07f;
    // A 40 by 20 table is larger than the engine's 37 by 19, so both dimensions get cut.
    antenna.phaseCenter.variations.azimuths = 40;
    antenna.phaseCenter.variations.elevations = 20;
    // Indices 36 and 18 address the last row and column that survive the cut, so an off-by-one
    // there would lose this value.
    antenna.phaseCenter.variations.values[1][36][18] = 33;
    POS_ANT_INFO info{};
    CSC::convertAntennaToPosAntenna(antenna, info);
    EXPECT_EQ(info.pcv_rows, 37);
    EXPECT_EQ(info.pcv_cols, 19);
    EXPECT_EQ(info.pcv[1][36][18], 33);
    EXPECT_EQ(info.flags, 0x01 | 0x02 | 0x04); // dual frequency: L2 tables too
    EXPECT_FLOAT_EQ(info.l1_pco_up, 0.07f);

    CDT::FIL::AntennaT back;
    CSC::convertPosAntennaToAntenna(info, back);
    EXPECT_TRUE(back.header.isAvailablePCCorrection());
    // The cut is permanent: converting back gives 37 azimuths, not the original 40.
    EXPECT_EQ(back.phaseCenter.variations.azimuths, 37);
    EXPECT_EQ(back.phaseCenter.variations.values[1][36][18], 33);
    EXPECT_FLOAT_EQ(back.phaseCenter.constOffset.offset[0], 0.07f);

    antenna.header.type = 22; // reported, left cleared
    // info still holds the first conversion's values, so the call must actively reset the type for
    // a code it does not know.
    CSC::convertAntennaToPosAntenna(antenna, info);
    EXPECT_EQ(info.type, 0);
}

TEST(LocalUtilities, ReceiverCodesMapBothWaysAndUnknownCodesGiveZero)
{
    // Getting each of the 18 codes back unchanged also proves that no two of them share an engine
    // code.
    for (unsigned char system = 1; system <= 18; ++system) {
        unsigned char engine = 0, back = 0;
        CSC::convertRcvTypeToPosRcvType(system, engine);
        EXPECT_NE(engine, 0);
        CSC::convertPosRcvTypeToRcvType(engine, back);
        EXPECT_EQ(back, system);
    }
    // 99 is neither a valid result nor the expected 0, so the check shows that an unknown code
    // really writes to the output.
    unsigned char code = 99;
    CSC::convertPosRcvTypeToRcvType(10, code);
    EXPECT_EQ(code, 0);
    CSC::convertRcvTypeToPosRcvType(19, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(CSC::convertPosRefModeToRefMode(3), 2);
}

// The kind bits of a reference point's flags name the coordinate type; the
// undefined kind 3 is reported and leaves the caller's type as it was.
TEST(LocalUtilities, CoordinateFlagsGiveTheCoordinateTypeAndKindThreeIsReported)
{
    struct CaseT {
        unsigned char flags;
        unsigned char type; // 9: left as it was
    };
    // Only the two lowest bits decide: 0x06 is 4 + 2 and gives type 2, 0x09 is 8 + 1 and gives 1,
    // 0x0C has neither and gives 0. 0x0F has both, which is kind 3, so the type stays at 9.
    const CaseT cases[] = {
        {0x00, 0}, {0x01, 1}, {0x02, 2}, {0x06, 2}, {0x09, 1}, {0x0C, 0}, {0x03, 9}, {0x0F, 9},
    };
    for (const CaseT& c : cases) {
        unsigned char type = 9;
        // The report goes to standard output, so each case captures its own text and ends the
        // capture before the next one starts.
        testing::internal::CaptureStdout();
        CSC::convertPosCoordFlagsToCoordType(c.flags, type);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(type, c.type) << int(c.flags);
        // Comparing two truth values checks both directions: the message must appear for kind 3
        // and must be missing for the other kinds.
        EXPECT_EQ(printed.find("unknown coord-flag") != std::string::npos, c.type == 9) << int(c.flags);
    }
}

} // namespace
