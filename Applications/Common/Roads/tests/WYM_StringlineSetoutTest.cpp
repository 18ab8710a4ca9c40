// The stringline set-out on a straight road in a real job: each new
// position is projected, the layer cut, the shifts applied and the stake
// values computed; numbers are held against setout_expected.py, which
// builds the road from its definition. Then the zig-zag side, the failed
// steps' messages (once per run of failures, re-armed by a success) and
// the values they keep.
#include "StraightRoad.h"

#include "WYM_SetoutValueIds.h"
#include "WYM_StringlineModel.h"
#include "WYM_StringlineSetoutMethod.h"
#include "WYM_CrossSection.h"
#include "WYM_RoadModel.h"

#include "AblTestSystem.h"
#include "appframe/ABL_MessageAnswers.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace WymStringlineSetoutTests {

using namespace WYM;

// Drives the set-out method the way the job does: entries go into the set-out model, an event goes
// to the method, and the results are read back from the same model. The right edge, at offset 3.5,
// is selected for every test. A test that needs another stringline selects it before defining the
// point.
class StringlineSetoutTest : public WymTest::StraightRoadFixture {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        // The method list takes the method and nothing here deletes it, so m_method is only a
        // shortcut to the one in use.
        m_method = new StakeStringlineSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        // The method is chosen by its type, so it has to be in the list before this call.
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_STRINGLINE));
        m_method->Init();
        ASSERT_TRUE(m_method->Activate());
        // With this flag off every failure shows its message. Switching it on puts all tests under
        // the rule of one message per run of failures.
        m_road->SetPositionReceived(true);
        SelectLine(3); // the right edge
    }

    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    // `k` indexes m_ids in the same order as STRINGS, so 2 is the centreline and 3 the right edge.
    // An ASSERT in a helper leaves only the helper; the calling test goes on with the old
    // selection, though it is marked as failed.
    void SelectLine(int k) { ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[k], 1)); }
    // Uses EXPECT, since ASSERT can't stand in a function that returns a value. If the layer has
    // no chainage there, the test is marked as failed and the chainage goes back as the layer left
    // it.
    ChainageC ChainageAt(double distance)
    {
        ChainageC chainage;
        EXPECT_TRUE(m_layer->GetChainage(chainage, distance)) << distance;
        return chainage;
    }
    // Puts in the user's three entries and derives the design point from them. The entries must
    // come first, and so must the choice of the stringline, because the coordinates are worked out
    // from both.
    void DefineAt(double distance, double stakeOffset, double stakeHeight)
    {
        Model().SetChainage(SV_DEF_CHAINAGE, ChainageAt(distance));
        Model().SetDouble(SV_STAKE_OFFSET, DoubleC(stakeOffset, true));
        Model().SetDouble(SV_STAKE_HDIFF, DoubleC(stakeHeight, true));
        ASSERT_EQ(SR_OK, m_method->SetDefCoordsToDefChainage());
    }
    // The user stands at (distance, offset) with the height `h`.
    void StandAt(double distance, double offset, double h)
    {
        const GMP::Point3DC p = At(distance, offset);
        // The position has to be in the model before the event, which carries no coordinates
        // itself. The handler is called directly, so the new values can be read as soon as StandAt
        // returns.
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(p.GetX(), p.GetY(), &h));
        m_method->OnRoadModelChanged(EV_NEW_POSITION, 0);
    }
    // How many messages the next call shows (answers queued and taken).
    template <class Call>
    int MessagesOf(Call call)
    {
        // Each message uses up one queued answer, so the count is ten less what remains: three
        // messages leave seven. More than ten can't be told apart from ten.
        for (int i = 0; i < 10; ++i) {
            ABL::MessageAnswersC::Push(2);
        }
        call();
        int left = 0;
        // Taking the rest also empties the queue, so no answer is left over for the next count.
        for (long answer = 0; ABL::MessageAnswersC::Take(answer);) {
            ++left;
        }
        return 10 - left;
    }

    StringlineSetoutMethodC* m_method = nullptr;
};

