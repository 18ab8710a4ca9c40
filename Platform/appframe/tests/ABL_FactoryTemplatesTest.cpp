// The factory templates register by id, make what they stand for and run
// their commands only when their testers allow; the containers keep the
// first factory of an id and let a factory withdraw only its own
// registration.
#include "AblTestSystem.h"
#include "appframe/ABL_AppLoadSyncHandler.h"
#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using ABL::TEST::AblScreenTest;

// Two page classes that differ in type only: a dynamic_cast on the page made tells which of two
// factories under one id made it.
class FactoryPageC : public GUI::ControllerC {};
class OtherPageC : public GUI::ControllerC {};

// Remembers which application was announced when it became active.
class FactoryAppC : public GUI::ApplicationC {
public:
    void OnInitApplication() override { announcedAtStart = ABL::AppLoadSyncHandlerC::GetStartingApp(); }
    unsigned long announcedAtStart = 0;
};

// The 7 is unlike the 0 a function command answers, so a test can see that the command's own
// result comes through.
struct FactoryPlainCmdC : UTL::CommandI {
    long Execute() override { return 7; }
};

// The function is a template argument and takes no parameters, so it has no object to count in;
// the count has to be global.
int g_functionRuns = 0;
void countFunctionRun()
{
    ++g_functionRuns;
}

// Allows or refuses as the test says, remembering the id it was asked for.
struct FactoryTesterC : ABL::DefaultExecuteTesterC {
    static inline bool allow = true;
    static inline long askedId = 0;
    static inline int asks = 0;
    bool CanExecute() override
    {
        askedId = GetCommandId();
        ++asks;
        if (!DefaultExecuteTesterC::CanExecute()) {
            return false;
        }
        return allow || RefuseWithMessage();
    }
};

// Has no model handler, so it cannot take a model: the counterpart of FactoryLineC below.
struct FactoryBareLineC : GUI::ComboLineCtrlC {
    FactoryBareLineC() : GUI::ComboLineCtrlC(IC_Integer) {}
};

class FactoryTemplatesTest : public AblScreenTest {
protected:
    // The statics outlive a test. Without this reset a refusal or a count from one test would
    // carry over into the next.
    void SetUp() override
    {
        AblScreenTest::SetUp();
        FactoryTesterC::allow = true;
        FactoryTesterC::askedId = 0;
        FactoryTesterC::asks = 0;
        g_functionRuns = 0;
    }
    // Asks for the instance at each call and keeps no reference, because one test drops the
    // containers in its middle.
    static ABL::CommandFactoryContainerC& commands() { return *ABL::CommandFactoryContainerC::Instance(); }
    static GUI::ApplicationC* active() { return GUI::AppMgntC::Instance()->GetActiveApp(); }
};

TEST_F(FactoryTemplatesTest, EachTemplateRecordsItsTypeTokensAndApplication)
{
    // The numbers are the command id, its type, the list token, the menu token and the application
    // id. A factory puts itself into the container when constructed and takes itself out when
    // destroyed, so the ids hold for this test only.
    ABL::CommandFactoryC<FactoryPlainCmdC, 9101, 0, UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_MENU_TEXT, 10005>
        plain;
    ABL::ControllerCommandFactoryC<FactoryPageC, 9102, 1, 4294, 4293, 0, FactoryTesterC> controller;
    ABL::ApplicationCommandFactoryC<FactoryAppC, 9103, 2, 0, 1, 10040> application;
    ABL::ApplicationCommandFactoryC<FactoryAppC, 9104, 0, 4849, 4848> applicationOfType0;
    // A function command has no type among its arguments: 5062 and 5061 are the tokens, and the
    // type is 3 throughout. An application id left out is 0, as here and for 9104.
    ABL::FunctionCommandFactoryC<&countFunctionRun, 9105, 5062, 5061> function;
    struct RowT {
        long id;
        long type;
        unsigned short listTok, menuTok;
        unsigned long applId;
    };
    const RowT rows[] = {{9101, 0, UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_MENU_TEXT, 10005},
                         {9102, 1, 4294, 4293, 0},
                         {9103, 2, 0, 1, 10040},
                         {9104, 0, 4849, 4848, 0},
                         {9105, 3, 5062, 5061, 0}};
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.id);
        ABL::CommandFactoryI* factory = commands().GetFactory(row.id);
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->GetCommandType(), row.type);
        EXPECT_EQ(factory->GetListTok(), row.listTok);
        EXPECT_EQ(factory->GetMenuTok(), row.menuTok);
        EXPECT_EQ(commands().GetMenuTok(row.id), row.menuTok);
        EXPECT_EQ(factory->GetApplId(), row.applId);
        EXPECT_TRUE(factory->IsAvailable());
        // The caller owns the command object made. It carries the id and type of its factory,
        // which is how a tester can later tell what it is asked about.
        const std::unique_ptr<UTL::CommandI> command(commands().CreateCommandObject(row.id));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetCommandId(), row.id);
        EXPECT_EQ(command->GetCommandType(), row.type);
    }
    // An id nobody registered gives no object, does not run and has NO_TEXT as its menu token, so
    // callers can ask for unknown ids and get an answer.
    EXPECT_EQ(commands().CreateCommandObject(9199), nullptr);
    EXPECT_FALSE(commands().ExecuteCommand(9199));
    EXPECT_EQ(commands().GetMenuTok(9199), UTL::TextTableC::NO_TEXT);
}

