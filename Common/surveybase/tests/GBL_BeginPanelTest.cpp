// The GNSS begin panel over the running firmware, driven by keys: its
// antenna line follows the chosen configuration set, and CONT makes the
// chosen antenna the antenna of the set that becomes active.
#include "GblAntennaFixture.h"

#include "GBL_AntennaManagementComboLine.h"
#include "GBL_BeginPanel.h"

#include "Ccf/CCF_InfoConfig.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "GBL_SurveyController.h"

#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/tests/AblJobFixture.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GblBeginPanelTests {

using GBL::BeginPanelDialogC;
using GBL::GPSBeginPanelControllerC;

// An application whose panel is its only screen: it ends with the panel.
class PanelAppC : public GUI::ApplicationC {
public:
    // Keeps a reference to the caller's variable, which must outlive the application. In the
    // fixture below it does, as TearDown destroys the applications while the fixture's members
    // still exist.
    PanelAppC(GPSBeginPanelControllerC* panel, long& closedWith) : m_closedWith(closedWith)
    {
        EXPECT_TRUE(AddController(0, panel, true));
    }
    void OnActiveControllerClosed(long id, long code) override
    {
        // Noted before the base class handles the closing, so the code reaches the test even
        // though the application ends with its panel.
        m_closedWith = code;
        GUI::ApplicationC::OnActiveControllerClosed(id, code);
    }

private:
    long& m_closedWith;
};

// Fixture with two stored configuration sets that differ in their antenna, and one job. The tests
// open the panel, press keys and read the screen's text, then compare this with the configuration
// behind it.
class BeginPanelTest : public GBL::TEST::AntennaFirmwareTest {
protected:
    void SetUp() override
    {
        AntennaFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        // The active set "Survey" with its own file, and a copy "Stakeout"
        // whose antenna differs.
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getCorvoConfigSet(current);
        ASSERT_NE(current, nullptr);
        CCF::ConfigSetProxyPtrT active;
        ASSERT_EQ(QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getActiveConfigSetProxy(active), CPI::RC_OK);
        CCF::InfoConfigC survey;
        survey.setName(u"Survey");
        survey.setFileName("survey");
        ASSERT_EQ(survey.activate(active, false), CPI::RC_OK);
        // The copy below is asked for by info items, not by the set object, so the active set is
        // given its name and file and saved beforehand.
        ASSERT_EQ(current->save(), CPI::RC_OK);
        CCF::InfoConfigC stakeout;
        stakeout.setName(u"Stakeout");
        ASSERT_EQ(QMN::CorvoSystemAccessorC::getCorvoConfigurator()->copyUserConfig(survey, stakeout, false),
                  CPI::RC_OK);
        // A separate set object: loading and changing "Stakeout" in it leaves the active set as it
        // is.
        CCF::ConfigSetProxyPtrT stakeoutSet = OtherSet();
        ASSERT_EQ(stakeoutSet->load(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &stakeout), CPI::RC_OK);
        // The item is read from the copy, changed in its antenna name alone and put back. Saving
        // then brings the change into the set's file, from which a later load takes it.
        QCF::AntennaConfigC pillar = Configured(stakeoutSet);
        pillar.setRoverAntennaName(u"MX52 Pillar");
        ASSERT_EQ(pillar.activate(stakeoutSet, false), CPI::RC_OK);
        ASSERT_EQ(stakeoutSet->save(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER), CPI::RC_OK);
        // Done after the copy was made, so it concerns the active set: "Survey" has the AX20 Pole
        // and "Stakeout" the MX52 Pillar, and the antenna line shows which set it follows.
        ASSERT_NO_FATAL_FAILURE(Configure(u"AX20 Pole", 1.5f));
        ABL::TEST::JobFixture::createJob("Site", ABL::AppSystemInfoC::Instance()->GetMeasJobDevice(), u"Site");
    }
    void TearDown() override
    {
        // The applications go first: they still refer to closedWith and may be using the job that
        // is cleared next.
        GUI::AppMgntC::Instance()->DestroyAll();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        AntennaFirmwareTest::TearDown();
    }

