/*
 * Drives the exchange controller's handshake from both ends. A request publishes an event on the
 * controller's subject, an attached observer fetches the pending record through the matching
 * getter, writes its answer there and calls signalAnswer, and the request then returns with a
 * result code. A getter also takes the controller's lock, even when it returns null, so each
 * getter call has to be followed by signalAnswer. The remaining tests cover requests that fail or
 * time out, and the limits and defaults of the record classes.
 */
#include "Csc/CSC_AXC_AblExchangeController.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Csc/tests/ExchangeRequestTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace {

using CSC::AXC::AblExchangeControllerC;

// Stands in for the framework: answers each notification with `answer`.
class AnsweringObserverC : public BSS::TSK::ObserverC {
public:
    explicit AnsweringObserverC(std::function<void(unsigned short, unsigned long)> answer) : m_answer(std::move(answer))
    {
    }
    // Runs the callback within the notification itself, so whatever it throws travels back into
    // the code that published the event.
    void update(unsigned short event, unsigned long param) override { m_answer(event, param); }

private:
    std::function<void(unsigned short, unsigned long)> m_answer;
};

TEST(AblExchangeControllerTest, JobFileListAnswerWithTwoEntriesComesBackWithTheRequest)
{
    AblExchangeControllerC controller;
    AnsweringObserverC framework([&](unsigned short event, unsigned long) {
        ASSERT_EQ(event, AblExchangeControllerC::EVENT_JOB_FILE_LIST);
        CSC::AXC::ExchangeJobFileListC* list = controller.getJobFileList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDevice(), 1);
        EXPECT_EQ(list->getKind(), 2);
        EXPECT_STREQ(list->getPath(), "SURVEY");
        // The entries go straight into the requester's own record, because the getter hands out a
        // pointer to it; nothing has to be copied back when the request returns.
        list->getFileList().push_back({1, "Jobs/SURVEY.X01"});
        list->getFileList().push_back({3, "Jobs/SURVEY.X03"});
        list->setResult(0);
        controller.signalAnswer(0);
    });
    framework.attach(&controller.getXChangeSubject());

    CSC::AXC::ExchangeJobFileListC list;
    // Starting from -1 makes the later check for 0 meaningful: only the observer's setResult can
    // have put it there.
    list.setResult(-1);
    list.setRequest(1, 2, "SURVEY");
    EXPECT_EQ(controller.requestJobFileList(list), CPI::RC_OK);
    EXPECT_EQ(list.getResult(), 0);
    ASSERT_EQ(list.getFileList().size(), 2u);
    EXPECT_EQ(list.getFileList()[0].kind, 1);
    EXPECT_STREQ(list.getFileList()[0].path, "Jobs/SURVEY.X01");
    EXPECT_EQ(list.getFileList()[1].kind, 3);
    EXPECT_STREQ(list.getFileList()[1].path, "Jobs/SURVEY.X03");
}

TEST(AblExchangeControllerTest, EachKindIsNotifiedWithItsEventAndReadThroughItsGetter)
{
    for (const CSC::AXC::TEST::ExchangeKindT& kind : CSC::AXC::TEST::exchangeKinds()) {
        SCOPED_TRACE(kind.name);
        // A fresh controller for each kind keeps a pending pointer or lock state of one kind from
        // affecting the next.
        AblExchangeControllerC controller;
        std::vector<unsigned short> events;
        // Untyped because the record class differs from kind to kind; only the address is
        // compared.
        const void* seen = nullptr;
        AnsweringObserverC framework([&](unsigned short event, unsigned long param) {
            events.push_back(event);
            EXPECT_EQ(param, 0u);
            seen = kind.pending(controller);
            controller.signalAnswer(0);
        });
        framework.attach(&controller.getXChangeSubject());

        const CSC::AXC::TEST::ExchangeOutcomeT outcome = kind.issue(controller, 7);
        EXPECT_EQ(outcome.rc, CPI::RC_OK);
        // Comparing with a one-element vector checks the count as well as the value: a second
        // notification would fail here too.
        EXPECT_EQ(events, std::vector<unsigned short>{kind.event});
        EXPECT_EQ(seen, outcome.record);
        EXPECT_EQ(outcome.result, 7); // nothing was answered into it
    }
}

