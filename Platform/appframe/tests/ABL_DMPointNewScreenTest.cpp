// The new-point screen driven by key scripts over a real job: what STORE
// puts into the job, read back after the job was closed and opened again,
// and what it refuses with which message.
#include "appframe/ABL_DMPointNewController.h"

#include "AblPointScreenTest.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ABL::TEST::localPosition;

// Runs the new-point screen through key presses and direct calls, then compares the job's points
// with what was entered. A typical test fills the job with store(), opens the screen with open(),
// enters values and presses F1, which is STORE, and then reads points(), often after reopen(). A
// successful STORE closes the application, so GetActiveApp() returning null marks a stored point,
// while a refusal leaves the screen active. Screen pointers are therefore dead after a successful
// F1. The last test leaves storing aside and checks who owns a dialog page that two screens want.
class DMPointNewScreenTest : public ABL::TEST::PointScreenTest {
protected:
    // Opens the screen over a model of the job proposing `position`.
    ABL::DMPointNewControllerC* open(const std::optional<SDI::PositionC>& position)
    {
        // The model gets its database, and a position if there is one, before the screen receives
        // it. Without a position SetPosForNew is not called and the coordinate lines start empty,
        // which the "no coordinates entered" case relies on.
        auto* model = new ABL::DMPointNewModelC;
        model->SetDatabase(m_database);
        if (position) {
            model->SetPosForNew(*position);
        }
        auto* screen = new ABL::DMPointNewControllerC;
        EXPECT_TRUE(screen->SetModel(model));
        OpenScreen(screen);
        return screen;
    }
};

TEST_F(DMPointNewScreenTest, StoreKeepsTheTypedPointInTheJob)
{
    store({{u"P1", localPosition(100.0, 200.0, 10.0)}});
    // localPosition takes the northing first: 500 is shown as Northing and 600 as Easting,
    // although the screen lists the easting above it.
    ABL::DMPointNewControllerC* screen = open(localPosition(500.0, 600.0, 50.0));
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "New point");
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines),
              (std::vector<std::string>{" Coordinates", "Point ID  :", "Easting   : 600.000 m", "Northing  : 500.000 m",
                                        "Height    : 50.000 m"}))
        << "the proposed position, easting first";
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "STORE");
    // Typing starts on the Point ID line and each cursor down moves one line on. So 1234.5
    // replaces the proposed easting 600 and 2345.25 the proposed northing 500, while the height
    // line is never reached.
    Type("N1");
    Press({GUI::KEY_CURSOR_DOWN});
    Type("1234.5");
    Press({GUI::KEY_CURSOR_DOWN});
    Type("2345.25");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "stored and closed";
    (void)screen; // gone with its application

    reopen();
    const auto stored = points();
    // This must be an ASSERT, because stored[1] is read below. P1 was stored first, so the new
    // point is at index 1.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].first, u"N1");
    const SDI::CoordinatePointC& coords = stored[1].second.GetCoords();
    // Exact comparison of doubles works here because 2345.25, 1234.5 and 50.0 have exact binary
    // forms.
    EXPECT_EQ(coords.GetOrd1(), 2345.25) << "northing";
    EXPECT_EQ(coords.GetOrd2(), 1234.5) << "easting";
    EXPECT_EQ(coords.GetOrd3(), 50.0) << "the proposed height, untouched";
    EXPECT_EQ(stored[1].second.GetCRS().GetSystemKind(), ABL::TEST::CrsT::CoordSystemKindT{3});
}

TEST_F(DMPointNewScreenTest, StoreHandsTheNewPointToTheModel)
{
    ABL::DMPointNewControllerC* screen = open(localPosition(1.0, 2.0, 3.0));
    auto* model = screen->GetPointNewModel();
    // STORE ends the screen, so the test holds a reference of its own on the model. It is paired
    // with the Release() at the end, and the model must not be used after that.
    model->AddRef(); // read after the screen is gone
    screen->UpdatePointID(u"K7");
    screen->UpdateCoords(localPosition(7.0, 8.0, 9.0));
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines.at(1)), "Point ID  : K7");
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines.at(2)), "Easting   : 8.000 m");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    const auto all = points();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, u"K7");
    ABL::TransactionManagerC transaction;
    // The model's point references are followed between Begin and Commit, and the model is
    // released after the transaction has ended.
    transaction.Begin(false, true);
    ASSERT_FALSE(model->GetTechnicalPointRef().IsNull());
    EXPECT_EQ(model->GetTechnicalPointRef()->GetPosition().GetCoords().GetOrd1(), 7.0);
    EXPECT_EQ(std::u16string(model->GetAbstractPoint()->GetPointId()), u"K7");
    EXPECT_GT(model->GetTechnicalPointRef()->GetTimeStamp(), 0.0) << "stored now";
    transaction.Commit();
    model->Release();
}

