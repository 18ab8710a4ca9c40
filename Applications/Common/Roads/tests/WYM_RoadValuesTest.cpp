// The road value types, the value tables of a set-out model, the grid
// stations, the sign rule and the cross section: the cases their users
// rely on, each against numbers worked out by hand.
#include "WYM_CrossSection.h"
#include "WYM_Layer.h"
#include "WYM_Stringline.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadValues.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "ProbeSetout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

namespace WymValuesTests {

using namespace WYM;
constexpr double PI = std::numbers::pi;

// A DoubleC holds a number and a validity flag, and the two can part: a result can be flagged
// invalid and still carry a usable number, so callers must check IsValid() before trusting
// GetDbl().
TEST(RoadValues, ValidityTravelsThroughArithmeticAndComparisons)
{
    const DoubleC invalid;
    // The default value counts as 0 in the sum, so the number becomes 5.0 while the invalid flag
    // of the operand is passed on.
    const DoubleC sum = invalid + 5.0;
    EXPECT_FALSE(sum.IsValid());
    EXPECT_EQ(5.0, sum.GetDbl());
    // Negation and dfabs() do not pass the flag on as addition does: both give a valid result from
    // an invalid operand.
    EXPECT_TRUE((-invalid).IsValid());
    EXPECT_TRUE(invalid.dfabs().IsValid());
    const DoubleC three(3.0, true);
    // Equality has a tolerance that lies between the two differences tried here: 5e-11 still
    // counts as equal, 2e-10 does not.
    EXPECT_TRUE(three == 3.0 + 5e-11);
    EXPECT_FALSE(three == 3.0 + 2e-10);
    EXPECT_FALSE(DoubleC(4.0, false) == 4.0);
    // Ordering looks at the number alone, so an invalid 5 is still less than 6.0, whereas equality
    // above refuses an invalid operand even when the numbers match.
    EXPECT_TRUE(DoubleC(5, false) < 6.0);
    // Division by zero is judged by its result: 1/0 is infinite and stays valid, 0/0 is not a
    // number and turns invalid.
    const DoubleC infinite = DoubleC(1, true) / 0.0;
    EXPECT_TRUE(infinite.IsValid());
    EXPECT_TRUE(std::isinf(infinite.GetDbl()));
    EXPECT_FALSE((DoubleC(0, true) / 0.0).IsValid());
    DoubleC accumulated;
    // Adding in place does not make an invalid value valid; the number still accumulates from 0 to
    // 2.0.
    accumulated += 2.0;
    EXPECT_FALSE(accumulated.IsValid());
    EXPECT_EQ(2.0, accumulated.GetDbl());
    DoubleC nan;
    nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan.IsValid());
}

// A grade is an angle from the vertical, so changing its sign mirrors it about PI / 2 instead of
// negating it. Angles below PI / 2 are positive: 2.0 becomes PI - 2.0, about 1.14, while 1.0 is
// positive already and stays.
TEST(RoadValues, GradesFlipTheirOwnWay)
{
    GradeC steep;
    steep = 2.0;
    steep.SetPositive();
    EXPECT_DOUBLE_EQ(PI - 2.0, steep.GetDbl());
    GradeC gentle;
    gentle = 1.0;
    gentle.SetPositive();
    EXPECT_DOUBLE_EQ(1.0, gentle.GetDbl());
    gentle.SetNegative();
    EXPECT_DOUBLE_EQ(PI - 1.0, gentle.GetDbl());
    // Through the base's virtual call too.
    DoubleC& asBase = steep;
    // steep holds PI - 2.0 by now, so mirroring it gives 2.0 again. A plain negation by the base
    // class would give 2.0 - PI.
    asBase.SetNegative();
    EXPECT_DOUBLE_EQ(2.0, steep.GetDbl());
    GradeC nanGrade;
    nanGrade = std::numeric_limits<double>::quiet_NaN();
    // Unlike DoubleC above, a grade assigned a NaN stays valid, so IsValid() does not filter out
    // NaN here.
    EXPECT_TRUE(nanGrade.IsValid());
    GradeC level;
    // PI / 2 is horizontal and has grade 0; an angle of 0 points straight up, where no finite
    // grade exists, so the grade comes back invalid.
    level = PI / 2;
    EXPECT_TRUE(level.GetGrade() == 0.0);
    GradeC vertical;
    vertical = 0.0;
    EXPECT_FALSE(vertical.GetGrade().IsValid());
}

