// The value lines of the measuring pages: every line id to its kind,
// caption and the magnitude from which it shows nothing; the delta lines'
// captions and arrows over stake mode, orientation and guidance; the
// defined chainage line's entry rules.
#include "EventRecorder.h"
#include "RoadJob.h"
#include "ProbeSetout.h"

#include "WYM_DefinedChainageLines.h"
#include "WYM_DeltaComboLines.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadComboLine.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_ValueLineCatalogue.h"

#include "obs/OBS_Observer.h"
#include "uikit/GUI_EditCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace WymValueLineTests {

using namespace WYM;
// Used in the expected delta angles, where a turned-back bearing is written as its difference to
// half a circle, in radians.
constexpr double PI = std::numbers::pi;

// Each test calls UseMethod before it touches Model() or Tell(), because both go through m_method,
// which is null until then. The value lines are made after that, so that a set-out method is
// active when they are built.
class ValueLinesTest : public WymTest::RoadJobFixture {
protected:
    // The base fixture sets up first, since the project model is added to the manager on top of
    // it. A failed ASSERT_TRUE here makes gtest skip the test body.
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        // The fixture keeps a plain pointer so that a test can change formats later. It never
        // deletes the model itself.
        m_project = new ProjectConfigModelC();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(m_project, MODEL_PROJECT_CONFIG));
    }
    // Adds a new probe method of the given type and makes it the active one. A second call leaves
    // the first probe in the collection and points m_method, and with it Model(), at the new one.
    void UseMethod(long type)
    {
        m_method = new WymTest::ProbeMethodC(type);
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(type));
    }
    // Looked up afresh on every call, so it follows the method last set by UseMethod. A reference
    // kept across another UseMethod would still mean the earlier model.
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    // Sends the event through the model's own subject. Tests pass either a single value id or
    // EV_SETOUT_VALUES_CHANGED, since a line has to refresh on both.
    void Tell(unsigned short event) { Model().GetSubject()->Notify(event, 0); }
    // Counts the prepared message answers that nobody took, by taking them all. The queue is empty
    // afterwards, so a second call gives 0.
    long Remaining()
    {
        long n = 0;
        // Take is both the loop condition and the step: it fills answer and returns false once
        // nothing is left.
        for (long answer = 0; ABL::MessageAnswersC::Take(answer);) {
            ++n;
        }
        return n;
    }

    ProjectConfigModelC* m_project = nullptr;
    WymTest::ProbeMethodC* m_method = nullptr;
};

// The cast only lets a const line reach GetTextCtrl; the text is read and not changed.
StringC caption(const GUI::ComboLineCtrlC& line) { return const_cast<GUI::ComboLineCtrlC&>(line).GetTextCtrl()->GetTextStr(); }
StringC roadsText(unsigned short token) { return StringC(ROADS_TEXT_APP, token); }

// Tells an empty input from one showing zero, which the number from shown() alone could not
// settle.
bool shownEmpty(const GUI::ComboLineCtrlC& line) { return line.GetInputCtrl()->IsEmpty(); }
double shown(const GUI::ComboLineCtrlC& line) { return line.GetValueInputCtrl()->GetValueStd(); }

// One entry for each line class expected from the catalogue. A new entry also needs its case in
// isKind, which otherwise returns false for it.
enum KindT { DIST, CHAIN, DBL, ANGHZ, GRADE, SLOPE, STR, DEFSTA, DEFSTAOUT, INC, TYPE, STKIN };

struct CatalogueRowT {
    long id;
    KindT kind;
    unsigned short caption;
    // The absolute value from which the line shows nothing. The line's GetMaxValue is compared
    // with it exactly, so 999.9999 and 999.99999 are different limits.
    double maxValue;
};

// An ordinary finite limit and not infinity: distance and plain number lines with this entry are
// still expected to be empty at 1e10 and at -1e10.
constexpr double NONE = 1e10;

