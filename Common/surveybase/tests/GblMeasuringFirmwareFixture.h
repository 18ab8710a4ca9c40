#pragma once
// The running firmware for the tests of measuring screens: its survey
// controller takes the occupations, the presentation loop is bound to the
// test's thread with the manual clock (firmware notifications reach the
// screen there), message boxes of the framework answer what the test
// queued or their default, and the message log tells what they asked.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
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
        ASSERT_TRUE(QMN::TEST::firmwareRunsEventually()) << QMN::FirmwareStatusC::get().failure;
        QMN::TEST::firmwareLog().Watch(*CMN::CommonSystemAccessorC::getMessageLogger());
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
    // Every line of the message log since the firmware started, oldest first.
    static std::vector<std::string> loggedTexts() { return QMN::TEST::firmwareLog().Texts(); }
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
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
};

} // namespace GBL::TEST