// Sets all questions to the peer script in one go, then plays the same cases through the model and
// compares every value. The cases share one method and model, so each also has to overwrite what
// the case before it left.
TEST_F(StringlineSetoutTest, StakeValuesAgainstTheRoadsDefinition)
{
    // The defined chainage differs from where the user stands, so a value computed at the wrong
    // one of the two shows up. In the first case the user is at 48.2 for a point at 50, which
    // makes the delta chainage 1.8.
    struct CaseT {
        int line;
        double defined, stakeOffset, stakeHeight; // the design point
        double distance, offset, height;          // where the user stands
    } cases[] = {
        {3, 50, 0, 0, 48.2, 2.1, 100.5},    // right edge, short of it
        {3, 120, 1.5, 0.2, 121, 6.3, 101},  // beyond a vertex, stake offset out
        {1, 10, -0.5, -0.1, 11.5, -4.4, 99}, // left edge
        {0, 180, 0, 0, 179, -9, 101.2},      // left toe of the batter
        {2, 75, 2, 0, 74, 1.2, 101.4},       // the centreline itself
    };
    std::ostringstream queries;
    // 17 significant digits bring a double through text unchanged, so the peer works with exactly
    // the numbers used here.
    queries.precision(17);
    for (const CaseT& c : cases) {
        const GMP::Point3DC p = At(c.distance, c.offset);
        // Four questions per case, answered in this order: the projection, the cut where the user
        // stands, the cut at the defined chainage and the design point. The reading loop relies on
        // the order and on the stride of 4, so a new question changes both.
        queries << "project " << p.GetX() << ' ' << p.GetY() << '\n'
                << "cut " << c.distance << ' ' << c.line << '\n'
                << "cut " << c.defined << ' ' << c.line << '\n';
        // The stake offset is added to the stringline's own offset: 3.5 + 1.5 = 5.0 in the second
        // case.
        const double across = STRINGS[c.line].offset + c.stakeOffset;
        queries << "point " << c.defined << ' ' << across << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), 4 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<double>& projection = expected[4 * i];
        const std::vector<double>& cut = expected[4 * i + 1];
        const std::vector<double>& design = expected[4 * i + 2];
        const std::vector<double>& point = expected[4 * i + 3];
        SelectLine(c.line);
        DefineAt(c.defined, c.stakeOffset, c.stakeHeight);
        EXPECT_NEAR(point[0], Model().GetDouble(SV_DESIGN_E).GetDbl(), 1e-6);
        EXPECT_NEAR(point[1], Model().GetDouble(SV_DESIGN_N).GetDbl(), 1e-6);
        // SV_DESIGN_H belongs to the defined chainage and takes the third answer. SV_CUR_DESIGN_H,
        // checked after the position, belongs to the chainage where the user stands and takes the
        // second. On a road with a gradient the two differ.
        EXPECT_NEAR(design[1] + c.stakeHeight, Model().GetDouble(SV_DESIGN_H).GetDbl(), 1e-6);

        StandAt(c.distance, c.offset, c.height);
        EXPECT_NEAR(projection[0], Model().GetChainage(SV_CUR_CHAINAGE).GetDistance().GetDbl(), 1e-6);
        EXPECT_NEAR(projection[1], Model().GetDouble(SV_CTL_OFFSET).GetDbl(), 1e-6);
        EXPECT_NEAR(projection[2], Model().GetDouble(SV_CTL_HEIGHT).GetDbl(), 1e-6);
        // Height differences against the centreline or the stringline are measured minus
        // reference, so they are positive when the user is above. Cut and fill and the delta
        // height run the other way, design minus measured.
        EXPECT_NEAR(c.height - projection[2], Model().GetDouble(SV_CTL_HDIFF).GetDbl(), 1e-6);
        // Defined minus current: positive while the user is still short of the point, negative
        // once past it, as in the second case, 120 - 121 = -1.
        EXPECT_NEAR(c.defined - projection[0], Model().GetDouble(SV_DELTA_CHAINAGE).GetDbl(), 1e-6);
        EXPECT_NEAR(cut[0], Model().GetDouble(SV_SL_CUT_OFFSET).GetDbl(), 1e-6);
        EXPECT_NEAR(cut[1], Model().GetDouble(SV_SL_CUT_HEIGHT).GetDbl(), 1e-6);
        EXPECT_NEAR(cut[0] + c.stakeOffset, Model().GetDouble(SV_DESIGN_OFFSET).GetDbl(), 1e-6);
        // The way still to go across the road, design minus user. In the first case that is 3.5 +
        // 0 - 2.1 = 1.4, to the right.
        EXPECT_NEAR(cut[0] + c.stakeOffset - projection[1], Model().GetDouble(SV_DELTA_OFFSET).GetDbl(), 1e-6);
        const double designHeight = cut[1] + c.stakeHeight;
        EXPECT_NEAR(designHeight, Model().GetDouble(SV_CUR_DESIGN_H).GetDbl(), 1e-6);
        EXPECT_NEAR(designHeight - c.height, Model().GetDouble(SV_CUT_FILL).GetDbl(), 1e-6);
        EXPECT_NEAR(designHeight - c.height, Model().GetDouble(SV_DELTA_HEIGHT).GetDbl(), 1e-6);
        // Despite the similar name this is no absolute height: it is the design height above or
        // below the centreline at the current chainage.
        EXPECT_NEAR(designHeight - projection[2], Model().GetDouble(SV_DESIGN_HEIGHT).GetDbl(), 1e-6);
        // Measured from the stringline itself, without the stake offset and with the opposite sign
        // to the delta offset: 2.1 - 3.5 = -1.4 in the first case.
        EXPECT_NEAR(projection[1] - cut[0], Model().GetDouble(SV_SL_OFFSET).GetDbl(), 1e-6);
        EXPECT_NEAR(c.height - cut[1], Model().GetDouble(SV_SL_HDIFF).GetDbl(), 1e-6);
        // The stringline's point at the current chainage (no shift).
        const GMP::Point3DC current = At(projection[0], cut[0]);
        EXPECT_NEAR(current.GetX(), Model().GetDouble(SV_CUR_DESIGN_E).GetDbl(), 1e-6);
        EXPECT_NEAR(current.GetY(), Model().GetDouble(SV_CUR_DESIGN_N).GetDbl(), 1e-6);
        EXPECT_EQ(StringC(STRINGS[c.line].name), Model().GetStr(SV_SL_NAME));
    }
}

