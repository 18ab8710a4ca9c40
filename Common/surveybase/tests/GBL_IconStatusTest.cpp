// The status icon bar's words: the pure word rules as tables, then the bar
// itself on a headless desktop (no firmware: the handlers take their inputs
// from the notifications).
#include "GBL_BluetoothConnectionState.h"
#include "GBL_IconStatus.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using GBL::IconStatusC;

// The upper half of the parameter picks the rule: 40 gives 1 here with a lower half of 0, 35 looks
// at the class in the lower half (3 gives 1, 2 gives 2, 4 gives 3, 1 gives nothing), and 41 gives
// nothing even with class 4. Event 0x102 turns class 4 into 4 instead of 3, while events 1 and
// 0x101 leave the plain 0x8000.
TEST(IconWordsTest, PositionTypeFromEventAndCoordinateClass)
{
    struct CaseT {
        unsigned short event;
        unsigned long param;
        unsigned short word;
    };
    const CaseT cases[] = {
        {2, 40u << 16, 0x8001},         {3, 35u << 16 | 3, 0x8001}, {2, 35u << 16 | 2, 0x8002},
        {2, 35u << 16 | 4, 0x8003},     {2, 35u << 16 | 1, 0x8000}, {2, 41u << 16 | 4, 0x8000},
        {0x102, 35u << 16 | 4, 0x8004}, {1, 35u << 16 | 4, 0x8000}, {0x101, 40u << 16, 0x8000},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(c.word, IconStatusC::PositionWord(c.event, c.param)) << c.event << " " << std::hex << c.param;
    }
}

TEST(IconWordsTest, SatellitesKeepTheOscillatorBits)
{
    EXPECT_EQ(0x8000, IconStatusC::SatellitesWord(0, 0, 0));
    EXPECT_EQ(0x8000, IconStatusC::SatellitesWord(-1, 0, 0));
    // Count 12 is 0x0C and the second argument 1 adds 0x80, so the word is 0x8000 + 0x80 + 0x0C.
    // The count of -1 above gives the same word as 0.
    EXPECT_EQ(0x808C, IconStatusC::SatellitesWord(12, 1, 0));
    EXPECT_EQ(0x8107, IconStatusC::SatellitesWord(7, 2, 0x8185)) << "bit 0x100 kept, the old count and mode not";
}

// Counts above 15 show 15 (four bits each); -1 leaves its part out.
TEST(IconWordsTest, L1AndL2CountsInFourBitsEach)
{
    struct CaseT {
        signed char l1;
        signed char l2;
        unsigned short word;
    };
    // The L2 count sits in the four bits above the L1 count, and 0x100 (L1) and 0x200 (L2) tell
    // which is given: (8, 6) is 0x300 + 0x60 + 0x08. A count of 0 still sets its flag, so (0, 0)
    // and (-1, -1) differ.
    const CaseT cases[] = {
        {8, 6, 0x8368}, {0, 0, 0x8300}, {-1, 5, 0x8250}, {9, -1, 0x8109},
        {-1, -1, 0x8000}, {15, 15, 0x83FF}, {17, 16, 0x83FF}, {100, 3, 0x833F},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(c.word, IconStatusC::L1L2Word(c.l1, c.l2)) << int(c.l1) << " " << int(c.l2);
    }
}

TEST(IconWordsTest, BatteriesByPositionLevelAndPresence)
{
    using RecordsT = BSS::HAL::EFI_BATTERY_CONDITION[3];
    auto battery = [](unsigned char position, unsigned short level, bool present) {
        BSS::HAL::EFI_BATTERY_CONDITION c;
        c.kind = position;
        c.capacityLevel = level;
        c.present = present ? 1 : 0;
        return c;
    };
    struct CaseT {
        BSS::HAL::EFI_BATTERY_CONDITION records[3];
        unsigned short word;
    };
    // The lowest digit is position 3 and the next one position 4, in line with whole steps of 20:
    // 78 gives 3, 35 gives 1, 100 gives 5. The third digit is 0 with only position 3 present, 1
    // with only position 4, and 2 with both or neither; position 1 does not count.
    const CaseT cases[] = {
        // 78 and 35 per cent, both present: the hardware layer's own values.
        {{battery(3, 78, true), battery(4, 35, true), battery(0, 0, false)}, 0x213},
        {{battery(3, 100, true), battery(4, 0, false), battery(0, 0, false)}, 0x005},
        {{battery(3, 90, false), battery(4, 41, true), battery(0, 0, false)}, 0x120},
        {{battery(3, 90, false), battery(4, 41, false), battery(1, 100, true)}, 0x200},
        // The last present record of a position counts.
        {{battery(3, 20, true), battery(4, 60, true), battery(3, 99, true)}, 0x234},
    };
    for (const CaseT& c : cases) {
        const RecordsT& records = c.records;
        EXPECT_EQ(c.word, IconStatusC::BatteryWord(records));
    }
}