TEST(RoadValues, ChainagesAndPointsKeepWhatIsKnown)
{
    // The chainage counts as known although the value passed in is flagged invalid. The whole is
    // still not valid, as its distance and scope id were not given.
    const ChainageC chainage(DoubleC(7, false));
    EXPECT_TRUE(chainage.IsChainageValid());
    EXPECT_FALSE(chainage.IsDistanceValid());
    EXPECT_FALSE(chainage.IsScopeIdValid());
    EXPECT_FALSE(chainage.IsValid());
    // A plan position without a height makes a valid point, and so does a height alone. IsValid()
    // therefore does not promise a height; code that needs one must ask GetH().
    const Pt3DC plan(DoubleC(1, true), DoubleC(2, true));
    EXPECT_FALSE(plan.GetH().IsValid());
    EXPECT_TRUE(plan.IsValid());
    Pt3DC heightOnly;
    heightOnly.SetH(DoubleC(5, true));
    EXPECT_TRUE(heightOnly.IsValid());
    EXPECT_FALSE(Pt3DC().IsValid());
    // Null pointers are skipped and do not count as invalid, so a call with nothing but nulls
    // answers true.
    EXPECT_TRUE(IsValidValue(nullptr, nullptr, nullptr, nullptr));
    const DoubleC bad;
    EXPECT_FALSE(IsValidValue(&bad));
}

// The angle is the direction from the second point to the first: (0, 1) seen from (0, 0) gives PI
// / 2. Coincident points have no direction and give 3 * PI / 2 with distance 0.
TEST(RoadValues, PlaneBearingsRunCounterClockwiseFromEast)
{
    struct CaseT {
        double e1, n1, e2, n2, angle, distance;
    } const cases[] = {
        {0, 0, 0, 0, 3 * PI / 2, 0},
        {0, 1, 0, 0, PI / 2, 1},
        {1, 0, 0, 0, 0, 1},
        {-1, -1, 0, 0, 5 * PI / 4, std::sqrt(2.0)},
    };
    for (const CaseT& c : cases) {
        // Both start at -1, which no case expects, so an output that was not written shows up as a
        // failure.
        double angle = -1, distance = -1;
        EXPECT_DOUBLE_EQ(c.distance, WYM_RectToPolar(c.e1, c.n1, c.e2, c.n2, &angle, &distance));
        EXPECT_DOUBLE_EQ(c.angle, angle);
        EXPECT_DOUBLE_EQ(c.distance, distance);
    }
    // With an invalid coordinate the result is invalid and the outputs are left alone, so the 9
    // put in here must survive.
    DoubleC angle(9, true), distance(9, true);
    EXPECT_FALSE(WYM_RectToPolar(DoubleC(1, true), DoubleC(), DoubleC(0, true), DoubleC(0, true), &angle, &distance)
                     .IsValid());
    EXPECT_EQ(9.0, angle.GetDbl());
    EXPECT_EQ(9.0, distance.GetDbl());
}

