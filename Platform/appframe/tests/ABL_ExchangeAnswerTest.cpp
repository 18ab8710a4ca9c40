/*
 * Checks that requests put to the exchange controller get an answer when the framework listens,
 * and that a caller in another task is not left waiting. The helper issues a request on a thread
 * of its own and bounds the wait, so a missing answer fails the test and does not block it. The
 * first two tests attach the answering object to a bare controller. The last one lets a system run
 * create it through its registered factory, and follows it from registration over init to cleanup.
 */
#include "appframe/ABL_ExchangeAnswer.h"

#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Csc/tests/ExchangeRequestTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>

namespace {

using CSC::AXC::AblExchangeControllerC;
using CSC::AXC::TEST::ExchangeOutcomeT;

// Issues one request from a task of its own and waits a bounded time.
template <class RequestT>
bool requestFromAnotherTask(RequestT request, ExchangeOutcomeT& outcome)
{
    // The launch policy forces a real second thread. With the default policy the request could be
    // deferred until get(), and would then run in the waiting task itself.
    std::future<ExchangeOutcomeT> requester = std::async(std::launch::async, request);
    // The destructor of a future from std::async waits for its thread. Were the future left on the
    // stack after a timeout, returning from here would block and undo the bound, so it is moved to
    // the heap and kept.
    if (requester.wait_for(TestSupport::HANG_BOUND) != std::future_status::ready) {
        // Left hanging on purpose: the answer never came.
        new std::future<ExchangeOutcomeT>(std::move(requester));
        // The outcome is left as the caller set it and must not be read after false.
        return false;
    }
    outcome = requester.get();
    return true;
}

TEST(ExchangeAnswerTest, EveryKindOfRequestFromAnotherTaskIsAnswered)
{
    // Listings have nothing to list; everything else cannot be carried out here.
    const std::map<unsigned short, int32_t> expectedResults = {
        {0, CPI::RC_OK}, {1, CPI::RC_NA}, {2, CPI::RC_NA}, {3, CPI::RC_OK}, {4, CPI::RC_NA},
        {5, CPI::RC_NA}, {6, CPI::RC_NA}, {7, CPI::RC_NA}, {8, CPI::RC_NA}};
    // The controller is declared first, so that it outlives the object that answers for it.
    AblExchangeControllerC controller;
    ABL::ExchangeAnswerC framework(controller);

    // A kind whose event is not in the table above makes at() throw, so a new kind of request
    // needs its row there. The first request without an answer ends the test, which costs one
    // waiting time and not one for each kind.
    for (const CSC::AXC::TEST::ExchangeKindT& kind : CSC::AXC::TEST::exchangeKinds()) {
        SCOPED_TRACE(kind.name);
        ExchangeOutcomeT outcome;
        ASSERT_TRUE(requestFromAnotherTask([&] { return kind.issue(controller, 12345); }, outcome))
            << "request of event " << kind.event << " not answered";
        EXPECT_EQ(outcome.rc, CPI::RC_OK);
        EXPECT_EQ(outcome.result, expectedResults.at(kind.event));
    }
}

// The list starts with a stale entry, so finding it empty shows that the answer cleared it. The
// request comes after the notification of event 9 and could not get through if that had kept the
// lock.
TEST(ExchangeAnswerTest, ListingsComeBackEmptyAndOtherEventsAreNoRequests)
{
    AblExchangeControllerC controller;
    ABL::ExchangeAnswerC framework(controller);
    // Not a request: nothing is read, the exchange lock stays free.
    controller.getXChangeSubject().notify(9, 0);

    CSC::AXC::ExchangeJobFileListC list;
    list.setRequest(0, 1, "JOB");
    list.getFileList().push_back({1, "stale"});
    ExchangeOutcomeT outcome;
    ASSERT_TRUE(requestFromAnotherTask(
        [&] {
            // Both values are needed: rc tells whether the request was handled, the result in the
            // list tells what the answer was.
            ExchangeOutcomeT o;
            o.rc = controller.requestJobFileList(list);
            o.result = list.getResult();
            return o;
        },
        outcome));
    EXPECT_EQ(outcome.rc, CPI::RC_OK);
    EXPECT_EQ(outcome.result, CPI::RC_OK);
    EXPECT_TRUE(list.getFileList().empty());
}

// A system root with the one device component it needs.
class TestSystemC : public CMN::CommonSystemC {
public:
    // The component is a member and is handed over by address. It is added once it is constructed
    // and taken out in the destructor's body, while it still exists.
    TestSystemC() { addComponent(&m_services); }
    ~TestSystemC() override { removeComponent(&m_services); }
    CCF::CommonConfiguratorC* getConfigurator() override { return nullptr; }
    BSS::BasicSysServiceControllerC* getSysServiceController() override { return &m_services; }
    CSC::CommonSystemControllerC* getSystemController() override { return nullptr; }
    CMN::DBG::DbgConfiguratorC* getDebugConfigurator() override { return nullptr; }
    CDV::DeviceDataControllerC* getDeviceDataController() override { return nullptr; }

private:
    BSS::BasicSysServiceControllerC m_services;
};

TEST(ExchangeAnswerTest, FrameworkAnswersForTheSystemRunItWasRegisteredFor)
{
    BSS::TSK::TEST::ensureTaskManager();
    BSS::HAL::TEST::TestRootT root;
    {
        // A registration no run took back is dropped with the factory.
        ABL::ExchangeSubSysFactoryC unused;
    }
    ABL::ExchangeSubSysFactoryC factory;
    EXPECT_EQ(CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(ABL::ExchangeSubSysFactoryC::SUBSYSTEM_ID),
              &factory);
    {
        // The controller is there as soon as the system exists, yet has no observer. Registering a
        // factory alone answers nothing; init makes the subsystem.
        TestSystemC system;
        AblExchangeControllerC* controller = CMN::CommonSystemAccessorC::getAblExchangeController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->getXChangeSubject().getNumObservers(), 0);

        system.init(BSS::TSK::StartModeT{0});
        ASSERT_NE(factory.getSubSys(), nullptr);
        EXPECT_EQ(system.getLast(), factory.getSubSys());
        ExchangeOutcomeT outcome;
        ASSERT_TRUE(requestFromAnotherTask(
            [&] { return CSC::AXC::TEST::exchangeKinds()[7].issue(*controller, 0); }, outcome));
        EXPECT_EQ(outcome.rc, CPI::RC_OK);
        EXPECT_EQ(outcome.result, CPI::RC_NA);

        // Cleanup takes back the subsystem, its observer and the factory's registration, so one
        // registration serves one run. The factory object itself lives on until the end of the
        // test.
        system.cleanup(BSS::TSK::StopModeT{0});
        EXPECT_EQ(factory.getSubSys(), nullptr);
        EXPECT_EQ(controller->getXChangeSubject().getNumObservers(), 0);
        EXPECT_EQ(
            CMN::SubSysFactoryContainerC::getInstance()->getSubSysFactory(ABL::ExchangeSubSysFactoryC::SUBSYSTEM_ID),
            nullptr);
    }
}

} // namespace
