#pragma once
// What the tests of the survey application base's run share: the firmware
// run by mainFirmware with the library's sub-system factory, as the host
// runs it (a simulator window that counts beeps, platform 1, message boxes
// answered without a screen), and calls into the running screens.
#include "GBL_SubSystem.h"

#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Qmn/QMN_MainFirmware.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MessageAnswers.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_SimWindow.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/RSC_Beep.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>

namespace GblTest {

// The host's window as the toolkit sees it: only the beeps are counted.
class CountingWindowC : public GUI::SimWindowI {
public:
    void postUserMessage(unsigned) override {}
    void screenChanged() override {}
    void beep() override { ++beeps; }

    std::atomic<int> beeps{0};
};

// Counts the application task's announcements of the system's start, the
// last step of its start hook that the event observers wait for.
class SystemStartCounterC : public OBS::CommandC {
public:
    SystemStartCounterC() : m_observer(&SystemStartCounterC::OnStart, this)
    {
        m_observer.Attach(ABL::GetSystemStartSubject());
    }

    std::atomic<int> starts{0};

private:
    void OnStart(unsigned short, unsigned long) { ++starts; }

    OBS::ObserverC m_observer;
};

class FirmwareRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GUI::SubSystemC::SetSimWindowHandle(&m_window);
        GUI::SubSystemC::SetPlatform(GUI::SubSystemC::PLATFORM_SIMULATOR);
        RSC::SIMEnableBeep(true);
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
        m_factory.reset();
        GUI::SubSystemC::SetRunning(false);
        GUI::SubSystemC::SetSimWindowHandle(nullptr);
        GUI::SubSystemC::SetPlatform(GUI::SubSystemC::PLATFORM_SIMULATOR);
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
    }

    // Constructs the factory and runs the firmware on a thread of its own,
    // as the host's firmware thread does; true once the system runs and the
    // application task has announced the system's start (its observers are
    // attached by then).
    bool startFirmware()
    {
        m_factory.emplace();
        GUI::SubSystemC::SetRunning(true);
        const int startsBefore = m_systemStarts.starts;
        m_firmware = std::thread(mainFirmware);
        return QMN::TEST::firmwareRunsEventually() &&
               TestSupport::eventually([&] { return m_systemStarts.starts > startsBefore; });
    }
    // Waits for mainFirmware to return.
    void joinFirmware() { m_firmware.join(); }

    // Runs `call` on the presentation task and answers its result, once
    // everything queued to the task before has run (notifications among
    // them). Fails the test when the task does not take it.
    template <class F>
    static auto onScreens(F call) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        auto done = std::make_shared<std::promise<R>>();
        std::future<R> result = done->get_future();
        GUI::PresentationLoopC::Post([done, call] {
            if constexpr (std::is_void_v<R>) {
                call();
                done->set_value();
            } else {
                done->set_value(call());
            }
        });
        if (result.wait_for(TestSupport::HANG_BOUND) != std::future_status::ready) {
            ADD_FAILURE() << "the presentation task did not run the call";
            throw std::runtime_error("presentation task not answering");
        }
        return result.get();
    }

    BSS::HAL::TEST::TestRootT m_root;
    CountingWindowC m_window;
    SystemStartCounterC m_systemStarts;
    std::optional<GBL::GBLFactoryC> m_factory;
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
};

} // namespace GblTest