TEST(RoadFunctions, GridStationsAndSigns)
{
    // The next station lies strictly ahead: 20.0 gives 30, not 20. A station just short of the
    // grid counts as being on it, so 19.9999995 gives 30 as well.
    struct CaseT {
        double station, expected;
    } const cases[] = {{12.0, 20}, {20.0, 30}, {19.9999995, 30}, {-5, 0}, {-10, 0}, {-15, 0}, {-25, -10}, {0, 10}};
    for (const CaseT& c : cases) {
        EXPECT_DOUBLE_EQ(c.expected, GetNextGridStation(c.station, 0, 10)) << c.station;
    }
    // The last argument chooses how the sign is turned: false negates a plain number, true mirrors
    // a grade angle about PI / 2. A third argument of 3 gives an invalid result.
    EXPECT_DOUBLE_EQ(-2.5, AlignSign(DoubleC(2.5, true), DoubleC(0, true), 1, false).GetDbl());
    EXPECT_DOUBLE_EQ(PI - 1.2, AlignSign(DoubleC(1.2, true), DoubleC(0, true), 1, true).GetDbl());
    EXPECT_FALSE(AlignSign(DoubleC(1, true), DoubleC(0, true), 3, false).IsValid());
    EXPECT_EQ(3, GetQuadrant(DoubleC(1, false), DoubleC(1, false), DoubleC(1, true), DoubleC(0, true)));
    // Type 13 has no text and the string is left as it was, so a caller must not take the old
    // content for an answer.
    StringC text(u"unchanged");
    LoadElementTypeText(13, text);
    EXPECT_EQ(StringC(u"unchanged"), text);
    // Without a road configuration the corridor is 10000 m.
    TearDownRoadsPlugin();
    EXPECT_DOUBLE_EQ(10000.0, GetHzWorkingCorridor().GetDbl());
    // Puts the shared configuration back; without it the next check would still read 10000, and
    // later tests would start without a configuration.
    SetUpRoadsPlugin();
    EXPECT_DOUBLE_EQ(200.0, GetHzWorkingCorridor().GetDbl()) << "the configuration's default";
}