// Two settings that change where heights come from: an entered height replaces the stringline's,
// and stake mode 1 does without heights altogether.
TEST_F(StringlineSetoutTest, EnteredHeightsAndStakeModeOne)
{
    DefineAt(60, 0, 0);
    Model().SetDesignHeightType(SetoutModelC::DH_Entered);
    // 105 entered against 101 measured gives 4.0 for both the delta height and cut or fill,
    // whatever height the stringline has there.
    Model().SetDouble(SV_DESIGN_H_ENTERED, DoubleC(105, true));
    StandAt(60, 3, 101);
    EXPECT_NEAR(4.0, Model().GetDouble(SV_DELTA_HEIGHT).GetDbl(), 1e-9) << "the entered height, not the stringline's";
    EXPECT_NEAR(4.0, Model().GetDouble(SV_CUT_FILL).GetDbl(), 1e-9);

    Model().SetDesignHeightType(SetoutModelC::DH_Design);
    m_wizard->SetStakeMode(1);
    StandAt(60, 3, 101);
    // Each of these held a height or could have got one from the position. In this mode all six
    // must read as invalid, not as 0, which would look like a point at grade. The plan values go
    // on being computed.
    for (long id : {SV_CUT_FILL, SV_DELTA_HEIGHT, SV_CUR_DESIGN_H, SV_DESIGN_H, SV_CTL_HDIFF, SV_DESIGN_HEIGHT}) {
        EXPECT_FALSE(Model().GetDouble(id).IsValid()) << id;
    }
    EXPECT_TRUE(Model().GetDouble(SV_DELTA_OFFSET).IsValid());
}

