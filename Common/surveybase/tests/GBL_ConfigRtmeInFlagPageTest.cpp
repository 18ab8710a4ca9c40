// The RTK prediction and height filter pages over real configuration sets:
// each switches its own bit of the correction input's flags in the set and
// in the real-time mode page's model, leaves the other bit alone, and
// stores nothing into the model when nothing changed.
#include "GBL_ConfigHeightFilter.h"
#include "GBL_ConfigRTKPrediction.h"
#include "GblRealTimePageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Rtm = GBL::ConfigRealTimeModeModelC;

// Each row holds what sets one page apart from the other: how to make it, its texts and its mask
// in the engine flags. The tests loop over the rows and run the same steps on both pages. A pass
// stores starting flags in the set, builds a real-time mode model, opens the page over that model
// and drives it by keys. Then it compares the stored item with the model. The flags are stored
// before the model is built, and a page must be gone before the next row opens its own.
struct FlagPageRowT {
    const char* name;
    std::function<GBL::ConfigRtmeInFlagControllerC*()> make;
    const char16_t* title;
    const char* label;
    uint8_t bit;
};

class GblRtmeInFlagPageTest : public GBL::TEST::RealTimePageFixture {
protected:
    // The order matters: the test of the default flags pairs these rows by position with its
    // expected values.
    static std::vector<FlagPageRowT> Pages()
    {
        return {{"prediction", [] { return new GBL::ConfigRTKPredictionControllerC; }, u"Real-time prediction",
                 "Use prediction", 0x01},
                {"height filter", [] { return new GBL::ConfigHeightFilterControllerC; }, u"Height filter",
                 "Use height filter", 0x02}};
    }
    // The model is set before the screen opens, so the page has it when it first shows its line.
    GBL::ConfigRtmeInFlagControllerC* Open(const FlagPageRowT& page, Rtm* rtm)
    {
        GBL::ConfigRtmeInFlagControllerC* controller = page.make();
        controller->SetRtmModel(rtm);
        OpenScreen(controller);
        return controller;
    }
    // The item is built afresh, so no flag of an earlier pass carries over into the next one.
    static void StoreFlags(uint8_t flags)
    {
        QCF::RtmeInConfigC in;
        in.m_vecItems.resize(1);
        in.m_vecItems[0].m_ucEngineFlags = flags;
        ASSERT_EQ(CPI::RC_OK, in.activate(false));
    }
    static void Close()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        // Works off what closing has queued before the next page opens.
        GUI::PresentationLoopC::ProcessPending();
    }
};

TEST_F(GblRtmeInFlagPageTest, ASetWithoutInputShowsTheDefaultFlags)
{
    // The input item's default flags: prediction on, height filter off.
    const char* expected[] = {"Yes", "No"};
    int index = 0;
    for (const FlagPageRowT& page : Pages()) {
        SCOPED_TRACE(page.name);
        Open(page, RtmModel(Rtm::RTM_Rover, Rtm::RTD_Arvena));
        EXPECT_EQ(Screen().title, page.title);
        EXPECT_EQ(ValueOf(page.label), expected[index++]);
        Close();
    }
}

TEST_F(GblRtmeInFlagPageTest, EachPageSwitchesItsOwnBitOnlyInTheSetAndTheModel)
{
    // Both bits start from each state; the page switches its bit to the
    // other value and the other bit stays as it was.
    for (const FlagPageRowT& page : Pages()) {
        for (uint8_t start : {0x00, 0x01, 0x02, 0x03}) {
            SCOPED_TRACE(std::string(page.name) + " from " + std::to_string(start));
            // The start values 0x00 to 0x03 are thus stored as 0x80 to 0x83.
            StoreFlags(start | 0x80); // a bit nobody edits
            Rtm* rtm = RtmModel(Rtm::RTM_Rover, Rtm::RTD_Arvena);
            Open(page, rtm);
            const bool wasOn = (start & page.bit) != 0;
            EXPECT_EQ(ValueOf(page.label), wasOn ? "Yes" : "No");
            Press({GUI::KEY_CURSOR_RIGHT});
            EXPECT_EQ(ValueOf(page.label), wasOn ? "No" : "Yes");
            Press({GUI::KEY_F1});
            EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the page";
            // For the height filter from 0x03: 0x03 ^ 0x02 = 0x01, and with the unedited bit 0x81.
            const uint8_t switched = static_cast<uint8_t>((start ^ page.bit) | 0x80);
            // The whole byte is compared, so a page that rebuilt the flags from the two known bits
            // would fail here.
            EXPECT_EQ(StoredInput().m_vecItems.at(0).m_ucEngineFlags, switched);
            // In the model only the two bits the pages edit are compared.
            EXPECT_EQ(InputOf(*rtm).m_ucEngineFlags & 0x03, switched & 0x03);
            EXPECT_TRUE(rtm->IsModified());
        }
    }
}

