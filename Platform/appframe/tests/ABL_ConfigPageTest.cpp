// Configuration pages: the framework loads a page when it opens and stores
// it when asked; page models and application settings load and store
// through a real configuration set.
#include "AblTestSystem.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cpi/CPI_Archive.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_AppConfigController.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_ConfigASCIIInputModel.h"
#include "appframe/ABL_ConfigAnnotationsModel.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigExportToJobModel.h"
#include "appframe/ABL_ConfigWizardCmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A page model that counts what the framework asks of it.
struct CountingConfigModelC : ABL::ConfigModelC {
    // Answers success every time; the count is what the tests read, both to see that a load
    // happened and to see whether it came before the page was initialised.
    bool LoadConfigData() override
    {
        ++loads;
        return true;
    }
    bool StoreConfigData() override
    {
        // Counted before the answer is given, so a store that fails still shows up as one attempt.
        ++stores;
        return storeSucceeds;
    }
    int loads = 0;
    int stores = 0;
    // Set to false to make a store fail, which is how the tests see what SaveChanges does with the
    // modified flag afterwards.
    bool storeSucceeds = true;
};

// Notes how many loads its model had seen when the framework initialised the page. The cast is
// unchecked, so the page must hold a CountingConfigModelC before it is opened.
struct CountingPageC : ABL::ConfigControllerC {
    void OnInitController() override { loadsSeenAtInit = static_cast<CountingConfigModelC*>(GetModel())->loads; }
    // Stays -1 if the page was never initialised, which differs from 0, initialised before its
    // model was loaded.
    int loadsSeenAtInit = -1;
};

TEST(ConfigPageTest, SaveChangesStoresWhatIsModifiedOrForced)
{
    struct CaseT {
        bool modified, force, storeSucceeds;
        // What is expected: whether StoreConfigData was called, what SaveChanges answers, and the
        // modified flag afterwards.
        bool stored, answer, modifiedAfter;
    };
    // With neither flag set, nothing is stored and the answer is still true. In {true, false,
    // false, true, false, true} a modified page tries one store, answers false and stays modified,
    // so the change is not lost and can be saved again.
    const CaseT cases[] = {
        {false, false, true, false, true, false}, {true, false, true, true, true, false},
        {false, true, true, true, true, false},   {true, true, true, true, true, false},
        {true, false, false, true, false, true},  {false, true, false, true, false, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "modified " << c.modified << " force " << c.force << " store ok "
                                        << c.storeSucceeds);
        CountingPageC page;
        // Not released here: once SetModel accepts a model, the page looks after it.
        auto* model = new CountingConfigModelC;
        ASSERT_TRUE(page.SetModel(model));
        model->Modified(c.modified);
        model->storeSucceeds = c.storeSucceeds;
        EXPECT_EQ(page.SaveChanges(c.force), c.answer);
        EXPECT_EQ(model->stores, c.stored ? 1 : 0);
        EXPECT_EQ(model->IsModified(), c.modifiedAfter);
    }
    // A page without a model has nothing to save, which counts as success unless the store is
    // forced.
    CountingPageC empty;
    EXPECT_TRUE(empty.SaveChanges(false));
    EXPECT_FALSE(empty.SaveChanges(true)) << "nothing to store it in";
    // A refused model stays with the caller, so the test has to release this one itself.
    auto* foreign = new GUI::ModelC;
    EXPECT_FALSE(empty.SetModel(foreign)) << "only configuration models";
    foreign->Release();
}

// Gives each test two activated sets, the active one and another. Most tests write to one and then
// look at the other, so a model that ignored its proxy would be noticed.
class ConfigSetTest : public ABL::TEST::AblScreenTest {
protected:
    void SetUp() override
    {
        ABL::TEST::AblScreenTest::SetUp();
        configurator.getActiveConfigSetProxy(active);
        CCF::InfoConfigC info;
        // One information item serves both activations; only the file name changes in between, so
        // the sets differ by their files.
        info.setFileName("active");
        ASSERT_EQ(info.activate(active, false), CPI::RC_OK);
        configurator.createConfigSetProxy(other);
        info.setFileName("other");
        ASSERT_EQ(info.activate(other, false), CPI::RC_OK);
    }