// With zig-zag on, the stake offset applies on whichever side of the stringline the user stands.
// The design point may be computed again only when that side changes, not at every position.
TEST_F(StringlineSetoutTest, ZigZagFollowsTheUserAndRecomputesOncePerCrossing)
{
    // A change of the design easting stands for one computation of the design point. The observer
    // is declared after the counter, so it is destroyed first and never outlives what it points
    // to.
    struct CountC : OBS::CommandC {
        int designPoints = 0;
        void On(unsigned short event, unsigned long)
        {
            designPoints += event == SV_DESIGN_E ? 1 : 0;
        }
    } count;
    OBS::ObserverC observer(&CountC::On, &count);
    observer.Attach(Model().GetSubject());
    m_wizard->SetUseZigZag(true);
    DefineAt(90, 2, 0);
    // DefineAt computes a design point itself, so the count starts again after it.
    count.designPoints = 0;

    // The edge at 3.5 with a stake offset of 2 gives 5.5 on side 1 and 1.5 on side 0. Going from
    // 5.0 to 1.5 crosses the edge and makes the count 1, 1.2 stays on that side, and 6.0 crosses
    // back and makes it 2.
    struct StepT {
        double offset;
        double designOffset;
        short side;
        int recomputed; // design points computed so far
    } steps[] = {{5.5, 5.5, 1, 0}, {5.0, 5.5, 1, 0}, {1.5, 1.5, 0, 1}, {1.2, 1.5, 0, 1}, {6.0, 5.5, 1, 2}};
    std::ostringstream queries;
    queries.precision(17);
    // The design point of each side at the defined chainage. Side 1 uses the first answer and side
    // 0 the second.
    queries << "point 90 5.5\npoint 90 1.5\n";
    const std::vector<std::vector<double>> points = Peer(queries.str());
    ASSERT_EQ(points.size(), 2u);
    for (const StepT& s : steps) {
        SCOPED_TRACE(s.offset);
        StandAt(90, s.offset, 100);
        EXPECT_NEAR(s.designOffset, Model().GetDouble(SV_DESIGN_OFFSET).GetDbl(), 1e-9);
        EXPECT_NEAR(s.designOffset - s.offset, Model().GetDouble(SV_DELTA_OFFSET).GetDbl(), 1e-9);
        EXPECT_EQ(s.side, Model().GetShort(SV_ZIGZAG_SIDE).GetSht());
        EXPECT_EQ(s.recomputed, count.designPoints);
        const std::vector<double>& p = points[s.side == 1 ? 0 : 1];
        EXPECT_NEAR(p[0], Model().GetDouble(SV_DESIGN_E).GetDbl(), 1e-6);
        EXPECT_NEAR(p[1], Model().GetDouble(SV_DESIGN_N).GetDbl(), 1e-6);
    }
}

TEST_F(StringlineSetoutTest, ADesignPointGivesBackItsChainageAndStakeOffset)
{
    DefineAt(133.3, 1.25, 0);
    // Both entries are emptied first, so the values read back can only have come from the design
    // point's coordinates.
    Model().SetChainage(SV_DEF_CHAINAGE, ChainageC());
    Model().SetDouble(SV_STAKE_OFFSET, DoubleC());
    ASSERT_EQ(SR_OK, m_method->SetDefChainageToDefCoords());
    EXPECT_NEAR(133.3, Model().GetChainage(SV_DEF_CHAINAGE).GetDistance().GetDbl(), 1e-6);
    EXPECT_NEAR(1.25, Model().GetDouble(SV_STAKE_OFFSET).GetDbl(), 1e-6);

    Model().SetChainage(SV_DEF_CHAINAGE, ChainageC());
    // Without a chainage there is nothing to compute from. Once the wizard has also dropped its
    // stringline, the missing object is reported instead, although the chainage is still empty:
    // the object comes first.
    EXPECT_EQ(SR_DEF_CHAINAGE_INVALID, m_method->SetDefCoordsToDefChainage());
    m_wizard->Init(ObjectWizardModelC::STAGE_SELECT);
    EXPECT_EQ(SR_OBJECT_MISSING, m_method->SetDefCoordsToDefChainage());
    EXPECT_EQ(SR_OBJECT_MISSING, m_method->CutLayer());
}

