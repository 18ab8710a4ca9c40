// The point chooser line over a real job: the points it offers for each
// filter, in their order, chosen by key and by the calls the screens make.
#include "appframe/ABL_DataManagementPointCtrl.h"

#include "AblPointScreenTest.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ABL::DataManagementPointCtrlC;
using ABL::DMSettingsC;
using ABL::TEST::localPosition;
using ABL::TEST::wgs84Position;

// Checks which points the chooser line offers, which one it holds as chosen, and how F5 measures a
// new one. Some tests show a single line on a page, or use lines without a page, and drive them by
// keys and by calls such as SelectedPoint and RefreshList. The F5 tests put two lines on a page;
// F5 opens the fake survey screen registered as controller 114, which stores M9 in the job, puts
// its reference into the survey model and closes, after which the line chooses M9. The fake screen
// shares static fields with the tests, so SetUp has to set them before a screen opens.
class DataManagementPointCtrlTest : public ABL::TEST::PointScreenTest {
protected:
    // The ids follow the job's order P1, B7, N, A2, P1, so m_ids[4] is the second point called P1.
    void storeJobPoints() { m_ids = storeListPoints(); }

    // Shows the line alone on a page.
    DataManagementPointCtrlC* show(DataManagementPointCtrlC* line)
    {
        auto* page = new GUI::StandardDialogC;
        EXPECT_TRUE(page->AddCtrl(line));
        OpenScreen(new ABL::TEST::PageScreenC(page));
        return line;
    }

    // The choices the line shows, stepped with cursor right from the first.
    static std::vector<std::string> stepThrough(DataManagementPointCtrlC* line)
    {
        // Goes to the first choice without notifying observers, then lets the loop run so that the
        // line on the screen is up to date before it is read.
        line->MoveToEnd(false, false);
        GUI::PresentationLoopC::ProcessPending();
        std::vector<std::string> shown{ScreenTest::Utf8(Screen().lines.at(0))};
        // Compares the exact text and not the text on the screen, because two points may share an
        // id. In the order A2, B7, P1, P1 the last step leaves "Point ID  : P1" on the screen, and
        // comparing that would lose the second P1. The walk ends when cursor right no longer
        // changes the choice.
        for (StringC before = line->GetSelectedPointStr(true);; before = line->GetSelectedPointStr(true)) {
            Press({GUI::KEY_CURSOR_RIGHT});
            if (line->GetSelectedPointStr(true) == before) {
                return shown; // the last choice
            }
            shown.push_back(ScreenTest::Utf8(Screen().lines.at(0)));
        }
    }

    std::vector<unsigned long> m_ids;
};

// The measuring screen as the point lines meet it: a screen registered as
// controller 114 with a survey model; F1 stores point M9 in the job and
// closes with 1 as the survey screen does once a point is stored.
class FakeSurveyScreenC : public GUI::ControllerC {
public:
    // The factory creates the screen without arguments from the test, so the job to store into
    // comes in through this static. It has to be set before F1 is pressed on the screen.
    static inline ODM::DbDatabaseC* job = nullptr;
    // The survey modifier found in the model when the screen was last activated; tests read it
    // after F5.
    static inline unsigned long lastModifier = 0;
    // The modifier a new screen's model starts with. Presetting bit 0x1 lets a test see the line
    // clear it, and presetting 0 lets it see the bit set.
    static inline unsigned long presetModifier = 0;

    FakeSurveyScreenC()
    {
        auto* model = new ABL::SurveyModelC;
        model->SetSurveyModifier(presetModifier);
        EXPECT_TRUE(SetModel(model));
        SetTitleStr(u"SURVEY");
    }
    void OnInitController() override
    {
        auto* page = new GUI::StandardDialogC;
        EXPECT_TRUE(page->AddCtrl(new GUI::TextCtrlC(u"measuring")));
        EXPECT_TRUE(AddDialog(1, page, true));
        EXPECT_TRUE(SetActiveDialog(1, true));
        SetFunctionKey(GUI::FK_F1, FKDef(0, 6497, FKDef::FLAG_ENABLED, this));
    }
    void OnControllerActivated() override
    {
        // Read on activation and not in the constructor, where the model still holds the preset
        // value: the bits that depend on the line's mode are changed after the screen has been
        // created.
        lastModifier = static_cast<ABL::SurveyModelC*>(GetModel())->GetSurveyModifier();
    }
    void OnF1Pressed() override
    {
        // The point is stored first, its reference is then put into the model inside a
        // transaction, and the screen closes last, so the result is in place when the close is
        // reported. Leaving with ESC skips all of this, and the line then keeps its earlier
        // choice.
        const unsigned long stored = ABL::TEST::storeMeasurement(job, u"M9", localPosition(5.0, 6.0, 7.0), 0.0);
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        static_cast<ABL::SurveyModelC*>(GetModel())->SetPointRef(ABL::TEST::pointOf(job, stored));
        transaction.Commit();
        (void)Close(GUI::EC_KEY_CONT, false);
    }
};

