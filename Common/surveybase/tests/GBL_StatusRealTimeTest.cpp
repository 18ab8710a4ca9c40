// The real-time status screen on the running firmware: a rover hearing
// base 0759 as RTCM 3 on a pseudo-terminal (RoverCorrectionFixture.h), the
// screen opened by its command and driven by keys. The satellite counts,
// the station id and the coordinates are held against gpsd's gpsdecode
// decoding the very bytes the rover was sent.
#include "GBL_Firmware.h"
#include "IndependentTools.h"
#include "RoverCorrectionFixture.h"
#include "Status/GBL_GpsStatusSurveyRealTime.h"

#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using GBL::TEST::RoverCorrectionTest;

class RealTimeStatusTest : public RoverCorrectionTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        RoverCorrectionTest::TearDown();
    }

    static void press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    // The text after "<label> ... : " on the screen; "?" when no line has
    // the label.
    static std::string valueOf(const std::string& label)
    {
        for (const std::string& line : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
            // A label longer than the room before the colon is cut.
            const std::size_t colon = line.find(':');
            const std::size_t labelEnd = line.find_last_not_of(' ', colon - 1);
            if (colon != std::string::npos && colon > 0 && labelEnd != std::string::npos &&
                label.rfind(line.substr(0, labelEnd + 1), 0) == 0) {
                const std::size_t value = line.find_first_not_of(' ', colon + 1);
                return value == std::string::npos ? "" : line.substr(value);
            }
        }
        return "?";
    }
    static std::string screenDump() { return GUI::DesktopC::Instance()->GetScreenText().Dump(); }

    static GBL::StatusRealTimeCtrlC* screen()
    {
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(app);
        return single != nullptr ? dynamic_cast<GBL::StatusRealTimeCtrlC*>(single->GetSingleController()) : nullptr;
    }
    static GBL::StatusRTDataDlgC* dataPage()
    {
        GBL::StatusRealTimeCtrlC* tabs = screen();
        GUI::ControllerC* data = tabs != nullptr ? tabs->GetController(0) : nullptr;
        return data != nullptr ? dynamic_cast<GBL::StatusRTDataDlgC*>(data->GetDialog(0)) : nullptr;
    }
    static bool keyEnabled(const GUI::BaseDialogC* page, GUI::FncKeys key)
    {
        const FKDef* definition = page->GetFunctionKey(key);
        return definition != nullptr && definition->IsDefined() && definition->IsEnabled();
    }

    // The one epoch whose 1004 message gpsdecode decoded: its satellites,
    // and those with a second signal.
    struct DecodedEpochT {
        int satellites;
        int withL2;
    };
    static DecodedEpochT decodeEpoch(const RelTest::BytesT& bytes)
    {
        for (const std::string& line : GblTest::gpsdecodeJson(bytes)) {
            if (GblTest::jsonNumber(line, "type") == 1004) {
                return {GblTest::occurrences(line, "\"ident\":"), GblTest::occurrences(line, "\"L2\":")};
            }
        }
        ADD_FAILURE() << "gpsdecode found no 1004 message in the epoch";
        return {-1, -1};
    }
};