TEST_F(FactoryTemplatesTest, CommandsOpenTheirScreenStartTheirApplicationOrCallTheirFunction)
{
    ABL::ControllerCommandFactoryC<FactoryPageC, 9112, 1, 0, 0, 0, FactoryTesterC> controller;
    ABL::ApplicationCommandFactoryC<FactoryAppC, 9113, 2, 0, 1, 0, FactoryTesterC> application;
    ABL::FunctionCommandFactoryC<&countFunctionRun, 9115, 0, 0, 0, FactoryTesterC> function;
    ABL::CommandFactoryC<FactoryPlainCmdC, 9111, 0, 0, 0> plain;

    // A page needs an application around it. The command makes a SingleControllerAppC that carries
    // the command id 9112 as its type and holds the page.
    ASSERT_TRUE(commands().ExecuteCommand(9112));
    EXPECT_EQ(FactoryTesterC::askedId, 9112);
    auto* single = dynamic_cast<GUI::SingleControllerAppC*>(active());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetType(), 9112);
    EXPECT_NE(dynamic_cast<FactoryPageC*>(single->GetSingleController()), nullptr);

    ASSERT_TRUE(commands().ExecuteCommand(9113));
    EXPECT_EQ(FactoryTesterC::askedId, 9113);
    auto* app = dynamic_cast<FactoryAppC*>(active());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetType(), 9113);
    EXPECT_EQ(app->announcedAtStart, 9113u) << "announced before it became active";

    // A command object runs through its first operation too (desktop icons).
    const std::unique_ptr<UTL::CommandI> command(commands().CreateCommandObject(9115));
    // A function command answers 0, as its function returns nothing. This run and the one through
    // the container make the count 2.
    EXPECT_EQ(command->Execute(), 0);
    EXPECT_TRUE(commands().ExecuteCommand(9115));
    EXPECT_EQ(g_functionRuns, 2);

    const std::unique_ptr<UTL::CommandI> check(commands().CreateCommandObject(9111));
    EXPECT_EQ(check->Execute(), 7);
    // The two applications are those of 9112 and 9113: starting the second leaves the first open,
    // and neither the function nor the plain command adds one.
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 2);
}

// One controller class under two controller ids and two commands: made by
// id it carries that id as its type; a command's controller carries the
// controller id its factory names (none unless named), its application the
// command id.
TEST_F(FactoryTemplatesTest, AControllerCarriesTheControllerIdItWasMadeAsOrThatItsCommandNames)
{
    ABL::ControllerFactoryC<FactoryPageC, 9161> first;
    ABL::ControllerFactoryC<FactoryPageC, 9162> second;
    // The last argument names the controller id, here 9162. It stands behind the tester, so a
    // command that names one must spell out its tester as well.
    ABL::ControllerCommandFactoryC<FactoryPageC, 9163, 1, 0, 0, 0, FactoryTesterC, 9162> named;
    ABL::ControllerCommandFactoryC<FactoryPageC, 9164, 1, 0, 0, 0, FactoryTesterC> plain;
    for (long id : {9161L, 9162L}) {
        const std::unique_ptr<GUI::ControllerC> page(ABL::ControllerFactoryContainerC::Instance()->CreateController(id));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetType(), id);
    }
    // Command 9163 gives an application of type 9163 with a page of type 9162; command 9164 names
    // no controller id and its page has type 0.
    for (const auto& [command, controllerType] : {std::pair{9163L, 9162L}, std::pair{9164L, 0L}}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(commands().ExecuteCommand(command));
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(active());
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->GetType(), command);
        ASSERT_NE(single->GetSingleController(), nullptr);
        EXPECT_EQ(single->GetSingleController()->GetType(), controllerType);
    }
}