// The catalogue as the measuring pages know it.
const std::vector<CatalogueRowT>& catalogue()
{
    // The gaps matter as much as the rows. Id 20 is not listed, for instance, so
    // CreateValueLine(20) has to return null. A caption may serve two ids, as 5 does for 35 and
    // 36, so the kind is what tells those two apart.
    static const std::vector<CatalogueRowT> rows = {
        {14, STR, 71, NONE},       {15, STR, 432, NONE},      {16, DIST, 72, NONE},      {17, DIST, 215, NONE},
        {18, ANGHZ, 73, NONE},     {19, SLOPE, 74, NONE},     {21, STR, 632, NONE},      {22, DIST, 633, NONE},
        {23, DIST, 634, NONE},     {24, ANGHZ, 635, NONE},    {25, SLOPE, 636, NONE},    {35, DEFSTA, 5, NONE},
        {36, DEFSTAOUT, 5, NONE},  {39, CHAIN, 7, NONE},      {40, INC, 6, NONE},        {43, DIST, 8, NONE},
        {44, DIST, 44, NONE},      {45, DIST, 11, NONE},      {46, ANGHZ, 47, NONE},     {47, DIST, 45, NONE},
        {48, DIST, 37, 999999.99999}, {49, DIST, 13, NONE},   {51, GRADE, 438, NONE},    {52, TYPE, 46, NONE},
        {56, DIST, 87, NONE},      {57, DIST, 88, NONE},      {58, DIST, 430, NONE},     {64, ANGHZ, 366, NONE},
        {65, DIST, 367, NONE},     {67, DIST, 602, NONE},     {68, DIST, 603, NONE},     {69, DIST, 604, NONE},
        {71, DIST, 29, NONE},      {72, DIST, 30, NONE},      {73, DIST, 31, NONE},      {78, STR, 212, NONE},
        {79, STR, 211, NONE},      {80, STR, 222, NONE},      {81, GRADE, 219, NONE},    {82, GRADE, 224, NONE},
        {83, GRADE, 210, NONE},    {84, DIST, 213, NONE},     {85, DIST, 214, NONE},     {86, DIST, 220, NONE},
        {87, DIST, 228, NONE},     {88, DIST, 217, NONE},     {89, DIST, 162, NONE},     {90, DIST, 221, NONE},
        {91, DIST, 218, NONE},     {92, DIST, 434, NONE},     {93, STR, 433, NONE},      {94, STR, 76, NONE},
        {95, DIST, 229, 999.9999}, {96, DIST, 77, 999.0},     {97, STR, 59, NONE},       {98, STR, 216, NONE},
        {99, STR, 208, NONE},      {100, DIST, 60, 999.99999}, {101, DIST, 61, 999.99999}, {102, DIST, 567, 999.99999},
        {103, DIST, 62, NONE},     {104, DIST, 63, NONE},     {105, DIST, 209, NONE},    {106, DIST, 207, NONE},
        {107, SLOPE, 64, NONE},    {109, DIST, 65, NONE},     {110, DBL, 66, NONE},      {111, DBL, 67, NONE},
        {112, DBL, 68, NONE},      {113, SLOPE, 69, NONE},    {114, DIST, 75, NONE},     {128, DIST, 9, 999.99999},
        {129, DIST, 10, 999.0},    {130, DIST, 231, NONE},    {131, DIST, 230, NONE},    {132, STKIN, 14, NONE},
        {133, STKIN, 15, NONE},    {136, STR, 431, NONE},     {137, STR, 206, NONE},     {138, STR, 48, NONE},
        {139, STR, 51, NONE},      {140, STR, 54, NONE},      {141, GRADE, 57, NONE},    {142, STR, 226, NONE},
        {143, DIST, 227, NONE},    {144, DIST, 49, 999.99999}, {145, DIST, 225, NONE},   {146, DIST, 50, NONE},
        {147, DIST, 52, NONE},     {148, DIST, 55, NONE},     {149, DIST, 53, NONE},     {150, DIST, 56, NONE},
        {151, DIST, 70, NONE},     {152, DIST, 58, NONE},
    };
    return rows;
}