    // Members are built in this order and destroyed in reverse: the root exists before the
    // configurator that works on it and outlives both the configurator and the proxies.
    CCF::TEST::TestRootT configRoot;
    CCF::TEST::TestConfiguratorC configurator;
    CCF::ConfigSetProxyPtrT active;
    CCF::ConfigSetProxyPtrT other;
};

TEST_F(ConfigSetTest, APageLoadsItsModelWhenItFirstOpens)
{
    auto* app = new GUI::SingleControllerAppC;
    auto* page = new CountingPageC;
    auto* model = new CountingConfigModelC;
    // Ownership is handed along by these calls: the model to the page, the page to the
    // application, the application to the manager. Nothing is deleted in the test.
    ASSERT_TRUE(page->SetModel(model));
    ASSERT_TRUE(app->SetController(page));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // Making the application active is enough to load the model and initialise the page; Run has
    // not been called yet.
    EXPECT_EQ(page->loadsSeenAtInit, 1) << "loaded before the page builds itself";
    app->Run(true);
    // Still one: running the application must not load again, which would overwrite edits already
    // made in the model.
    EXPECT_EQ(model->loads, 1);
}

TEST_F(ConfigSetTest, TheASCIIInputModelLoadsAndStoresThroughItsSet)
{
    ABL::ConfigASCIIInputModelC edited(other);
    ASSERT_TRUE(edited.LoadConfigData());
    EXPECT_FALSE(edited.IsDeviceUsed());
    edited.SetDeviceUsed(true);
    edited.SetPort(3);
    edited.SetExternalInput(2, true);
    // Ignored without an error: the store below still succeeds, and 5 reads back as not set.
    edited.SetExternalInput(5, true); // no such annotation
    ASSERT_TRUE(edited.StoreConfigData());

    ABL::ConfigASCIIInputModelC reread(other);
    ASSERT_TRUE(reread.LoadConfigData());
    EXPECT_TRUE(reread.IsDeviceUsed());
    EXPECT_EQ(reread.GetPort(), 3);
    // Reads past both ends of what was set, so that the ignored 5 would be noticed if it had
    // landed on another annotation.
    for (unsigned annotation : {0u, 1u, 2u, 3u, 4u, 5u}) {
        EXPECT_EQ(reread.IsExternalInput(annotation), annotation == 2) << annotation;
    }
    // A model built without a proxy works on the current set, so it shows whether the store into
    // the other set leaked.
    ABL::ConfigASCIIInputModelC current; // the current set was not touched
    ASSERT_TRUE(current.LoadConfigData());
    EXPECT_FALSE(current.IsDeviceUsed());
    EXPECT_FALSE(current.IsExternalInput(2));
}

