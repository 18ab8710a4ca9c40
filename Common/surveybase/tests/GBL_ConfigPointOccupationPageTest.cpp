// The point occupation page and its stop criteria pages on a headless
// screen over real configuration sets: key scripts edit the occupation item
// of the set, what CONT stored is read back with the item's own get, and the
// fields the page did not touch stay as they were.
#include "GBL_ConfigPointOccupation.h"
#include "GBL_ConfigStopCriteria.h"
#include "GblConfigScreenFixture.h"

#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using OccupationItemT = QCF::OccupationConfigC;
using OccupationDlg = GBL::ConfigPointOccupationDlgC;
using Mode = GBL::ConfigRealTimeModeModelC;

// A test builds its set with Prepare, opens the page with OpenOn, drives it through Press, Type
// and Down, and compares the item that Stored reads back. Tests that pass a proxy of their own or
// use the active set skip Prepare, and then m_set stays empty.
class GblPointOccupationPageTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // A set of its own in `mode` with `item` as its occupation item; it is
    // the set the page edits and the tests read back.
    void Prepare(Mode::RealTimeModeT mode, OccupationItemT item)
    {
        // The assertions further down are fatal ones, which return from the function they stand
        // in. That is why this helper returns void, and why a failure here ends Prepare but not
        // the test that called it.
        m_set = OtherSet("occupation");
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        in.m_vecItems.resize(1);
        out.m_vecItems.resize(2);
        // The real-time mode is not stored as such: an active input item makes the set a rover's,
        // an active output item a reference's. RTM_None leaves both inactive, because neither
        // comparison holds.
        in.m_vecItems[0].setActive(mode == Mode::RTM_Rover);
        out.m_vecItems[0].setActive(mode == Mode::RTM_Reference);
        ASSERT_EQ(CPI::RC_OK, in.activate(m_set, false));
        ASSERT_EQ(CPI::RC_OK, out.activate(m_set, false));
        ASSERT_EQ(CPI::RC_OK, item.activate(m_set, false));
    }
    // A stored item with values of its own in every field.
    static OccupationItemT Marked()
    {
        // The numbers differ from those of a new model, for example 9 positions against 5 and
        // 240000 ms against 180000. A field that was filled from the model's defaults instead of
        // the stored item therefore shows up in the comparison.
        OccupationItemT item;
        item.m_ucPointOccupation = OccupationItemT::NORMAL_OCCUPATION;
        item.m_ucAutoOccupy = OccupationItemT::NO_AUTO_OCCUPY;
        item.m_bAutoStop = true;
        item.m_ucRealtimeStop = QCF::NUM_POS_INDICATOR;
        item.m_ucPostProcessingStop = QCF::TIME_INDICATOR;
        item.m_usNumberOfPositions = 9;
        item.m_dPositionQuality = 0.04;
        item.m_dHeightQuality = 0.06;
        item.m_ulStopTime = 240000;
        item.m_ulNumberOfObservations = 7;
        // Each entry differs from the model's initial time at the same index (1200000, 360000,
        // 300000, 240000, 180000). None is 0, because the model ignores a stored 0 and keeps its
        // initial time.
        const uint32_t times[] = {1500000, 420000, 360000, 300000, 240000};
        std::copy(std::begin(times), std::end(times), item.m_aulSatellitesTime);
        item.m_bAutoStore = true;
        item.m_ucEndSurvey = OccupationItemT::AUTO_SURVEY_END;
        // Value 2 is beep on store without beep on stop; beep on stop is the bit with value 1.
        item.m_ucBeepFlags = 2;
        return item;
    }
    // Reads from m_set, so Prepare must have run. The check is a non-fatal one because a function
    // that returns a value cannot use ASSERT; after a failed read the caller still gets a default
    // item.
    OccupationItemT Stored() const
    {
        OccupationItemT item;
        EXPECT_EQ(CPI::RC_OK, item.get(m_set));
        return item;
    }
    // The page on the set of `proxy`, alone.
    GBL::ConfigPointOccupationControllerC* OpenOn(const CCF::ConfigSetProxyPtrT& proxy)
    {
        m_page = new GBL::ConfigPointOccupationControllerC;
        // The proxy has to be in the model before the screen opens, since opening loads the page
        // from the set that the model names.
        m_page->GetModel()->SetConfigSetProxy(proxy);
        OpenScreen(m_page);
        return m_page;
    }
    // The cast gives null for a control of another type, so the ids passed here must be those of
    // combo lines.
    GUI::ComboLineCtrlC* Line(long id) const
    {
        return dynamic_cast<GUI::ComboLineCtrlC*>(m_page->GetDialog()->Find(id, true));
    }
    // The page runs alone in its application, so an active application means that the page is
    // still open.
    static bool Open() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    // Moves the focus down `lines` lines.
    static void Down(int lines)
    {
        for (int i = 0; i < lines; ++i) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
    }

    // Used while the page is open; once CONT has closed it, the tests go back to the stored item
    // and leave this pointer alone.
    GBL::ConfigPointOccupationControllerC* m_page = nullptr;
    CCF::ConfigSetProxyPtrT m_set;
};

