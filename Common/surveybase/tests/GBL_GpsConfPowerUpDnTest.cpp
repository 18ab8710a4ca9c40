// The power up and power down page: its two parts (the start screen in the
// set's archive 414, the power item) stored from key scripts, the record
// held against bytes written out by hand, what each receiver kind shows,
// and a store killed before each of its file-changing calls.
#include "GBL_GpsConfPowerUpDn.h"
#include "GblConfigScreenFixture.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_Archive.h"
#include "Qcf/QCF_PowerConfig.h"

#include "KillSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace GblGpsConfPowerUpDnTests {

using Model = GBL::GpsConfPowerUpDnModelC;

class GpsConfPowerUpDnTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static QCF::PowerConfigC StoredItem(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::PowerConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item;
    }
    // The start screen a fresh model reads, or "(false)" when it reads none.
    static std::string StoredStartScreen(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        auto* model = new Model;
        model->AddRef();
        model->SetConfigSetProxy(proxy);
        const bool loaded = model->LoadConfigData();
        const std::string text = ScreenTest::Utf8(model->GetStartScreen().View());
        model->Release();
        return loaded ? text : "(false) " + text;
    }
    static GUI::BaseCtrlC* Line(long id)
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        GUI::ControllerC* screen = single != nullptr ? single->GetSingleController() : nullptr;
        auto* tabs = screen != nullptr ? dynamic_cast<GUI::TabbedDialogC*>(screen->GetActiveDialog()) : nullptr;
        if (tabs == nullptr) {
            return nullptr;
        }
        for (int page = 0; page < tabs->GetPageCount(); ++page) {
            if (auto* line = dynamic_cast<GUI::BaseCtrlC*>(tabs->GetDialogAtTabIndex(page)->Find(id, true))) {
                return line;
            }
        }
        return nullptr;
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

