// Applications, controllers and dialogs: activation, the close chain, the
// running applications and the soft keys.
#include "ScreenFixture.h"

#include <array>
#include <functional>

namespace {

using namespace ScreenTest;

// Log shared by the objects of a test. The tests compare the whole vector, so an entry that is
// missing, doubled or out of order fails them. Destructors write to it too, so it has to outlive
// the objects that refer to it.
struct Journal {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
};

class PageDialog : public GUI::StandardDialogC {
public:
    PageDialog(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    ~PageDialog() override { m_journal.Add(m_name + " deleted"); }
    void OnInitDialog() override { m_journal.Add(m_name + " init"); }
    void OnDialogActivated() override { m_journal.Add(m_name + " activated"); }

private:
    Journal& m_journal;
    std::string m_name;
};

// Controller with one page, steered by the test: allowClose answers ConfirmClose and
// destroyClosedChild decides whether a closed child leaves its slot. The keysActive fields keep
// the state of its soft keys at the moment a child reports its close.
class TestController : public GUI::ControllerC {
public:
    TestController(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    ~TestController() override { m_journal.Add(m_name + " deleted"); }

    // The page is added and shown from inside the controller's own initialisation, so on a first
    // start the page is activated before the controller. When an application comes back the order
    // is the other way round.
    void OnInitController() override
    {
        m_journal.Add(m_name + " init");
        auto* page = new PageDialog(m_journal, m_name + ".page");
        // The title is the controller's name, so Screen().title tells which controller is on show.
        // The text is widened byte by byte, which is right for ASCII names only.
        page->SetTitleStr(StringC(std::u16string(m_name.begin(), m_name.end())));
        EXPECT_TRUE(AddDialog(PAGE_ID, page, true));
        EXPECT_TRUE(SetActiveDialog(PAGE_ID, true));
    }
    void OnControllerActivated() override { m_journal.Add(m_name + " activated"); }
    void OnControllerClosed(long code) override { m_journal.Add(m_name + " closed " + std::to_string(code)); }
    void OnActiveControllerClosed(long id, long code) override
    {
        m_journal.Add(m_name + " child " + std::to_string(id) + " closed " + std::to_string(code));
        ++childClosedCalls;
        keysActiveWhenChildClosed = AreFunctionKeysActive();
        if (destroyClosedChild) {
            EXPECT_TRUE(DestroyController(id));
        }
    }
    // A dialog over the page: it goes and the page is shown again.
    void OnActiveDialogClosed(long id, long code) override
    {
        keysActiveWhenDialogClosed = AreFunctionKeysActive();
        // The page's own close goes to the base class. The handling below would destroy the page
        // and then fail to show it.
        if (id == PAGE_ID) {
            GUI::ControllerC::OnActiveDialogClosed(id, code);
            return;
        }
        EXPECT_TRUE(DestroyDialog(id));
        EXPECT_TRUE(SetActiveDialog(PAGE_ID, true));
    }
    bool ConfirmClose(bool ask) override
    {
        // Written before the answer, so a refused close leaves an entry too. Close with false
        // arrives here as "quiet", the ESC and quit keys as "ask".
        m_journal.Add(m_name + " confirm " + (ask ? "ask" : "quiet"));
        return allowClose;
    }

    bool allowClose = true;
    bool destroyClosedChild = true;
    int childClosedCalls = 0;
    bool keysActiveWhenChildClosed = false;
    bool keysActiveWhenDialogClosed = false;
    static constexpr long PAGE_ID = 1;

private:
    Journal& m_journal;
    std::string m_name;
};

class TestApplication : public GUI::ApplicationC {
public:
    TestApplication(Journal& journal, std::string name, long type) : m_journal(journal), m_name(std::move(name))
    {
        SetType(type);
        SetCaptionStr(StringC(std::u16string(m_name.begin(), m_name.end())));
    }
    ~TestApplication() override { m_journal.Add(m_name + " deleted"); }
    void OnInitApplication() override { m_journal.Add(m_name + " init"); }
    void OnApplicationActivated() override { m_journal.Add(m_name + " activated"); }
    void OnApplicationClosed(long code) override { m_journal.Add(m_name + " closed " + std::to_string(code)); }
    void OnPreviousAppClosed(long code) override { m_journal.Add(m_name + " previous closed " + std::to_string(code)); }
    void Run(bool show) override
    {
        // The base class runs first, so the application's "init" and "activated" precede those of
        // the controller. That one is added only while slot 1 is empty, so another run keeps the
        // controller it has.
        GUI::ApplicationC::Run(show);
        if (GetController(1) == nullptr) {
            EXPECT_TRUE(AddController(1, new TestController(m_journal, m_name + ".main"), true));
        }
    }
    TestController* Main() const { return static_cast<TestController*>(GetController(1)); }

private:
    Journal& m_journal;
    std::string m_name;
};

// The journal outlives the applications the fixture's tear-down deletes.
class AppChain : public HeadlessScreen {
protected:
    Journal journal;
};

// The journal is compared after the two refused calls, so it also proves that they ran no
// callback.
TEST_F(AppChain, StartingAnApplicationInitialisesAndShowsItsChainOnce)
{
    auto* app = new TestApplication(journal, "app", 412);
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    EXPECT_FALSE(GUI::AppMgntC::Instance()->SetActiveApp(app)) << "an application runs once";
    EXPECT_FALSE(GUI::AppMgntC::Instance()->SetActiveApp(nullptr));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"app init", "app activated", "app.main init",
                                                         "app.main.page init", "app.main.page activated",
                                                         "app.main activated"}));
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetApplication(412), app);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetApplication(413), nullptr);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->IsAppActive(412));
    EXPECT_EQ(Utf8(Screen().title), "app.main");
}