// Tests by dynamic_cast, so a null line gives false, while a class derived from the expected one
// would also pass.
bool isKind(const GUI::ComboLineCtrlC* line, KindT kind)
{
    switch (kind) {
    case DIST: return dynamic_cast<const DistanceOutComboLineC*>(line) != nullptr;
    case CHAIN: return dynamic_cast<const ChainageOutComboLineC*>(line) != nullptr;
    case DBL: return dynamic_cast<const DoubleOutComboLineC*>(line) != nullptr;
    case ANGHZ: return dynamic_cast<const AngleHzOutComboLineC*>(line) != nullptr;
    case GRADE: return dynamic_cast<const GradeOutComboLineC*>(line) != nullptr;
    case SLOPE: return dynamic_cast<const SlopeOutComboLineC*>(line) != nullptr;
    case STR: return dynamic_cast<const StringOutComboLineC*>(line) != nullptr;
    case DEFSTA: return dynamic_cast<const DefStaComboLineC*>(line) != nullptr;
    case DEFSTAOUT: return dynamic_cast<const DefStaOutComboLineC*>(line) != nullptr;
    case INC: return dynamic_cast<const DefStaIncComboLineC*>(line) != nullptr;
    case TYPE: return dynamic_cast<const ActTypCtlComboLineC*>(line) != nullptr;
    case STKIN: return dynamic_cast<const DistanceInComboLineC*>(line) != nullptr;
    }
    // Reached only for a value outside the enumerators, as each of them has its case above.
    return false;
}

// Walks through a range of ids wider than the catalogue, so it catches missing lines as well as
// lines that should not exist.
TEST_F(ValueLinesTest, EveryLineIdMakesItsLineWithCaptionKindAndLimit)
{
    UseMethod(ST_STAKE_STRINGLINE);
    // Indexed by id for the lookup below. If an id were listed twice, the later row would replace
    // the earlier one without a message.
    std::map<long, CatalogueRowT> byId;
    for (const CatalogueRowT& row : catalogue()) {
        byId[row.id] = row;
    }
    // Starts below zero and runs past the last listed id, 152, so that both ends are checked for
    // null too.
    for (long id = -1; id <= 160; ++id) {
        // The test owns the line, which is destroyed at the end of each pass. Only one line at a
        // time therefore listens to the model.
        std::unique_ptr<GUI::ComboLineCtrlC> line(CreateValueLine(id));
        const auto row = byId.find(id);
        if (row == byId.end()) {
            EXPECT_EQ(line, nullptr) << "line id " << id;
            continue;
        }
        ASSERT_NE(line, nullptr) << "line id " << id;
        const CatalogueRowT& r = row->second;
        EXPECT_TRUE(isKind(line.get(), r.kind)) << "line id " << id;
        EXPECT_EQ(caption(*line), roadsText(r.caption)) << "line id " << id;
        // Needed beside the comparison above: if the text were missing, both sides would hold the
        // same placeholder and still be equal.
        EXPECT_EQ(caption(*line).View().find(u"[10040:"), std::u16string_view::npos) << "no text for line id " << id;
        auto* road = dynamic_cast<RoadComboLineC*>(line.get());
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(road->GetMaxValue(), r.maxValue) << "line id " << id;
        // The limit steps below store plain doubles, so only distance and number lines go through
        // them. Angles and grades have their own test.
        if (r.kind != DIST && r.kind != DBL) {
            continue;
        }
        // At its limit the value is not shown, just below it is.
        Model().SetDouble(id, DoubleC(r.maxValue, true));
        // Without this check a model that cannot hold the id would leave the line empty, and the
        // limit check would pass for the wrong reason.
        ASSERT_TRUE(Model().GetDouble(id).IsValid()) << "no table holds value " << id;
        // The steps alternate between the value's own id and the general event, so both ways of
        // refreshing are covered for each line.
        Tell(static_cast<unsigned short>(id));
        EXPECT_TRUE(shownEmpty(*line)) << "line id " << id << " at " << r.maxValue;
        // The limit applies to the size of the value, so the negative limit has to empty the line
        // as well.
        Model().SetDouble(id, DoubleC(-r.maxValue, true));
        Tell(EV_SETOUT_VALUES_CHANGED);
        EXPECT_TRUE(shownEmpty(*line)) << "line id " << id << " at " << -r.maxValue;
        // The closest double below the limit, for 999.0 about 1.1e-13 less. It shows that the
        // limit itself is the first value left out, and the exact comparison below shows that the
        // line passes the value on unrounded.
        const double below = std::nextafter(r.maxValue, 0.0);
        Model().SetDouble(id, DoubleC(below, true));
        Tell(static_cast<unsigned short>(id));
        EXPECT_FALSE(shownEmpty(*line)) << "line id " << id;
        EXPECT_EQ(shown(*line), below) << "line id " << id;
        // A default DoubleC is invalid. The line shows a value at this point, so the refresh has
        // to clear it and not just leave it alone.
        Model().SetDouble(id, DoubleC());
        Tell(EV_SETOUT_VALUES_CHANGED);
        EXPECT_TRUE(shownEmpty(*line)) << "an invalid value " << id;
    }
}