// Command 955 as the survey base registers it, answering a reference
// receiver (1).
class ReferenceReceiverCmdC : public UTL::CommandI {
public:
    long Execute() override { return 1; }
};

class SurveyOnF5Test : public DataManagementPointCtrlTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because m_database, used on the next line and by
        // storeJobPoints, has to be ready.
        DataManagementPointCtrlTest::SetUp();
        FakeSurveyScreenC::job = m_database;
        // Statics outlive a test, so a modifier preset by one test would otherwise carry over into
        // the next.
        FakeSurveyScreenC::presetModifier = 0;
        storeJobPoints();
    }

    // A page of two point lines, the first offering measuring in `mode`.
    void showLines(int mode, const FKDef* key = nullptr)
    {
        DMSettingsC settings;
        // Leaves out the empty choice and points without coordinates, so both lines start on P1.
        settings.GetPointFilterSetting().SetNoNonePoints(true);
        m_page = new GUI::StandardDialogC;
        m_measured = new DataManagementPointCtrlC(m_database, &settings);
        m_other = new DataManagementPointCtrlC(m_database, &settings);
        // Only the first line offers measuring; the second lets a test check that F5 depends on
        // which line has the focus. A null key keeps the standard label, MEAS.
        m_measured->SurveyOnF5(m_page, mode, true, key);
        EXPECT_TRUE(m_page->AddCtrl(m_measured));
        EXPECT_TRUE(m_page->AddCtrl(m_other));
        OpenScreen(new ABL::TEST::PageScreenC(m_page));
    }

    GUI::StandardDialogC* m_page = nullptr;
    DataManagementPointCtrlC* m_measured = nullptr;
    DataManagementPointCtrlC* m_other = nullptr;
    // Registers the fake screen as controller 114 for as long as the fixture lives, which is how
    // F5 comes to open it.
    ABL::ControllerFactoryC<FakeSurveyScreenC, 114> m_surveyScreen;
};