TEST_F(FactoryTemplatesTest, ARefusingTesterStopsEveryWayOfRunningAndShowsMessage955)
{
    ABL::ControllerCommandFactoryC<FactoryPageC, 9122, 1, 0, 0, 0, FactoryTesterC> controller;
    ABL::ApplicationCommandFactoryC<FactoryAppC, 9123, 2, 0, 1, 0, FactoryTesterC> application;
    ABL::FunctionCommandFactoryC<&countFunctionRun, 9125, 0, 0, 0, FactoryTesterC> function;
    FactoryTesterC::allow = false;

    // Each id is refused in three ways: by the container, by the command object and by the
    // factory. The first two messages get the answer pushed just before the call, the third is
    // answered by default. Headless is switched off again so that the next id finds its scripted
    // answers in use.
    for (long id : {9122L, 9123L, 9125L}) {
        SCOPED_TRACE(id);
        ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT);
        EXPECT_FALSE(commands().ExecuteCommand(id));
        EXPECT_EQ(FactoryTesterC::askedId, id);
        ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT);
        const std::unique_ptr<UTL::CommandI> command(commands().CreateCommandObject(id));
        EXPECT_FALSE(command->CanExecute()) << "what a desktop icon or soft key asks";
        ABL::MessageAnswersC::SetHeadless(true); // the third time nobody answers
        EXPECT_FALSE(commands().GetFactory(id)->CanExecute());
        ABL::MessageAnswersC::SetHeadless(false);
    }
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0);
    EXPECT_EQ(g_functionRuns, 0);
    const std::vector<std::string> logged = system.LoggedTexts();
    // Three ids refused three times each leave 9 messages, so each refusal shows exactly one.
    // Entries 0 and 2 belong to the first id: its scripted and its default answer.
    ASSERT_EQ(logged.size(), 9u);
    EXPECT_EQ(logged[0], "Message 955: Not possible now - answer 2 (scripted)");
    EXPECT_EQ(logged[2], "Message 955: Not possible now - answer 2 (default)");

    // Quiet testers refuse without a message.
    FactoryTesterC quiet;
    // The refusal itself stays; only the message goes, and the log keeps its 9 entries.
    quiet.SetMessagesDisabled(true);
    EXPECT_FALSE(quiet.CanExecute());
    EXPECT_EQ(system.LoggedTexts().size(), 9u);
}

// Whoever runs a command asks its tester once: a desktop icon and the
// container each run the function once per tester question.
TEST_F(FactoryTemplatesTest, EveryWayOfRunningAsksTheTesterOnce)
{
    ABL::FunctionCommandFactoryC<&countFunctionRun, 9116, 0, 0, 0, FactoryTesterC> function;
    GUI::DesktopC* desktop = GUI::DesktopC::Instance();
    // The desktop takes the raw pointer of the new command object, so nothing is deleted here.
    desktop->SetCommand(3, commands().CreateCommandObject(9116));

    const struct {
        const char* way;
        std::function<bool()> run;
    } ways[] = {
        {"icon", [&] { return desktop->ChooseIcon(3); }},
        {"container", [&] { return commands().ExecuteCommand(9116); }},
    };
    int runs = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Set back for each way, so that 1 means one question for this way. The function's count
        // runs on across both: 1 after the icon, 2 after the container.
        FactoryTesterC::asks = 0;
        EXPECT_TRUE(way.run());
        EXPECT_EQ(FactoryTesterC::asks, 1);
        EXPECT_EQ(g_functionRuns, ++runs);
    }
    // The desktop is shared and outlives the test, while the factory goes at its end, so the icon
    // is emptied first.
    desktop->SetCommand(3, nullptr);
}