// The model draws on two sources in one set: the external inputs stored by the ASCII input model
// and the switch in record 167.
TEST_F(ConfigSetTest, TheAnnotationsModelReadsTheExternalInputsAndTheSeismicSwitchOfItsSet)
{
    ABL::ConfigASCIIInputModelC input(other);
    ASSERT_TRUE(input.LoadConfigData());
    input.SetExternalInput(1, true);
    input.SetExternalInput(4, true);
    ASSERT_TRUE(input.StoreConfigData());
    // The active set's switch is on while the other set has no record yet. A model reading the
    // wrong set would answer true in the first case and fail it.
    CPI::ConfigSetArchiveC activeSwitch = ABL::ConfigSetRecord(0, 167, active);
    ASSERT_TRUE(activeSwitch.SetVersionNumber(1));
    activeSwitch << true;
    ASSERT_TRUE(activeSwitch.Store());

    struct SwitchCaseT {
        const char* name;
        unsigned long version; // 0: no record
        bool stored;
        bool enabled;
    };
    // The order matters: nothing removes the record between cases, so "no record" has to come
    // first. The last case stores true under version 2 and still expects false, because a record
    // of another version counts as switched off.
    const SwitchCaseT cases[] = {
        {"no record", 0, false, false},
        {"on", 1, true, true},
        {"off", 1, false, false},
        {"another version", 2, true, false},
    };
    for (const SwitchCaseT& c : cases) {
        if (c.version != 0) {
            CPI::ConfigSetArchiveC record = ABL::ConfigSetRecord(0, 167, other);
            ASSERT_TRUE(record.SetVersionNumber(c.version)) << c.name;
            record << c.stored;
            ASSERT_TRUE(record.Store()) << c.name;
        }
        // A new model for each case, so the answer comes from the set and not from an earlier
        // load.
        ABL::ConfigAnnotationsModelC annotations(other);
        ASSERT_TRUE(annotations.LoadConfigData()) << c.name;
        EXPECT_EQ(annotations.IsSeismicRecordingEnabled(), c.enabled) << c.name;
        // The inputs 1 and 4 must read the same whatever state the switch record is in.
        for (unsigned annotation : {1u, 2u, 3u, 4u}) {
            EXPECT_EQ(annotations.IsExternalInput(annotation), annotation == 1 || annotation == 4)
                << c.name << " " << annotation;
        }
    }
}

TEST_F(ConfigSetTest, TheJobExportModelMakesItsOneEntryWhenNeeded)
{
    ABL::ConfigExportToJobModelC edited(other);
    ASSERT_TRUE(edited.LoadConfigData());
    EXPECT_FALSE(edited.IsDeviceUsed());
    EXPECT_EQ(edited.GetPort(), 0);
    // A fresh set has no entry to hold a port, so setting one makes the entry, and it starts
    // switched off.
    edited.SetPort(2);
    EXPECT_FALSE(edited.IsDeviceUsed()) << "an entry is not used until switched on";
    edited.SetDeviceUsed(true);
    ASSERT_TRUE(edited.StoreConfigData());

    ABL::ConfigExportToJobModelC reread(other);
    ASSERT_TRUE(reread.LoadConfigData());
    EXPECT_TRUE(reread.IsDeviceUsed());
    EXPECT_EQ(reread.GetPort(), 2);
    // Switching off keeps the entry: the third model below still reads port 2.
    reread.SetDeviceUsed(false);
    ASSERT_TRUE(reread.StoreConfigData());
    ABL::ConfigExportToJobModelC off(other);
    ASSERT_TRUE(off.LoadConfigData());
    EXPECT_FALSE(off.IsDeviceUsed());
    EXPECT_EQ(off.GetPort(), 2);
}

// Answers the ASCII input's port of the set it is given.
struct AsciiPortCmdC : ABL::ConfigWizardCmdC {
    long Execute() override
    {
        // The model is built anew on each run from the proxy the command holds at that moment, so
        // a later SetConfigSetProxy takes effect. A failed load answers -1, which cannot be
        // mistaken for port 0.
        ABL::ConfigASCIIInputModelC model(GetConfigSetProxy());
        return model.LoadConfigData() ? model.GetPort() : -1;
    }
};

