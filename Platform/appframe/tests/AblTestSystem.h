#pragma once
// What the framework's tests share: a system root whose message logger
// writes to a fresh RAM disk, so that the lines the framework logs can be
// read back, and the headless screen of the toolkit's tests.
// The lines are read through a record of every line logged, whose index is
// the line's serial (see MessageLogRecord.h).
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cdt/tests/MessageLogRecord.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_CommonSystemController.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ABL::TEST {

class AblLogSystemC : public CMN::CommonSystemC {
public:
    AblLogSystemC()
    {
        std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "system");
        addComponent(&m_services);
        getDatController()->connect(m_services.getCommonHardwareController());
        m_record.Watch(*getDatController()->getMessageLogger());
    }
    ~AblLogSystemC() override { removeComponent(&m_services); }

    // None unless a test hands one (it stays the test's).
    CCF::CommonConfiguratorC* getConfigurator() override { return configurator; }
    CSC::CommonSystemControllerC* getSystemController() override { return nullptr; }
    BSS::BasicSysServiceControllerC* getSysServiceController() override { return &m_services; }
    CMN::DBG::DbgConfiguratorC* getDebugConfigurator() override { return nullptr; }
    CDV::DeviceDataControllerC* getDeviceDataController() override { return nullptr; }

    // Every text logged since the system was built, oldest first: the index
    // of a text is its serial, so the size before a call is the serial of
    // the first text the call logs.
    std::vector<std::string> LoggedTexts() { return m_record.Texts(); }
    // The numbers of the messages ("Message <number>: ...") among the texts
    // from serial `from` on.
    std::vector<unsigned long> MessagesSince(std::size_t from)
    {
        std::vector<unsigned long> numbers;
        const std::vector<std::string> texts = LoggedTexts();
        for (std::size_t i = from; i < texts.size(); ++i) {
            unsigned long number = 0;
            if (std::sscanf(texts[i].c_str(), "Message %lu:", &number) == 1) {
                numbers.push_back(number);
            }
        }
        return numbers;
    }

    CCF::CommonConfiguratorC* configurator = nullptr;

private:
    BSS::BasicSysServiceControllerC m_services;
    CDT::LOG::TEST::MessageLogRecordC m_record;
};

// A system whose firmware controller has a real status controller over the
// system services (their network ports among them).
class AblStatusSystemC : public AblLogSystemC {
public:
    AblStatusSystemC() { m_controller.connect(*getSysServiceController()); }
    ~AblStatusSystemC() override { m_controller.disconnect(*getSysServiceController()); }

    CSC::CommonSystemControllerC* getSystemController() override { return &m_controller; }

private:
    class SystemControllerT : public CSC::CommonSystemControllerC {
    public:
        CSC::CommonStatusControllerC* getCommonStatusController() override { return &m_status; }

    private:
        BSS::TSK::CommandTaskC m_statusTask{48, 48};
        CSC::CommonStatusControllerC m_status{m_statusTask, nullptr};
    };
    SystemControllerT m_controller;
};

// A headless screen with a system whose message log can be read, and no
// answers left queued from one test to the next.
template <class SystemT = AblLogSystemC>
class AblScreenTestOf : public ScreenTest::HeadlessScreen {
protected:
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        ScreenTest::HeadlessScreen::TearDown();
    }

    // Opens the screen alone in a single-controller application.
    static void OpenScreen(GUI::ControllerC* screen)
    {
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(screen));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
    }

    // Before the system, whose tasks register with the task manager.
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } taskManager;
    BSS::HAL::TEST::TestRootT root;
    SystemT system;
};

using AblScreenTest = AblScreenTestOf<>;

} // namespace ABL::TEST