TEST_F(AppChain, AChildsCloseReachesItsParentExactlyOnce)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    TestController* main = app->Main();
    ASSERT_TRUE(main->AddController(2, new TestController(journal, "child"), true));
    auto* child = static_cast<TestController*>(main->GetController(2));
    EXPECT_EQ(Utf8(Screen().title), "child");
    // A refused AddController leaves the object with the caller, so the test deletes spare itself.
    // Clearing the journal afterwards drops its entry.
    auto* spare = new TestController(journal, "spare");
    EXPECT_FALSE(main->AddController(2, spare, false)) << "the id is taken";
    EXPECT_FALSE(main->AddController(3, nullptr, false));
    delete spare;
    journal.entries.clear();

    main->destroyClosedChild = false;
    // The order is the rule here: the child is asked, then told it has closed, then the parent
    // hears of it with id 2 and the code, and only then is the parent's page activated again.
    EXPECT_TRUE(child->Close(1000, false));
    EXPECT_FALSE(child->Close(1000, false)) << "a closed child closes once";
    EXPECT_EQ(main->childClosedCalls, 1);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"child confirm quiet", "child closed 1000",
                                                         "app.main child 2 closed 1000", "app.main.page activated"}));
    EXPECT_EQ(main->GetController(2), child) << "kept in its slot when not destroyed";
    EXPECT_EQ(Utf8(Screen().title), "app.main") << "the parent shows its own dialog again";

    // Shown again, it can close again; this time the parent destroys it.
    main->destroyClosedChild = true;
    ASSERT_TRUE(main->SetActiveController(2, true));
    EXPECT_TRUE(child->Close(GUI::EC_KEY_CONT, true));
    EXPECT_EQ(main->childClosedCalls, 2);
    // The slot is empty at once but the object is deleted only by ProcessPending. It has to wait,
    // because the parent destroys the child while child->Close is still running.
    EXPECT_EQ(main->GetController(2), nullptr);
    journal.entries.clear();
    GUI::PresentationLoopC::ProcessPending();
    // The derived destructor writes its entry before the base class part lets go of the page, so
    // the controller comes before its page.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"child deleted", "child.page deleted"}));
}

// Both ways out go through ConfirmClose with ask set. A refusal leaves the child shown, tells the
// parent nothing and does not stand in the way of a later close.
TEST_F(AppChain, ARefusedConfirmCloseKeepsTheChildOpen)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    EXPECT_TRUE(app->Main()->AddController(2, new TestController(journal, "child"), true));
    auto* child = static_cast<TestController*>(app->Main()->GetController(2));
    child->allowClose = false;
    child->SetFunctionKey(GUI::FK_SHF6, FKDef(0, 6227));
    journal.entries.clear();

    Press({GUI::KEY_SHIFT, GUI::KEY_F6}); // SHIFT F6: quit, asking
    Press({GUI::KEY_ESC});                // back, asking
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"child confirm ask", "child confirm ask"}));
    EXPECT_EQ(app->Main()->childClosedCalls, 0);
    EXPECT_TRUE(child->IsShown());
    EXPECT_EQ(Utf8(Screen().title), "child");

    child->allowClose = true;
    Press({GUI::KEY_F12}); // F12 is SHIFT F6 as well
    EXPECT_EQ(app->Main()->childClosedCalls, 1);
    EXPECT_EQ(Utf8(Screen().title), "app.main");
}