TEST_F(ConfigSetTest, AWizardCommandRunByIdWorksOnTheSetItIsGiven)
{
    ABL::ConfigASCIIInputModelC edited(other);
    ASSERT_TRUE(edited.LoadConfigData());
    edited.SetPort(4);
    ASSERT_TRUE(edited.StoreConfigData());
    // Never used by name afterwards: constructing it is what makes the command known to the
    // container under 9170.
    ABL::CommandFactoryC<AsciiPortCmdC, 9170, 0, UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_TEXT> factory;

    std::unique_ptr<UTL::CommandI> command(ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(9170));
    // The container hands out the general command interface; the set can only be given through
    // ConfigWizardCmdC.
    auto* wizardCommand = dynamic_cast<ABL::ConfigWizardCmdC*>(command.get());
    ASSERT_NE(wizardCommand, nullptr);
    // The same object runs twice. Port 4 was stored in the other set only, so 0 and then 4 shows
    // which set each run used.
    EXPECT_EQ(command->Execute(), 0) << "the current set";
    wizardCommand->SetConfigSetProxy(other);
    EXPECT_EQ(command->Execute(), 4) << "the wizard's set";
}

// Settings of an application with one value of its own, read for the GNSS
// part only.
struct SettingsModelC : ABL::AppConfigModelC {
    double limit = 0;
    // Holds the part of the latest UpdateModel call, not a sum of all parts asked for.
    unsigned long partsRead = 0;
};

class SettingsControllerC : public ABL::AppConfigControllerC {
public:
    // The number passes to the model with SetModel; a test below reads 10005 back from the model.
    SettingsControllerC() : ABL::AppConfigControllerC(10005) {}

protected:
    // A null archive means that no matching record was found, and the defaults are put in.
    // Otherwise only the application's own value is read here; the log and format settings are
    // restored without this method's help.
    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override
    {
        auto& model = *static_cast<SettingsModelC*>(GetAppConfigModel());
        model.partsRead = part;
        if (archive == nullptr) {
            model.limit = 0.02;
            model.SetLogFileName(u"Stkout.txt");
            model.SetFormatFileName(u"COGO.frt");
            // Leaves before the archive is used, as it is null on this path.
            return;
        }
        *archive >> model.limit;
    }
    // The mirror of UpdateModel: it puts the model's value into the archive. A value added to one
    // must be added to the other at the same place, or stored records are read back wrongly.
    void ReadModel(unsigned long, CPI::ArchiveC* archive) override
    {
        *archive << static_cast<SettingsModelC*>(GetAppConfigModel())->limit;
    }
};

// The key is fixed, so tests pick a record by set and version alone. All three are set before the
// model is loaded. The caller passes the result to a controller, which takes it over.
SettingsModelC* newSettingsModel(const CCF::ConfigSetProxyPtrT& proxy, unsigned long version)
{
    auto* model = new SettingsModelC;
    model->SetConfigKey(1);
    model->SetConfigVersionNumber(version);
    model->SetConfigSetProxy(proxy);
    return model;
}

// The settings screen with its tabbed pages, alone in an application.
void OpenSettingsScreen(SettingsControllerC* controller, GUI::TabbedDialogC* tabs)
{
    // A failed ASSERT in this helper ends only the helper, not the test that called it.
    EXPECT_TRUE(controller->AddDialog(0, tabs));
    EXPECT_TRUE(controller->SetActiveDialog(0, false));
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(controller));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // Handles what the activation left pending, so callers can read the screen straight away.
    GUI::PresentationLoopC::ProcessPending();
}