TEST_F(ValueLinesTest, AnglesAndGradesHaveNoLimitAndFollowTheProjectFormats)
{
    UseMethod(ST_STAKE_SLOPE);
    std::unique_ptr<GUI::ComboLineCtrlC> slope(CreateValueLine(SV_SLOPE_RATIO));
    std::unique_ptr<GUI::ComboLineCtrlC> angle(CreateValueLine(SV_CTL_TANGENT));
    // A limit lower than the values leaves them shown.
    dynamic_cast<RoadComboLineC&>(*slope).SetMaxValue(1.0);
    // Both limits are now 1.0 while the values are 5.0 and 4.25. A distance line would be empty
    // here.
    dynamic_cast<RoadComboLineC&>(*angle).SetMaxValue(1.0);
    GradeC steep(DoubleC(0.0, true));
    steep.SetGrade(5.0);
    Model().SetGrade(SV_SLOPE_RATIO, steep);
    Model().SetDouble(SV_CTL_TANGENT, DoubleC(4.25, true));
    Tell(EV_SETOUT_VALUES_CHANGED);
    ASSERT_FALSE(shownEmpty(*slope));
    EXPECT_NEAR(shown(*slope), 5.0, 1e-12);
    EXPECT_DOUBLE_EQ(shown(*angle), 4.25);

    // The slope line takes the project's slope format at each refresh.
    auto* input = dynamic_cast<GUI::EditGradeCtrlC*>(slope->GetInputCtrl());
    // The display text is read from the grade control itself, so the line has to use that type of
    // input.
    ASSERT_NE(input, nullptr);
    steep.SetGrade(0.5);
    Model().SetGrade(SV_SLOPE_RATIO, steep);
    m_project->SetSlopeFormat(GUI::ConfigC::FG_Percent);
    Tell(SV_SLOPE_RATIO);
    // The expected text comes from the control's own conversion, so this checks which format is
    // chosen, not how a ratio or percentage is written.
    EXPECT_EQ(input->GetDisplayStr(), GUI::EditGradeCtrlC::Value2String(0.5, GUI::ConfigC::FG_Percent));
    m_project->SetSlopeFormat(GUI::ConfigC::FG_Ratio);
    // The first format change was announced by the value's id, this one by the general event;
    // either has to make the line read the project's format again.
    Tell(EV_SETOUT_VALUES_CHANGED);
    EXPECT_EQ(input->GetDisplayStr(), GUI::EditGradeCtrlC::Value2String(0.5, GUI::ConfigC::FG_Ratio));
}

// One case of a delta line: the settings, the values, and what it shows.
struct DeltaCaseT {
    int line; // 1 to 4
    long setoutType;
    long stakeMode;
    long orientation;
    // In the cases below 1 and 3 give an arrow and 0 and 2 give a blank. 1 and 3 also select
    // different captions for the same value.
    long guidance;
    // Stored after the model is initialised. A value not listed has none from the case before.
    std::vector<std::pair<long, double>> values;
    unsigned short caption;
    unsigned short addOn; // 0: one blank
    double value; // NAN: shown empty
};