TEST_F(GblRtmeInFlagPageTest, ContinuingWithoutAChangeLeavesTheModelUntouched)
{
    for (const FlagPageRowT& page : Pages()) {
        SCOPED_TRACE(page.name);
        StoreFlags(0x01);
        Rtm* rtm = RtmModel(Rtm::RTM_Rover, Rtm::RTD_Arvena);
        // The set now has prediction on and the model has it off. A page that wrote its value
        // anyway would change the stored 0x01, and one that reloaded the set would undo the 0x00
        // in the model.
        rtm->SetPredictionUsed(false); // edited on the page before, not stored yet
        // Clears the mark after the edit, so a mark found at the end comes from the page.
        rtm->Modified(false);
        Open(page, rtm);
        Press({GUI::KEY_F1});
        EXPECT_FALSE(rtm->IsModified());
        EXPECT_EQ(InputOf(*rtm).m_ucEngineFlags, 0x00) << "the page's edit stays";
        EXPECT_EQ(StoredInput().m_vecItems.at(0).m_ucEngineFlags, 0x01);
    }
}

TEST_F(GblRtmeInFlagPageTest, ASetThatIsNotTheActiveOneGetsTheFlagAlone)
{
    const CCF::ConfigSetProxyPtrT other = OtherSet("Other");
    for (const FlagPageRowT& page : Pages()) {
        SCOPED_TRACE(page.name);
        StoreFlags(0x00);
        auto* rtm = new Rtm;
        // The test's own reference keeps the model until the Release at the end of the pass, after
        // CONT has closed the page.
        rtm->AddRef();
        // The proxy goes in before LoadConfigData, so that the load reads the other set.
        rtm->SetConfigSetProxy(other);
        ASSERT_TRUE(rtm->LoadConfigData());
        rtm->SetRealTimeMode(Rtm::RTM_Rover);
        Open(page, rtm);
        const bool wasOn = page.bit == 0x01; // the other set has no input: its defaults
        EXPECT_EQ(ValueOf(page.label), wasOn ? "Yes" : "No");
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
        QCF::RtmeInConfigC stored;
        ASSERT_EQ(CPI::RC_OK, stored.get(other));
        ASSERT_EQ(stored.m_vecItems.size(), 1u);
        // Prediction goes from its default on to 0, the height filter from its default off to
        // 0x02.
        EXPECT_EQ(stored.m_vecItems[0].m_ucEngineFlags & page.bit, wasOn ? 0 : page.bit);
        EXPECT_EQ(StoredInput().m_vecItems.at(0).m_ucEngineFlags, 0x00) << "the active set as it was";
        rtm->Release();
        // Puts a default input back, so the second page also starts from the default flags that
        // wasOn counts on.
        QCF::RtmeInConfigC reset;
        ASSERT_EQ(CPI::RC_OK, reset.activate(other, false));
    }
}

TEST_F(GblRtmeInFlagPageTest, TheLineIsLockedWhileTheSensorIsActivatedAndContinuingStoresTheValueAsItWas)
{
    for (const FlagPageRowT& page : Pages()) {
        SCOPED_TRACE(page.name);
        // Starts with the page's bit on, so a key that got through would show as "No".
        StoreFlags(page.bit);
        Rtm* rtm = RtmModel(Rtm::RTM_Rover, Rtm::RTD_Arvena);
        ABL::SystemStateC::Instance()->SetSensorActivated(true);
        Open(page, rtm);
        Press({GUI::KEY_CURSOR_RIGHT});
        EXPECT_EQ(ValueOf(page.label), "Yes") << "the line takes no key";
        Press({GUI::KEY_F1});
        EXPECT_EQ(StoredInput().m_vecItems.at(0).m_ucEngineFlags, page.bit);
        EXPECT_FALSE(rtm->IsModified());
        // The state is a singleton's and outlives the page, so it is cleared before the next pass
        // stores its flags.
        ABL::SystemStateC::Instance()->SetSensorActivated(false);
    }
}

} // namespace