// One close runs up the chain with one code, 3: first the controller, then its application, then
// the application underneath, which hears of it before it is activated again.
TEST_F(AppChain, TheLastControllerClosingEndsTheApplicationAndThePreviousOneComesBack)
{
    GUI::AppMgntC* manager = GUI::AppMgntC::Instance();
    // Attached before the first application starts, so the single event expected below also shows
    // that starting and covering an application reports no close.
    EventLog closes(manager->GetAppCloseSubject());
    auto* first = new TestApplication(journal, "first", 406);
    EXPECT_TRUE(manager->SetActiveApp(first));
    auto* second = new TestApplication(journal, "second", 5003);
    EXPECT_TRUE(manager->SetActiveApp(second));
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(manager->GetActiveApp(), second);
    journal.entries.clear();

    // The application's own default: its only controller ends, so does it.
    second->Main()->SetFunctionKey(GUI::FK_F1, FKDef(0, 6225));
    second->Main()->destroyClosedChild = true;
    EXPECT_TRUE(second->Main()->Close(GUI::EC_KEY_QUIT, false));
    EXPECT_EQ(manager->GetActiveApp(), first);
    EXPECT_EQ(closes.events, (std::vector<EventLog::EventT>{{5003, GUI::EC_KEY_QUIT}}));
    // The application that comes back is activated from the top down: application, controller,
    // page. There is no "init" entry, since nothing is built again.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"second.main confirm quiet", "second.main closed 3", "second closed 3",
                                        "first previous closed 3", "first activated", "first.main activated",
                                        "first.main.page activated"}));
    EXPECT_EQ(Utf8(Screen().title), "first.main");
    journal.entries.clear();
    GUI::PresentationLoopC::ProcessPending();
    // The controller was put up for deletion before its application. Were it still owned by the
    // application, "second deleted" would be the first entry.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"second.main deleted", "second.main.page deleted", "second deleted"}));
}

// RemoveApp takes an application off the running ones without deleting it, so the pointer stays
// good for AddApplication. A second RemoveApp finds nothing to remove and returns false.
TEST_F(AppChain, RemovedApplicationsStayAliveAndComeBack)
{
    GUI::AppMgntC* manager = GUI::AppMgntC::Instance();
    auto* first = new TestApplication(journal, "first", 1);
    auto* wakeUp = new TestApplication(journal, "wake", 2);
    EXPECT_TRUE(manager->SetActiveApp(first));
    EXPECT_TRUE(manager->SetActiveApp(wakeUp));
    ASSERT_TRUE(manager->RemoveApp(wakeUp));
    EXPECT_FALSE(manager->RemoveApp(wakeUp));
    EXPECT_EQ(manager->GetActiveApp(), first);
    EXPECT_EQ(Utf8(Screen().title), "first.main");
    journal.entries.clear();
    ASSERT_TRUE(manager->AddApplication(wakeUp));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"wake activated", "wake.main activated", "wake.main.page activated"}))
        << "no second initialisation";
    EXPECT_EQ(manager->GetAppCount(), 2);
}

// Takes the type of an application as the command id: 412 and 406 reach 400 and count as
// measurements, 12 does not, which gives the 2 expected below.
struct CountingCommands : UTL::CommandListingI {
    CommandTypeT GetCommandTypes(long commandId) const override { return commandId >= 400 ? TYPE_MEASUREMENT : 0; }
};

TEST_F(AppChain, RunningMeasurementCommandsAreCounted)
{
    GUI::AppMgntC* manager = GUI::AppMgntC::Instance();
    EXPECT_TRUE(manager->SetActiveApp(new TestApplication(journal, "a", 412)));
    EXPECT_TRUE(manager->SetActiveApp(new TestApplication(journal, "b", 12)));
    EXPECT_TRUE(manager->SetActiveApp(new TestApplication(journal, "c", 406)));
    CountingCommands listing;
    EXPECT_EQ(manager->GetNumberOfRunningCmdTypes(UTL::CommandListingI::TYPE_MEASUREMENT, &listing), 2);
    EXPECT_EQ(manager->GetNumberOfRunningCmdTypes(1, &listing), 0);
    EXPECT_EQ(manager->GetNumberOfRunningCmdTypes(64, nullptr), 0);
}