TEST(SetoutModel, TablesAnswerTheirOwnIdsWithTheirOwnRules)
{
    WymTest::AllTablesModelC model;
    // The corridor is the configuration's, not what was stored.
    model.SetDouble(SV_HZ_CORRIDOR, DoubleC(3, true));
    EXPECT_DOUBLE_EQ(GetHzWorkingCorridor().GetDbl(), model.GetDouble(SV_HZ_CORRIDOR).GetDbl());
    // The coordinates of the measured position.
    const double h = 30;
    model.SetPt3D(SV_MEAS_POS, Pt3DC(10, 20, &h));
    // The single easting and the position share their storage: writing 11 here changes X of the
    // point from 10 to 11 and leaves Y at 20.
    model.SetDouble(SV_MEAS_E, DoubleC(11, true));
    EXPECT_DOUBLE_EQ(11, model.GetPt3D(SV_MEAS_POS).GetX());
    EXPECT_DOUBLE_EQ(20, model.GetPt3D(SV_MEAS_POS).GetY());
    model.SetPt3D(SV_PREV_MEAS_POS, Pt3DC(1, 2, nullptr));
    EXPECT_FALSE(model.GetDouble(SV_MEAS_H).IsValid() && model.GetPt3D(SV_PREV_MEAS_POS).GetH().IsValid());
    // Neither this partial reset nor a reset of the position's own id clears the measurement: the
    // easting stays 11 and the previous position stays valid.
    model.InitSetoutData(3);
    model.InitValue(SV_MEAS_POS);
    EXPECT_DOUBLE_EQ(11, model.GetDouble(SV_MEAS_E).GetDbl());
    EXPECT_TRUE(model.GetPt3D(SV_PREV_MEAS_POS).IsValid());
    // Stake offsets are a valid 0 after a reset of all, invalid after their own.
    model.InitSetoutData(0);
    // Equality fails for an invalid value, so this checks the flag as well as the 0.
    EXPECT_TRUE(model.GetDouble(SV_STAKE_OFFSET) == 0.0);
    EXPECT_TRUE(model.GetDouble(SV_STAKE_HDIFF) == 0.0);
    model.InitValue(SV_STAKE_OFFSET);
    EXPECT_FALSE(model.GetDouble(SV_STAKE_OFFSET).IsValid());
    // Flags stored as booleans.
    model.SetShort(SV_ZIGZAG_SIDE, ShortC(5, true));
    EXPECT_EQ(1, model.GetShort(SV_ZIGZAG_SIDE).GetSht());
    // The stored flag is 1 for 7, and the invalid mark of the input is dropped on the way.
    model.SetShort(SV_REFPEG_PLACED, ShortC(7, false));
    EXPECT_EQ(1, model.GetShort(SV_REFPEG_PLACED).GetSht());
    EXPECT_TRUE(model.GetShort(SV_REFPEG_PLACED).IsValid());
    // The user's DTM choice outlives a reset of all values.
    model.SetShort(SV_DTM2_INDEX, ShortC(2, true));
    model.SetShort(SV_MANDTM_INDEX, ShortC(3, true));
    model.InitSetoutData(0);
    EXPECT_EQ(2, model.GetShort(SV_DTM2_INDEX).GetSht());
    EXPECT_EQ(3, model.GetShort(SV_MANDTM_INDEX).GetSht());
    model.InitValue(SV_DTM2_INDEX);
    EXPECT_FALSE(model.GetShort(SV_DTM2_INDEX).IsValid());
    // The cross-slope ratio reads as a double too.
    model.SetDouble(SV_XS_RATIO, DoubleC(0.7, true));
    EXPECT_DOUBLE_EQ(0.7, model.GetGrade(SV_XS_RATIO).GetDbl());
    // An id no table holds gives the default and takes nothing.
    model.SetDouble(13, DoubleC(1, true));
    EXPECT_FALSE(model.GetDouble(13).IsValid());
    SetoutStringlineDataC stringline;
    // A refused id returns false and leaves the output untouched, so the 5.0 must still be there.
    ChainageC untouched(5.0);
    EXPECT_FALSE(stringline.GetChainage(SV_DEF_CHAINAGE, untouched));
    EXPECT_DOUBLE_EQ(5.0, untouched.GetChainage().GetDbl());
}

TEST(ModelRegistry, SlotsRefuseWhatTheyCannotHold)
{
    struct PlainModelC : GUI::ModelC {};
    ModelManagerC* registry = ModelManagerC::Instance();
    // An accepted model passes to the registry, so this one comes from the heap and is not deleted
    // here. The two below may live on the stack only because their adds are refused.
    auto* first = new PlainModelC();
    PlainModelC second, refused;
    EXPECT_FALSE(registry->AddModel(&refused, 0));
    EXPECT_FALSE(registry->AddModel(&refused, 21));
    EXPECT_FALSE(registry->AddModel(nullptr, 5));
    EXPECT_TRUE(registry->AddModel(first, 5));
    // An occupied slot keeps its model; a second add does not replace it.
    EXPECT_FALSE(registry->AddModel(&second, 5));
    EXPECT_EQ(first, registry->GetModel(5));
    EXPECT_EQ(nullptr, registry->GetModel(21));
    // After this neither registry nor first may be used; Instance() is asked again and its slot 5
    // is empty.
    ModelManagerC::Kill();
    EXPECT_EQ(nullptr, ModelManagerC::Instance()->GetModel(5));
}

// What owns data of its own is not copied: a copy would free it twice.
static_assert(!std::is_copy_constructible_v<LayerC> && !std::is_copy_assignable_v<LayerC>);
static_assert(!std::is_copy_constructible_v<StringlineC> && !std::is_copy_assignable_v<StringlineC>);
static_assert(!std::is_copy_constructible_v<CrossSectionC> && !std::is_copy_assignable_v<CrossSectionC>);
static_assert(!std::is_copy_constructible_v<CrossSectionPointC> && !std::is_copy_assignable_v<CrossSectionPointC>);