// Start screen "None" chosen, port 2's pulse off, recovery after every
// power loss: the set's archive holds the record below, the item the rest.
TEST_F(GpsConfPowerUpDnTest, ContStoresTheStartScreenRecordAsWrittenByHandAndThePowerItem)
{
    SetSensorType(3);
    OpenScreen(new GBL::GpsConfPowerUpDnControllerC);
    using GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT;
    // The start screen line shows nothing stored: its first step chooses
    // "None". Then down to port 2, to "No"; the power-down tab, from the
    // item's "Sudden loss only" to "Always".
    Press({KEY_CURSOR_RIGHT, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT});
    const auto* box = dynamic_cast<GUI::ComboLineCtrlC*>(Line(GBL::ConfPowerUpDlgC::LINE_PORT_1 + 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ScreenTest::Utf8(box->GetComboBoxCtrl()->GetSelectedStr().View()), "No") << "port 2";
    auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    auto* tabs = dynamic_cast<GUI::TabbedDialogC*>(single->GetSingleController()->GetActiveDialog());
    ASSERT_TRUE(tabs->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    Press({KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());

    // Header: sync, application 0, archive 414 (0x19E), length 13 + 20,
    // version 1, checksum -(0x9E + 0x01 + 0x21 + 0x01) = 0xFF3F. Data: tag
    // 2, 10 bytes, "None" and its terminator in UTF-16, checksum -(2 + 10 +
    // 'N' + 'o' + 'n' + 'e') = 0xFE64.
    const std::vector<unsigned char> golden{0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x9E, 0x01, 0x00, 0x00, 0x21, 0x00,
                                            0x01, 0x00, 0x00, 0x00, 0x3F, 0xFF, 0x02, 0x0A, 0x00, 'N',  0x00, 'o',
                                            0x00, 'n',  0x00, 'e',  0x00, 0x00, 0x00, 0x64, 0xFE};
    const std::vector<unsigned char> file = ConfigFile(m_activeName + ".afg");
    EXPECT_NE(std::search(file.begin(), file.end(), golden.begin(), golden.end()), file.end())
        << "the set's archive file holds no such record";
    EXPECT_EQ(StoredStartScreen(), "None");
    const QCF::PowerConfigC item = StoredItem();
    EXPECT_TRUE(item.m_abWakeupSource[0]);
    EXPECT_FALSE(item.m_abWakeupSource[1]);
    EXPECT_TRUE(item.m_abWakeupSource[2]);
    EXPECT_EQ(item.m_ucExtPowerFailureRecovery, 1);
    EXPECT_EQ(item.m_ucPreferredBattery, 0) << "not a reference receiver: the battery loaded stays";
}

TEST_F(GpsConfPowerUpDnTest, AStartScreenRecordOfAnotherVersionLoadsNoneAndFalse)
{
    struct CaseT {
        const char* what;
        unsigned long version;
        const char* loaded;
    };
    const CaseT cases[] = {{"version 1", 1, "Main menu"}, {"version 2", 2, "(false) "}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        CPI::ConfigSetArchiveC archive(Model::ARCHIVE_APPLICATION, Model::ARCHIVE_ID, c.version);
        archive << u"Main menu";
        ASSERT_TRUE(archive.Store());
        EXPECT_EQ(StoredStartScreen(), c.loaded);
    }
}

// What each receiver kind offers: the start screens and the battery lines.
TEST_F(GpsConfPowerUpDnTest, AReferenceReceiverOffersNoStartScreenButTheBattery)
{
    struct CaseT {
        const char* what;
        unsigned short sensorType;
        int startScreens;
        GUI::BaseCtrlC::CtrlStateT startState;
        bool batteryShown;
        uint8_t batteryStored;
    };
    const CaseT cases[] = {
        {"rover", 3, 2, GUI::BaseCtrlC::CS_ReadWrite, false, 2},
        {"reference", 10, 1, GUI::BaseCtrlC::CS_FocusUnable, true, 1},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        SetSensorType(c.sensorType);
        QCF::PowerConfigC item = StoredItem();
        item.m_ucPreferredBattery = 2;
        ASSERT_EQ(CPI::RC_OK, item.activate(true));
        OpenScreen(new GBL::GpsConfPowerUpDnControllerC);
        const auto* start = dynamic_cast<GUI::ComboLineCtrlC*>(Line(GBL::ConfPowerUpDlgC::LINE_START_SCREEN));
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->GetComboBoxCtrl()->GetItemCount(), c.startScreens) << "no applications are loaded";
        EXPECT_EQ(start->GetCtrlState(), c.startState);
        auto* battery = dynamic_cast<GUI::ComboLineCtrlC*>(Line(GBL::ConfPowerDownDlgC::LINE_BATTERY));
        ASSERT_NE(battery, nullptr);
        EXPECT_EQ(!battery->IsInvisible(), c.batteryShown);
        EXPECT_EQ(!Line(GBL::ConfPowerDownDlgC::LINE_BATTERY_HEADING)->IsInvisible(), c.batteryShown);
        if (c.batteryShown) {
            EXPECT_EQ(ScreenTest::Utf8(battery->GetComboBoxCtrl()->GetSelectedStr().View()), "External B");
            ASSERT_TRUE(battery->GetComboBoxCtrl()->SetSelectedId(Model::BAT_ExternalA));
        }
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(StoredItem().m_ucPreferredBattery, c.batteryStored);
    }
}

// F1 killed before each file-changing call of its store: after a restart
// the set reads whole, each part as it was or as stored, and both as
// stored once F1 closed the page.
TEST_F(GpsConfPowerUpDnTest, AStoreKilledAnywhereLeavesBothPartsReadable)
{
    constexpr std::int32_t kStored = 1;
    SetSensorType(3);
    const std::filesystem::path config = m_root.ramDisk("Config");
    const std::filesystem::path snapshot = m_root.ramDisk("ConfigBefore");
    std::filesystem::copy(config, snapshot, std::filesystem::copy_options::recursive);
    const auto prepare = [&] {
        std::filesystem::remove_all(config);
        std::filesystem::copy(snapshot, config, std::filesystem::copy_options::recursive);
    };
    const auto writer = [&] {
        OpenScreen(new GBL::GpsConfPowerUpDnControllerC);
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // "None", port 1 off
        if (!IsOpen()) {
            TestSupport::KillSweep::note(kStored, 1);
        }
    };
    std::size_t before = 0;
    std::size_t after = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        m_configurator->getCorvoConfigSet(current);
        EXPECT_EQ(CPI::RC_OK, current->load(m_activeName.c_str())) << "the set reads after a restart";
        const std::string screen = StoredStartScreen();
        const bool portOff = !StoredItem().m_abWakeupSource[0];
        if (run.last(kStored, 0) != 0) {
            EXPECT_EQ(screen, "None");
            EXPECT_TRUE(portOff);
        } else {
            EXPECT_TRUE(screen == "None" || screen == "(false) ") << screen;
        }
        ++(screen == "None" && portOff ? after : before);
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(config).before(prepare).sweep(writer, check);
    EXPECT_NE(whole.last(kStored, 0), 0) << "the run without a kill stored";
    EXPECT_GT(before, 0u);
    EXPECT_GT(after + (whole.last(kStored, 0) != 0 ? 1 : 0), 0u);
    prepare();
}

} // namespace GblGpsConfPowerUpDnTests