TEST_F(GblPointOccupationPageTest, KeyScriptEditsReadBackAndOtherFieldsStay)
{
    // The command opens the page on the active set.
    OccupationItemT marked = Marked();
    // Stored without a proxy, which means into the active set, and before the command, because the
    // page takes its values when it opens.
    ASSERT_EQ(CPI::RC_OK, marked.activate(false));
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(222));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Screen().title, u"Point occupation");
    EXPECT_EQ(Shown("Stop crite"), "Time");
    EXPECT_EQ(Screen().keys[2], u"CRIT") << "F3 opens the criterion's page";

    // Auto occupy timed, the criterion observations, beep on stop yes, end
    // of survey manual.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    // The keys so far end on beep on stop. Three lines down pass auto store and beep on store and
    // reach end of survey, where one step left goes from automatic to manual.
    Down(3);
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(Shown("Auto occup"), "Timed");
    EXPECT_EQ(Shown("Stop crite"), "Observations");
    EXPECT_EQ(Shown("End of sur"), "Manual");
    Press({GUI::KEY_F1});
    ASSERT_FALSE(Open()) << "CONT closes the page";

    // Starting from the same marked item, just the four edited fields are replaced, so the
    // comparisons below also prove that the remaining fields came through the store unchanged.
    OccupationItemT expected = Marked();
    expected.m_ucAutoOccupy = OccupationItemT::TIMED_AUTO_OCCUPY;
    // The active set is not a rover's here, so the criterion line edits the post-processing field
    // and leaves the real-time one as it was.
    expected.m_ucPostProcessingStop = QCF::STO_OBS_INDICATOR;
    // Beep on stop adds 1 to the stored 2. A result of 1 would mean that the edit had lost beep on
    // store, which shares the field.
    expected.m_ucBeepFlags = 3;
    expected.m_ucEndSurvey = OccupationItemT::MANUAL_SURVEY_END;
    OccupationItemT stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    EXPECT_EQ(stored.m_ucPointOccupation, expected.m_ucPointOccupation);
    EXPECT_EQ(stored.m_ucAutoOccupy, expected.m_ucAutoOccupy);
    EXPECT_EQ(stored.m_bAutoStop, expected.m_bAutoStop);
    EXPECT_EQ(stored.m_ucRealtimeStop, expected.m_ucRealtimeStop) << "a rover's criterion is not touched";
    EXPECT_EQ(stored.m_ucPostProcessingStop, expected.m_ucPostProcessingStop);
    EXPECT_EQ(stored.m_usNumberOfPositions, expected.m_usNumberOfPositions);
    EXPECT_EQ(stored.m_dPositionQuality, expected.m_dPositionQuality);
    EXPECT_EQ(stored.m_dHeightQuality, expected.m_dHeightQuality);
    EXPECT_EQ(stored.m_ulStopTime, expected.m_ulStopTime);
    EXPECT_EQ(stored.m_ulNumberOfObservations, expected.m_ulNumberOfObservations);
    for (unsigned i = 0; i < OccupationItemT::SAT_TIMES; ++i) {
        EXPECT_EQ(stored.m_aulSatellitesTime[i], expected.m_aulSatellitesTime[i]) << "entry " << i;
    }
    EXPECT_EQ(stored.m_bAutoStore, expected.m_bAutoStore);
    EXPECT_EQ(stored.m_ucEndSurvey, expected.m_ucEndSurvey);
    EXPECT_EQ(stored.m_ucBeepFlags, expected.m_ucBeepFlags);
}

