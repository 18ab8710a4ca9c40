// The begin panel driven by key scripts on a headless screen, over real
// jobs on the simulated card and real configuration sets on the RAM disk:
// what it offers, what CONT hands the application and the system, and
// what keeps it open.
#include "AblJobFixture.h"
#include "AblTestSystem.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_BeginPanelDialog.h"
#include "uikit/tests/GoldenScreen.h"
#include "utilkit/UTL_Format.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ABL::BeginPanelControllerC;
using Devices = ABL::AppSystemInfoC;

// A system whose configurator keeps two stored user sets, "Survey"
// (active) and "Stakeout".
class PanelSystemC : public ABL::TEST::AblLogSystemC {
public:
    CCF::CommonConfiguratorC* getConfigurator() override { return configurator.get(); }
    std::unique_ptr<CCF::TEST::TestConfiguratorC> configurator;
};

// What the application heard when its panel closed, read from the panel
// at that moment, as applications do.
struct ClosedT {
    long code = 0;
    std::string measJob;
    std::string stakeoutJob;
};

class PanelAppC : public GUI::ApplicationC {
public:
    PanelAppC(BeginPanelControllerC* panel, ClosedT& closed) : m_closed(closed)
    {
        EXPECT_TRUE(AddController(PANEL_ID, panel, true));
    }
    void OnActiveControllerClosed(long id, long code) override
    {
        auto* panel = dynamic_cast<BeginPanelControllerC*>(GetController(id));
        m_closed = {code, panel->GetMeasJobDbInfo().GetDatabaseName(),
                    UTL::NarrowToUtf8(panel->GetStakeoutJobLastUsed().View())};
        GUI::ApplicationC::OnActiveControllerClosed(id, code);
    }
    static constexpr long PANEL_ID = 0;

private:
    ClosedT& m_closed;
};

// A configuration screen of the application, opened from the panel.
class ConfigScreenC : public GUI::ControllerC {
public:
    StringC GetTitleStr() const override { return u"Settings"; }
};

class BeginPanelScreenTest : public ABL::TEST::AblScreenTestOf<PanelSystemC> {
protected:
    void SetUp() override
    {
        AblScreenTestOf::SetUp();
        ABL::MessageAnswersC::SetHeadless(true); // a refusal never waits for a key
        system.configurator = std::make_unique<CCF::TEST::TestConfiguratorC>();
        CCF::ConfigSetProxyPtrT active;
        ASSERT_EQ(system.configurator->getActiveConfigSetProxy(active), CPI::RC_OK);
        CCF::InfoConfigC survey;
        survey.setName(u"Survey");
        survey.setFileName("survey");
        ASSERT_EQ(survey.activate(active, false), CPI::RC_OK);
        ASSERT_EQ(system.configurator->m_user.save(), CPI::RC_OK);
        ASSERT_EQ(system.configurator->m_system.save(), CPI::RC_OK);
        stakeoutSet.setName(u"Stakeout");
        ASSERT_EQ(system.configurator->copyUserConfig(survey, stakeoutSet, false), CPI::RC_OK);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        Devices::Instance()->ClearJobs();
        AblScreenTestOf::TearDown();
    }

    static void CreateJobs(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const std::u16string jobName = UTL::WidenUtf8(name);
            ABL::TEST::JobFixture::createJob(name, Devices::DEVICE_CF_CARD, jobName.c_str());
        }
    }

    BeginPanelControllerC* OpenPanel(BeginPanelControllerC* panel = new BeginPanelControllerC)
    {
        panel->SetTitleStr(u"Begin");
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new PanelAppC(panel, closed)));
        GUI::PresentationLoopC::ProcessPending();
        return panel;
    }

    std::u16string ActiveSetName()
    {
        CCF::InfoConfigC info;
        system.configurator->m_user.getInfoConfig(info);
        return info.getName();
    }

    static std::string Shown(const std::string& label)
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.compare(0, label.size(), label) == 0 && line.find(": ") != std::string::npos) {
                return line.substr(line.find(": ") + 2);
            }
        }
        return "(no line)";
    }

    CCF::TEST::TestRootT configRoot;
    CCF::InfoConfigC stakeoutSet;
    ClosedT closed;
};