TEST(ModelRegistry, PositioningSettingsComeFromTheProjectConfiguration)
{
    // Read before a project model is registered, so these are the fallback values.
    const PositioningInfoT defaults = GetPositioningInfo();
    EXPECT_EQ(1, defaults.setting1);
    EXPECT_DOUBLE_EQ(0.002, defaults.setting3);
    EXPECT_EQ(4, defaults.setting7);
    auto* project = new ProjectConfigModelC();
    project->SetPositMode(3);
    project->SetPositLimit(3, 0.25);
    project->SetPositChoiceB(7);
    project->SetGradeSignConvention(0); // not a positioning setting
    // GetPositioningInfo() finds the model by this slot; if the add failed, the checks below would
    // only see the defaults again.
    ASSERT_TRUE(ModelManagerC::Instance()->AddModel(project, MODEL_PROJECT_CONFIG));
    const PositioningInfoT info = GetPositioningInfo();
    EXPECT_EQ(3, info.setting1);
    EXPECT_DOUBLE_EQ(0.25, info.setting5);
    EXPECT_EQ(7, info.setting7);
    EXPECT_EQ(1, info.setting6) << "choice A keeps its own value";
    // Empties the registry so that later tests do not pick up this project's settings.
    ModelManagerC::Kill();
}

TEST(CrossSection, ListWalkAndSurfaceLinks)
{
    CrossSectionC section;
    EXPECT_TRUE(section.GetIsEmpty());
    section.GotoEnd();
    EXPECT_EQ(nullptr, section.GetCurr());
    section.AddEnd(DoubleC(-3, true), DoubleC(1, true), CrossSectionPointC::SYM_STRINGLINE, CrossSectionPointC::LW_NONE, 1,
                   true);
    EXPECT_EQ(section.GetStart(), section.GetCurr());
    section.AddEnd(DoubleC(0, true), DoubleC(2, true), CrossSectionPointC::SYM_STRINGLINE, CrossSectionPointC::LW_NONE, 2,
                   false);
    // Moving to the start first shows that AddEnd() appends at the end wherever the current point
    // is, and makes the new point current.
    section.GotoStart();
    section.AddEnd(DoubleC(3, true), DoubleC(1, true), CrossSectionPointC::SYM_STRINGLINE, CrossSectionPointC::LW_NONE, 3,
                   true);
    EXPECT_EQ(3u, section.GetCurr()->GetUniqueId());
    // Point 2 was added with its last argument false, so the surface link runs from point 1
    // straight to point 3.
    EXPECT_EQ(3u, section.GetStart()->GetNextOnSurface()->GetUniqueId());
    EXPECT_EQ(nullptr, section.GetCurr()->GetNextOnSurface());
    section.SetCenterline(section.GetStart());
    section.SetPoleOff(DoubleC(7, true));
    // Stepping off the last point still succeeds and leaves no current point; only the next call,
    // with nothing to step from, fails.
    EXPECT_TRUE(section.Advance());
    EXPECT_EQ(nullptr, section.GetCurr());
    EXPECT_FALSE(section.Advance());
    section.AddLine(DoubleC(0, true), DoubleC(0, true), DoubleC(1, true), DoubleC(1, true), CrossSectionPointC::LW_NONE);
    int count = 0;
    for (CrossSectionPointC* p = section.GetStart(); p != nullptr; p = p->GetNext()) {
        ++count;
    }
    // Three points added singly and four from the one AddLine() call.
    EXPECT_EQ(7, count);
    section.Destroy();
    EXPECT_TRUE(section.GetIsEmpty());
    EXPECT_EQ(nullptr, section.GetCenterline());
    // Destroy() drops the points and the centreline that pointed to one of them, but the pole
    // offset is a plain value and survives.
    EXPECT_DOUBLE_EQ(7, section.GetPoleOff().GetDbl());
}

} // namespace WymValuesTests