TEST_F(RealTimeStatusTest, RoverPagesShowTheBaseStreamAsAnIndependentDecoderReadsIt)
{
    if (!GblTest::onPath("gpsdecode")) {
        GTEST_SKIP() << "gpsdecode (Debian gpsd-clients) is not installed";
    }
    // Every epoch of the base as gpsdecode reads it.
    std::vector<DecodedEpochT> decoded;
    for (const RelTest::BytesT& epoch : baseEpochs()) {
        decoded.push_back(decodeEpoch(epoch));
    }
    const std::vector<std::string> station = GblTest::gpsdecodeJson(basePosition());
    ASSERT_EQ(station.size(), 1u);
    ASSERT_EQ(GblTest::jsonNumber(station[0], "type"), 1006);

    hearBaseOnLinkPort();
    // Before any correction came, the general page shows the format and
    // the network kind only.
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(412));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(valueOf("Data format"), "RTCM v3") << screenDump();
    EXPECT_EQ(valueOf("Satellites"), "");
    EXPECT_EQ(valueOf("Reference network"), "None");
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Common/surveybase/tests/data/realtime-general.bmp.gz"), "realtime-general");

    // The base's position, then its epochs until the input knows their
    // rate (its statistics start).
    send(basePosition());
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    const auto statistics = [&] {
        CDV::REL::RtmeInObservationStatT stat{};
        return status->getRtmeInObservationStatistics(&stat) == CPI::RC_OK;
    };
    std::size_t k = 0;
    for (; k + 1 < baseEpochs().size(); ++k) {
        ASSERT_TRUE(sendEpoch(k)) << "epoch " << k << " did not reach the correction input";
        if (statistics()) {
            break;
        }
    }
    ASSERT_LT(k + 1, baseEpochs().size()) << "the input's statistics did not start";
    const DecodedEpochT first = decoded[k];
    GUI::PresentationLoopC::AdvanceTime(1000);
    GUI::PresentationLoopC::ProcessPending();
    char counts[16];
    std::snprintf(counts, sizeof counts, "%02d/%02d", first.satellites, first.withL2);
    EXPECT_EQ(valueOf("Satellites"), counts) << screenDump();
    EXPECT_NE(valueOf("Age of data").find("sec"), std::string::npos) << screenDump();

    // The reference tab: the station as gpsdecode reads the 1006 message.
    press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(valueOf("Reference station ID"), std::to_string(static_cast<int>(GblTest::jsonNumber(station[0], "station_id"))))
        << screenDump();
    for (const char* axis : {"x", "y", "z"}) {
        const std::string shown = valueOf(std::string(1, static_cast<char>(std::toupper(axis[0]))));
        ASSERT_NE(shown, "?") << screenDump();
        EXPECT_NEAR(std::stod(shown), GblTest::jsonNumber(station[0], axis), 0.00051) << axis << "\n" << screenDump();
    }

    // The data page: F3 steps to the last satellite of the input's epoch,
    // where F3 stops and F2 goes back; each step shows another satellite of
    // those the base sent.
    press({GUI::KEY_CURSOR_LEFT, GUI::KEY_F4});
    GBL::StatusRTDataDlgC* data = dataPage();
    ASSERT_NE(data, nullptr) << screenDump();
    EXPECT_EQ(data->GetSatelliteIndex(), 1u);
    EXPECT_FALSE(keyEnabled(data, GUI::FK_F2));
    const auto inputCount = [&] {
        CDV::REL::RtmeInObservationDataT epoch{};
        EXPECT_EQ(status->getCurrentRtmeInObservation(&epoch), CPI::RC_OK);
        return static_cast<uint32_t>(epoch.ucNumSats);
    };
    const std::string sentLine = GblTest::gpsdecodeJson(baseEpochs()[k]).back();
    std::vector<std::string> shown{valueOf("Satellite")};
    const uint32_t count = inputCount();
    ASSERT_GE(count, 2u);
    for (uint32_t index = 2; index <= count; ++index) {
        press({GUI::KEY_F3});
        EXPECT_EQ(data->GetSatelliteIndex(), index);
        shown.push_back(valueOf("Satellite"));
    }
    EXPECT_FALSE(keyEnabled(data, GUI::FK_F3));
    EXPECT_TRUE(keyEnabled(data, GUI::FK_F2));
    for (const std::string& satellite : shown) {
        EXPECT_NE(sentLine.find("{\"ident\":" + satellite + ","), std::string::npos) << satellite << " was not sent";
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::unique(shown.begin(), shown.end()), shown.end()) << "each step shows another satellite";

    // The next epochs, the index kept at the last satellite, until one has
    // fewer satellites: its index drops to the new count.
    bool dropped = false;
    for (std::size_t e = k + 1; e < baseEpochs().size() && !dropped; ++e) {
        const uint32_t before = data->GetSatelliteIndex();
        ASSERT_TRUE(sendEpoch(e)) << "epoch " << e;
        GUI::PresentationLoopC::AdvanceTime(1000);
        GUI::PresentationLoopC::ProcessPending();
        const uint32_t now = inputCount();
        EXPECT_EQ(data->GetSatelliteIndex(), std::min(before, now)) << "epoch " << e;
        dropped = now < before;
        while (data->GetSatelliteIndex() < now) {
            press({GUI::KEY_F3});
        }
        EXPECT_FALSE(keyEnabled(data, GUI::FK_F3));
        EXPECT_TRUE(keyEnabled(data, GUI::FK_F2));
    }
    EXPECT_TRUE(dropped) << "no epoch of the base had fewer satellites than the one before";

    // F1 closes the data page onto the general page.
    press({GUI::KEY_F1});
    EXPECT_EQ(dataPage(), nullptr);
    EXPECT_EQ(valueOf("Data format"), "RTCM v3") << screenDump();
    press({GUI::KEY_F1});
    EXPECT_EQ(screen(), nullptr);
}

// The real-time link icon runs the command: without real time its box is
// titled with the screen it does not open and says why.
TEST_F(RealTimeStatusTest, WithoutRealTimeTheIconsCommandIsRefusedInABoxThatSaysWhy)
{
    ABL::MessageAnswersC::SetHeadless(false);
    GUI::DesktopC& desktop = *GUI::DesktopC::Instance();
    desktop.SetCommand(3, ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(412));
    std::string box; // the box's rows, each trimmed, after one blank
    GUI::PresentationLoopC::Post([&] {
        for (const std::string& line : ScreenTest::Utf8(desktop.GetScreenText().lines)) {
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos) {
                box += " " + line.substr(first, line.find_last_not_of(' ') + 1 - first);
            }
        }
        desktop.AbortModals();
    });
    EXPECT_FALSE(desktop.ChooseIcon(3));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(box, " Real-time status Not possible now: no real-time mode is set");
    ABL::MessageAnswersC::SetHeadless(true);
    // Reached another way, the screen closes itself as it opens.
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(new GBL::StatusRealTimeCtrlC));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(RealTimeStatusTest, AChangeOfTheCorrectionLinkClosesTheScreenAndOtherChangesDoNot)
{
    hearBaseOnLinkPort();
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(412));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(screen(), nullptr);
    struct CaseT {
        unsigned long configId;
        bool closes;
    };
    // The port devices, the correction input and output, the whole
    // configuration.
    for (const CaseT& c : {CaseT{2012, false}, CaseT{2115, true}, CaseT{2116, true}, CaseT{0xFFFE, true}}) {
        if (screen() == nullptr) {
            ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(412));
            GUI::PresentationLoopC::ProcessPending();
        }
        ABL::GetConfigSubject()->Notify(0, c.configId);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(screen() == nullptr, c.closes) << "configuration item " << c.configId;
    }
}

} // namespace