// The bar without firmware: a headless desktop and the manual clock.
class IconBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        // The desktop is reset before the bar is fetched, so words left by an earlier test cannot
        // pass for the bar's.
        GUI::DesktopC::Instance()->Reset();
        m_bar = IconStatusC::Instance();
    }
    void TearDown() override
    {
        // Both singletons go while the loop is still bound, and whatever is queued by then runs
        // before Unbind.
        IconStatusC::Cleanup();
        GBL::BluetoothConnectionStateC::Cleanup();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
    }
    // Reads the word back from the desktop, so the tests see what was published and not the bar's
    // own fields.
    static unsigned short icon(unsigned short n) { return GUI::DesktopC::Instance()->IconStatusGet(n); }

    BSS::HAL::TEST::TestRootT m_root;
    IconStatusC* m_bar = nullptr;
};

TEST_F(IconBarTest, WithoutARealTimeLinkTheLinkIconIsPlainOrShowsTheBridge)
{
    EXPECT_EQ(0x8000, icon(IconStatusC::ICON_LINK));
    m_bar->OnGsmStatusChange(0x102, 9);
    EXPECT_EQ(0x8010, icon(IconStatusC::ICON_LINK)) << "a bridge link came up";
    EXPECT_TRUE(GBL::BluetoothConnectionStateC::Instance()->IsAnyLinkConnected());
    m_bar->OnGsmStatusChange(0x102, 2);
    EXPECT_EQ(0x8000, icon(IconStatusC::ICON_LINK));
}

TEST_F(IconBarTest, TcpIpUpShowsTheLastStepAndDownClearsTheSteps)
{
    m_bar->OnIcon4Changed(1, 1);
    m_bar->OnTCPIPStatus(0, 1);
    EXPECT_EQ(0, icon(IconStatusC::ICON_LINK) & 0x7000) << "network port 0 is ignored";
    m_bar->OnTCPIPStatus(2, 1);
    // Step 4 is shown in the bits 0x7000, as 4 << 12.
    EXPECT_EQ(0x4000, icon(IconStatusC::ICON_LINK) & 0x7000);
    EXPECT_EQ(4, m_bar->GetConnectionStep());
    m_bar->OnTCPIPStatus(2, 0);
    EXPECT_EQ(0, icon(IconStatusC::ICON_LINK) & 0x7000);
    EXPECT_EQ(0, m_bar->GetConnectionStep());
}

// A tick of the link timer moves the step and keeps the online bit shown.
TEST_F(IconBarTest, ATimerTickMovesTheStepAndKeepsTheOnlineBit)
{
    m_bar->OnIcon4Changed(1, 1);
    // The bit is written straight to the desktop, behind the bar's back, so the tick passes only
    // if it builds on the word shown there.
    GUI::DesktopC::Instance()->IconStatusSet(IconStatusC::ICON_LINK, icon(IconStatusC::ICON_LINK) | 0x800);
    m_bar->OnTimerChange(0, 0);
    EXPECT_EQ(0x1000, icon(IconStatusC::ICON_LINK) & 0x7000);
    EXPECT_EQ(0x800, icon(IconStatusC::ICON_LINK) & 0x800);
}

TEST_F(IconBarTest, StaticFlagKeepsTheLoggingBit)
{
    // 0x1000 is the bit that must stay; the low bits change from 2 to 1 when the flag is set and
    // back to 2 when it is cleared.
    GUI::DesktopC::Instance()->IconStatusSet(IconStatusC::ICON_STATIC, 0x9002);
    m_bar->OnIcon5Changed(1, 0);
    EXPECT_EQ(0x9001, icon(IconStatusC::ICON_STATIC));
    m_bar->OnIcon5Changed(0, 0);
    EXPECT_EQ(0x9002, icon(IconStatusC::ICON_STATIC));
}

} // namespace