TEST_F(DataManagementPointCtrlTest, TheLineOffersTheJobsPointsAsItsFilterSays)
{
    storeJobPoints();
    // Five points are stored, and the defaults add the empty choice to make six. SetNoNonePoints
    // removes that choice and also N, which has no coordinates, leaving four. P1 is listed twice
    // because two points carry that id.
    const struct {
        const char* what;
        std::function<void(DMSettingsC&)> set;
        std::vector<std::string> shown;
    } cases[] = {
        {"defaults: the empty choice, then every point in the job's order", [](DMSettingsC&) {},
         {"Point ID  :", "Point ID  : P1", "Point ID  : B7", "Point ID  : N", "Point ID  : A2", "Point ID  : P1"}},
        {"without points that have no coordinates, and without the empty choice",
         [](DMSettingsC& s) { s.GetPointFilterSetting().SetNoNonePoints(true); },
         {"Point ID  : P1", "Point ID  : B7", "Point ID  : A2", "Point ID  : P1"}},
        {"sorted by id",
         [](DMSettingsC& s) {
             s.GetPointFilterSetting().SetNoNonePoints(true);
             s.GetPointFilterSetting().SetSortOrder(ABL::DMPointFilterSettingC::SORT_BY_POINT_ID);
         },
         {"Point ID  : A2", "Point ID  : B7", "Point ID  : P1", "Point ID  : P1"}},
        {"the lists' default order 4 with point filter 7",
         [](DMSettingsC& s) {
             s.GetPointFilterSetting().SetNoNonePoints(true);
             s.GetPointFilterSetting().SetSortOrder(DMSettingsC::PointSortOrderT{4});
             s.GetPointFilterSetting().SetPointFilter(7);
         },
         {"Point ID  : P1", "Point ID  : B7", "Point ID  : A2", "Point ID  : P1"}},
        {"WGS84 points only",
         [](DMSettingsC& s) {
             s.GetPointFilterSetting().SetNoNonePoints(true);
             // Coordinate type 0 keeps WGS84 points, here B7 alone; type 1, used in a later test,
             // keeps local ones.
             s.GetPointFilterSetting().SetCoordinateType(0);
         },
         {"Point ID  : B7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DMSettingsC settings;
        c.set(settings);
        DataManagementPointCtrlC* line = show(new DataManagementPointCtrlC(m_database, &settings));
        EXPECT_EQ(stepThrough(line), c.shown);
        // The application with this case's line is taken down before the next case shows its own,
        // so line must not be used from here on.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(DataManagementPointCtrlTest, TheScreensChooseAndReadPointsByIdAndExactly)
{
    storeJobPoints();
    // Null settings give the default filter, so the empty choice is present and is the one chosen
    // at the start.
    DataManagementPointCtrlC* line = show(new DataManagementPointCtrlC(m_database, nullptr));
    // The log is attached after the screen has opened, so the counts below cover only what this
    // test does from here on.
    ScreenTest::EventLog events(line->GetSubject());
    EXPECT_FALSE(line->IsPointValid()) << "the empty choice comes first";
    EXPECT_TRUE(line->GetSelectedPoint().IsNull());

    // With false the text is matched as a point id. Two points are called P1, and the first in the
    // job's order is taken, as the step from the empty choice near the end confirms.
    ASSERT_TRUE(line->SelectedPoint(u"P1", false));
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedPointStr(false)), "P1");
    const StringC first = line->GetSelectedPointStr(true);
    // The exact text is the point's unique id in decimal digits. Widening it character by
    // character is enough, as digits are plain ASCII.
    const std::string digits = std::to_string(m_ids[4]);
    const StringC second(std::u16string(digits.begin(), digits.end()));
    EXPECT_NE(first, second) << "the exact text names one of the two points of P1";
    ASSERT_TRUE(line->SelectedPoint(second, true));
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(line->GetSelectedPoint()->GetUniqueId(), m_ids[4]);
    // The height of 12 belongs to the second P1, which shows that the exact choice went past the
    // first.
    EXPECT_EQ(line->GetSelectedPoint()->GetPosition().GetCoords().GetOrd3(), 12.0);
    transaction.Commit();

    // An unknown id, an unknown unique id and a null reference each return false, and the second
    // P1 stays chosen throughout.
    EXPECT_FALSE(line->SelectedPoint(u"ZZ", false)) << "no such id";
    EXPECT_FALSE(line->SelectedPoint(u"999999", true)) << "no such point";
    EXPECT_FALSE(line->SelectedPointRef(ODM::DbTechnicalPointRefC()));
    EXPECT_EQ(line->GetSelectedPointStr(true), second) << "a failed choice keeps the one before";
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines.at(0)), "Point ID  : P1");

    // The first argument picks the end, true for the last choice and false for the first; the
    // second says whether observers are told. The SelectedPoint calls above raised no event, so
    // this call accounts for the single EV_CHANGED in the log.
    line->MoveToEnd(true, true);
    EXPECT_EQ(line->GetSelectedPointStr(true), second) << "the last point";
    line->MoveToEnd(false, false);
    EXPECT_FALSE(line->IsPointValid());
    EXPECT_EQ(events.events, (std::vector<ScreenTest::EventLog::EventT>{{GUI::ComboLineCtrlC::EV_CHANGED, 0}}))
        << "only MoveToEnd with notify tells, as a key choice does";
    Press({GUI::KEY_CURSOR_RIGHT});
    // The key press adds the second event, after the one from MoveToEnd.
    EXPECT_EQ(events.Count(GUI::ComboLineCtrlC::EV_CHANGED), 2u);
    EXPECT_EQ(line->GetSelectedPointStr(true), first);
    EXPECT_TRUE(line->SelectedPoint(u"", false)) << "an empty id is the empty choice";
    EXPECT_FALSE(line->IsPointValid());
}