TEST_F(AppChain, AllTwelveSoftKeysReachTheirHandler)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::BaseDialogC* page = app->Main()->GetActiveDialog();
    ASSERT_NE(page, nullptr);
    KeyRecorder recorder;
    // The cast relies on the enumeration running from F1 to F6 and then SHF1 to SHF6 without gaps.
    // Index 0 gets the text "Ka" and index 6, the first shifted key, "Kg".
    for (int index = 0; index < GUI::FK_COUNT; ++index) {
        FKDef key(0, 6225, FKDef::FLAG_ENABLED, &recorder);
        // The text takes the place of the token's: all the keys carry token 6225, yet the bar
        // shows "Ka" for the first.
        key.oText = StringC(u"K") + StringC(std::u16string(1, static_cast<char16_t>(u'a' + index)));
        page->SetFunctionKey(static_cast<GUI::FncKeys>(index), key);
    }
    EXPECT_EQ(Utf8(Screen().keys[0]), "Ka");
    Press({GUI::KEY_F1, GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5, GUI::KEY_F6});
    Press({GUI::KEY_SHIFT});
    EXPECT_EQ(Utf8(Screen().keys[0]), "Kg") << "SHIFT shows the shifted keys";
    // The first F1 uses up the SHIFT pressed above and runs SHF1. One key spends the SHIFT, so F2
    // and F3 each need it pressed again.
    Press({GUI::KEY_F1, GUI::KEY_SHIFT, GUI::KEY_F2, GUI::KEY_SHIFT, GUI::KEY_F3});
    Press({GUI::KEY_F10, GUI::KEY_F11, GUI::KEY_F12});
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"F1", "F2", "F3", "F4", "F5", "F6", "SHF1", "SHF2", "SHF3",
                                                       "SHF4", "SHF5", "SHF6"}));
    EXPECT_EQ(Utf8(Screen().keys[0]), "Ka") << "SHIFT holds for one key";
}

// The keys of the chain merge one by one. F1 is defined twice and the controller's covers the
// application's; F2, F3 and F4 are defined once each and show from wherever they stand.
TEST_F(AppChain, TheDeepestDefinitionWinsAndDisabledKeysDoNothing)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    KeyRecorder onApp, onController, onDialog;
    app->SetFunctionKey(GUI::FK_F1, FKDef(0, 6225, 1, &onApp));
    app->SetFunctionKey(GUI::FK_F2, FKDef(0, 6364, 1, &onApp));
    app->Main()->SetFunctionKey(GUI::FK_F1, FKDef(0, 6497, 1, &onController));
    GUI::BaseDialogC* page = app->Main()->GetActiveDialog();
    page->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365, 1, &onDialog));
    // Flags 0 leave the key disabled: its text DELETE still stands on the bar, but a press does
    // not reach the handler.
    page->SetFunctionKey(GUI::FK_F4, FKDef(0, 6500, 0, &onDialog));

    EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"STORE", u"NEW", u"EDIT", u"DELETE", u"", u""}));
    Press({GUI::KEY_F1, GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5});
    EXPECT_EQ(onController.keys, std::vector<std::string>{"F1"});
    EXPECT_EQ(onApp.keys, std::vector<std::string>{"F2"});
    EXPECT_EQ(onDialog.keys, std::vector<std::string>{"F3"}) << "F4 is disabled, F5 undefined";

    // Switching the controller's keys off uncovers the application's F1, so the next press reaches
    // onApp. FKDisable works on the desktop and stops F3 although the dialog still defines it.
    app->Main()->DeactivateFunctionKeys();
    GUI::DesktopC::Instance()->FKDisable(GUI::FK_F3);
    Press({GUI::KEY_F1, GUI::KEY_F3});
    EXPECT_EQ(onApp.keys, (std::vector<std::string>{"F2", "F1"}));
    EXPECT_EQ(onDialog.keys, std::vector<std::string>{"F3"});
    ASSERT_NE(GUI::DesktopC::Instance()->FKDefinitionGet(GUI::FK_F1), nullptr);
    EXPECT_EQ(GUI::DesktopC::Instance()->FKDefinitionGet(GUI::FK_F1)->usTok, 6225);
    EXPECT_EQ(GUI::DesktopC::Instance()->FKDefinitionGet(GUI::FK_F5), nullptr);
}