TEST_F(GblPointOccupationPageTest, InstantaneousOccupationStoresNoAutoOccupyAndNoAutoStop)
{
    OccupationItemT item = Marked();
    // Both automatic settings are on in the stored item, auto stop through Marked. The "no" values
    // read back at the end can then come from nothing but the page's store.
    item.m_ucAutoOccupy = OccupationItemT::AUTO_OCCUPY;
    Prepare(Mode::RTM_Rover, item);
    OpenOn(m_set);
    Press({GUI::KEY_CURSOR_RIGHT}); // instantaneous
    for (long id : {OccupationDlg::LINE_AUTO_OCCUPY, OccupationDlg::LINE_AUTO_STOP, OccupationDlg::LINE_STOP_CRITERIA,
                    OccupationDlg::LINE_BEEP_ON_STOP, OccupationDlg::LINE_END_SURVEY}) {
        EXPECT_EQ(Line(id)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled) << "line " << id;
    }
    // Storing the point does not depend on how long it is occupied, so this line stays editable
    // while the five above are disabled.
    EXPECT_EQ(Line(OccupationDlg::LINE_AUTO_STORE)->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(Shown("Auto occup"), "Yes") << "the disabled line shows the model";
    // F3 would open the criterion's page for a normal occupation; here the title must stay the
    // same.
    Press({GUI::KEY_F3});
    EXPECT_EQ(Screen().title, u"Point occupation") << "no criterion page for an instantaneous occupation";
    Press({GUI::KEY_F1});
    ASSERT_FALSE(Open());
    const OccupationItemT stored = Stored();
    EXPECT_EQ(stored.m_ucPointOccupation, OccupationItemT::INSTANTANEOUS_OCCUPATION);
    // The line still showed "Yes" before CONT, so the value written for an instantaneous
    // occupation differs from the one displayed.
    EXPECT_EQ(stored.m_ucAutoOccupy, OccupationItemT::NO_AUTO_OCCUPY);
    EXPECT_FALSE(stored.m_bAutoStop);
}

TEST_F(GblPointOccupationPageTest, AutoStopSwitchesBetweenTheCriteriaOfEachSetting)
{
    // Without real time the criteria are the post-processing ones.
    Prepare(Mode::RTM_None, Marked());
    OpenOn(m_set);
    // Down from occupation over auto occupy to auto stop. The model keeps one criterion for auto
    // stop on and another for off; the load filled the first with "Time", and the second still
    // holds its initial "None".
    Down(2);
    EXPECT_EQ(Shown("Stop crite"), "Time");
    Press({GUI::KEY_CURSOR_LEFT}); // auto stop no
    EXPECT_EQ(Shown("Stop crite"), "None") << "the other setting's criterion";
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Stop crite"), "Satellite time");
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_RIGHT}); // auto stop yes
    EXPECT_EQ(Shown("Stop crite"), "Time") << "the criterion chosen before with auto stop";
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(Shown("Stop crite"), "Satellite time") << "the criterion chosen before without";
    // CONT stores the criterion of the setting in force. Auto stop is off at this point, so
    // "Satellite time" is written and the "Time" of the other setting is dropped.
    Press({GUI::KEY_F1});
    ASSERT_FALSE(Open());
    const OccupationItemT stored = Stored();
    EXPECT_FALSE(stored.m_bAutoStop);
    EXPECT_EQ(stored.m_ucPostProcessingStop, QCF::SAT_TIME_INDICATOR);
    EXPECT_EQ(stored.m_ucRealtimeStop, QCF::NUM_POS_INDICATOR) << "not a rover's: untouched";
}

TEST_F(GblPointOccupationPageTest, AReferenceShowsFixedValuesDisabledAndStoresNothing)
{
    OccupationItemT item = Marked();
    // Auto occupy and auto store are stored as the opposite of what the page shows for a
    // reference. This proves that the lines show fixed values, and a store by CONT would turn both
    // fields round.
    item.m_ucAutoOccupy = OccupationItemT::NO_AUTO_OCCUPY;
    item.m_bAutoStore = false;
    Prepare(Mode::RTM_Reference, item);
    OpenOn(m_set);
    const struct {
        long id;
        const char* label;
        const char* shown;
    } lines[] = {
        {OccupationDlg::LINE_PNT_OCCUPATION, "Occupation", "Normal"},
        {OccupationDlg::LINE_AUTO_OCCUPY, "Auto occupy", "Yes"},
        {OccupationDlg::LINE_AUTO_STOP, "Auto stop", "No"},
        {OccupationDlg::LINE_STOP_CRITERIA, "Stop crite", "None"},
        {OccupationDlg::LINE_BEEP_ON_STOP, "Beep on st", "No"},
        {OccupationDlg::LINE_AUTO_STORE, "Auto store", "Yes"},
        {OccupationDlg::LINE_BEEP_ON_STORE, "Beep on st", "No"},
        {OccupationDlg::LINE_END_SURVEY, "End of sur", "Automatic"},
    };
    // Values are read by line id because both beep lines carry the same label text, "Beep on st";
    // the label in the table just names the row in a failure.
    for (const auto& line : lines) {
        EXPECT_EQ(Line(line.id)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled) << line.label;
        EXPECT_EQ(ScreenTest::Utf8(Line(line.id)->GetShownValue().Text()), line.shown) << line.label;
    }
    Press({GUI::KEY_F1});
    ASSERT_FALSE(Open());
    const OccupationItemT stored = Stored();
    EXPECT_EQ(stored.m_ucAutoOccupy, OccupationItemT::NO_AUTO_OCCUPY) << "nothing stored";
    EXPECT_FALSE(stored.m_bAutoStore);
}