    // The panel as the framework makes it (controller 100), without a data
    // job line.
    GPSBeginPanelControllerC* OpenPanel()
    {
        auto* panel = dynamic_cast<GPSBeginPanelControllerC*>(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(GPSBeginPanelControllerC::CONTROLLER_ID));
        EXPECT_NE(panel, nullptr);
        // The line is switched off before the panel is activated, so the panel is built without
        // it.
        panel->ModifyConfig(ABL::BeginPanelControllerC::CI_DATA_JOB, 0);
        panel->SetTitleStr(u"Begin");
        // The application made here is not deleted by the test; it is left to the application
        // manager, whose DestroyAll in TearDown ends it.
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new PanelAppC(panel, closedWith)));
        GUI::PresentationLoopC::ProcessPending();
        return panel;
    }
    static BeginPanelDialogC* Page(GPSBeginPanelControllerC* panel)
    {
        // Gives null if the panel has no such page or the page is of another class, which the
        // first test checks before using it.
        return dynamic_cast<BeginPanelDialogC*>(panel->GetDialog(ABL::BeginPanelControllerC::DLG_MAIN));
    }
    static void Press(std::initializer_list<uint16_t> keys)
    {
        // All keys are queued before the queue is worked off once. A key can therefore act on a
        // screen that the key before it has opened, as ENTER followed by F2 does on the job line.
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    // Gives the value of the first screen line that begins with the label: "Antenna: AX20 Pole"
    // yields "AX20 Pole". The two characters skipped are the colon and the blank. Without such a
    // line the answer is "(no line)", which differs from all values the tests expect.
    static std::string Shown(const std::string& label)
    {
        for (const std::u16string& text : GUI::DesktopC::Instance()->GetScreenText().lines) {
            const std::string line = UTL::NarrowToUtf8(text);
            if (line.compare(0, label.size(), label) == 0 && line.find(": ") != std::string::npos) {
                return line.substr(line.find(": ") + 2);
            }
        }
        return "(no line)";
    }
    // Steps the set line (focused) to "Stakeout", whichever side it is on.
    static void ChooseStakeoutSet()
    {
        // One step to the right is tried first. If that did not reach the set, two steps to the
        // left follow: one takes the first step back, the other goes on to the far side. The set
        // line must have the focus.
        Press({GUI::KEY_CURSOR_RIGHT});
        if (Shown("Config set") != "Stakeout") {
            Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_LEFT});
        }
        ASSERT_EQ(Shown("Config set"), "Stakeout");
    }

    long closedWith = 0;
};

TEST_F(BeginPanelTest, TheAntennaLineFollowsTheChosenSetAndContMakesTheChoiceItsAntenna)
{
    GPSBeginPanelControllerC* panel = OpenPanel();
    ASSERT_NE(Page(panel), nullptr);
    EXPECT_EQ(Shown("Config set"), "Survey");
    EXPECT_EQ(Shown("Antenna"), "AX20 Pole") << "the active set's antenna";
    GBL::AntennaComboLineC* first = Page(panel)->GetAntennaCtrl();
    EXPECT_EQ(first->GetId(), BeginPanelDialogC::W_ANTENNA);

    Press({GUI::KEY_CURSOR_DOWN}); // to the set line
    ASSERT_NO_FATAL_FAILURE(ChooseStakeoutSet());
    // The antenna control is fetched again, because the change of set may have put a new one in
    // its place; the earlier pointer is not used any more.
    GBL::AntennaComboLineC* replaced = Page(panel)->GetAntennaCtrl();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetId(), BeginPanelDialogC::W_ANTENNA);
    EXPECT_EQ(Shown("Antenna"), "MX52 Pillar") << "the chosen set's antenna";

    auto* box = dynamic_cast<GUI::ComboBoxCtrlC*>(replaced->GetInputCtrl());
    // A third antenna, which neither set holds. Finding it afterwards shows that the choice was
    // taken over, and not that a stored value was left standing.
    ASSERT_TRUE(box->SetSelectedStr(u"SX11 Pole"));
    Press({GUI::KEY_F1});
    EXPECT_EQ(closedWith, GUI::EC_KEY_CONT);
    CCF::InfoConfigC info;
    QCF::USR::CorvoUserConfigSetC* current = nullptr;
    QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getCorvoConfigSet(current);
    current->getInfoConfig(info);
    // The active set must have changed together with the antenna; otherwise the choice could have
    // been written into "Survey".
    EXPECT_EQ(std::u16string(info.getName()), u"Stakeout");
    const QCF::AntennaConfigC item = Configured();
    EXPECT_EQ(std::u16string(item.getRoverAntennaName()), u"SX11 Pole");
    EXPECT_EQ(item.getStaticHeight().height, 2.0f) << "a pole antenna newly chosen";

    // Stored with the set: the set read again from its file names it.
    CCF::ConfigSetProxyPtrT reread = OtherSet();
    // Here info names "Stakeout", as read from the active set above. Loading it into a separate
    // set object tells a stored change from one that exists in memory alone.
    ASSERT_EQ(reread->load(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &info), CPI::RC_OK);
    EXPECT_EQ(std::u16string(Configured(reread).getRoverAntennaName()), u"SX11 Pole");
}