TEST_F(AppChain, AChildShownWithoutItsParentsKeysGivesThemBackWhenItGoes)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    KeyRecorder onApp, onMain, onChild;
    TestController* main = app->Main();
    app->SetFunctionKey(GUI::FK_F4, FKDef(0, 6500, 1, &onApp));
    main->SetFunctionKey(GUI::FK_F1, FKDef(0, 6497, 1, &onMain));
    main->SetFunctionKey(GUI::FK_F2, FKDef(0, 6364, 1, &onMain));
    // Adds the child without showing it, so each step can choose the key mode itself. Slot 2 has
    // to be free, which holds because the parent destroys a closed child by default.
    const auto addChild = [&] {
        auto* child = new TestController(journal, "child");
        child->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365, 1, &onChild));
        EXPECT_TRUE(main->AddController(2, child, false));
        return child;
    };
    // DELETE comes from the application and the other two from main, so a return of the parent's
    // keys alone would show as a gap at F4.
    const std::array<std::u16string, 6> mainKeys{u"STORE", u"NEW", u"", u"DELETE", u"", u""};
    const std::array<std::u16string, 6> childAlone{u"", u"", u"EDIT", u"", u"", u""};

    // Shown with the parent's keys (the default) the child adds to them.
    TestController* child = addChild();
    ASSERT_TRUE(main->SetActiveController(2, true));
    EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"STORE", u"NEW", u"EDIT", u"DELETE", u"", u""}));

    // Without them the bar shows the child's alone, none of those above its
    // parent either; the parent's come back before its
    // OnActiveControllerClosed runs.
    ASSERT_TRUE(main->SetActiveController(2, true, GUI::ParentKeysT::Hidden));
    EXPECT_EQ(Screen().keys, childAlone);
    // F1 and F4 are still defined on main and on the application, but a key that is off the bar
    // does not run: only F3 reaches a handler.
    Press({GUI::KEY_F1, GUI::KEY_F3, GUI::KEY_F4});
    EXPECT_TRUE(onMain.keys.empty());
    EXPECT_TRUE(onApp.keys.empty());
    EXPECT_EQ(onChild.keys, std::vector<std::string>{"F3"});
    EXPECT_TRUE(child->Close(GUI::EC_KEY_BACK, false));
    EXPECT_TRUE(main->keysActiveWhenChildClosed);
    EXPECT_EQ(Screen().keys, mainKeys);

    // A refused activation leaves them on.
    EXPECT_FALSE(main->SetActiveController(2, true, GUI::ParentKeysT::Hidden)) << "destroyed when it closed";
    EXPECT_EQ(Screen().keys, mainKeys);

    // Destroyed while shown, or another child made the active one: back too.
    addChild();
    ASSERT_TRUE(main->SetActiveController(2, true, GUI::ParentKeysT::Hidden));
    // The child goes without a Close here. Its id can be used again at once, before the pending
    // deletion has run.
    EXPECT_TRUE(main->DestroyController(2));
    EXPECT_EQ(Screen().keys, mainKeys);
    addChild();
    ASSERT_TRUE(main->SetActiveController(2, true, GUI::ParentKeysT::Hidden));
    ASSERT_TRUE(main->AddController(3, new TestController(journal, "other"), false));
    // The first child stays in slot 2. The bar follows the controller on show, not those that
    // merely sit in a slot.
    ASSERT_TRUE(main->SetActiveController(3, true));
    EXPECT_EQ(Screen().keys, mainKeys);
    Press({GUI::KEY_F1});
    EXPECT_EQ(onMain.keys, std::vector<std::string>{"F1"});
}