TEST_F(DataManagementPointCtrlTest, RefreshListReadsTheJobAgainAndKeepsTheChoice)
{
    storeJobPoints();
    DMSettingsC settings;
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    DataManagementPointCtrlC* line = show(new DataManagementPointCtrlC(m_database, &settings));
    // This choice makes the line read its list, so C9, stored afterwards, cannot be found until
    // RefreshList reads the job again.
    ASSERT_TRUE(line->SelectedPoint(u"A2", false));
    const std::vector<unsigned long> added = store({{u"C9", localPosition(1.0, 2.0, 3.0)}});
    EXPECT_FALSE(line->SelectedPoint(u"C9", false)) << "read when first asked";
    line->RefreshList();
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedPointStr(false)), "A2") << "the choice stays";
    EXPECT_TRUE(line->SelectedPoint(u"C9", false));

    // A new coordinate type takes effect without RefreshList. A2 is not a WGS84 point and drops
    // out, so the choice falls to B7, the first one left.
    line->SetCoordinateType(0);
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedPointStr(false)), "B7") << "C9 is not listed: the first choice";
    EXPECT_FALSE(line->SelectedPoint(u"C9", false));
    // Type 1 turns the list round: C9 was stored with a local position and is back, while B7 is
    // left out.
    line->SetCoordinateType(1);
    EXPECT_TRUE(line->SelectedPoint(u"C9", false));
    EXPECT_FALSE(line->SelectedPoint(u"B7", false));
}

TEST_F(DataManagementPointCtrlTest, WithoutAJobTheLineListsTheDataJob)
{
    storeJobPoints();
    {
        // A line without a database answers with null, false or an empty text, so callers can
        // query it without checking for a job first. The block ends this line before the data job
        // is set.
        DataManagementPointCtrlC none;
        EXPECT_EQ(none.GetDatabase(), nullptr) << "no data job chosen";
        EXPECT_FALSE(none.SelectedPoint(u"P1", false));
        EXPECT_TRUE(none.GetSelectedPoint().IsNull());
        EXPECT_EQ(none.GetSelectedPointStr(true), StringC());
    }
    ABL::AppSystemInfoC::Instance()->SetDataJob(m_info, DEVICE);
    DataManagementPointCtrlC line;
    // The same pointer as the fixture's database: the line shares the job that is already open and
    // does not open it a second time.
    EXPECT_EQ(line.GetDatabase(), m_database) << "the one open job database";
    EXPECT_TRUE(line.SelectedPoint(u"A2", false));
}

TEST_F(DataManagementPointCtrlTest, ALineHoldsItsJobAndAUsageLineFollowsTheSystemsJob)
{
    using ABL::TEST::JobFixture;
    storeJobPoints();
    const ODM::DbDatabaseInfoC other = JobFixture::createJob("OTHER", DEVICE);
    JobFixture::system().SetMeasJob(other, DEVICE);
    ODM::DbDatabaseC* otherJob = JobFixture::system().GetMeasJobDatabase(false);
    ASSERT_NE(otherJob, nullptr);
    (void)ABL::TEST::storeMeasurement(otherJob, u"Q1", localPosition(1.0, 2.0, 3.0), 0.0);
    DMSettingsC settings;
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    // Held by a unique_ptr so that the test can end this line early and watch the job close with
    // it.
    auto fixed = std::make_unique<DataManagementPointCtrlC>(otherJob, &settings);
    // Given a usage and not a database, this line asks the system which job is meant. At this
    // point that is OTHER, so both lines find Q1.
    DataManagementPointCtrlC following(ABL::JobHelperC::USAGE_MEAS_JOB, &settings);
    EXPECT_TRUE(fixed->SelectedPoint(u"Q1", false));
    EXPECT_TRUE(following.SelectedPoint(u"Q1", false));

    // Another job chosen: the system lets OTHER go, the line on it keeps it.
    JobFixture::system().SetMeasJob(m_info, DEVICE);
    ASSERT_TRUE(JobFixture::isOpen("OTHER", DEVICE)) << "held by the line on it";
    // Refreshing reads the list again but does not move this line to another job: it stays on
    // OTHER and keeps Q1 chosen.
    fixed->RefreshList();
    EXPECT_EQ(ScreenTest::Utf8(fixed->GetSelectedPointStr(false)), "Q1");
    // The same call makes the usage line look up the measuring job again, so it changes from OTHER
    // to the fixture's job; Q1 is gone and A2 is found.
    following.RefreshList();
    EXPECT_EQ(following.GetDatabase(), m_database) << "the job chosen now";
    EXPECT_FALSE(following.SelectedPoint(u"Q1", false));
    EXPECT_TRUE(following.SelectedPoint(u"A2", false));
    // The system and the usage line have both moved on by now, so this line is what still keeps
    // OTHER open. Resetting it before the usage line's refresh would not test the same thing.
    fixed.reset();
    EXPECT_FALSE(JobFixture::isOpen("OTHER", DEVICE)) << "its last user gone";

    // No job chosen: nothing to list.
    JobFixture::system().ClearJobs();
    following.RefreshList();
    EXPECT_EQ(following.GetDatabase(), nullptr);
    EXPECT_TRUE(following.GetSelectedPoint().IsNull());
    EXPECT_FALSE(following.SelectedPoint(u"A2", false));
}