// Makes a fresh line for each case, so no caption or arrow is carried over. Any number other than
// 1 to 3 gives the fourth line.
std::unique_ptr<RoadComboLineC> makeDelta(int line)
{
    switch (line) {
    case 1: return std::make_unique<DelValOneComboLineC>();
    case 2: return std::make_unique<DelValTwoComboLineC>();
    case 3: return std::make_unique<DelValThreeComboLineC>();
    default: return std::make_unique<DelValFourComboLineC>();
    }
}

// Each case sets the configuration and the model, builds the line, sends one event and then
// compares caption, arrow, value and input kind.
TEST_F(ValueLinesTest, DeltaCaptionsAndArrowsFollowStakeModeOrientationAndGuidance)
{
    const double N = std::nan("");
    // A turned-back angle keeps its sign and becomes PI minus its size: -2.0 in orientation 5
    // shows as about -1.14, and 2.0 in orientation 6 as about 1.14. The sign matters: 2.0 in
    // orientation 5 leaves the distance arrow at 234. A negative chainage increment swaps caption
    // and arrow but not the value. A value at its limit empties the line while the arrow stays,
    // and a cut of 0.0 takes the arrow of the negative side. Type 5 shows the crown difference
    // 0.25 although a cut/fill of -1.0 is stored.
    const std::vector<DeltaCaseT> cases = {
        // Stake mode 0 (angle and distance): the angle turned back looking back along the line.
        {1, 1, 0, 0, 1, {{SV_GUIDE_REL_BEARING, -2.0}}, 246, 233, -2.0},
        {1, 1, 0, 5, 1, {{SV_GUIDE_REL_BEARING, -2.0}}, 246, 233, -(-2.0 + PI)},
        {1, 1, 0, 5, 3, {{SV_GUIDE_REL_BEARING, -1.0}}, 247, 233, -1.0},
        {1, 1, 0, 6, 1, {{SV_GUIDE_REL_BEARING, 2.0}}, 246, 232, -(2.0 - PI)},
        {1, 1, 0, 6, 0, {{SV_GUIDE_REL_BEARING, 2.0}}, 246, 0, -(2.0 - PI)},
        // Only a turn past a right angle is turned back, and only in orientations 5 and 6.
        {1, 1, 0, 6, 1, {{SV_GUIDE_REL_BEARING, 1.0}}, 246, 232, 1.0},
        {1, 1, 0, 7, 1, {{SV_GUIDE_REL_BEARING, -2.0}}, 246, 233, -2.0},
        {1, 1, 0, 2, 1, {{SV_GUIDE_REL_BEARING, 2.0}}, 246, 232, 2.0},
        {1, 1, 0, 0, 2, {}, 247, 0, N},
        // Mode 1 (forward and right), mode 2 (chainage and offset, by the increment's direction).
        {1, 1, 1, 0, 1, {{SV_GUIDE_FORWARD, -3.0}}, 239, 235, -3.0},
        {1, 1, 1, 0, 3, {{SV_GUIDE_FORWARD, 3.0}}, 238, 234, 3.0},
        {1, 1, 1, 0, 2, {{SV_GUIDE_FORWARD, -3.0}}, 240, 0, -3.0},
        {1, 1, 2, 0, 1, {{SV_DELTA_CHAINAGE, 2.0}, {SV_CHAINAGE_INC, 10.0}}, 11, 234, 2.0},
        {1, 1, 2, 0, 3, {{SV_DELTA_CHAINAGE, 2.0}, {SV_CHAINAGE_INC, -10.0}}, 25, 235, 2.0},
        {1, 1, 2, 0, 1, {{SV_DELTA_CHAINAGE, 10000.0}}, 11, 234, N},
        // The second line keeps the distance and turns its arrow (orientations 5, 6).
        {2, 1, 0, 0, 1, {{SV_GUIDE_DIST, 7.0}, {SV_GUIDE_REL_BEARING, -2.0}}, 248, 234, 7.0},
        {2, 1, 0, 5, 1, {{SV_GUIDE_DIST, 7.0}, {SV_GUIDE_REL_BEARING, -2.0}}, 248, 235, 7.0},
        {2, 1, 0, 6, 3, {{SV_GUIDE_DIST, 7.0}, {SV_GUIDE_REL_BEARING, 2.0}}, 249, 235, 7.0},
        {2, 1, 0, 5, 1, {{SV_GUIDE_DIST, 7.0}, {SV_GUIDE_REL_BEARING, 2.0}}, 248, 234, 7.0},
        {2, 1, 1, 0, 1, {{SV_GUIDE_RIGHT, -1.0}}, 241, 233, -1.0},
        {2, 1, 1, 0, 2, {{SV_GUIDE_RIGHT, 1.0}}, 346, 0, 1.0},
        {2, 1, 1, 0, 1, {{SV_GUIDE_RIGHT, 1.0}}, 243, 232, 1.0},
        {2, 1, 1, 0, 3, {{SV_GUIDE_RIGHT, -1.0}}, 347, 233, -1.0},
        {2, 1, 2, 0, 1, {{SV_DELTA_OFFSET, 1.0}, {SV_CHAINAGE_INC, 5.0}}, 9, 232, 1.0},
        {2, 1, 2, 0, 3, {{SV_DELTA_OFFSET, 1.0}, {SV_CHAINAGE_INC, -5.0}}, 26, 233, 1.0},
        {2, 1, 0, 0, 1, {{SV_GUIDE_DIST, 999.9999}}, 248, 234, N},
        {2, 1, 0, 0, 1, {{SV_GUIDE_DIST, 999.9998}}, 248, 234, 999.9998},
        // Cut and fill; the crown's left and right height differences.
        {3, 1, 0, 0, 1, {{SV_CUT_FILL, 0.5}}, 245, 234, 0.5},
        {3, 1, 1, 0, 3, {{SV_CUT_FILL, -0.5}}, 267, 235, -0.5},
        {3, 1, 2, 0, 1, {{SV_CUT_FILL, 0.0}}, 10, 235, 0.0},
        {3, 1, 0, 0, 2, {{SV_CUT_FILL, 0.5}}, 268, 0, 0.5},
        {3, 1, 2, 0, 3, {{SV_CUT_FILL, 0.5}}, 27, 234, 0.5},
        {3, 5, 0, 0, 2, {{SV_CROWN_DH_LEFT, 0.25}, {SV_CUT_FILL, -1.0}}, 492, 0, 0.25},
        {4, 5, 0, 0, 1, {{SV_CROWN_DH_RIGHT, -0.2}}, 214, 235, -0.2},
        {4, 5, 1, 0, 3, {{SV_CROWN_DH_RIGHT, 0.2}}, 491, 234, 0.2},
    };
    long type = 0;
    for (const DeltaCaseT& c : cases) {
        // The cases are grouped by set-out type, so a method is added only when the type changes.
        // Starting from 0 makes the first case add one.
        if (c.setoutType != type) {
            type = c.setoutType;
            UseMethod(type);
        }
        m_roadConfig->SetStakeMode(c.stakeMode);
        m_roadConfig->SetOrientate(c.orientation, true);
        m_roadConfig->SetGuidance(c.guidance);
        // Has to come before the values are stored. The case without values expects an empty line
        // right after one that stored a bearing of 2.0.
        Model().InitSetoutData(0);
        for (const auto& [id, v] : c.values) {
            Model().SetDouble(id, DoubleC(v, true));
        }
        // Built after the settings are in place, because no stake mode event is sent in this test.
        std::unique_ptr<RoadComboLineC> line = makeDelta(c.line);
        Tell(EV_SETOUT_VALUES_CHANGED);
        const std::string what = "line " + std::to_string(c.line) + " type " + std::to_string(c.setoutType) +
                                 " mode " + std::to_string(c.stakeMode) + " orientation " +
                                 std::to_string(c.orientation) + " guidance " + std::to_string(c.guidance);
        EXPECT_EQ(caption(*line), roadsText(c.caption)) << what;
        // Only the first character of the arrow text is used as the add-on.
        EXPECT_EQ(line->GetSecondAddOn(), c.addOn == 0 ? StringC(u" ") : StringC(roadsText(c.addOn).View().substr(0, 1)))
            << what;
        // NaN is not equal to itself, so the empty cases have to be found with isnan and not by
        // comparing.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(shownEmpty(*line)) << what;
        } else {
            ASSERT_FALSE(shownEmpty(*line)) << what;
            EXPECT_NEAR(shown(*line), c.value, 1e-12) << what;
        }
        // Stake mode 0 shows an angle, the others a distance.
        EXPECT_EQ(line->GetInputKind(), c.line == 1 && c.stakeMode == 0 ? GUI::ComboLineCtrlC::IC_Angle
                                                                         : GUI::ComboLineCtrlC::IC_Distance)
            << what;
    }
}