// app (F4) -> main (F1, F2) -> mid (F5) -> top (F3): a held child holds
// every container above it, and holds at two levels nest.
TEST_F(AppChain, AChildShownWithoutItsParentsKeysHoldsEveryContainerAboveIt)
{
    using BarT = std::array<std::u16string, 6>;
    // mid and top say how each controller is shown over its parent. overTop is the bar while top
    // is on show, overMid the bar once top has closed and mid is still there.
    struct CaseT {
        const char* name;
        GUI::ParentKeysT mid, top;
        BarT overTop, overMid;
    };
    // In the first case top hides everything above it, so EDIT stands alone until its close brings
    // all of it back. In the second the hold sits at mid: top shows mid's CONT beside its own
    // EDIT, and the keys of main and the application stay off until mid closes.
    const CaseT cases[] = {
        {"top held", GUI::ParentKeysT::Shown, GUI::ParentKeysT::Hidden, {u"", u"", u"EDIT", u"", u"", u""},
         {u"STORE", u"NEW", u"", u"DELETE", u"CONT", u""}},
        {"mid held", GUI::ParentKeysT::Hidden, GUI::ParentKeysT::Shown, {u"", u"", u"EDIT", u"", u"CONT", u""},
         {u"", u"", u"", u"", u"CONT", u""}},
        {"both held", GUI::ParentKeysT::Hidden, GUI::ParentKeysT::Hidden, {u"", u"", u"EDIT", u"", u"", u""},
         {u"", u"", u"", u"", u"CONT", u""}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        auto* app = new TestApplication(journal, "app", 1);
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        KeyRecorder recorder;
        TestController* main = app->Main();
        app->SetFunctionKey(GUI::FK_F4, FKDef(0, 6500, 1, &recorder));
        main->SetFunctionKey(GUI::FK_F1, FKDef(0, 6497, 1, &recorder));
        main->SetFunctionKey(GUI::FK_F2, FKDef(0, 6364, 1, &recorder));
        auto* mid = new TestController(journal, "mid");
        mid->SetFunctionKey(GUI::FK_F5, FKDef(0, 6225, 1, &recorder));
        ASSERT_TRUE(main->AddController(2, mid, false));
        ASSERT_TRUE(main->SetActiveController(2, true, c.mid));
        auto* top = new TestController(journal, "top");
        top->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365, 1, &recorder));
        ASSERT_TRUE(mid->AddController(2, top, false));
        ASSERT_TRUE(mid->SetActiveController(2, true, c.top));
        EXPECT_EQ(Screen().keys, c.overTop);
        Press({GUI::KEY_F1, GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5});
        // F5 belongs to mid, so it runs only when top is shown with its parent's keys. F1, F2 and
        // F4 lie above mid, and each case hides them at mid or at top.
        std::vector<std::string> ran{"F3"};
        if (c.top == GUI::ParentKeysT::Shown) {
            ran.push_back("F5");
        }
        EXPECT_EQ(recorder.keys, ran) << "a key held off the bar does not run";

        // Shown again with its chain as it was, mid holds again.
        ASSERT_TRUE(main->AddController(3, new TestController(journal, "other"), false));
        ASSERT_TRUE(main->SetActiveController(3, true));
        EXPECT_EQ(Screen().keys, (BarT{u"STORE", u"NEW", u"", u"DELETE", u"", u""}));
        // Only mid is activated here. top comes back with it, in the key mode it was given
        // earlier, as overTop shows.
        ASSERT_TRUE(main->SetActiveController(2, true, c.mid));
        EXPECT_EQ(Screen().keys, c.overTop);

        // The keys come back in order: top's close gives back those up to
        // the next hold above it, mid's close the rest.
        EXPECT_TRUE(top->Close(GUI::EC_KEY_BACK, false));
        EXPECT_TRUE(mid->keysActiveWhenChildClosed);
        // With mid in mode Shown no hold is left once top has gone, and main has its keys back
        // already. With Hidden, main has to wait for mid's own close.
        EXPECT_EQ(main->AreFunctionKeysActive(), c.mid == GUI::ParentKeysT::Shown);
        EXPECT_EQ(Screen().keys, c.overMid);
        EXPECT_TRUE(mid->Close(GUI::EC_KEY_BACK, false));
        EXPECT_TRUE(main->keysActiveWhenChildClosed);
        EXPECT_TRUE(app->AreFunctionKeysActive());
        EXPECT_EQ(Screen().keys, (BarT{u"STORE", u"NEW", u"", u"DELETE", u"", u""}));

        // The next case builds its own application. ProcessPending carries out the deletions while
        // the recorder that the keys point to still exists.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// A dialog that closes itself on ESC, as the framework's boxes do.
class EscDialog : public GUI::StandardDialogC {
public:
    // Acts on the press of ESC alone; a release returns true with nothing done, so one stroke
    // closes the dialog once.
    bool OnKeyPress(char16_t key, bool pressed) override
    {
        if (key != GUI::KEY_ESC || !pressed) {
            return true;
        }
        EXPECT_TRUE(Close(GUI::EC_KEY_BACK));
        return false;
    }
};

TEST_F(AppChain, ADialogShownWithoutItsParentsKeysGivesThemBackWhenItGoes)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    KeyRecorder onApp, onMain, onDialog;
    TestController* main = app->Main();
    app->SetFunctionKey(GUI::FK_F4, FKDef(0, 6500, 1, &onApp));
    main->SetFunctionKey(GUI::FK_F1, FKDef(0, 6497, 1, &onMain));
    main->SetFunctionKey(GUI::FK_F2, FKDef(0, 6364, 1, &onMain));
    const auto addDialog = [&](long id) {
        auto* dialog = new EscDialog;
        dialog->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365, 1, &onDialog));
        EXPECT_TRUE(main->AddDialog(id, dialog, true));
        return dialog;
    };
    const std::array<std::u16string, 6> mainKeys{u"STORE", u"NEW", u"", u"DELETE", u"", u""};
    const std::array<std::u16string, 6> dialogAlone{u"", u"", u"EDIT", u"", u"", u""};

    // Shown with the parent's keys (the default) the dialog adds to them.
    GUI::BaseDialogC* dialog = addDialog(2);
    ASSERT_TRUE(main->SetActiveDialog(2, true));
    EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"STORE", u"NEW", u"EDIT", u"DELETE", u"", u""}));

    // Without them the bar shows the dialog's alone, none of those above its
    // parent either; the parent's come back before its OnActiveDialogClosed
    // runs.
    ASSERT_TRUE(main->SetActiveDialog(2, true, GUI::ParentKeysT::Hidden));
    EXPECT_EQ(Screen().keys, dialogAlone);
    Press({GUI::KEY_F1, GUI::KEY_F3, GUI::KEY_F4});
    EXPECT_TRUE(onMain.keys.empty());
    EXPECT_TRUE(onApp.keys.empty());
    EXPECT_EQ(onDialog.keys, std::vector<std::string>{"F3"});
    EXPECT_TRUE(dialog->Close(GUI::EC_KEY_CONT));
    // The flag is read inside OnActiveDialogClosed before the page is shown again, so it proves
    // that the keys came back with the close and not with the page's activation.
    EXPECT_TRUE(main->keysActiveWhenDialogClosed);
    EXPECT_EQ(Screen().keys, mainKeys);

    // A refused activation leaves them on.
    EXPECT_FALSE(main->SetActiveDialog(2, true, GUI::ParentKeysT::Hidden)) << "destroyed when it closed";
    EXPECT_EQ(Screen().keys, mainKeys);

    // Closed by ESC from the keypad: back too.
    addDialog(2);
    ASSERT_TRUE(main->SetActiveDialog(2, true, GUI::ParentKeysT::Hidden));
    // The close above left the flag true. Without this reset the case would pass even if ESC never
    // led to the callback.
    main->keysActiveWhenDialogClosed = false;
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(main->keysActiveWhenDialogClosed);
    EXPECT_EQ(main->GetDialog(2), nullptr);
    EXPECT_EQ(Screen().keys, mainKeys);

    // Destroyed while shown, or another dialog made the active one: back.
    addDialog(2);
    ASSERT_TRUE(main->SetActiveDialog(2, true, GUI::ParentKeysT::Hidden));
    EXPECT_TRUE(main->DestroyDialog(2));
    EXPECT_TRUE(main->SetActiveDialog(TestController::PAGE_ID, true));
    EXPECT_EQ(Screen().keys, mainKeys);
    addDialog(2);
    ASSERT_TRUE(main->SetActiveDialog(2, true, GUI::ParentKeysT::Hidden));
    // Showing the page leaves the dialog in slot 2, which is why it can be shown again further
    // down without being added anew.
    ASSERT_TRUE(main->SetActiveDialog(TestController::PAGE_ID, true));
    EXPECT_EQ(Screen().keys, mainKeys);
    Press({GUI::KEY_F1});
    EXPECT_EQ(onMain.keys, std::vector<std::string>{"F1"});

    // The shown child decides: a controller shown over the dialog with the
    // parent's keys has them; when it closes the dialog has them off again.
    ASSERT_TRUE(main->SetActiveDialog(2, true, GUI::ParentKeysT::Hidden));
    ASSERT_TRUE(main->AddController(3, new TestController(journal, "over"), true));
    // The controller covers the dialog: the parent's keys return and the dialog's EDIT leaves the
    // bar. Hiding thus belongs to the child on show and is no lasting state of main.
    EXPECT_EQ(Screen().keys, mainKeys);
    EXPECT_TRUE(main->GetController(3)->Close(GUI::EC_KEY_BACK, false));
    // The close leads back to the dialog under the controller, not to the page, and the dialog's
    // Hidden takes effect again without a new SetActiveDialog.
    EXPECT_EQ(main->GetActiveDialog(), main->GetDialog(2));
    EXPECT_EQ(Screen().keys, dialogAlone);
}