TEST_F(GblPointOccupationPageTest, UnchangedLinesAreNoChange)
{
    Prepare(Mode::RTM_Rover, Marked()); // beep on store set
    OpenOn(m_set);
    // Called directly instead of through CONT, so that the result and the model's modified flag
    // can be checked while the page is still open.
    EXPECT_FALSE(m_page->GetDialog()->SaveChangedSettings());
    EXPECT_FALSE(m_page->GetModel()->IsModified());
}

TEST_F(GblPointOccupationPageTest, QualitiesOfTheAccuracyPageCountFromAMillimetreAndApplyToBothSets)
{
    OccupationItemT item = Marked();
    // With this criterion in force F3 leads to the real-time accuracy page; Marked alone would
    // lead to the one for positions.
    item.m_ucRealtimeStop = QCF::ACCURACY_INDICATOR;
    item.m_dPositionQuality = 0.05;
    Prepare(Mode::RTM_Rover, item);
    OpenOn(m_set);
    const struct {
        const char* typed;
        bool modified;
        double quality;
    } rows[] = {{"0.0505", false, 0.05}, {"0.052", true, 0.052}};
    // Against the stored 0.05 m, 0.0505 is half a millimetre away and is dropped, while 0.052 is 2
    // mm away and is taken. The unmodified row has to come first, since nothing resets the
    // modified flag between the rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        Press({GUI::KEY_F3});
        ASSERT_EQ(Screen().title, u"Real-time stop criteria");
        Type(row.typed);
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        ASSERT_EQ(Screen().title, u"Point occupation") << "CONT returns to the occupation page";
        EXPECT_EQ(m_page->GetModel()->IsModified(), row.modified);
        EXPECT_DOUBLE_EQ(m_page->GetModel()->GetPositionQuality(), row.quality);
    }
    GBL::ConfigPointOccupationModelC* model = m_page->GetModel();
    model->SetAutoStop(false);
    EXPECT_DOUBLE_EQ(model->GetPositionQuality(), 0.052) << "both criteria sets";
    // Auto stop was switched off just to look into the other criteria set. It goes back on before
    // CONT, so that the item is stored with the setting it was loaded with.
    model->SetAutoStop(true);
    Press({GUI::KEY_F1});
    ASSERT_FALSE(Open());
    EXPECT_DOUBLE_EQ(Stored().m_dPositionQuality, 0.052);
}

TEST_F(GblPointOccupationPageTest, ARefusedStoreIsShownAndThePageStaysOpen)
{
    // A proxy without sets: the configurator refuses to activate into it.
    OpenOn(CCF::ConfigSetProxyPtrT(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false)));
    // The load has failed as well, so the page stands on the model's initial values; one step
    // right on auto occupy makes an entry that CONT then tries to store.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_TRUE(Open()) << "a refused store does not close the page";
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
    EXPECT_EQ(Shown("Auto occup"), "Yes") << "the entry stays";
}

// Without the stored item nothing tells what changed: CONT is refused even
// when no line was touched, and the page stays.
TEST_F(GblPointOccupationPageTest, AnUnreadableItemRefusesContWithoutChanges)
{
    OpenOn(CCF::ConfigSetProxyPtrT(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false)));
    // CONT is the first key, so no line differs from what the page showed on opening.
    // UnchangedLinesAreNoChange covers the same situation with a readable item, where it counts as
    // no change.
    Press({GUI::KEY_F1});
    ASSERT_TRUE(Open()) << "an unreadable item is not an unchanged one";
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
}

TEST_F(GblPointOccupationPageTest, ThePageAsStoredImage)
{
    // The set is a rover's with the marked values, so the picture has fixed contents. A wanted
    // change of layout, text or fonts on this page needs a new reference image.
    Prepare(Mode::RTM_Rover, Marked());
    OpenOn(m_set);
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Common/surveybase/tests/data/pointoccupation-rover.bmp.gz"), "pointoccupation-rover");
}