TEST_F(SurveyOnF5Test, F5MeasuresAPointThatTheLineThenChooses)
{
    showLines(3);
    // The line has two subjects: one reports that the survey screen closed, the other reports
    // changed choices. They are logged apart to show that a measured point is announced on the
    // first alone.
    ScreenTest::EventLog closed(m_measured->GetSurveyCloseSubject());
    ScreenTest::EventLog chosen(m_measured->GetSubject());
    // The keys count from 0, so index 4 is F5.
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[4]), "MEAS") << "the framework's measure key";
    EXPECT_EQ(ScreenTest::Utf8(m_measured->GetSelectedPointStr(false)), "P1");

    Press({GUI::KEY_F5});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "SURVEY");
    // The preset is 0 here, so both SM_EndSurvey and bit 0x1 were added by the line.
    EXPECT_EQ(FakeSurveyScreenC::lastModifier, ABL::SurveyModelC::SM_EndSurvey | 0x1ul) << "mode 3 sets bit 0x1";
    // F1 now belongs to the survey screen: it stores M9 and closes with EC_KEY_CONT, the value the
    // close event carries as its parameter.
    Press({GUI::KEY_F1});
    EXPECT_EQ(Screen().lines.at(0), u"Point ID  : M9") << "the line lists and chooses the stored point";
    EXPECT_EQ(closed.events, (std::vector<ScreenTest::EventLog::EventT>{
                                 {DataManagementPointCtrlC::EV_SURVEY_CLOSED, GUI::EC_KEY_CONT}}));
    EXPECT_TRUE(chosen.events.empty()) << "the line's own observers hear of key choices only";
    EXPECT_EQ(ScreenTest::Utf8(m_other->GetSelectedPointStr(false)), "P1") << "the other line keeps its choice";

    // ESC closes the survey without a point. That is reported as well, with EC_KEY_BACK, so an
    // observer must look at the parameter to learn whether a point was measured.
    Press({GUI::KEY_F5, GUI::KEY_ESC});
    EXPECT_EQ(Screen().lines.at(0), u"Point ID  : M9") << "back without a point: the choice stays";
    EXPECT_EQ(closed.Count(DataManagementPointCtrlC::EV_SURVEY_CLOSED), 2u);
    EXPECT_EQ(closed.events.back().param, static_cast<unsigned long>(GUI::EC_KEY_BACK));

    ASSERT_TRUE(m_other->SetFocus());
    Press({GUI::KEY_F5});
    EXPECT_NE(ScreenTest::Utf8(Screen().title), "SURVEY") << "the focused line offers no measuring";
}

// The page's screen and its application keep keys of their own; the
// measuring screen is shown over them.
TEST_F(SurveyOnF5Test, TheMeasuringScreenShowsItsOwnKeysAlone)
{
    // Records which key handlers ran, in order, so the test can tell a key that was blocked from
    // one that ran.
    struct PressedT : GUI::FunctionKeyI {
        void OnF2Pressed() override { keys.push_back("F2"); }
        void OnF3Pressed() override { keys.push_back("F3"); }
        std::vector<std::string> keys;
    } pressed;
    showLines(2);
    // F2 is set on the screen and F3 on the application, so the test covers both levels that the
    // survey screen has to hide.
    m_page->GetOwner()->Keys().SetFunctionKey(GUI::FK_F2, FKDef(0, 6364, FKDef::FLAG_ENABLED, &pressed));
    GUI::AppMgntC::Instance()->GetActiveApp()->SetFunctionKey(GUI::FK_F3,
                                                              FKDef(0, 6365, FKDef::FLAG_ENABLED, &pressed));
    const std::array<std::u16string, 6> pageKeys{u"", u"NEW", u"EDIT", u"", u"MEAS", u""};
    ASSERT_EQ(Screen().keys, pageKeys);

    Press({GUI::KEY_F5});
    ASSERT_EQ(ScreenTest::Utf8(Screen().title), "SURVEY");
    // The survey screen defines F1 alone. NEW, EDIT and MEAS must be blank and not show through
    // from below.
    EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"STORE", u"", u"", u"", u"", u""}));
    Press({GUI::KEY_F2, GUI::KEY_F3});
    EXPECT_TRUE(pressed.keys.empty()) << "the keys under the measuring screen do not run";

    Press({GUI::KEY_ESC});
    EXPECT_EQ(Screen().keys, pageKeys);
    // The same presses work again after ESC, which proves that the handlers were connected and
    // that the empty record above came from the survey screen covering them.
    Press({GUI::KEY_F2, GUI::KEY_F3});
    EXPECT_EQ(pressed.keys, (std::vector<std::string>{"F2", "F3"}));
}