// Outside the working corridor (14) and outside the task's range (15):
// each failure resets what it would have computed and keeps the user's
// entries; it is told once per run of failures once positions come in,
// every time before the first one.
TEST_F(StringlineSetoutTest, AFailedProjectionIsToldOncePerRunAndKeepsTheEntries)
{
    // Offset 30 is now outside the corridor and offset 2 inside it. The tests below switch between
    // failure and success by offset alone.
    m_roadConfig->SetOffsetRange(20);
    DefineAt(40, 0.5, 0.1);
    Model().SetDouble(SV_CHAINAGE_INC, DoubleC(10, true));
    StandAt(40, 2, 100);
    // The value has to be there before the failures, or finding it invalid afterwards would not
    // show a reset.
    ASSERT_TRUE(Model().GetDouble(SV_DELTA_OFFSET).IsValid());

    EXPECT_EQ(1, MessagesOf([&] {
                  for (int i = 0; i < 3; ++i) {
                      StandAt(41 + i, 30, 100);
                  }
              })) << "a run of three failures";
    EXPECT_FALSE(Model().GetDouble(SV_DELTA_OFFSET).IsValid());
    EXPECT_FALSE(Model().GetDouble(SV_CTL_OFFSET).IsValid()) << "14 keeps the chainage only";
    EXPECT_TRUE(Model().GetChainage(SV_CUR_CHAINAGE).IsChainageValid());
    EXPECT_NEAR(40, Model().GetChainage(SV_DEF_CHAINAGE).GetDistance().GetDbl(), 1e-9);
    EXPECT_NEAR(0.5, Model().GetDouble(SV_STAKE_OFFSET).GetDbl(), 1e-12);
    EXPECT_NEAR(0.1, Model().GetDouble(SV_STAKE_HDIFF).GetDbl(), 1e-12);
    EXPECT_NEAR(10, Model().GetDouble(SV_CHAINAGE_INC).GetDbl(), 1e-12);

    // One good position ends the run, so the next failure speaks again.
    EXPECT_EQ(0, MessagesOf([&] { StandAt(44, 2, 100); })) << "a success";
    EXPECT_TRUE(Model().GetDouble(SV_DELTA_OFFSET).IsValid());
    EXPECT_EQ(1, MessagesOf([&] {
                  StandAt(45, 30, 100);
                  StandAt(46, 30, 100);
              })) << "re-armed by the success";

    m_road->SetPositionReceived(false);
    EXPECT_EQ(2, MessagesOf([&] {
                  StandAt(45, 30, 100);
                  StandAt(46, 30, 100);
              })) << "before the first position every failure";

    // The task's range: 15 keeps the chainage and the centreline offset.
    m_road->SetPositionReceived(true);
    // A success between the two parts: without it the failures just before would still count as
    // the same run, and the range message might stay silent.
    StandAt(44, 2, 100);
    m_wizard->SetUseMinMax(true);
    *m_wizard->GetChainageMin() = ChainageAt(0);
    *m_wizard->GetChainageMax() = ChainageAt(100);
    // Offset 2.5 is well within the corridor, so only the limit of 100 can refuse chainage 150.
    EXPECT_EQ(1, MessagesOf([&] { StandAt(150, 2.5, 100); }));
    EXPECT_NEAR(150, Model().GetChainage(SV_CUR_CHAINAGE).GetDistance().GetDbl(), 1e-6);
    EXPECT_NEAR(2.5, Model().GetDouble(SV_CTL_OFFSET).GetDbl(), 1e-6);
    EXPECT_FALSE(Model().GetDouble(SV_CUT_FILL).IsValid());
}

