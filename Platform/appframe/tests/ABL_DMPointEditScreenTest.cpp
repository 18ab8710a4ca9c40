// The point editor driven by key scripts over a real job: what STORE writes
// back, read after the job was closed and opened again, and what it refuses
// with which message.
#include "appframe/ABL_DMPointEditController.h"

#include "AblPointScreenTest.h"
#include "appframe/ABL_AverageHelper.h"
#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ABL::TEST::localPosition;
using ABL::TEST::wgs84Position;

// Runs the editor on a job with two local points and one WGS84 point. Tests post keys, let the
// presentation loop work them off, and then read either the screen or, after reopen, the stored
// points.
class DMPointEditScreenTest : public ABL::TEST::PointScreenTest {
protected:
    void SetUp() override
    {
        PointScreenTest::SetUp();
        // Local positions are northing, easting, height: P1 has northing 100 and easting 200. W3
        // is given by latitude and longitude in radians. The ids come back in the order of this
        // list, and the tests index m_ids by it.
        m_ids = store({{u"P1", localPosition(100.0, 200.0, 10.0)},
                       {u"Q2", localPosition(300.0, 400.0, 20.0)},
                       {u"W3", wgs84Position(0.8, 0.2, 400.0)}});
    }

    // Opens the editor on the job's point of unique id `unique`.
    ABL::DMPointEditControllerC* open(unsigned long unique)
    {
        // The test deletes neither object: the model is handed to the controller and the
        // controller to OpenScreen. The model is filled before the controller gets it.
        auto* model = new ABL::DMPointEditModelC;
        model->SetFunctionalityMode(1);
        model->SetDatabase(m_database);
        model->SetTechnicalPointRef(ABL::TEST::pointOf(m_database, unique));
        auto* screen = new ABL::DMPointEditControllerC(model);
        OpenScreen(screen);
        return screen;
    }

    // Six decimals, so the texts compare to a micrometre. The first number is the northing,
    // whereas the editor shows the easting first.
    static std::string shownCoords(const SDI::PositionC& position)
    {
        const SDI::CoordinatePointC& c = position.GetCoords();
        return std::to_string(c.GetOrd1()) + " " + std::to_string(c.GetOrd2()) + " " + std::to_string(c.GetOrd3());
    }

    std::vector<unsigned long> m_ids;
};

// A local point is shown with easting and northing, a WGS84 point with latitude and longitude,
// though the editor is opened the same way for both.
TEST_F(DMPointEditScreenTest, TheEditorShowsThePointAsItsDatumHasIt)
{
    open(m_ids[0]);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Edit point");
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines),
              (std::vector<std::string>{" Coordinates", "Point ID  : P1", "Easting   : 200.000 m",
                                        "Northing  : 100.000 m", "Height    : 10.000 m"}));
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "STORE");
    // The first editor is taken down and the pending work done before the next one opens, so
    // Screen() cannot still show the old point.
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    open(m_ids[2]);
    const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
    ASSERT_EQ(lines.size(), 5u);
    // Only the labels are compared, the first 12 characters; the angle's format is left open.
    EXPECT_EQ(lines[2].substr(0, 12), "Latitude  : ");
    EXPECT_EQ(lines[3].substr(0, 12), "Longitude : ");
    EXPECT_EQ(lines[4], "Height    : 400.000 m");
}

