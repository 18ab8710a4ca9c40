// The base part of storing a measured point on real configuration sets: the
// antenna-height reduction and the coordinate-quality check of the active
// set, with the answers a user gives to the question it asks.
#include "GBL_Config.h"
#include "GblConfigSetFixture.h"
#include "GblMeasuringScreen.h"

#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GBL::ConfigC;

class GblMeasurementCQTest : public GBL::TEST::ConfigSetFixture {
protected:
    void SetUp() override
    {
        ConfigSetFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        ConfigC::Cleanup();
    }
    static void SetCQ(ConfigC::CQControlT control, double maximum)
    {
        CCF::ConfigSetProxyPtrT active;
        ConfigC* config = ConfigC::Instance();
        config->SetCQControl(control);
        config->SetCQMaximum(maximum);
        ASSERT_TRUE(config->Store(active));
    }
    // A WGS84 position at 500 m with the quality of an epoch: variances of
    // east, north and height (m²), flagged by `valid`.
    static SDI::PositionC Epoch(float q11, float q22, float q33, unsigned long valid)
    {
        using CrsT = SDI::CoordinateReferenceSystemC;
        SDI::PositionC position;
        position.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
        position.SetCoords(SDI::CoordinatePointC(0.8, 0.12, 500.0));
        SDI::QMatrixC q;
        q.SetElem11(q11);
        q.SetElem22(q22);
        q.SetElem33(q33);
        position.SetQuality(SDI::CoordinateQualityC(1.0f, q, valid));
        return position;
    }
    // The screen stopped with `position`, measured with a 1.5 m vertical
    // antenna; the static height is 1.8 m.
    void Stopped(const SDI::PositionC& position)
    {
        SDI::GPSMeasDataC meas;
        SDI::GPSAntHeightImplC measured;
        measured.height = 1.5f;
        meas.GetImpl()->setAntHeight(measured);
        SDI::GPSAntHeightC staticHeight;
        staticHeight.SetHeight(1.8f, true);
        m_screen.Model().SetStaticAntHeight(staticHeight);
        m_screen.Model().SetMeasData(meas);
        m_screen.Model().SetPosition(position);
        m_screen.Model().SetSurveyState(GBL::SS_Stopped);
    }

    GBL::TEST::MeasuringScreenC m_screen;
};

// A float epoch: 0.2 m east and north (cq = sqrt(0.04 + 0.04) = 0.283 m).
TEST_F(GblMeasurementCQTest, FloatEpochOverTheLimitIsAskedAndOnlyYesStoresIt)
{
    SetCQ(ConfigC::CQ_Position, 0.05);
    struct RowT {
        const char* name;
        SDI::PositionC position;
        long answer; // 0: no question expected
        bool stored;
    };
    const RowT rows[] = {
        {"float, no", Epoch(0.04f, 0.04f, 0.09f, 7), 8, false},
        {"float, yes", Epoch(0.04f, 0.04f, 0.09f, 7), 4, true},
        {"float, box aborted", Epoch(0.04f, 0.04f, 0.09f, 7), 0, false},
        {"fixed", Epoch(0.0001f, 0.0001f, 0.0004f, 7), -1, true},
        // no east and north variances: the quality cannot be computed
        {"no quality, no", Epoch(0.0f, 0.0f, 0.0004f, 4), 8, false},
        {"no quality, yes", Epoch(0.0f, 0.0f, 0.0004f, 4), 4, true},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        ABL::MessageAnswersC::Clear();
        if (row.answer >= 0) {
            ABL::MessageAnswersC::Push(row.answer);
        }
        const std::size_t logged = m_system.LoggedTexts().size();
        Stopped(row.position);
        EXPECT_EQ(m_screen.Store(), row.stored);
        const bool asked = m_system.LoggedTexts().size() > logged;
        EXPECT_EQ(asked, row.answer >= 0);
        if (asked) {
            EXPECT_EQ(m_system.LoggedTexts()[logged].rfind("Message 1652", 0), 0u) << m_system.LoggedTexts()[logged];
        }
        EXPECT_EQ(m_screen.GetSurveyState(), row.stored ? GBL::SS_Stopped : GBL::SS_Ready);
        // Reduced by the difference of the antenna heights: 0.3 m lower.
        EXPECT_NEAR(m_screen.Model().GetPosition().GetCoords().GetOrd3(), 500.0 - 0.3, 1e-6);
    }
}

TEST_F(GblMeasurementCQTest, ControlOffOrHeightOnlyChecksWhatItNames)
{
    struct RowT {
        ConfigC::CQControlT control;
        SDI::PositionC position;
        bool asked;
    };
    const RowT rows[] = {
        {ConfigC::CQ_Off, Epoch(1.0f, 1.0f, 1.0f, 7), false},
        {ConfigC::CQ_Height, Epoch(1.0f, 1.0f, 0.0001f, 7), false},  // cq 0.01 m in height
        {ConfigC::CQ_Height, Epoch(0.0001f, 0.0001f, 1.0f, 7), true}, // cq 1 m in height
        {ConfigC::CQ_PositionAndHeight, Epoch(0.0004f, 0.0004f, 0.0004f, 7), false},
        {ConfigC::CQ_PositionAndHeight, Epoch(0.001f, 0.001f, 0.001f, 7), true}, // sqrt(0.003) = 0.055
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(testing::Message() << "control " << row.control);
        SetCQ(row.control, 0.05);
        ABL::MessageAnswersC::Clear();
        const std::size_t logged = m_system.LoggedTexts().size();
        EXPECT_EQ(m_screen.CheckCQLimit(row.position), !row.asked) << "headless: the box answers no";
        EXPECT_EQ(m_system.LoggedTexts().size() > logged, row.asked);
    }
}

} // namespace
