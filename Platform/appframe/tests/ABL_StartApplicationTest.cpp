// A plug-in's application handed to the framework: started and active, or
// refused and freed by the framework exactly once.
#include "AblTestSystem.h"
#include "appframe/ABL_AppLoadSyncHandler.h"
#include "appframe/ABL_CommandListing.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_StartApplication.h"

#include <gtest/gtest.h>

namespace {

// Counters that outlive the objects they watch: the destructors of the test application and tester
// raise them, so the tests can see who was freed, and when, after handing raw pointers to
// ABL::StartApplication. In the cases here a tester is gone when the call returns. A refused
// application is gone too, while a started one stays until DestroyAll.
struct StartLifeT {
    int appsDeleted = 0;
    int testersDeleted = 0;
    long askedId = 0;
};

// Keeps a reference to the counters, so a started application must be destroyed before its
// StartLifeT leaves scope.
class StartAppC : public GUI::ApplicationC {
public:
    explicit StartAppC(StartLifeT& life) : m_life(life) {}
    ~StartAppC() override { ++m_life.appsDeleted; }

private:
    StartLifeT& m_life;
};

class StartTesterC : public ABL::DefaultExecuteTesterC {
public:
    StartTesterC(StartLifeT& life, bool allow) : m_life(life), m_allow(allow) {}
    ~StartTesterC() override { ++m_life.testersDeleted; }
    bool CanExecute() override
    {
        // Noted before the decision, so the id is known even if the answer is no.
        m_life.askedId = GetCommandId();
        // The base class decides first. RefuseWithMessage runs only if the base agrees and m_allow
        // is false, and its result then becomes the answer.
        return DefaultExecuteTesterC::CanExecute() && (m_allow || RefuseWithMessage());
    }

private:
    StartLifeT& m_life;
    bool m_allow;
};

class StartApplicationTest : public ABL::TEST::AblScreenTest {};

TEST_F(StartApplicationTest, AnAllowedApplicationBecomesActiveUnderItsNumber)
{
    StartLifeT life;
    auto* app = new StartAppC(life);
    EXPECT_EQ(ABL::StartApplication(app, new StartTesterC(life, true), 10005, 1, 2), ABL::START_OK);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app);
    EXPECT_EQ(app->GetType(), 10005);
    EXPECT_EQ(app->GetApplicationNumber(), 10005);
    EXPECT_EQ(ABL::AppLoadSyncHandlerC::GetStartingApp(), 10005u);
    EXPECT_EQ(life.askedId, 10005);
    EXPECT_EQ(life.testersDeleted, 1);
    EXPECT_EQ(life.appsDeleted, 0);

    // Handed over again while it runs: not started again, it stays the management's.
    EXPECT_EQ(ABL::StartApplication(app, nullptr, 10005, 0, 0), ABL::START_FAILED);
    EXPECT_EQ(life.appsDeleted, 0);
    // Only now does the started application go, and the count shows that it goes once.
    GUI::AppMgntC::Instance()->DestroyAll();
    EXPECT_EQ(life.appsDeleted, 1);
}

TEST_F(StartApplicationTest, RefusedOrFailedTheFrameworkFreesWhatItWasGivenOnce)
{
    struct CaseT {
        const char* name;
        bool withApp;
        bool withTester;
        bool allow;
        unsigned long result;
        int appsDeleted;
        int testersDeleted;
    };
    // In the second row there is no application to delete, but the tester must still be freed. In
    // the third the application was started, so it is still alive when the counts are read.
    const CaseT cases[] = {
        {"tester refuses", true, true, false, ABL::START_REFUSED, 1, 1},
        {"allocation of the application failed", false, true, true, ABL::START_FAILED, 0, 1},
        {"no tester", true, false, true, ABL::START_OK, 0, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        StartLifeT life;
        // Only the refusing tester brings up a message. The other cases leave the answer unused,
        // and Clear below removes it so that it cannot serve a later case.
        ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT);
        const unsigned long result = ABL::StartApplication(c.withApp ? new StartAppC(life) : nullptr,
                                                           c.withTester ? new StartTesterC(life, c.allow) : nullptr,
                                                           10040, 0, 0);
        ABL::MessageAnswersC::Clear();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(life.appsDeleted, c.appsDeleted);
        EXPECT_EQ(life.testersDeleted, c.testersDeleted);
        // `life` ends with this pass of the loop, so an application still running has to go first.
        GUI::AppMgntC::Instance()->DestroyAll();
    }
    // One text for all three cases: the refusal alone shows a message.
    EXPECT_EQ(system.LoggedTexts(), (std::vector<std::string>{"Message 955: Not possible now - answer 2 (scripted)"}));
}

TEST_F(StartApplicationTest, RunningMeasuringApplicationsAreCountedByTheListing)
{
    StartLifeT life;
    // Asks the management for the number of running applications that the command listing gives
    // the measurement type.
    const auto measuring = [] {
        return GUI::AppMgntC::Instance()->GetNumberOfRunningCmdTypes(UTL::CommandListingI::TYPE_MEASUREMENT,
                                                                     ABL::CommandListingC::Instance());
    };
    EXPECT_EQ(measuring(), 0);
    struct CaseT {
        unsigned long number;
        long countAfter;
    };
    // The applications keep running from row to row, so the counts add up: 10005 and 10040 each
    // raise the count by one, the other three leave it as it was.
    const CaseT cases[] = {{10020, 0}, {10005, 1}, {600, 1}, {10040, 2}, {10030, 2}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_EQ(ABL::StartApplication(new StartAppC(life), nullptr, c.number, 0, 0), ABL::START_OK);
        EXPECT_EQ(measuring(), c.countAfter);
    }
    GUI::AppMgntC::Instance()->DestroyAll(); // before `life` goes
}

} // namespace