// Refusals change nothing; the stores that follow change the point and
// keep what the earlier ones stored.
TEST_F(DMPointEditScreenTest, KeyScriptsEditThePointOrAreRefused)
{
    // The cases run in order on one job, and each starts from what the one before stored. The
    // first four must leave the point unchanged; the fifth and sixth change it, so moving a case
    // changes what the later ones expect.
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        bool closed;
        const char* logged;  // the message and its answer, or null
        const char* message; // on the message line, or null
        std::u16string id;   // the edited point's id afterwards
        std::string coords;  // its coordinates afterwards
    };
    const std::string unchanged = "100.000000 200.000000 10.000000";
    // The cursor goes from the id down to easting, northing and height, and typing replaces a
    // field's content. In the fifth case 250.5 goes into the easting and 150.25 into the northing,
    // which reads back as 150.25 250.5. In the last, three steps down reach the height; only it
    // and the id change, and both earlier values stay.
    const CaseT cases[] = {
        {"an emptied id", {GUI::KEY_CE, GUI::KEY_F1}, false,
         "Message 66: Point ID: no value entered - answer 2 (default)", nullptr, u"P1", unchanged},
        {"the id of another point", {'Q', '2', GUI::KEY_F1}, false,
         "Message 65: Q2: this name is already used - answer 2 (default)", nullptr, u"P1", unchanged},
        {"an easting that is no number", {GUI::KEY_CURSOR_DOWN, '1', '.', '2', '.', '3', GUI::KEY_F1}, false, nullptr,
         "Invalid entry", u"P1", unchanged},
        {"left with ESC", {GUI::KEY_CURSOR_DOWN, '5', GUI::KEY_ESC}, true, nullptr, nullptr, u"P1", unchanged},
        {"easting and northing typed, STORE",
         {GUI::KEY_CURSOR_DOWN, '2', '5', '0', '.', '5', GUI::KEY_CURSOR_DOWN, '1', '5', '0', '.', '2', '5',
          GUI::KEY_F1},
         true, nullptr, nullptr, u"P1", "150.250000 250.500000 10.000000"},
        {"the id and the height, STORE while typing",
         {'P', '9', GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, '1', '2', GUI::KEY_F1}, true,
         nullptr, nullptr, u"P9", "150.250000 250.500000 12.000000"},
    };
    // Nobody is there to answer a message, so each takes its default answer and is logged with it;
    // the expected texts end in that answer.
    ABL::MessageAnswersC::SetHeadless(true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // The log keeps growing over the cases, so each one looks only at what was added after
        // this count.
        const std::size_t loggedBefore = system.LoggedTexts().size();
        open(m_ids[0]);
        // The whole script is queued first and then worked off in one go, STORE included, so a
        // field may still be in entry when STORE arrives.
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        if (c.closed) {
            EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
            EXPECT_EQ(system.LoggedTexts().size(), loggedBefore) << "nothing to tell";
        } else {
            expectRefused(loggedBefore, c.logged, c.message);
        }
        // A refused case leaves its editor open. It has to go before the job it works on is closed
        // by reopen.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        reopen();
        const auto stored = points();
        // An ASSERT, because the lines below index the list; a missing point would otherwise be
        // read past its end.
        ASSERT_EQ(stored.size(), 3u) << "the editor adds no point";
        EXPECT_EQ(stored[0].first, c.id);
        EXPECT_EQ(shownCoords(stored[0].second), c.coords);
        // Editing must not change the system the point is stored in: kind 3 is still the local
        // grid.
        EXPECT_EQ(stored[0].second.GetCRS().GetSystemKind(), ABL::TEST::CrsT::CoordSystemKindT{3});
        EXPECT_EQ(stored[1].first, u"Q2") << "the other points stay as they were";
        EXPECT_EQ(shownCoords(stored[1].second), "300.000000 400.000000 20.000000");
    }
}

TEST_F(DMPointEditScreenTest, ARenamedIdTakesEveryPointOfIt)
{
    // A second point with the id P1 comes after the three of SetUp, so it is the fourth in the
    // list read back. The editor is opened on this one, and the first must take the new id too.
    const std::vector<unsigned long> second = store({{u"P1", localPosition(100.5, 200.5, 10.5)}});
    open(second[0]);
    ABL::MessageAnswersC::SetHeadless(true);
    Type("R5");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    reopen();
    const auto stored = points();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].first, u"R5") << "the id belongs to the abstract point both share";
    EXPECT_EQ(stored[3].first, u"R5");
}

// The controller is made without a model of the test's own, so no point is set. All four fields
// are filled with valid values, which leaves the missing point as the reason for the refusal; the
// editor stays open and the job keeps its three points.
TEST_F(DMPointEditScreenTest, WithoutAPointNothingIsStored)
{
    OpenScreen(new ABL::DMPointEditControllerC);
    ABL::MessageAnswersC::SetHeadless(true);
    Type("N1");
    Press({GUI::KEY_CURSOR_DOWN, '1', GUI::KEY_CURSOR_DOWN, '2', GUI::KEY_CURSOR_DOWN, '3', GUI::KEY_F1});
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(system.LoggedTexts().back(), "Message 463: No point selected - answer 2 (default)");
    reopen();
    EXPECT_EQ(points().size(), 3u);
}

} // namespace