TEST_F(FactoryTemplatesTest, NothingStartsWhileTheScreensAreReadiedForAStop)
{
    // Names no tester and so gets the default one, which is the one that looks at the stop flag.
    ABL::ControllerCommandFactoryC<FactoryPageC, 9132, 1, 0, 0> controller;
    ABL::SystemStateC::Instance()->SetApplShutDownActive(true);
    EXPECT_FALSE(commands().ExecuteCommand(9132));
    // The flag belongs to the shared system state. Left on, it would refuse the same command below
    // and those of later tests too.
    ABL::SystemStateC::Instance()->SetApplShutDownActive(false);
    EXPECT_TRUE(system.LoggedTexts().empty()) << "the default check refuses quietly";
    EXPECT_TRUE(commands().ExecuteCommand(9132));
}

// A second factory under a taken id is a fault of the registering
// libraries: it is refused and reported.
TEST_F(FactoryTemplatesTest, ADuplicateIdKeepsTheFirstFactoryAlsoWhenTheDuplicateGoes)
{
    ABL::ControllerFactoryC<FactoryPageC, 9140> first;
    // The refusal is reported on standard output, so the capture has to begin before the duplicate
    // is constructed. The inner scope ends before the text is read, which covers the destruction
    // of the duplicate as well.
    testing::internal::CaptureStdout();
    {
        ABL::ControllerFactoryC<OtherPageC, 9140> duplicate; // refused
        ABL::ControllerFactoryC<OtherPageC, 9141> other;
        EXPECT_EQ(ABL::ControllerFactoryContainerC::Instance()->GetFactory(9140), &first);
    }
    std::string reported = testing::internal::GetCapturedStdout();
    EXPECT_NE(reported.find("PANIC"), std::string::npos) << reported;
    EXPECT_NE(reported.find("controller id 9140 taken"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("9141"), std::string::npos) << "a free id is not reported";
    // The duplicate is gone by now. Had its destructor withdrawn the id without looking whose
    // registration it was, nothing could be made under 9140 here.
    const std::unique_ptr<GUI::ControllerC> page(ABL::ControllerFactoryContainerC::Instance()->CreateController(9140));
    EXPECT_NE(dynamic_cast<FactoryPageC*>(page.get()), nullptr);
    EXPECT_EQ(ABL::ControllerFactoryContainerC::Instance()->CreateController(9141), nullptr) << "gone with its factory";

    ABL::CommandFactoryC<FactoryPlainCmdC, 9142, 0, 1, 1> command;
    ABL::ComboLineFactoryC<FactoryBareLineC, 9143, 6882, 0, 10040> line;
    testing::internal::CaptureStdout();
    {
        ABL::FunctionCommandFactoryC<&countFunctionRun, 9142, 2, 2> duplicate;
        ABL::ComboLineFactoryC<FactoryBareLineC, 9143, 6883, 0, 10040> duplicateLine;
        ABL::ComboLineFactoryC<FactoryBareLineC, 9143, 6884> sharedLine; // another key: the shared line
    }
    reported = testing::internal::GetCapturedStdout();
    EXPECT_NE(reported.find("command id 9142 taken"), std::string::npos) << reported;
    EXPECT_NE(reported.find("combo line 9143 of application 10040 taken"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("application 0 "), std::string::npos) << reported;
    // The tokens show who stayed: menu token 1 and name token 6882 are the first factories'
    // values, against 2 and 6883 of the refused ones.
    EXPECT_EQ(commands().GetMenuTok(9142), 1);
    EXPECT_EQ(ABL::ComboLineFactoryContainerC::Instance()->GetFactory(9143, 10040)->GetNameTok(), 6882);
}

TEST_F(FactoryTemplatesTest, ALateFactoryAfterCleanupLeavesTheNextRegistrationAlone)
{
    // Held by pointer so that the test can choose the moment they are destroyed: after the
    // containers were dropped and after a new factory took the same id.
    auto early = std::make_unique<ABL::ControllerFactoryC<FactoryPageC, 9150>>();
    auto earlyCommand = std::make_unique<ABL::CommandFactoryC<FactoryPlainCmdC, 9151, 0, 1, 1>>();
    ABL::CommandFactoryContainerC::Cleanup();
    ABL::ComboLineFactoryContainerC::Cleanup();
    ABL::ControllerFactoryContainerC::Cleanup();
    // Registers 9150 without conflict, since Cleanup dropped the earlier entry along with the
    // container.
    ABL::ControllerFactoryC<OtherPageC, 9150> next;
    earlyCommand.reset(); // nothing of its own left to withdraw
    // The early factory finds 9150 registered again, but for another object, and must leave that
    // entry in place. The page made below is then of the new factory's class.
    early.reset();
    const std::unique_ptr<GUI::ControllerC> page(ABL::ControllerFactoryContainerC::Instance()->CreateController(9150));
    EXPECT_NE(dynamic_cast<OtherPageC*>(page.get()), nullptr);
    EXPECT_EQ(commands().GetFactory(9151), nullptr);
}

// A line with a model handler that takes only survey-like models.
struct FactoryModelC : GUI::ModelC {};
// Any model that is not a FactoryModelC is refused before the base class sees it, so no reference
// is taken on it. Null is refused as well, because the cast of a null pointer gives null.
struct FactoryLineC : GUI::ComboLineCtrlC, GUI::ModelHandlerC {
    FactoryLineC() : GUI::ComboLineCtrlC(IC_String) {}
    bool SetModel(GUI::ModelC* model) override
    {
        return dynamic_cast<FactoryModelC*>(model) != nullptr && GUI::ModelHandlerC::SetModel(model);
    }
};

TEST_F(FactoryTemplatesTest, ComboLinesByIdAndApplicationTakeTheirModelOrAreNotMade)
{
    // Three registrations under two ids: 9160 shared and able to take a model, 9160 again for
    // application 10040 without a handler, and 9161 shared without a handler.
    ABL::ComboLineFactoryC<FactoryLineC, 9160, 6882> shared;
    ABL::ComboLineFactoryC<FactoryBareLineC, 9160, 6883, 0, 10040> roads;
    ABL::ComboLineFactoryC<FactoryBareLineC, 9161, 6884> bare;
    auto& lines = *ABL::ComboLineFactoryContainerC::Instance();
    EXPECT_EQ(lines.GetFactory(9160)->GetNameTok(), 6882);
    EXPECT_EQ(lines.GetFactory(9160, 10040)->GetNameTok(), 6883);

    struct CaseT {
        long id;
        long applId;
        bool withModel;
        bool made;
        bool handlerLine;
    };
    // An application's own line goes before the shared one, and the choice is made before the
    // model is looked at. So 9160 for 10040 with a model gives nothing: its own line cannot take
    // the model, and the shared line that could is not tried. Without a model the handler does not
    // matter, and 9162 fails because no factory has that id.
    const CaseT cases[] = {
        {9160, 0, false, true, true},      {9160, 10040, false, true, false}, // the application's own line
        {9160, 10035, false, true, true},                                     // falls back to the shared line
        {9160, 0, true, true, true},       {9161, 0, true, false, false},     // no handler for the model
        {9160, 10040, true, false, false}, {9162, 0, false, false, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.applId << (c.withModel ? " with model" : ""));
        auto* model = new FactoryModelC;
        model->AddRef();
        const std::unique_ptr<GUI::ComboLineCtrlC> line(
            lines.CreateComboLineCtrl(c.id, c.withModel ? model : nullptr, c.applId));
        EXPECT_EQ(line != nullptr, c.made);
        auto* handlerLine = dynamic_cast<FactoryLineC*>(line.get());
        EXPECT_EQ(handlerLine != nullptr, c.handlerLine);
        if (handlerLine != nullptr && c.withModel) {
            EXPECT_EQ(handlerLine->GetModel(), model);
            // One reference is the test's and one the line's.
            EXPECT_EQ(model->GetRefCount(), 2);
        }
        // Gives back the test's reference while the line still exists. A line that took the model
        // keeps it alive until the line is destroyed at the end of the round; otherwise the model
        // goes here.
        model->Release();
    }
    // A refused model stays the caller's.
    auto* other = new GUI::ModelC;
    // The test's reference makes the count 1, and it must still be 1 after the refusal. The
    // factory for 9160 exists, but its line turns down a plain ModelC, so no line is handed out.
    other->AddRef();
    EXPECT_EQ(lines.CreateComboLineCtrl(9160, other, 0), nullptr);
    EXPECT_EQ(other->GetRefCount(), 1);
    other->Release();
}

} // namespace