// Every refusal stores nothing and leaves the screen open with the reason.
TEST_F(DMPointNewScreenTest, BadInputIsAnsweredAndStoresNothing)
{
    // P1 supplies the id that two cases collide with. It is also the one point that must be left
    // after each case, hence the expected count of 1.
    store({{u"P1", localPosition(100.0, 200.0, 10.0)}});
    // One refusal: the screen's starting position, the id typed, the keys that follow and the
    // answer queued, if there is one. Each case expects either a logged dialog or a text on the
    // message line, with null for the other.
    struct CaseT {
        const char* what;
        bool proposed;
        const char* id;
        std::vector<uint16_t> keys;
        std::optional<long> answer;
        const char* logged;  // the message and its answer, or null
        const char* message; // on the message line, or null
    };
    // The two collisions with P1 both end in answer 8, which is No; they differ in whether it came
    // from the default or from the script. The entry 1.2.3 is typed on the Easting line after one
    // cursor down and is refused on the message line, without a dialog. With no position proposed,
    // Easting is the value reported missing.
    const CaseT cases[] = {
        {"an empty id", true, "", {GUI::KEY_F1}, {}, "Message 66: Point ID: no value entered - answer 2 (default)",
         nullptr},
        {"an id the job holds, nobody answers", true, "P1", {GUI::KEY_F1}, {},
         "Message 7064: Point P1 exists. Store another point with this ID? - answer 8 (default)", nullptr},
        {"an id the job holds, answered no", true, "P1", {GUI::KEY_F1}, GUI::MessageDialogC::MBR_NO,
         "Message 7064: Point P1 exists. Store another point with this ID? - answer 8 (scripted)", nullptr},
        {"a coordinate that is no number", true, "N3",
         {GUI::KEY_CURSOR_DOWN, '1', '.', '2', '.', '3', GUI::KEY_F1}, {}, nullptr, "Invalid entry"},
        {"no coordinates entered", false, "N4", {GUI::KEY_F1}, {},
         "Message 66: Easting: no value entered - answer 2 (default)", nullptr},
    };
    // With headless set, a message without a queued answer takes its default, as the "(default)"
    // entries show, so the cases with no answer do not wait for a user.
    ABL::MessageAnswersC::SetHeadless(true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before the screen opens, so that expectRefused can tell this case's log entries
        // from those of earlier cases.
        const std::size_t loggedBefore = system.LoggedTexts().size();
        open(c.proposed ? std::optional(localPosition(5.0, 6.0, 7.0)) : std::nullopt);
        Type(c.id);
        // The answer has to be queued before the keys run, because the message asks for it while
        // F1 is being handled.
        if (c.answer) {
            ABL::MessageAnswersC::Push(*c.answer);
        }
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        expectRefused(loggedBefore, c.logged, c.message);
        // A refused screen is still open, so it is taken down before the job is reopened and the
        // next case opens its own.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        reopen();
        EXPECT_EQ(points().size(), 1u) << "nothing stored";
    }
}

TEST_F(DMPointNewScreenTest, AnIdTheJobHoldsTakesAnotherPointWhenTheUserAgrees)
{
    store({{u"P1", localPosition(100.0, 200.0, 10.0)}});
    // The new point lies 0.02 north and 0.01 east of P1, so GetOrd1() tells the two points apart
    // although they share an id.
    open(localPosition(100.02, 200.01, 10.0));
    Type("P1");
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    reopen();
    const auto stored = points();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].first, u"P1");
    EXPECT_EQ(stored[1].second.GetCoords().GetOrd1(), 100.02);
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_TRUE(ABL::DBCommonFunctionsC::CheckIfTechPointExists(u"P1", 0, m_database, false));
    transaction.Commit();
}

TEST_F(DMPointNewScreenTest, WithoutAJobNothingIsStored)
{
    // No SetModel call precedes opening, so the screen has no job to store into.
    auto* screen = new ABL::DMPointNewControllerC;
    OpenScreen(screen);
    ABL::MessageAnswersC::SetHeadless(true);
    Type("N1");
    // The three coordinates are filled in so that the refusal comes from the absent job and not
    // from a "no value entered" message.
    Press({GUI::KEY_CURSOR_DOWN, '1', GUI::KEY_CURSOR_DOWN, '2', GUI::KEY_CURSOR_DOWN, '3', GUI::KEY_F1});
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(system.LoggedTexts().back(), "Message 7065: No job: the point cannot be stored - answer 2 (default)");
    GUI::ModelC other;
    EXPECT_FALSE(screen->SetModel(&other)) << "only a new-point model";
}

// A screen that adds a page another screen holds: the page stays that
// screen's (and ends with it), the tab that could not take it shows nothing,
// and the point page works on.
TEST_F(DMPointNewScreenTest, APageAnotherScreenHoldsStaysThatScreens)
{
    // Counts its own destruction in a variable of the test. It keeps a reference, so that variable
    // has to outlive the page.
    class CountedPageC : public GUI::StandardDialogC {
    public:
        explicit CountedPageC(int& ended) : m_ended(ended) {}
        ~CountedPageC() override { ++m_ended; }

    private:
        int& m_ended;
    };
    // Tries to add a page that already has an owner. AddDialogPage is still expected to return
    // true; CheckPointId and Store merely satisfy the base class, as this test never stores.
    class ForeignPageScreenC : public ABL::DMPointScreenC {
    public:
        explicit ForeignPageScreenC(GUI::BaseDialogC* page) : DMPointScreenC(6490)
        {
            EXPECT_TRUE(AddDialogPage(page, 6494));
        }
        bool CheckPointId(const StringC&) override { return true; }
        bool Store() override { return true; }
    };
    // Declared before holder: locals end in reverse order, so the page can still count itself if
    // the test leaves early.
    int ended = 0;
    auto holder = std::make_unique<GUI::ControllerC>();
    auto* held = new CountedPageC(ended);
    ASSERT_TRUE(holder->AddDialog(1, held, true));
    auto* screen = new ForeignPageScreenC(held);
    OpenScreen(screen);
    // Tab 1 is the one whose page belongs elsewhere and tab 0 is the point page. Selecting 1 first
    // shows that the empty tab does not hinder the way back.
    ASSERT_TRUE(screen->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(held->GetOwner(), holder.get());
    ASSERT_TRUE(screen->SelectPage(0));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(screen->GetPointPage()->IsShown());
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    // Ending the screen must leave the page alive. Once holder goes the count is 1; a 1 here
    // already would mean that the screen had deleted a page it does not own.
    EXPECT_EQ(ended, 0);
    holder.reset();
    EXPECT_EQ(ended, 1);
}

} // namespace