// A screen repaints its keys for a mode of its page (off, set anew, on)
// whenever its page changes, also while a child without its keys is up:
// the repaint changes its definitions, not the bar, and the bar shows
// them as they are then once the child goes.
TEST_F(AppChain, AContainerRepaintingItsKeysUnderAChildWithoutThemLeavesTheBarToTheChild)
{
    struct CaseT {
        const char* child;
        std::function<void(TestController&)> open;
        std::function<void(TestController&)> close;
    };
    const CaseT cases[] = {
        {"dialog",
         [](TestController& main) {
             auto* dialog = new EscDialog;
             dialog->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365));
             ASSERT_TRUE(main.AddDialog(2, dialog, true));
             ASSERT_TRUE(main.SetActiveDialog(2, true, GUI::ParentKeysT::Hidden));
         },
         [](TestController& main) { EXPECT_TRUE(main.GetDialog(2)->Close(GUI::EC_KEY_CONT)); }},
        {"controller",
         [this](TestController& main) {
             auto* child = new TestController(journal, "child");
             child->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365));
             ASSERT_TRUE(main.AddController(2, child, false));
             ASSERT_TRUE(main.SetActiveController(2, true, GUI::ParentKeysT::Hidden));
         },
         [](TestController& main) { EXPECT_TRUE(main.GetController(2)->Close(GUI::EC_KEY_BACK, false)); }},
    };
    // The order is that of a screen's repaint. Under a child shown with Hidden,
    // ActivateFunctionKeys may turn on main's own switch only; putting the keys on the bar has to
    // wait until the child goes.
    const auto repaint = [](TestController& main, long f1Token) {
        main.DeactivateFunctionKeys();
        main.SetFunctionKey(GUI::FK_F1, FKDef(0, f1Token));
        main.HideFunctionKey(GUI::FK_F2);
        main.ActivateFunctionKeys();
    };
    const std::array<std::u16string, 6> childAlone{u"", u"", u"EDIT", u"", u"", u""};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.child);
        auto* app = new TestApplication(journal, "app", 1);
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        TestController& main = *app->Main();
        main.SetFunctionKey(GUI::FK_F1, FKDef(0, 6497));
        main.SetFunctionKey(GUI::FK_F2, FKDef(0, 6364));

        c.open(main);
        // Also catches a failed open: an ASSERT_TRUE inside the lambda leaves only the lambda, so
        // the test itself has to stop here.
        ASSERT_EQ(Screen().keys, childAlone);
        repaint(main, 6500);
        EXPECT_EQ(Screen().keys, childAlone) << "the repaint leaves the child's bar alone";
        EXPECT_EQ(GUI::DesktopC::Instance()->FKDefinitionGet(GUI::FK_F1), nullptr);
        c.close(main);
        // F1 reads DELETE from token 6500 and F2 is empty because the repaint hid it. The
        // application defines no keys here, so nothing else shows.
        EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"DELETE", u"", u"", u"", u"", u""}))
            << "the keys of the repaint, not those of the time the child came";

        // The screen's own switch under the child holds when it goes.
        c.open(main);
        // main's own switch and the child's hold are kept apart. After the close the hold is gone
        // but the switch is still off, so the bar stays empty until ActivateFunctionKeys.
        main.DeactivateFunctionKeys();
        c.close(main);
        EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{}));
        main.ActivateFunctionKeys();
        EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"DELETE", u"", u"", u"", u"", u""}));

        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// A command with a tester that answers as told, counting its runs.