TEST_F(ConfigSetTest, ApplicationSettingsSurviveInTheirSetWithTheCommonTail)
{
    {
        // The block ends the life of this controller and its model, so the cases below can only
        // find what reached the set.
        SettingsControllerC controller;
        SettingsModelC* model = newSettingsModel(active, 2);
        ASSERT_TRUE(controller.SetModel(model));
        EXPECT_EQ(model->GetApplicationNumber(), 10005u);
        // False means that no record was found, not that the model is unusable: it counts as
        // loaded and holds the defaults, 0.02 and Stkout.txt.
        EXPECT_FALSE(controller.LoadConfigData()) << "a fresh set has no record";
        EXPECT_TRUE(model->IsConfigLoaded());
        EXPECT_EQ(model->partsRead, ABL::AppConfigControllerC::CONFIG_PART);
        EXPECT_EQ(model->limit, 0.02);
        EXPECT_EQ(model->GetLogFileName(), StringC(u"Stkout.txt"));

        model->limit = 0.05;
        model->SetLogFileGeneration(true);
        model->SetLogFileName(u"Survey01.txt");
        // All 300 characters are accepted here; the first case below reads back MAX_NAME of them.
        model->SetFormatFileName(std::u16string(300, u'f')); // longer than a name may be
        ASSERT_TRUE(controller.StoreConfigData());
    }
    struct CaseT {
        const char* name;
        CCF::ConfigSetProxyPtrT proxy;
        unsigned long version;
        bool found;
        double limit;
        const char16_t* logName;
        bool logFile;
    };
    // Only the first case matches the stored record in both set and version. The other two each
    // differ in one of these and fall back to 0.02, Stkout.txt and no log file.
    const CaseT cases[] = {
        {"same set and version", active, 2, true, 0.05, u"Survey01.txt", true},
        {"another version", active, 3, false, 0.02, u"Stkout.txt", false},
        {"another set", other, 2, false, 0.02, u"Stkout.txt", false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsControllerC controller; // as after a restart
        SettingsModelC* model = newSettingsModel(c.proxy, c.version);
        ASSERT_TRUE(controller.SetModel(model));
        EXPECT_EQ(controller.LoadConfigData(), c.found);
        EXPECT_EQ(model->limit, c.limit);
        EXPECT_EQ(model->IsLogFileGeneration(), c.logFile);
        EXPECT_EQ(model->GetLogFileName(), StringC(c.logName));
        if (c.found) {
            EXPECT_EQ(model->GetFormatFileName(), StringC(std::u16string(ABL::AppConfigControllerC::MAX_NAME, u'f')));
        }
    }
    EXPECT_FALSE(SettingsControllerC().LoadConfigData()) << "no model";
}

TEST_F(ConfigSetTest, TheLogPageShowsAndTakesTheCommonSettingsThatAreStored)
{
    auto* model = newSettingsModel(active, 2);
    auto* controller = new SettingsControllerC;
    ASSERT_TRUE(controller->SetModel(model));
    EXPECT_FALSE(controller->LoadConfigData()); // the defaults: Stkout.txt, COGO.frt, no log file
    // The page and the controller share this model: the page writes its values into it, and the
    // controller stores it.
    auto* page = new ABL::AppConfigLogPageC(model);
    auto* tabs = new GUI::TabbedDialogC;
    ASSERT_TRUE(tabs->AddPage(page, ABL::AppConfigLogPageC::TAB_TOKEN));
    OpenSettingsScreen(controller, tabs);
    const std::vector<std::string> shown = ScreenTest::Utf8(Screen().lines);
    for (const char* line : {"Log file  : No", "Log name  : Stkout.txt", "Format    : COGO.frt"}) {
        // Compares whole lines, so a changed label or different spacing fails as well.
        EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
    }

    // Handing over unchanged values must not mark the model, or closing an untouched page would
    // cause a store.
    page->UpdateData();
    EXPECT_FALSE(model->IsModified()) << "nothing changed";
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN}); // log file on, then the name
    // The typed text replaces Stkout.txt and is not appended to it, as the name read back at the
    // end shows.
    Type("DAY2.TXT");
    Press({GUI::KEY_ENTER});
    EXPECT_FALSE(model->IsModified()) << "the page keeps its values until asked";
    // Asked of the tabs this time, which pass the request on to their page.
    tabs->UpdateData();
    EXPECT_TRUE(model->IsModified());
    // Not forced, so it stores only because the page has just marked the model as modified.
    ASSERT_TRUE(controller->SaveChanges(false));

    SettingsControllerC reader;
    SettingsModelC* stored = newSettingsModel(active, 2);
    ASSERT_TRUE(reader.SetModel(stored));
    ASSERT_TRUE(reader.LoadConfigData());
    EXPECT_TRUE(stored->IsLogFileGeneration());
    EXPECT_EQ(stored->GetLogFileName(), StringC(u"DAY2.TXT"));
    EXPECT_EQ(stored->GetFormatFileName(), StringC(u"COGO.frt"));
}