// The stop criteria pages on their own over a model: what a line's entry
// makes of the model's value.
class GblStopCriteriaPagesTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_model = new GBL::ConfigPointOccupationModelC;
        // The test holds a reference of its own, because pages are opened and closed over this one
        // model and the tests read it after the page has gone.
        m_model->AddRef();
    }
    void TearDown() override
    {
        // The screen is torn down first, while the model is still referenced, so a page left open
        // by a failed test does not outlive its model.
        ConfigScreenFixture::TearDown();
        m_model->Release();
    }
    void OpenPage(GBL::StopCriteriaControllerC* page)
    {
        m_page = page;
        OpenScreen(page);
    }

    GBL::ConfigPointOccupationModelC* m_model = nullptr;
    GBL::StopCriteriaControllerC* m_page = nullptr;
};

TEST_F(GblStopCriteriaPagesTest, MinutesBecomeMilliseconds)
{
    // The typed minutes are multiplied by 60000: 2.5 gives 150000 and 0.1 gives 6000. The last row
    // is a whole day, 1440 minutes or 86400000 ms.
    const struct {
        const char* typed;
        uint32_t ms;
    } rows[] = {{"2.5", 150000}, {"0.1", 6000}, {"0.3", 18000}, {"1440", 86400000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        OpenPage(new GBL::ConfigPostProcessCriteriaTimeControllerC(m_model));
        EXPECT_EQ(Shown("Time"), "3.0 min") << "the model's 180000 ms";
        Type(row.typed);
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        ASSERT_FALSE(GUI::AppMgntC::Instance()->GetActiveApp());
        EXPECT_EQ(m_model->GetTimeStop(), row.ms);
        // The rows share the model, so it returns to 3 minutes for the display check at the start
        // of the next row.
        m_model->SetTimeStop(180000);
    }
}

TEST_F(GblStopCriteriaPagesTest, SatelliteTimesAreWholeMinutesAndAnUnchangedPageChangesNothing)
{
    OpenPage(new GBL::ConfigPostProcessCriteriaSatellitesControllerC(m_model));
    // CONT without an entry must not mark the model as modified; the second page below then shows
    // that an entry does.
    Press({GUI::KEY_F1});
    EXPECT_FALSE(m_model->IsModified()) << "nothing changed";

    OpenPage(new GBL::ConfigPostProcessCriteriaSatellitesControllerC(m_model));
    // The page's second line belongs to entry 3, so the order of the lines is not that of the
    // array.
    Press({GUI::KEY_CURSOR_DOWN}); // 7 satellites: entry 3
    Type("7");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_TRUE(m_model->IsModified());
    uint32_t times[GBL::ConfigPointOccupationModelC::SAT_TIMES];
    m_model->GetSatellitesTime(times);
    // Entry 3 becomes 7 times 60000, which is 420000; the other four are the model's initial
    // times.
    const uint32_t expected[] = {1200000, 360000, 300000, 420000, 180000};
    for (unsigned i = 0; i < GBL::ConfigPointOccupationModelC::SAT_TIMES; ++i) {
        EXPECT_EQ(times[i], expected[i]) << "entry " << i;
    }
}

TEST_F(GblStopCriteriaPagesTest, TheObservationsPageShowsTheLoggingRateOnly)
{
    // Given in milliseconds and shown in seconds, so 1500 appears as "1.50 s". It must still be
    // 1500 after CONT, although the page displayed it.
    m_model->SetLoggingRate(1500);
    OpenPage(new GBL::ConfigPostProcessCriteriaPositionsControllerC(m_model));
    EXPECT_EQ(Shown("Logging ra"), "1.50 s");
    Type("12");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ(m_model->GetNumberObservations(), 12u);
    EXPECT_EQ(m_model->GetLoggingRate(), 1500u);
}

TEST_F(GblStopCriteriaPagesTest, PositionsGoToTheSetOfTheAutoStopSetting)
{
    // Selects the criteria set for auto stop off before the page opens. The 12 typed below goes
    // into that set, and the set for auto stop on keeps its initial 5.
    m_model->SetAutoStop(false);
    OpenPage(new GBL::ConfigRealTimeStopCriteriaPositionsControllerC(m_model));
    EXPECT_NE(std::find(Screen().lines.begin(), Screen().lines.end(), u"Auto stop is off"), Screen().lines.end());
    Type("12");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(m_model->GetNumberPositions(), 12);
    m_model->SetAutoStop(true);
    EXPECT_EQ(m_model->GetNumberPositions(), 5) << "the other setting's value";
}

} // namespace