struct TestedCommand : UTL::CommandI {
    // Copies the answer when it is made. A change of allow can reach a later attempt only through
    // a new tester, so the test below passes only if the command is asked for one again.
    struct Tester : UTL::ExecuteTesterI {
        explicit Tester(bool allow) : allow(allow) {}
        bool CanExecute() override { return allow; }
        bool allow;
    };
    TestedCommand(bool& allow, int& runs) : allow(allow), runs(runs) {}
    long Execute() override
    {
        ++runs;
        return 0;
    }
    std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() override { return std::make_unique<Tester>(allow); }
    bool& allow;
    int& runs;
};

TEST_F(AppChain, IconAndSoftKeyCommandsRunOnlyWhenTheirTesterAllows)
{
    auto* app = new TestApplication(journal, "app", 1);
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::DesktopC* desktop = GUI::DesktopC::Instance();
    bool allow = false;
    int iconRuns = 0;
    int keyRuns = 0;
    desktop->SetCommand(3, new TestedCommand(allow, iconRuns));
    TestedCommand keyCommand(allow, keyRuns);
    FKDef key(0, 6225);
    key.poCommand = &keyCommand;
    app->Main()->GetActiveDialog()->SetFunctionKey(GUI::FK_F2, key);

    // runs is the total so far, not the number of the round: 0, then 1, and still 1 after the
    // third round, where a refusal follows a success.
    const struct {
        bool allow;
        int runs;
    } cases[] = {{false, 0}, {true, 1}, {false, 1}};
    for (const auto& c : cases) {
        allow = c.allow;
        EXPECT_EQ(desktop->ChooseIcon(3), c.allow);
        Press({GUI::KEY_F2});
        EXPECT_EQ(iconRuns, c.runs) << "icon, allowed " << c.allow;
        EXPECT_EQ(keyRuns, c.runs) << "soft key, allowed " << c.allow;
    }
}

} // namespace