// The settings screen's own keys: CONT takes what is typed and stores the
// record, DEFLT shows the defaults without storing them.
TEST_F(ConfigSetTest, TheSettingsScreenStoresOnContAndShowsTheDefaultsOnDeflt)
{
    struct CaseT {
        const char* what;
        // Since r and d stand for cursor keys, names typed here cannot contain them in lower case.
        std::string keys; // characters as typed, \x01 CONT, \x05 DEFLT, \x1b ESC, r right, d down
        // Has to be checked ahead of the last key, because that key closes the screen.
        const char* shownBeforeLastKey;
        bool logFile;
        const char16_t* logName;
    };
    // The cases share one set and build on each other: the first stores Yes and DAY3.TXT, the
    // second expects exactly these after ESC, and the third replaces them with the defaults.
    // Reordering them breaks the expectations.
    const CaseT cases[] = {
        {"log on and a name being typed, CONT", "rdDAY3.TXT\x01", "Log file  : Yes", true, u"DAY3.TXT"},
        {"DEFLT shows the defaults, ESC leaves them unstored", "\x05\x1b", "Log name  : Stkout.txt", true, u"DAY3.TXT"},
        {"DEFLT and CONT store them", "\x05\x01", "Log file  : No", false, u"Stkout.txt"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        auto* model = newSettingsModel(active, 2);
        auto* controller = new SettingsControllerC;
        ASSERT_TRUE(controller->SetModel(model));
        static_cast<void>(controller->LoadConfigData()); // the first time there is no record
        auto* tabs = new GUI::TabbedDialogC;
        ASSERT_TRUE(tabs->AddPage(new ABL::AppConfigLogPageC(model), ABL::AppConfigLogPageC::TAB_TOKEN));
        OpenSettingsScreen(controller, tabs);
        // The key labels count from 0, so F1 is keys[0] and F5 is keys[4].
        EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
        EXPECT_EQ(ScreenTest::Utf8(Screen().keys[4]), "DEFLT");

        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            if (i + 1 == c.keys.size()) {
                const std::vector<std::string> shown = ScreenTest::Utf8(Screen().lines);
                EXPECT_NE(std::find(shown.begin(), shown.end(), c.shownBeforeLastKey), shown.end())
                    << c.shownBeforeLastKey;
            }
            const char key = c.keys[i];
            // Anything not listed is sent as its own character code, which is how the letters of
            // the name get typed.
            Press({key == '\x01'   ? GUI::KEY_F1
                   : key == '\x05' ? GUI::KEY_F5
                   : key == '\x1b' ? GUI::KEY_ESC
                   : key == 'r'    ? GUI::KEY_CURSOR_RIGHT
                   : key == 'd'    ? GUI::KEY_CURSOR_DOWN
                                   : static_cast<uint16_t>(key)});
        }
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the screen closed";

        // Reads through a new controller and model, so values that were only shown on the screen
        // do not count as stored.
        SettingsControllerC reader; // as after a restart
        SettingsModelC* stored = newSettingsModel(active, 2);
        ASSERT_TRUE(reader.SetModel(stored));
        ASSERT_TRUE(reader.LoadConfigData());
        EXPECT_EQ(stored->IsLogFileGeneration(), c.logFile);
        EXPECT_EQ(stored->GetLogFileName(), StringC(c.logName));
    }
}

TEST(AppConfigModelTest, DisplayMasksAreCutToTheirLength)
{
    ABL::AppConfigModelC model;
    model.SetDisplayMask(u"Stakeout mask 1 (long)");
    // Of the 22 characters given, the first 13 remain.
    EXPECT_EQ(model.GetDisplayMask(), StringC(u"Stakeout mask"));
}

} // namespace