namespace {

// Opened on its averaging page, the editor lists the id's measurements
// against the average point the helper kept: WGS84 measurements 1e-6 rad
// of latitude apart lie half a meridian arc of that angle north and south
// of their average, their heights 1 cm apart 5 mm above and below it.
TEST_F(DMPointEditScreenTest, TheAveragingPageShowsTheMeasurementsAgainstTheirAverage)
{
    constexpr double latitude = 0.82;
    constexpr double dLatitude = 1e-6;
    (void)ABL::TEST::storeMeasurement(m_database, u"M1", ABL::TEST::measuredAt(latitude, 0.15, 400.0), 1.0);
    const unsigned long second = ABL::TEST::storeMeasurement(
        m_database, u"M1", ABL::TEST::measuredAt(latitude + dLatitude, 0.15, 400.01), 2.0);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        // The two measurements lie about 6.4 m apart. Limits of 10 m keep them within bounds, so
        // the average is made with outOfLimit false.
        m_database->GetJobObject()->SetAvgLimitPos(10.0);
        m_database->GetJobObject()->SetAvgLimitHgt(10.0);
        transaction.Commit();
    }
    ABL::AverageHelperC helper;
    helper.SetDatabase(m_database);
    helper.SetPointId(u"M1");
    helper.SetExampleRefTP(ABL::TEST::pointOf(m_database, second));
    helper.SetRefTP(ABL::TEST::pointOf(m_database, second));
    bool outOfLimit = false;
    // The return value tells whether an average was made; whether a measurement exceeds the limits
    // comes back separately in the argument.
    ASSERT_TRUE(helper.CalculateAverage(outOfLimit));
    EXPECT_FALSE(outOfLimit);

    // WGS84: a = 6378137 m, e^2 = 0.00669437999014.
    const double e2 = 0.00669437999014;
    // The radius of curvature in the meridian, a(1 - e^2) / (1 - e^2 sin^2)^1.5, is taken at the
    // middle latitude. It is about 6369.6 km here, so half of 1e-6 rad is about 3.185 m.
    const double s = std::sin(latitude + dLatitude / 2);
    const double meridianRadius = 6378137.0 * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
    const double half = meridianRadius * dLatitude / 2;
    char south[32];
    char north[32];
    // The first measurement has the smaller latitude, so it lies south of the average and its
    // northing difference is negative. Three decimals match the cells of the page.
    std::snprintf(south, sizeof south, "-%.3f", half);
    std::snprintf(north, sizeof north, "%.3f", half);

    // Two passes with the same expected rows: one with the helper that made the average, one with
    // null, where the editor has to find the id's measurements itself.
    for (ABL::AverageHelperC* given : {&helper, static_cast<ABL::AverageHelperC*>(nullptr)}) {
        SCOPED_TRACE(given != nullptr ? "the caller's helper" : "without a helper: the id's measurements");
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        auto* model = new ABL::DMPointEditModelC;
        model->SetFunctionalityMode(1);
        model->SetDatabase(m_database);
        model->SetAverageHelper(given);
        model->SetTechnicalPointRef(helper.GetAveragePoint());
        model->SetEditPage(ABL::DMPointEditModelC::EDIT_PAGE_AVERAGING);
        OpenScreen(new ABL::DMPointEditControllerC(model));

        const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
        ASSERT_EQ(lines.size(), 4u) << "tabs, headings and the two measurements";
        EXPECT_EQ(lines[0], " Coordinates Averaging");
        // Splits a line at runs of blanks, so the test does not depend on column widths. For the
        // last word find gives npos: substr then takes the rest of the line, and the next search
        // ends the loop.
        const auto cells = [](const std::string& line) {
            std::vector<std::string> words;
            for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos;) {
                const std::size_t end = line.find(' ', at);
                words.push_back(line.substr(at, end - at));
                at = end;
            }
            return words;
        };
        EXPECT_EQ(cells(lines[1]), (std::vector<std::string>{"dE", "dN", "dH"}));
        // Both measurements have the same longitude, hence no easting difference. The fourth cell,
        // which has no heading, says whether the measurement is used in the average.
        EXPECT_EQ(cells(lines[2]), (std::vector<std::string>{"0.000", south, "-0.005", "Yes"}));
        EXPECT_EQ(cells(lines[3]), (std::vector<std::string>{"0.000", north, "0.005", "Yes"}));
    }

    // The cursor key goes from the averaging tab back to the coordinates. The editor open here is
    // that of the second pass.
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines.at(1)), "Point ID  : M1") << "the average point on the first tab";
}

