#pragma once
// The running firmware for the tests of measuring screens: its survey
// controller takes the occupations, the presentation loop is bound to the
// test's thread with the manual clock (firmware notifications reach the
// screen there), message boxes of the framework answer what the test
// queued or their default, and the message log tells what they asked.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "Qmn/QMN_MainFirmware.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "TestSupport.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace GBL::TEST {

class MeasuringFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::HAL::setSerialNoForSimulation(4711);
        m_firmware = std::thread(mainFirmware);
        ASSERT_TRUE(TestSupport::eventually([] {
            const auto status = QMN::FirmwareStatusC::get();
            return status.state == QMN::FirmwareStateT::RUNNING && status.heartbeats > 0;
        })) << QMN::FirmwareStatusC::get().failure;
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        if (GUI::PresentationLoopC::IsBound()) {
            GUI::PresentationLoopC::ProcessPending();
            GUI::PresentationLoopC::Unbind();
        }
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
        BSS::HAL::setSerialNoForSimulation(0);
    }

    // Delivers what the firmware's threads posted until `done` holds.
    static bool deliverUntil(const std::function<bool()>& done)
    {
        return TestSupport::eventually([&] {
            GUI::PresentationLoopC::ProcessPending();
            return done();
        });
    }
    // The message log, oldest first.
    static std::vector<std::string> loggedTexts()
    {
        CDT::LOG::MessageLoggerC& log = *CMN::CommonSystemAccessorC::getMessageLogger();
        std::vector<std::string> texts;
        for (int i = log.getMsgCnt() - 1; i >= 0; --i) {
            BSS::TIM::YmdhmsC time;
            char text[CDT::LOG::MessageLoggerC::MAX_TEXT_LENGTH + 1] = {};
            EXPECT_EQ(log.getMsg(static_cast<unsigned char>(i), time, text), CPI::RC_OK);
            texts.emplace_back(text);
        }
        return texts;
    }
    // Whether a logged line starts with `start`.
    static bool loggedStarting(const std::string& start)
    {
        for (const std::string& line : loggedTexts()) {
            if (line.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    BSS::HAL::TEST::TestRootT m_root;
    std::thread m_firmware;
};

} // namespace GBL::TEST