TEST(AblExchangeControllerTest, GetterWithoutRequestGivesNullAndHoldsTheLockUntilTheAnswer)
{
    AblExchangeControllerC controller;
    AnsweringObserverC framework([&](unsigned short, unsigned long) {
        controller.getUnload()->setResult(0);
        controller.signalAnswer(0);
    });
    framework.attach(&controller.getXChangeSubject());

    for (const CSC::AXC::TEST::ExchangeKindT& kind : CSC::AXC::TEST::exchangeKinds()) {
        SCOPED_TRACE(kind.name);
        // No request is pending, so the getter yields null, yet it has taken the lock. The
        // signalAnswer that follows gives it back before the next kind is tried.
        EXPECT_EQ(kind.pending(controller), nullptr);
        controller.signalAnswer(0);
    }

    // This getter call is deliberately left without its signalAnswer, so the lock stays with this
    // thread while the other task tries to make a request.
    EXPECT_EQ(controller.getLoad(), nullptr);
    // The lock is held: another task's request cannot even be published.
    std::future<CSC::AXC::TEST::ExchangeOutcomeT> requester =
        std::async(std::launch::async, [&] { return CSC::AXC::TEST::exchangeKinds()[2].issue(controller, 5); });
    // A timeout is the expected outcome here: the requester must still be blocked after 200 ms.
    EXPECT_EQ(requester.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Releases the lock. The waiting request can now publish, and the observer overwrites the
    // initial result 5 with 0.
    controller.signalAnswer(0);
    ASSERT_EQ(requester.wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    const CSC::AXC::TEST::ExchangeOutcomeT outcome = requester.get();
    EXPECT_EQ(outcome.rc, CPI::RC_OK);
    EXPECT_EQ(outcome.result, 0);
}

TEST(AblExchangeControllerTest, LockingFailureWhilePublishingGivesTimeOut)
{
    AblExchangeControllerC controller;
    AnsweringObserverC framework([](unsigned short, unsigned long) {
        // The exception leaves update in the middle of publishing, before any getter or
        // signalAnswer was called; requestFormat must turn it into a result code instead of
        // letting it escape.
        throw BSS::TSK::LockingExceptionC(BSS::TSK::RC_LOCKINGTOUT);
    });
    framework.attach(&controller.getXChangeSubject());

    CSC::AXC::ExchangeFormatMemoryDeviceC format;
    format.setMemoryDevice(2);
    EXPECT_EQ(controller.requestFormat(format), CPI::RC_TIME_OUT);
    // The lock was given back: the framework can still take it.
    std::future<CSC::AXC::ExchangeFormatMemoryDeviceC*> framework2 =
        std::async(std::launch::async, [&] {
            // Runs on a second thread so that a lock still held by the requesting thread would
            // show up as a wait that never ends.
            CSC::AXC::ExchangeFormatMemoryDeviceC* pending = controller.getFormatMemoryDevice();
            controller.signalAnswer(0);
            return pending;
        });
    ASSERT_EQ(framework2.wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    EXPECT_EQ(framework2.get(), &format); // the pointer stays after the request
}

TEST(ExchangeInformationTest, RecordsStartClearAndKeepTheirRequests)
{
    CSC::AXC::ExchangeLoadInformationC load;
    EXPECT_EQ(load.getRequest(), 0);
    EXPECT_STREQ(load.getName(), "");
    EXPECT_EQ(load.getResult(), 0);
    // 900 characters exceed every text limit checked below, so each stored length shows where that
    // field cuts.
    const std::string longName(900, 'n');
    load.setRequest(1, longName.c_str());
    EXPECT_EQ(load.getRequest(), 1);
    EXPECT_EQ(std::strlen(load.getName()), CSC::AXC::ExchangeLoadInformationC::NAME_LENGTH);
    EXPECT_EQ(CSC::AXC::ExchangeLoadInformationC::NAME_LENGTH, 778u);
    // A null name is accepted and empties the field, so the long name from the previous request
    // does not survive.
    load.setRequest(0, nullptr);
    EXPECT_STREQ(load.getName(), "");

    CSC::AXC::ExchangeJobFileListC list;
    list.setRequest(2, 1, longName.c_str());
    // The path limit is 777, one less than the 778 of the load name.
    EXPECT_EQ(std::strlen(list.getPath()), 777u);

    CSC::AXC::ExchangeSystemInformationC info;
    info.getEntries().resize(3);
    info.setResult(4);
    info.setRequest(3, 8, 1);
    EXPECT_TRUE(info.getEntries().empty());
    // Zero capacity shows that setRequest gives the old entries' storage back, where a plain
    // clear() would normally keep it.
    EXPECT_EQ(info.getEntries().capacity(), 0u);
    EXPECT_EQ(info.getDevice(), 3);
    EXPECT_EQ(info.getType(), 8);
    EXPECT_EQ(info.getParameter(), 1);

    EXPECT_EQ(CSC::AXC::ExchangeFormatMemoryDeviceC().getMemoryDevice(), 255);
    EXPECT_EQ(CSC::AXC::ExchangePointOccupationC().getResult(), 0);

    CSC::AXC::ExchangeDatabaseActionC action;
    action.setName(0, longName.c_str());
    action.setResultName(0, longName.c_str());
    action.setResultName(2, longName.c_str());
    // Index 3 is outside the name slots: the write is dropped and reading it back gives an empty
    // string, not an error.
    action.setName(3, "ignored");
    EXPECT_EQ(std::strlen(action.getName(0)), 30u);
    // The result names do not share one limit: slot 0 keeps 61 characters, slot 2 only 30.
    EXPECT_EQ(std::strlen(action.getResultName(0)), 61u);
    EXPECT_EQ(std::strlen(action.getResultName(1)), 0u);
    EXPECT_EQ(std::strlen(action.getResultName(2)), 30u);
    EXPECT_STREQ(action.getName(3), "");
}

} // namespace

namespace {

TEST(AblExchangeControllerTest, ARequestNobodyAnswersTimesOutAndItsLateAnswerReachesNoLaterRequest)
{
    AblExchangeControllerC controller;
    CSC::AXC::ExchangeLoadInformationC load;
    load.setResult(-1);
    // No observer is attached yet, so nobody can answer and the wait limit of 50 runs out.
    EXPECT_EQ(controller.requestLoad(load, 50), CPI::RC_TIME_OUT);

    // The framework answers the given-up request late: it finds no record.
    EXPECT_EQ(controller.getLoad(), nullptr);
    // Needed although the getter found nothing, since it took the lock. This is also the stray
    // signal that the next request must not mistake for its own answer.
    controller.signalAnswer(0);
    EXPECT_EQ(load.getResult(), -1);

    // That late signal does not answer the next request in its place.
    std::thread answering;
    AnsweringObserverC framework([&](unsigned short, unsigned long) {
        // Answering from another thread lets the notification return first. If the stray signal
        // still counted, the request could come back with -1 before this thread had written 7; an
        // answer given inside the callback would hide that.
        answering = std::thread([&controller] {
            CSC::AXC::ExchangeLoadInformationC* pending = controller.getLoad();
            if (pending != nullptr) {
                pending->setResult(7);
            }
            controller.signalAnswer(0);
        });
    });
    framework.attach(&controller.getXChangeSubject());
    CSC::AXC::ExchangeLoadInformationC next;
    next.setResult(-1);
    EXPECT_EQ(controller.requestLoad(next, 30000), CPI::RC_OK);
    // The thread must be joined before its std::thread object is destroyed, or the program
    // terminates.
    answering.join();
    EXPECT_EQ(next.getResult(), 7);
    framework.detach();
}

} // namespace
