// The point editor driven by key scripts over a real job: what STORE writes
// back, read after the job was closed and opened again, and what it refuses
// with which message.
#include "appframe/ABL_DMPointEditController.h"

#include "AblPointScreenTest.h"
#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ABL::TEST::localPosition;
using ABL::TEST::wgs84Position;

class DMPointEditScreenTest : public ABL::TEST::PointScreenTest {
protected:
    void SetUp() override
    {
        PointScreenTest::SetUp();
        m_ids = store({{u"P1", localPosition(100.0, 200.0, 10.0)},
                       {u"Q2", localPosition(300.0, 400.0, 20.0)},
                       {u"W3", wgs84Position(0.8, 0.2, 400.0)}});
    }

    // Opens the editor on the job's point of unique id `unique`.
    ABL::DMPointEditControllerC* open(unsigned long unique)
    {
        auto* model = new ABL::DMPointEditModelC;
        model->SetFunctionalityMode(1);
        model->SetDatabase(m_database);
        model->SetTechnicalPointRef(ABL::TEST::pointOf(m_database, unique));
        auto* screen = new ABL::DMPointEditControllerC(model);
        OpenScreen(screen);
        return screen;
    }

    static std::string shownCoords(const SDI::PositionC& position)
    {
        const SDI::CoordinatePointC& c = position.GetCoords();
        return std::to_string(c.GetOrd1()) + " " + std::to_string(c.GetOrd2()) + " " + std::to_string(c.GetOrd3());
    }

    std::vector<unsigned long> m_ids;
};

TEST_F(DMPointEditScreenTest, TheEditorShowsThePointAsItsDatumHasIt)
{
    open(m_ids[0]);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Edit point");
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines),
              (std::vector<std::string>{" Coordinates", "Point ID  : P1", "Easting   : 200.000 m",
                                        "Northing  : 100.000 m", "Height    : 10.000 m"}));
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "STORE");
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    open(m_ids[2]);
    const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].substr(0, 12), "Latitude  : ");
    EXPECT_EQ(lines[3].substr(0, 12), "Longitude : ");
    EXPECT_EQ(lines[4], "Height    : 400.000 m");
}

// Refusals change nothing; the stores that follow change the point and
// keep what the earlier ones stored.
TEST_F(DMPointEditScreenTest, KeyScriptsEditThePointOrAreRefused)
{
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
    ABL::MessageAnswersC::SetHeadless(true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t loggedBefore = system.LoggedTexts().size();
        open(m_ids[0]);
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
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        reopen();
        const auto stored = points();
        ASSERT_EQ(stored.size(), 3u) << "the editor adds no point";
        EXPECT_EQ(stored[0].first, c.id);
        EXPECT_EQ(shownCoords(stored[0].second), c.coords);
        EXPECT_EQ(stored[0].second.GetCRS().GetSystemKind(), ABL::TEST::CrsT::CoordSystemKindT{3});
        EXPECT_EQ(stored[1].first, u"Q2") << "the other points stay as they were";
        EXPECT_EQ(shownCoords(stored[1].second), "300.000000 400.000000 20.000000");
    }
}

TEST_F(DMPointEditScreenTest, ARenamedIdTakesEveryPointOfIt)
{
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