TEST_F(SurveyOnF5Test, TheModeTheKeyAndTheReceiverDecideWhatF5Offers)
{
    // Has to be set before F5, because the survey screen's constructor reads it. Mode 2 then turns
    // 0x1 into SM_EndSurvey without that bit.
    FakeSurveyScreenC::presetModifier = 0x1;
    FKDef key;
    key.oText = u"SIDE";
    showLines(2, &key);
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[4]), "SIDE") << "the key given";
    Press({GUI::KEY_F5});
    EXPECT_EQ(FakeSurveyScreenC::lastModifier, ABL::SurveyModelC::SM_EndSurvey) << "mode 2 clears bit 0x1";
    Press({GUI::KEY_ESC});

    // Calling again with false withdraws the offer while the page is showing. The loop has to run
    // before the key text is read.
    m_measured->SurveyOnF5(m_page, 2, false, nullptr);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[4]), "") << "taken back";
    Press({GUI::KEY_F5});
    EXPECT_NE(ScreenTest::Utf8(Screen().title), "SURVEY");

    {
        // Command 955 is registered only while this object lives. The block's end removes it, and
        // MeasuringOffered() is true again afterwards.
        ABL::CommandFactoryC<ReferenceReceiverCmdC, 955, 0, UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_TEXT>
            realTimeModeCheck;
        EXPECT_FALSE(ABL::MeasuringOffered());
        // The line asks for the key with true, yet F5 stays blank, since the receiver check
        // outweighs the caller's wish.
        m_measured->SurveyOnF5(m_page, 2, true, nullptr);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(ScreenTest::Utf8(Screen().keys[4]), "") << "a reference receiver measures no points";
    }
    EXPECT_TRUE(ABL::MeasuringOffered()) << "without command 955";
}

TEST_F(SurveyOnF5Test, AnotherMeasuringApplicationRunningRefusesWithMessage955)
{
    auto* survey = new GUI::SingleControllerAppC;
    survey->SetType(10001); // the survey application, measuring
    ASSERT_TRUE(survey->SetController(new ABL::TEST::PageScreenC(new GUI::StandardDialogC)));
    // The survey application is made active before the lines are shown, so it is still running
    // behind the line's own application when F5 is pressed.
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(survey));
    showLines(2);
    ABL::MessageAnswersC::SetHeadless(true);
    // Remembering the log size lets the test demand exactly one new message for the refused F5.
    const std::size_t before = system.LoggedTexts().size();
    Press({GUI::KEY_F5});
    EXPECT_NE(ScreenTest::Utf8(Screen().title), "SURVEY");
    ASSERT_EQ(system.LoggedTexts().size(), before + 1);
    EXPECT_EQ(system.LoggedTexts().back(), "Message 955: Not possible now - answer 2 (default)");

    GUI::ApplicationC* own = GUI::AppMgntC::Instance()->GetActiveApp();
    // The line's own application now has a measuring type too. With the other one removed, F5 must
    // work, so the check has to skip the application the line belongs to.
    own->SetType(10035); // the line's own application measures: that one does not count
    // The application is taken out of the manager before it is deleted, so the manager holds no
    // pointer to it when F5 looks for measuring applications.
    ASSERT_TRUE(GUI::AppMgntC::Instance()->RemoveApp(survey));
    delete survey;
    Press({GUI::KEY_F5});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "SURVEY");
}

} // namespace