// Checks that a line already on the page changes its input when the mode changes, instead of
// having to be built again.
TEST_F(ValueLinesTest, TheFirstDeltaLineSwitchesBetweenAngleAndDistanceWithTheStakeMode)
{
    UseMethod(ST_STAKE_STRINGLINE);
    m_roadConfig->SetGuidance(1);
    DelValOneComboLineC line; // stake mode 0 by default: an angle
    ASSERT_EQ(line.GetInputKind(), GUI::ComboLineCtrlC::IC_Angle);
    m_roadConfig->SetStakeMode(1);
    Model().SetDouble(SV_GUIDE_FORWARD, DoubleC(4.0, true));
    // Sent through the road configuration's subject, not the model's. The line has to listen to
    // both.
    m_roadConfig->GetSubject()->Notify(EV_STAKE_MODE_CHANGED, 1);
    EXPECT_EQ(line.GetInputKind(), GUI::ComboLineCtrlC::IC_Distance);
    // No set-out value event was sent, so the switch itself has to bring in the value stored
    // beforehand.
    EXPECT_DOUBLE_EQ(shown(line), 4.0);
    // The line only displays: it takes no focus, may be empty, and clearing it succeeds.
    EXPECT_EQ(line.GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    EXPECT_TRUE(line.GetEmptyAllowed());
    EXPECT_TRUE(line.ClearValue());
}

// Stake mode 1 stands for the modes in which the layer set-out has no use for this line.
TEST_F(ValueLinesTest, TheLayerSetoutHidesTheFirstDeltaLineOutsideChainageMode)
{
    UseMethod(ST_STAKE_LAYER);
    m_roadConfig->SetStakeMode(1);
    DelValOneComboLineC line;
    Model().SetDouble(SV_GUIDE_FORWARD, DoubleC(4.0, true));
    Tell(EV_SETOUT_VALUES_CHANGED);
    EXPECT_TRUE(line.IsInvisible());
    // Hidden, it is not refreshed.
    Model().SetDouble(SV_GUIDE_FORWARD, DoubleC(5.0, true));
    Tell(EV_SETOUT_VALUES_CHANGED);
    // The 4.0 from the first round is still there, which shows that the second event did not reach
    // the input.
    EXPECT_DOUBLE_EQ(shown(line), 4.0);
}

using WymTest::EventRecorderC;

TEST_F(ValueLinesTest, EmptyingTheDefinedChainageResetsItAndTheDesignPosition)
{
    UseMethod(ST_STAKE_STRINGLINE);
    DefStaComboLineC line;
    Model().SetChainage(SV_DEF_CHAINAGE, ChainageC(120.0, 0));
    Model().SetDouble(SV_DESIGN_E, DoubleC(1.0, true));
    Model().SetDouble(SV_DESIGN_N, DoubleC(2.0, true));
    Model().SetDouble(SV_DESIGN_H, DoubleC(3.0, true));
    // Attached after the starting values are stored, so it holds only what emptying the line
    // sends.
    EventRecorderC told(Model().GetSubject());
    line.GetInputCtrl()->SetEmpty();
    // Plays the user's edit: the input is changed first and then reported with 35, the id of the
    // defined chainage line in the catalogue.
    line.GetSubject()->Notify(RoadComboLineC::EV_CHANGED, 35);
    EXPECT_FALSE(Model().GetChainage(SV_DEF_CHAINAGE).IsChainageValid());
    EXPECT_FALSE(Model().GetDouble(SV_DESIGN_E).IsValid());
    EXPECT_FALSE(Model().GetDouble(SV_DESIGN_N).IsValid());
    // Only the position in plan is dropped; the design height stays as it was.
    EXPECT_TRUE(Model().GetDouble(SV_DESIGN_H).IsValid());
    // Compares the whole list, so the order counts and an additional event would fail the test.
    EXPECT_EQ(told.events, (std::vector<unsigned short>{EV_SETOUT_VALUES_CHANGED, EV_DEF_CHAINAGE_SET}));
}

TEST_F(ValueLinesTest, AChainageOutsideTheTaskIsWarnedAboutAndStored)
{
    UseMethod(ST_STAKE_STRINGLINE);
    m_wizard->SetUseMinMax(true);
    *m_wizard->GetChainageMin() = ChainageC(100.0, 0);
    *m_wizard->GetChainageMax() = ChainageC(200.0, 0);
    DefStaComboLineC line;
    EventRecorderC entered(line.GetSubject());
    // One entry inside the task's range of 100 to 200, one above it and one below it.
    for (double entry : {150.0, 250.0, 99.0}) {
        // The entry inside the range leaves its answer unused. Without clearing, it would be
        // counted again in the next round.
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(2);
        line.GetValueInputCtrl()->SetValueStd(entry);
        line.GetSubject()->Notify(RoadComboLineC::EV_CHANGED, 35);
        EXPECT_EQ(Remaining(), entry == 150.0 ? 1 : 0) << entry; // a box took the answer outside the range
        // The warning does not reject the entry: 250 and 99 are stored just as 150 is, and the
        // start chainage stays unset.
        EXPECT_DOUBLE_EQ(Model().GetChainage(SV_DEF_CHAINAGE).GetChainage().GetDbl(), entry);
        EXPECT_FALSE(Model().GetChainage(SV_START_CHAINAGE).IsChainageValid());
    }
    // One event for each entry, whether or not a warning was shown.
    EXPECT_EQ(std::count(entered.events.begin(), entered.events.end(), EV_DEF_CHAINAGE_ENTERED), 3);
}

// Covers the two ways a result reaches the line: the event from the measuring controller, and the
// code returned by the defined point calculation.
TEST_F(ValueLinesTest, TheCheckResultDecidesWhatTheDefinedChainageShows)
{
    UseMethod(ST_STAKE_STRINGLINE);
    DefStaComboLineC line;
    // The last accepted and the current chainage differ, 80 and 95, so the number shown tells
    // which of them was used.
    Model().SetChainage(SV_LAST_DEF_CHAINAGE, ChainageC(80.0, 0));
    Model().SetChainage(SV_DEF_CHAINAGE, ChainageC(95.0, 0));
    // No scope holds the chainage: the last accepted one is shown again.
    GetMeasControllerSubject()->Notify(EV_DEF_CHAINAGE_CHECKED, 1);
    EXPECT_DOUBLE_EQ(shown(line), 80.0);
    // A stake offset entered runs the defined point calculation; a code
    // after which the last chainage stands shows it, success copies it.
    m_method->defCoordsResult = 2;
    // Puts 95 back into the line. Otherwise the 80 left from the step before would satisfy the
    // next check without anything having happened.
    line.SetDistanceValue(DoubleC(95.0, true));
    // Stake offset and height difference are announced by the road model's subject, not by the
    // set-out model's.
    m_road->GetSubject()->Notify(SV_STAKE_OFFSET, 0);
    EXPECT_EQ(m_method->defCoordsCalls, 1);
    EXPECT_DOUBLE_EQ(shown(line), 80.0);
    m_method->defCoordsResult = 0;
    Model().SetDouble(SV_MEAS_H, DoubleC(400.0, true));
    Model().SetDouble(SV_DESIGN_H, DoubleC(401.0, true));
    m_road->GetSubject()->Notify(SV_STAKE_HDIFF, 0);
    // After result 0 the current chainage, 95, replaces 80 as the last accepted one, so a later
    // failure would fall back to 95.
    EXPECT_DOUBLE_EQ(Model().GetChainage(SV_LAST_DEF_CHAINAGE).GetChainage().GetDbl(), 95.0);
    EXPECT_EQ(m_method->Count(5005), 1);
}

} // namespace WymValueLineTests
