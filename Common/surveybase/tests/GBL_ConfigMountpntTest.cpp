// The NTRIP source table in the running firmware: the rover's correction
// input fetches it from a scripted caster on loopback; the list shows the
// caster's streams with the typed mountpoint selected, the details show
// every field of an entry and step from entry to entry. Without a caster
// there is no table.
#include "GBL_ConfigMountpnt.h"
#include "NtripRoverFixture.h"
#include "StatusScreenProbe.h"

#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GBL::ConfigMountpntModelC;
using Field = GBL::ConfigMountpntModelC;

// STR;mountpoint;identifier;format;format details;carrier;navigation system;
// network;country;latitude;longitude;NMEA;solution;generator;compression;
// authentication;fee;bit rate;miscellaneous
const std::vector<std::string> STREAMS = {
    "STR;ABCDEF;Ident1_abcdefghijkl_22_and_more;RTCM 3.0;1004(1),1005(10),1033(10);0;GPS;Network 1;DEU;"
    "50.12;12.50;0;0;Generator 1;none;N;N;500;Misc 1",
    "STR;ABCEFG;Identifier 2;RTCM 2.3;1(1),3(10);1;GPS+GLO;Network 2;AUS;-12.14;-14.12;1;1;Generator 2;none;B;Y;"
    "10000;Misc 2",
    "STR;BCDEF;Identifier 3;RTCM 3.1;1004(1);2;GPS;Network 3;NZL;34.21;21.34;0;0;Generator 3;none;D;N;100000;Misc 3",
    "STR;BCEEF;Identifier 4;CMR+;;c;GPS;Network 4;USA;Latitude 4;Longitude 4;N;S;Generator 4;none;A;F;"
    "Bitrate 4;Misc 4",
};

class MountpntTest : public GBL::TEST::NtripRoverTest {
protected:
    void SetUp() override
    {
        GBL::TEST::NtripRoverTest::SetUp();
        m_model = new ConfigMountpntModelC;
        m_model->AddRef();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        (void)m_model->Release();
        GBL::TEST::NtripRoverTest::TearDown();
    }
    void loadFromCaster()
    {
        ASSERT_NO_FATAL_FAILURE(startCaster(STREAMS));
        ASSERT_NO_FATAL_FAILURE(logIn("surveyor7", "s3cretPw", "BCDEF"));
        ASSERT_TRUE(m_model->LoadSourceTable()) << ::testing::PrintToString(m_caster->requests());
        ASSERT_EQ(STREAMS.size(), m_model->GetEntries().size());
    }
    GBL::NtripSrcTableControllerC* openList()
    {
        auto* list = new GBL::NtripSrcTableControllerC(m_model);
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(list));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return list;
    }
    static GUI::ListMultiColCtrlC* table(GBL::NtripSrcTableControllerC* list)
    {
        auto* dialog = static_cast<GBL::NtripSrcTableDlgC*>(list->GetDialog(GBL::NtripSrcTableControllerC::CVD_NtripSrcTable));
        return dialog != nullptr ? dialog->GetTable() : nullptr;
    }
    static void press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    std::string value(unsigned short index, unsigned short field) const
    {
        return UTL::NarrowToUtf8(m_model->GetMountpntValue(index, field).View());
    }

    ConfigMountpntModelC* m_model = nullptr;
};

// Every field of the caster's records as the details show it, the texts cut
// to their 22 characters.
TEST_F(MountpntTest, TheCastersStreamsAreTheEntriesWithEveryFieldShownAsTheUserReadsIt)
{
    ASSERT_NO_FATAL_FAILURE(loadFromCaster());
    struct CaseT {
        unsigned short index;
        unsigned short field;
        const char* shown;
    };
    const CaseT cases[] = {
        {0, Field::MFT_Mountpnt, "ABCDEF"},
        {0, Field::MFT_Ident, "Ident1_abcdefghijkl_22"},
        {0, Field::MFT_FormatDetails, "1004(1),1005(10),1033("},
        {0, Field::MFT_Carrier, "No Phase"},
        {0, Field::MFT_Latitude, "50.12\u00B0 North"},
        {0, Field::MFT_Longitude, "12.50\u00B0 East"},
        {0, Field::MFT_Nmea, "No"},
        {0, Field::MFT_Solution, "Single Base"},
        {0, Field::MFT_Authentication, "None"},
        {0, Field::MFT_Fee, "No"},
        {0, Field::MFT_Bitrate, "500 Bits/sec"},
        {1, Field::MFT_Latitude, "12.14\u00B0 South"},
        {1, Field::MFT_Longitude, "14.12\u00B0 West"},
        {1, Field::MFT_Authentication, "Basic"},
        {1, Field::MFT_Fee, "Yes"},
        {1, Field::MFT_Carrier, "L1"},
        {1, Field::MFT_Solution, "Network"},
        {1, Field::MFT_Bitrate, "10000 Bits/sec"},
        {1, Field::MFT_NavSystem, "GPS+GLO"},
        {1, Field::MFT_Country, "AUS"},
        {2, Field::MFT_Carrier, "L1 & L2"},
        {2, Field::MFT_Authentication, "Digest"},
        {3, Field::MFT_Carrier, "No Phase"},
        {3, Field::MFT_Nmea, "Yes"},
        {3, Field::MFT_Authentication, "Digest"},
        {3, Field::MFT_Latitude, "Latitude 4\u00B0 North"},
        {3, Field::MFT_Generator, "Generator 4"},
        {3, Field::MFT_Compression, "none"},
        {3, Field::MFT_Misc, "Misc 4"},
        {3, Field::MFT_Format, "CMR+"},
        {3, 18, ""},
        {4, Field::MFT_Mountpnt, ""},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.field));
        EXPECT_EQ(c.shown, value(c.index, c.field));
    }
}