// A shift the task cannot give at the chainage (33 before its range)
// resets the stake values and is told once.
TEST_F(StringlineSetoutTest, AFailedShiftIsToldOnce)
{
    WymTest::TaskShiftT horizontal;
    horizontal.beforeAfter = 0; // report outside the range
    horizontal.shiftType = 1;
    horizontal.chainageBegin = ChainageAt(100);
    horizontal.chainageEnd = ChainageAt(150);
    horizontal.shiftBegin = 1;
    horizontal.shiftEnd = 2;
    // Both shifts get the same range, 100 to 150, so neither can be given at chainage 50.
    WymTest::TaskShiftT vertical = horizontal;
    WymTest::SetShifts(*m_wizard, horizontal, vertical);
    DefineAt(120, 0, 0);
    StandAt(120, 4, 100);
    ASSERT_TRUE(Model().GetDouble(SV_SHIFT_HZ).IsValid());
    // The shift is read back from the model and not worked out here. The check is only that the
    // cut stringline has moved by exactly that much from its 3.5.
    const double shift = Model().GetDouble(SV_SHIFT_HZ).GetDbl();
    EXPECT_NEAR(3.5 + shift, Model().GetDouble(SV_SL_CUT_OFFSET).GetDbl(), 1e-9);
    EXPECT_EQ(1, MessagesOf([&] {
                  StandAt(50, 4, 100);
                  StandAt(51, 4, 100);
              }));
    EXPECT_FALSE(Model().GetDouble(SV_SHIFT_HZ).IsValid());
    EXPECT_FALSE(Model().GetDouble(SV_DELTA_OFFSET).IsValid());
}


// The set-out stringline is the centreline and it has no heights (20): the
// cut is told once per run and the calculation goes on with the plan
// values, the delta offset kept and the heights left empty; a stringline
// with heights re-arms the message.
class PlanCentrelineSetoutTest : public StringlineSetoutTest {
protected:
    void SetUp() override
    {
        // The flag has to be set before the base SetUp, which builds the road from it.
        m_centrelineHeights = false;
        StringlineSetoutTest::SetUp();
    }
};

TEST_F(PlanCentrelineSetoutTest, ACentrelineWithoutHeightIsToldOnceAndTheCalculationGoesOn)
{
    SelectLine(2);
    // DefineAt expects SR_OK, so a stringline without heights can still define a design point in
    // plan.
    DefineAt(40, 0, 0);
    EXPECT_EQ(1, MessagesOf([&] {
                  StandAt(40, 1.25, 100);
                  StandAt(41, 1.5, 100);
              })) << "a run of two";
    ASSERT_TRUE(Model().GetDouble(SV_DELTA_OFFSET).IsValid()) << "20 keeps the delta offset";
    // The centreline lies at offset 0 and there is no stake offset, so standing at 1.5 gives 0 -
    // 1.5 = -1.5. The value belongs to the second position, so the repeated failure was computed
    // as well, only without a message.
    EXPECT_NEAR(-1.5, Model().GetDouble(SV_DELTA_OFFSET).GetDbl(), 1e-6);
    EXPECT_NEAR(41, Model().GetChainage(SV_CUR_CHAINAGE).GetDistance().GetDbl(), 1e-6) << "the calculation went on";
    EXPECT_FALSE(Model().GetDouble(SV_CUT_FILL).IsValid()) << "no height to cut or fill";

    SelectLine(3);
    EXPECT_EQ(0, MessagesOf([&] { StandAt(42, 2, 100); })) << "the edge has heights";
    EXPECT_TRUE(Model().GetDouble(SV_CUT_FILL).IsValid());
    SelectLine(2);
    EXPECT_EQ(1, MessagesOf([&] { StandAt(43, 1, 100); })) << "re-armed by the success";
}

// On a headless run nobody answers: each box takes its default answer
// and is logged. The corridor (14), the task's range (15) and the
// centreline without heights (20) each show their own message, once per
// run of failures.
class HeadlessSetoutTest : public PlanCentrelineSetoutTest {
protected:
    void SetUp() override
    {
        // The switch is static and would outlast the test. It goes on before the base SetUp, so
        // that messages shown there need no answer either, and off after the base TearDown.
        ABL::MessageAnswersC::SetHeadless(true);
        PlanCentrelineSetoutTest::SetUp();
    }
    void TearDown() override
    {
        PlanCentrelineSetoutTest::TearDown();
        ABL::MessageAnswersC::SetHeadless(false);
    }
    // The title tokens of the roads messages the call logged, and their
    // texts.
    template <class Call>
    std::vector<unsigned long> ShownBy(Call call, std::string* texts = nullptr)
    {
        // The log keeps growing over the test, so only entries added after this size belong to the
        // call.
        const std::size_t before = m_system.LoggedTexts().size();
        call();
        const std::vector<std::string> logged = m_system.LoggedTexts();
        std::vector<unsigned long> titles;
        for (std::size_t i = before; i < logged.size(); ++i) {
            unsigned long title = 0;
            // Entries that don't begin this way give no number and are passed over, so other log
            // output doesn't upset the comparison.
            if (std::sscanf(logged[i].c_str(), "Roads message %lu:", &title) == 1) {
                titles.push_back(title);
                if (texts != nullptr) {
                    *texts += logged[i];
                }
            }
        }
        return titles;
    }