TEST_F(BeginPanelScreenTest, ChosenJobsAndSetReachTheSystemAndTheApplicationOnCont)
{
    CreateJobs({"Site", "Road", "Bridge"});
    OpenPanel();
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Begin");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
    const std::string firstJob = Shown("Job");
    EXPECT_EQ(Shown("Data job"), firstJob) << "no job chosen yet: the list's first";
    EXPECT_EQ(Shown("Config set"), "Survey") << "the active set";

    // The second job to measure into, the third as data job, the other set.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT,
           GUI::KEY_CURSOR_DOWN});
    const std::string measJob = Shown("Job");
    const std::string dataJob = Shown("Data job");
    ASSERT_NE(measJob, firstJob);
    ASSERT_NE(dataJob, measJob);
    Press({GUI::KEY_CURSOR_LEFT}); // the sets stand in the order of their names
    ASSERT_EQ(Shown("Config set"), "Stakeout");
    Press({GUI::KEY_F1});

    EXPECT_TRUE(system.LoggedTexts().empty()) << system.LoggedTexts().front();
    EXPECT_EQ(closed.code, GUI::EC_KEY_CONT);
    EXPECT_EQ(closed.measJob, measJob) << "the database name is the job's name here";
    EXPECT_EQ(closed.stakeoutJob, dataJob);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the application had nothing else to show";
    Devices& devices = *Devices::Instance();
    EXPECT_EQ(ABL::TEST::JobFixture::nameOf(devices.GetMeasJobDatabase(false)), measJob);
    EXPECT_EQ(ABL::TEST::JobFixture::nameOf(devices.GetDataJobDatabase(false)), dataJob);
    EXPECT_EQ(ActiveSetName(), u"Stakeout");

    // Opened again, the panel stands on what the system now uses.
    OpenPanel();
    EXPECT_EQ(Shown("Job"), measJob);
    EXPECT_EQ(Shown("Data job"), dataJob);
    EXPECT_EQ(Shown("Config set"), "Stakeout");
}

TEST_F(BeginPanelScreenTest, WhatCannotBeTakenOverKeepsThePanelOpenAndSaysWhy)
{
    struct CaseT {
        const char* what;
        std::vector<const char*> jobs;
        std::vector<uint16_t> keys;
        std::function<void()> spoil;
        const char* logged;
        long focused;
    };
    const CaseT cases[] = {
        {"no job on the card", {}, {}, nullptr, "Message 66: Job: no value entered - answer 2 (default)",
         ABL::BeginPanelDialogC::W_MEAS_JOB},
        {"the job went away",
         {"Site"},
         {},
         [] {
             ODM::DbDatabaseInfoC site;
             site.SetDatabaseName("Site");
             ASSERT_TRUE(Devices::Instance()->RemoveJob(site, Devices::DEVICE_CF_CARD));
         },
         "Message 7848: Site: the job cannot be opened - answer 2 (default)", ABL::BeginPanelDialogC::W_MEAS_JOB},
        {"the chosen set went away",
         {"Site"},
         {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT},
         [this] { ASSERT_EQ(system.configurator->deleteUserConfig(stakeoutSet, false), CPI::RC_OK); },
         "Message 7849: Stakeout: the configuration set cannot be activated - answer 2 (default)",
         ABL::BeginPanelDialogC::W_CONFIG_SET},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* job : c.jobs) {
            CreateJobs({job});
        }
        closed = {};
        BeginPanelControllerC* panel = OpenPanel();
        for (const uint16_t key : c.keys) {
            Press({key});
        }
        if (c.spoil) {
            c.spoil();
        }
        const std::size_t before = system.LoggedTexts().size();
        Press({GUI::KEY_F1});
        const std::vector<std::string> logged = system.LoggedTexts();
        ASSERT_EQ(logged.size(), before + 1);
        EXPECT_EQ(logged.back(), c.logged);
        EXPECT_EQ(closed.code, 0) << "the panel stays";
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController(), panel);
        auto* page = dynamic_cast<ABL::BeginPanelDialogC*>(panel->GetDialog(BeginPanelControllerC::DLG_MAIN));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->GetFocusCtrl() == page->GetLine(c.focused)) << "the line that failed";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        Devices::Instance()->ClearJobs();
    }
}