// The list: one row per stream, the typed mountpoint selected; CONT takes
// the row chosen; the details step over the entries, CONT keeps the entry
// reached, ESC goes back to the one they opened at.
TEST_F(MountpntTest, TheListSelectsTheTypedMountpointAndTheDetailsStepFromEntryToEntry)
{
    ASSERT_NO_FATAL_FAILURE(loadFromCaster());
    m_model->m_oMountpntText = u"BCDEF";
    GBL::NtripSrcTableControllerC* list = openList();
    ASSERT_NE(nullptr, table(list));
    ASSERT_EQ(4, table(list)->GetRowCount()) << GBL::TEST::screenDump();
    EXPECT_EQ(u"ABCEFG", table(list)->GetCellStr(1, GBL::NtripSrcTableDlgC::COL_Mountpnt).Text());
    EXPECT_EQ(u"Identifier 2", table(list)->GetCellStr(1, GBL::NtripSrcTableDlgC::COL_Ident).Text());
    EXPECT_EQ(2, table(list)->GetSelectedId()) << "the typed mountpoint";

    // The details of entry 3, one step on, CONT: entry 4 chosen in the list.
    press({GUI::KEY_F3});
    const std::string screen = GBL::TEST::screenDump();
    EXPECT_NE(std::string::npos, screen.find("Mountpoint: BCDEF")) << screen;
    EXPECT_EQ("Identifier 3", GBL::TEST::shownValue(8306).value_or("(none)")) << screen;
    press({GUI::KEY_F3});
    EXPECT_EQ("Identifier 4", GBL::TEST::shownValue(8306).value_or("(none)")) << GBL::TEST::screenDump();
    auto* details = list->GetController(GBL::NtripSrcTableControllerC::MC_Mountpnt);
    ASSERT_NE(nullptr, details);
    EXPECT_FALSE(details->GetFunctionKey(GUI::FK_F3)->IsEnabled()) << "at the last entry";
    EXPECT_TRUE(details->GetFunctionKey(GUI::FK_F2)->IsEnabled());
    press({GUI::KEY_F1});
    EXPECT_EQ(3, table(list)->GetSelectedId());

    // Opened at entry 4, two steps back, ESC: entry 4 again.
    press({GUI::KEY_F3, GUI::KEY_F2, GUI::KEY_F2});
    EXPECT_EQ("Identifier 2", GBL::TEST::shownValue(8306).value_or("(none)")) << GBL::TEST::screenDump();
    press({GUI::KEY_ESC});
    EXPECT_EQ(3, m_model->m_sSelectedIndex);
    EXPECT_EQ(3, table(list)->GetSelectedId());

    // Format details longer than their line go on in the next one.
    ASSERT_TRUE(table(list)->SetSelectedId(0));
    press({GUI::KEY_F3});
    EXPECT_EQ("1004(1),1005(10),10", GBL::TEST::shownValue(8262, 1).value_or("(none)")) << GBL::TEST::screenDump();
    EXPECT_EQ("33(", GBL::TEST::shownValue(5431).value_or("(none)"));
    press({GUI::KEY_ESC});

    ASSERT_TRUE(table(list)->SetSelectedId(3));
    press({GUI::KEY_F1});
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    EXPECT_EQ(3, m_model->m_sSelectedIndex);
}

// A mountpoint not in the table, or none typed: the first row.
TEST_F(MountpntTest, AnUnknownOrEmptyMountpointSelectsTheFirstRow)
{
    ASSERT_NO_FATAL_FAILURE(loadFromCaster());
    for (const char16_t* typed : {u"", u"NOSUCH", u"bcdef"}) {
        SCOPED_TRACE(UTL::NarrowToUtf8(typed));
        m_model->m_oMountpntText = typed;
        GBL::NtripSrcTableControllerC* list = openList();
        ASSERT_NE(nullptr, table(list));
        EXPECT_EQ(0, table(list)->GetSelectedId());
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// No NTRIP input, or a caster that is not there: no table, and nothing of
// an earlier one is left.
TEST_F(MountpntTest, WithoutACasterThereIsNoTable)
{
    ASSERT_NO_FATAL_FAILURE(loadFromCaster());
    ASSERT_NO_FATAL_FAILURE(stopCaster());
    EXPECT_FALSE(m_model->LoadSourceTable());
    EXPECT_TRUE(m_model->GetEntries().empty());
    EXPECT_EQ("", value(0, Field::MFT_Mountpnt));

    QCF::RtmeInConfigC none;
    ASSERT_EQ(CPI::RC_OK, none.activate(false));
    EXPECT_FALSE(m_model->LoadSourceTable());
}

} // namespace