// ENTER on a measurement of the averaging page leaves it out of the
// average the job keeps, or takes it in again; the last two in use stay.
// Heights 400.00, 400.03 and 400.09 m at one place: by hand, all three
// average 400.04 m, the first two 400.015 m.
TEST_F(DMPointEditScreenTest, EnterLeavesAMeasurementOutOfTheStoredAverageOrTakesItIn)
{
    std::vector<unsigned long> measured;
    for (const double height : {400.00, 400.03, 400.09}) {
        // The size is read before the new id is added, so the last argument runs 1, 2, 3 over the
        // measurements.
        measured.push_back(ABL::TEST::storeMeasurement(m_database, u"M2", ABL::TEST::measuredAt(0.82, 0.15, height),
                                                       static_cast<double>(measured.size() + 1)));
    }
    ABL::AverageHelperC helper;
    helper.SetDatabase(m_database);
    helper.SetPointId(u"M2");
    helper.SetExampleRefTP(ABL::TEST::pointOf(m_database, measured.back()));
    helper.SetRefTP(ABL::TEST::pointOf(m_database, measured.back()));
    bool outOfLimit = false;
    ASSERT_TRUE(helper.CalculateAverage(outOfLimit));
    auto* model = new ABL::DMPointEditModelC;
    model->SetFunctionalityMode(1);
    model->SetDatabase(m_database);
    model->SetAverageHelper(&helper);
    model->SetTechnicalPointRef(helper.GetAveragePoint());
    model->SetEditPage(ABL::DMPointEditModelC::EDIT_PAGE_AVERAGING);
    OpenScreen(new ABL::DMPointEditControllerC(model));

    // Reads the average from the job in a transaction of its own, not from the helper or the
    // screen, so it shows that ENTER really changed what is stored. The 16 picks out the average
    // point among the points of the id.
    const auto storedAverage = [&] {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const auto averages = ABL::TEST::pointsOf(m_database, u"M2", 16);
        EXPECT_EQ(averages.size(), 1u) << "one average point";
        // With no average point the height is 0, which fails the comparison later instead of
        // reading the front of an empty list.
        const double height = averages.empty() ? 0.0 : averages.front()->GetPosition().GetCoords().GetOrd3();
        transaction.Commit();
        return height;
    };
    // Gives one letter for each measurement row, Y if it is in use. Rows 0 and 1 are the tabs and
    // the headings.
    const auto used = [&] {
        std::string marks;
        for (std::size_t row = 2; row < Screen().lines.size(); ++row) {
            const std::string line = ScreenTest::Utf8(Screen().lines[row]);
            // Takes the last three characters before the trailing blanks: a row ending in Yes
            // gives Y, other text gives N.
            marks += line.substr(line.find_last_not_of(' ') - 2, 3) == "Yes" ? 'Y' : 'N';
        }
        return marks;
    };
    EXPECT_NEAR(storedAverage(), 400.04, 1e-6);
    EXPECT_EQ(used(), "YYY");

    // The steps build on each other, and the cursor stays where the last step left it. Two steps
    // down reach the third row, one up the second, one down the third again. In the second step
    // only two measurements are in use, so leaving out another would leave one: the marks and the
    // average must not change.
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        const char* used;
        double average;
        const char* message;
    } steps[] = {
        {"the third left out", {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER}, "YYN", 400.015, ""},
        {"the second refused: one would be left", {GUI::KEY_CURSOR_UP, GUI::KEY_ENTER}, "YYN", 400.015,
         "1 points: exactly 2 needed"},
        {"the third taken in again", {GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER}, "YYY", 400.04, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Clears the message line first. Without this, the refusal of the second step could still
        // stand there when the third expects an empty line.
        GUI::DesktopC::Instance()->MessageShow(StringC());
        for (const uint16_t key : step.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(used(), step.used);
        EXPECT_NEAR(storedAverage(), step.average, 1e-6);
        EXPECT_EQ(ScreenTest::Utf8(Screen().message), step.message);
    }
}

} // namespace