TEST_F(BeginPanelScreenTest, ItemsSwitchedOffAndTheConfigurationScreenOnF2)
{
    CreateJobs({"Site"});
    auto* panel = new BeginPanelControllerC;
    panel->ModifyConfig(BeginPanelControllerC::CI_DATA_JOB | BeginPanelControllerC::CI_CODES, 0);
    panel->ModifyConfig(0, 16);
    EXPECT_FALSE(panel->IsConfigOn(BeginPanelControllerC::CI_DATA_JOB));
    EXPECT_FALSE(panel->IsConfigOn(BeginPanelControllerC::CI_CODES));
    EXPECT_TRUE(panel->IsConfigOn(BeginPanelControllerC::CI_COORD_SYSTEM | 16));
    panel->SetStakeoutJobLastUsed(u"Old");
    panel->SetDtmJobLastUsed(u"Terrain");
    EXPECT_FALSE(panel->AddConfigPanelController(nullptr));
    EXPECT_TRUE(panel->AddConfigPanelController(new ConfigScreenC));
    OpenPanel(panel);
    EXPECT_EQ(Shown("Data job"), "(no line)");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[1]), "CONF");
    EXPECT_EQ(ScreenTest::Utf8(panel->GetStakeoutJobDbInfo().GetJobName()), "Old") << "without its line";

    Press({GUI::KEY_F2});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Settings");
    Press({GUI::KEY_ESC});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Begin") << "back on the panel";
    Press({GUI::KEY_F2, GUI::KEY_ESC});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Begin") << "the configuration screen was kept";
    Press({GUI::KEY_F1});
    EXPECT_EQ(closed.code, GUI::EC_KEY_CONT);
    EXPECT_EQ(closed.measJob, "Site");
    EXPECT_EQ(closed.stakeoutJob, "Old") << "no data job taken over";
}

// ENTER on the job line opens the job screen for the line's device: a job
// made there is the line's at once, one picked there with CONT too, ESC
// keeps the line's job; CONT on the panel then makes the line's job the
// measurement job. So a new job, then the survey, is a matter of keys.
TEST_F(BeginPanelScreenTest, TheJobLineOpensTheJobScreenToMakeOrPickTheJob)
{
    CreateJobs({"Site", "Road"});
    OpenPanel();
    ASSERT_EQ(Shown("Job"), "Road") << "the first job of the card";
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Jobs (CF card)");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[1]), "NEW");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[2]), "") << "no data job chosen here";
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[5]), "") << "the line's device only";

    Press({GUI::KEY_F2});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "New job");
    Type("NEW 7");
    Press({GUI::KEY_F1});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Begin") << Screen().Dump();
    EXPECT_EQ(Shown("Job"), "NEW 7");
    Devices& devices = *Devices::Instance();
    EXPECT_EQ(devices.GetMeasJobDatabase(false), nullptr) << "the panel takes the job over, on CONT";

    // Picked on the screen (the jobs stand in the order of their database
    // names: NEW 7, Road, Site), or kept on ESC. A choice made on the job
    // screen moves the focus on to the next line, the data job's.
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_ENTER, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ(Shown("Job"), "Site");
    EXPECT_EQ(Shown("Data job"), "Road") << "untouched";
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_ENTER, GUI::KEY_CURSOR_UP, GUI::KEY_ESC});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Begin");
    EXPECT_EQ(Shown("Job"), "Site");
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_ENTER, GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_UP, GUI::KEY_ENTER});
    ASSERT_EQ(Shown("Job"), "NEW 7") << "ENTER on a row picks it";

    Press({GUI::KEY_F1});
    EXPECT_TRUE(system.LoggedTexts().empty()) << system.LoggedTexts().front();
    EXPECT_EQ(closed.code, GUI::EC_KEY_CONT);
    EXPECT_EQ(ScreenTest::Utf8(devices.GetMeasJobDbInfo().GetJobName()), "NEW 7");
    EXPECT_EQ(ABL::TEST::JobFixture::nameOf(devices.GetMeasJobDatabase(false)), closed.measJob);
}

// The panel as it opens on two jobs, pixel by pixel, against the stored
// image.
TEST_F(BeginPanelScreenTest, ThePanelShowsTheStoredImage)
{
    CreateJobs({"Site"});
    OpenPanel();
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/begin-panel.bmp.gz"),
                                       "appframe-begin-panel");
}

} // namespace