    // Members are constructed in the order they are declared, so the task manager exists before
    // the log system below is built. Swapping the two would reverse that.
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_tasks;
    ABL::TEST::AblLogSystemC m_system;
};

// Goes through the three failures one after the other with a good position before each, so every
// message starts a run of its own and can't be held back by the one before.
TEST_F(HeadlessSetoutTest, EachFailureShowsItsOwnMessageOncePerRun)
{
    m_roadConfig->SetOffsetRange(20);
    DefineAt(40, 0, 0);
    StandAt(40, 2, 100);
    using Numbers = std::vector<unsigned long>;
    EXPECT_EQ(Numbers{6615}, ShownBy([&] {
                  StandAt(41, 30, 100);
                  StandAt(42, 30, 100);
              })) << "14: outside the corridor";
    EXPECT_EQ(Numbers{}, ShownBy([&] { StandAt(43, 2, 100); }));
    m_wizard->SetUseMinMax(true);
    *m_wizard->GetChainageMin() = ChainageAt(0);
    *m_wizard->GetChainageMax() = ChainageAt(100);
    std::string range;
    EXPECT_EQ(Numbers{6605}, ShownBy(
                                 [&] {
                                     StandAt(150, 2, 100);
                                     StandAt(151, 2, 100);
                                 },
                                 &range))
        << "15: outside the task's range";
    // The text must name the limits set above, with three decimals and the unit.
    EXPECT_NE(std::string::npos, range.find("0.000 m to 100.000 m")) << range;
    // Chainage 50 is within the limits and the edge has heights, so this position ends the run of
    // range failures before the centreline is selected.
    StandAt(50, 2, 100);
    SelectLine(2);
    EXPECT_EQ(Numbers{6611}, ShownBy([&] {
                  StandAt(51, 1, 100);
                  StandAt(52, 1, 100);
              })) << "20: the centreline has no heights";
}
} // namespace WymStringlineSetoutTests

namespace WymStringlineSetoutTests {

// On the plot page each position rebuilds the cross section from the cut
// layer; a position that cannot be converted (5002) empties the computed
// values and tells the screens.
TEST_F(StringlineSetoutTest, ThePlotPageAndAFailedConversion)
{
    struct CountC : OBS::CommandC {
        int changed = 0;
        void On(unsigned short event, unsigned long) { changed += event == EV_SETOUT_VALUES_CHANGED ? 1 : 0; }
    } count;
    OBS::ObserverC observer(&CountC::On, &count);
    observer.Attach(Model().GetSubject());
    m_road->SetActiveMeasuringPage(PAGE_CROSS_SECTION);
    DefineAt(30, 0, 0);
    StandAt(30, 2, 100.5);
    // The observer was attached before DefineAt, so this one notification covers the definition
    // and the position together. Screens redraw once per position, not once per value.
    EXPECT_EQ(1, count.changed);
    CrossSectionC* section = m_road->GetCrossSection();
    EXPECT_FALSE(section->GetIsEmpty()) << "the layer's stringlines at the chainage";
    // The pole is at 2.0 and the edge at 3.5, so the section is centred on 2.75.
    EXPECT_NEAR((2.0 + 3.5) / 2, section->GetPIOffset().GetDbl(), 1e-6) << "halfway between pole and stringline";

    // The event comes without a position. The last good values must not stay on the screen as if
    // they were current, so they are emptied, and the second notification makes the screens show
    // it.
    m_method->OnRoadModelChanged(EV_CONVERSION_FAILED, 0);
    EXPECT_EQ(2, count.changed);
    EXPECT_FALSE(Model().GetDouble(SV_DELTA_OFFSET).IsValid());
    EXPECT_FALSE(Model().GetDouble(SV_CUT_FILL).IsValid());
}

} // namespace WymStringlineSetoutTests
