// The data rates page over a real configuration set: the lines each
// correction format shows, rates read from the stored output entry and
// written back by key scripts, and the values CONT hands to the real-time
// mode page's model.
#include "GBL_ConfigDataRates.h"
#include "GblRealTimePageFixture.h"
#include "appframe/ABL_ConfigScreenKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rtm = GBL::ConfigRealTimeModeModelC;

// Adds one helper to the shared fixture. Each test builds a real-time mode model, opens the page
// on it, drives the page by keys, and then compares two places that must agree: the output entry
// stored in the set and the copy held by the model.
class GblConfigDataRatesTest : public GBL::TEST::RealTimePageFixture {
protected:
    // The model is handed over before the screen opens, because the page takes its format and its
    // rates from it. Nothing here deletes the page; the tests end it through CONT or by destroying
    // the applications.
    GBL::ConfigDataRatesControllerC* OpenRates(Rtm* rtm)
    {
        auto* page = new GBL::ConfigDataRatesControllerC;
        page->SetRtmModel(rtm);
        OpenScreen(page);
        return page;
    }
};

TEST_F(GblConfigDataRatesTest, EachFormatShowsItsLinesInOrder)
{
    const std::vector<std::string> rtcm1_2 = {"Real-time data", "Rate 1", "Rate of type 2", "Type 2 repeat",
                                              "Coordinates"};
    // The version column matters for the RTCM v2.x rows only: with version 3 the "Messages" line
    // comes last, with 1 or 2 it is absent. CMR, for example, is opened with 3 as well and expects
    // no such line.
    const struct {
        Rtm::RealTimeDataT data;
        unsigned char rtcmVersion;
        std::string format;
        std::vector<std::string> labels;
    } rows[] = {
        {Rtm::RTD_Arvena, 3, "Arvena", {"Real-time data", "Data", "Coordinates", "Information"}},
        {Rtm::RTD_Cmr, 3, "CMR", {"Real-time data", "Data", "Coordinates", "Information"}},
        {Rtm::RTD_CmrPlus, 3, "CMR+", {"Real-time data", "Data"}},
        {Rtm::RTD_Rtcm3, 3, "RTCM v3", {"Real-time data", "Data", "Message type", "Coordinates", "Information"}},
        {Rtm::RTD_Rtcm1_2, 2, "RTCM 1,2 (v2.x)", rtcm1_2},
        {Rtm::RTD_Rtcm9_2,
         3,
         "RTCM 9,2 (v2.x)",
         {"Real-time data", "Rate 9", "Satellites per type 9", "Rate of type 2", "Type 2 repeat", "Coordinates",
          "Messages"}},
        {Rtm::RTD_Rtcm18_19, 2, "RTCM 18,19 (v2.x)", {"Real-time data", "Rate 18/19", "Coordinates"}},
        {Rtm::RTD_Rtcm20_21, 3, "RTCM 20,21 (v2.x)", {"Real-time data", "Rate 20/21", "Coordinates", "Messages"}},
        {Rtm::RTD_Rtcm1_2_18_19,
         3,
         "RTCM 1,2,18,19 v2",
         {"Real-time data", "Rate 18/19", "Rate 1", "Rate of type 2", "Type 2 repeat", "Coordinates", "Messages"}},
        {Rtm::RTD_Rtcm1_2_20_21,
         1,
         "RTCM 1,2,20,21 v2",
         {"Real-time data", "Rate 20/21", "Rate 1", "Rate of type 2", "Type 2 repeat", "Coordinates"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        Rtm* rtm = RtmModel(Rtm::RTM_Reference, row.data);
        // Set before the page opens, since the expected lines depend on it.
        rtm->SetRtcmVersion(row.rtcmVersion);
        OpenRates(rtm);
        EXPECT_EQ(Screen().title, u"Data rates");
        // The whole list is compared, so a missing line, an extra line or a changed order fails
        // the row.
        EXPECT_EQ(ShownLabels(), row.labels) << Screen().Dump();
        EXPECT_EQ(Shown("Real-time data"), row.format);
        // This loop never presses CONT, so the page is still open here. It is destroyed and the
        // pending work processed before the next row opens its own.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(GblConfigDataRatesTest, AFormatWithoutRatesShowsItsNameLineOnlyAndContinuingChangesNothing)
{
    // A rover's CMR/CMR+ choice reaches the page through a reference model
    // only as a format the page has no lines for.
    Rtm* rtm = RtmModel(Rtm::RTM_None, Rtm::RTD_None);
    // Copied before the page opens, so that the comparison after CONT covers both opening and
    // continuing.
    const QCF::RtmeOutConfigItemC before = OutputOf(*rtm, 0);
    OpenRates(rtm);
    EXPECT_EQ(ShownLabels(), std::vector<std::string>{"Real-time data"});
    EXPECT_EQ(ValueOf("Real-time data"), "");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    const QCF::RtmeOutConfigItemC after = OutputOf(*rtm, 0);
    // One rate from each format family (CMR, RTCM v2, RTCM v3) stands for the entry.
    EXPECT_EQ(after.m_ulCmrDataRate, before.m_ulCmrDataRate);
    EXPECT_EQ(after.m_ulRtcm2CoordRate, before.m_ulRtcm2CoordRate);
    EXPECT_EQ(after.m_ulRtcm3DataRate, before.m_ulRtcm3DataRate);
}

TEST_F(GblConfigDataRatesTest, RatesAreReadFromTheStoredEntryAndKeysWriteThemIntoTheSetAndTheModel)
{
    // Reference 2 of the set sends RTCM 9,2 at rates of its own.
    QCF::RtmeOutConfigC stored = StoredOutput();
    // Entries are indexed from zero, so reference 2 is entry 1 and two entries are needed.
    stored.m_vecItems.resize(2);
    QCF::RtmeOutConfigItemC& second = stored.m_vecItems[1];
    second.m_ucFormat = QCF::FORMAT_RTCM2;
    second.m_ucRtcm2Message = 2;
    // Rates are stored in milliseconds and shown in seconds: 5000 appears as "5.0s", 60000 as
    // "60s".
    second.m_ulRtcm2Rate1And9 = 5000;
    second.m_ucRtcm2SatsInMsg9 = 7;
    second.m_ulRtcm2Rate2 = 60000;
    second.m_ucRtcm2Rate2Repeat = 4;
    second.m_ulRtcm2CoordRate = 30000;
    ASSERT_EQ(CPI::RC_OK, stored.activate(false));

    // The model starts without mode or data. The reference number is chosen before the mode, so
    // that switching to reference mode picks up entry 1; the assertion on RTD_Rtcm9_2 proves the
    // format came from the set, as the test never passes it in.
    Rtm* rtm = RtmModel(Rtm::RTM_None, Rtm::RTD_None);
    rtm->SetRefNo(Rtm::RN_Reference2);
    rtm->SetRealTimeMode(Rtm::RTM_Reference);
    ASSERT_EQ(rtm->GetRealTimeData(), Rtm::RTD_Rtcm9_2);
    rtm->SetRtcmVersion(2);
    OpenRates(rtm);
    EXPECT_EQ(Shown("Rate 9"), "5.0s");
    EXPECT_EQ(Shown("Satellites per type 9"), "7");
    EXPECT_EQ(Shown("Rate of type 2"), "60s");
    EXPECT_EQ(Shown("Type 2 repeat"), "4");
    EXPECT_EQ(Shown("Coordinates"), "30s");

    // One step up on each line: 6.0 s, 8 satellites, 120 s, 5 repeats, 60 s.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Rate 9"), "6.0s") << Screen().Dump();
    EXPECT_EQ(Shown("Coordinates"), "60s") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the page";

    // Read afresh from the set, not from the object activated above, which still holds the old
    // rates.
    const QCF::RtmeOutConfigItemC set = StoredOutput().m_vecItems.at(1);
    EXPECT_EQ(set.m_ulRtcm2Rate1And9, 6000u);
    EXPECT_EQ(set.m_ucRtcm2SatsInMsg9, 8u);
    EXPECT_EQ(set.m_ulRtcm2Rate2, 120000u);
    EXPECT_EQ(set.m_ucRtcm2Rate2Repeat, 5u);
    EXPECT_EQ(set.m_ulRtcm2CoordRate, 60000u);
    EXPECT_EQ(StoredOutput().m_vecItems.at(0).m_ulRtcm2Rate1And9, 1000u) << "reference 1 as it was";

    // The model keeps an entry of its own, so CONT has to update it as well as the set. Checking
    // just one of the two would miss a page that forgets the other.
    const QCF::RtmeOutConfigItemC model = OutputOf(*rtm, 1);
    EXPECT_EQ(model.m_ulRtcm2Rate1And9, 6000u);
    EXPECT_EQ(model.m_ucRtcm2SatsInMsg9, 8u);
    EXPECT_EQ(model.m_ulRtcm2Rate2, 120000u);
    EXPECT_EQ(model.m_ucRtcm2Rate2Repeat, 5u);
    EXPECT_EQ(model.m_ulRtcm2CoordRate, 60000u);
    EXPECT_TRUE(rtm->IsModified());

    // Opened again, the page shows what it stored.
    OpenRates(rtm);
    EXPECT_EQ(Shown("Rate 9"), "6.0s");
    EXPECT_EQ(Shown("Rate of type 2"), "120s");
}

TEST_F(GblConfigDataRatesTest, ARateTheListDoesNotOfferIsKeptAsStored)
{
    QCF::RtmeOutConfigC stored = StoredOutput();
    stored.m_vecItems.resize(2);
    stored.m_vecItems[0].m_ulCmrDataRate = 700; // not one of the list's rates
    stored.m_vecItems[0].m_ulCmrCoordRate = 15000;
    ASSERT_EQ(CPI::RC_OK, stored.activate(false));

    Rtm* rtm = RtmModel(Rtm::RTM_Reference, Rtm::RTD_Cmr);
    OpenRates(rtm);
    // A stored rate without a matching list entry leaves the line empty, while the coordinate rate
    // beside it is still shown.
    EXPECT_EQ(ValueOf("Data"), "");
    EXPECT_EQ(Shown("Coordinates"), "15s");
    Press({GUI::KEY_F1});
    // CONT must skip a line without a selection. Writing a default or the first list entry would
    // silently replace the 700 ms.
    EXPECT_EQ(StoredOutput().m_vecItems.at(0).m_ulCmrDataRate, 700u) << "no selection is no value";
    EXPECT_EQ(OutputOf(*rtm, 0).m_ulCmrDataRate, 700u);
    EXPECT_EQ(OutputOf(*rtm, 0).m_ulCmrCoordRate, 15000u);
}

// A set whose output cannot be read (when the page opens) or that refuses
// the store (at CONT): CONT says so, the page stays open with the chosen
// rate, and nothing reaches the real-time mode model.
TEST_F(GblConfigDataRatesTest, AnUnreadableOrRefusedOutputIsShownAndThePageStaysOpen)
{
    // A proxy built without a set behind it makes reading and storing fail.
    const CCF::ConfigSetProxyPtrT noSet(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false));
    const std::size_t storedEntries = StoredOutput().m_vecItems.size();
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "unreadable when opened" : "refused at CONT");
        Rtm* rtm = RtmModel(Rtm::RTM_Reference, Rtm::RTD_Rtcm3);
        // Cleared first, so that the flag checked after CONT can only come from the page.
        rtm->Modified(false);
        if (unreadable) {
            rtm->SetConfigSetProxy(noSet);
        }
        OpenRates(rtm);
        // In the second pass the page has already read its rates from the good set, and the proxy
        // is swapped only now, so the failure first appears at CONT. In the first pass the proxy
        // was in place before opening.
        rtm->SetConfigSetProxy(noSet);
        Press({GUI::KEY_CURSOR_RIGHT});
        // Taken after the key press, so the later comparison shows that the failed CONT did not
        // reset the user's choice.
        const std::string chosen = Shown("Data");
        Press({GUI::KEY_F1});
        ASSERT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the page stays";
        EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
        EXPECT_EQ(Shown("Data"), chosen);
        EXPECT_FALSE(rtm->IsModified()) << "nothing handed over";
        EXPECT_EQ(OutputOf(*rtm, 0).m_ulRtcm3DataRate, 1000u);
        // The page stayed open on purpose, so it has to be removed before the next pass.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    EXPECT_EQ(StoredOutput().m_vecItems.size(), storedEntries) << "nothing stored";
}

TEST_F(GblConfigDataRatesTest, TheLinesAreShownButLockedWhileTheSensorIsActivated)
{
    Rtm* rtm = RtmModel(Rtm::RTM_Reference, Rtm::RTD_Rtcm3);
    // Activated before the page opens, so the lines are already locked when the first key arrives.
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    OpenRates(rtm);
    EXPECT_EQ(Shown("Data"), "1.0s");
    // On an unlocked line this key moves to the next rate, so an unchanged "1.0s" shows the lock.
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Data"), "1.0s") << "no line takes a key";
}

} // namespace