// New job, then survey, from the keys: ENTER on the job line opens the job
// screen, NEW asks the name, CONT there makes the job the line's and CONT on
// the panel the measurement job, with its coordinate system; the survey
// screen then opens on it.
TEST_F(BeginPanelTest, ANewJobMadeFromTheJobLineIsTheJobTheSurveyMeasuresInto)
{
    OpenPanel();
    ASSERT_EQ(Shown("Job"), "Site");
    Press({GUI::KEY_ENTER, GUI::KEY_F2});
    ASSERT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetScreenText().title), "New job");
    for (const char c : std::string("DAY 1")) {
        // Letters, digits and the blank are posted under their character codes. They just wait in
        // the queue; the Press below adds F1 behind them and has them all handled in that order.
        GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(c));
    }
    Press({GUI::KEY_F1});
    EXPECT_EQ(Shown("Job"), "DAY 1");
    // The first F1 confirmed the new job on the job screen, this one confirms the panel. Only then
    // does the measurement job change.
    Press({GUI::KEY_F1});
    ASSERT_EQ(closedWith, GUI::EC_KEY_CONT);
    ABL::AppSystemInfoC& jobs = *ABL::AppSystemInfoC::Instance();
    EXPECT_EQ(UTL::NarrowToUtf8(jobs.GetMeasJobDbInfo().GetJobName()), "DAY 1");
    ABL::JobHelperC measJob;
    ASSERT_NE(measJob.Open(ABL::JobHelperC::USAGE_MEAS_JOB), nullptr) << jobs.GetLastJobError();

    auto* survey = ABL::ControllerFactoryContainerC::Instance()->CreateController(GBL::SurveyControllerC::ID);
    ASSERT_NE(survey, nullptr);
    auto* app = new GUI::SingleControllerAppC;
    app->SetApplicationNumber(static_cast<long>(GBL::SurveyControllerC::APPL_SURVEY));
    ASSERT_TRUE(app->SetController(survey));
    // The survey application takes the panel's place as the active one, while measJob keeps the
    // new job open.
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app) << "the survey screen is shown";
    EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetScreenText().message), "");

    // The name is copied now, since ClearJobs below drops the job information and the fresh
    // reading needs it.
    const std::string databaseName = jobs.GetMeasJobDbInfo().GetDatabaseName();
    // The helper, the screens and the open jobs are released in turn, so that readFresh sees what
    // was really stored.
    measJob.Close();
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    jobs.ClearJobs();
    const ABL::TEST::JobFixture::StoredJobT stored =
        ABL::TEST::JobFixture::readFresh(databaseName.c_str(), jobs.GetMeasJobDevice());
    EXPECT_TRUE(stored.found);
    EXPECT_EQ(stored.jobName, "DAY 1");
    EXPECT_EQ(stored.coordinateSystems, std::vector<std::string>{"WGS84"});
}

TEST_F(BeginPanelTest, EnterOnTheSetLinePutsTheFocusOnTheAntennaWhenThePanelComesBack)
{
    GPSBeginPanelControllerC* panel = OpenPanel();
    // The handler is called directly with the notice of a closed list box instead of going through
    // keys. The activation after it stands for the panel coming back, and the focus is checked
    // once both have run.
    Page(panel)->OnConfigSetChanged(BeginPanelDialogC::NC_ONCOMBOBOX_LISTBOX_CLOSE, 1);
    panel->OnControllerActivated();
    EXPECT_EQ(Page(panel)->GetFocusCtrl(), Page(panel)->GetAntennaCtrl());
}

} // namespace GblBeginPanelTests
