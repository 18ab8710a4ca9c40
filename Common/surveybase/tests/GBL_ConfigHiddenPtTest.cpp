// The hidden-point configuration pages on a headless screen over a real
// configuration set: key scripts edit the settings on the main page and the
// device-offset page, and what they stored comes back in a fresh model and
// on the pages opened again.
#include "GBL_ConfigHiddenPt.h"
#include "GblConfigScreenFixture.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "appframe/ABL_FactoryContainer.h"

#include <gtest/gtest.h>


namespace {

using GBL::HiddenPtConfigModelC;

// Drives the hidden-point settings through controller 403 as a user would, by keys, then checks
// the result in the stored configuration. The tests mostly follow one path: put known values in
// the set, open the page, press keys, close with F1, and load a second model. That model shares
// nothing with the page but the stored set, so a value found there must have been saved. The main
// page and the offset page behind F2 edit the same settings, and nothing is checked in storage
// until the main page has closed.
class GblConfigHiddenPtTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // Controller 403 as the measurement screen makes it.
    static GBL::ConfigHiddenPtCtrlC* Open403()
    {
        GUI::ControllerC* made = ABL::ControllerFactoryContainerC::Instance()->CreateController(403);
        auto* page = dynamic_cast<GBL::ConfigHiddenPtCtrlC*>(made);
        EXPECT_NE(page, nullptr);
        OpenScreen(page);
        return page;
    }
    // The caller owns one reference and must call Release. A failed load is reported with EXPECT
    // because gtest's fatal assertions need a function returning void, so the model is returned
    // even then.
    static HiddenPtConfigModelC* LoadedModel()
    {
        auto* model = new HiddenPtConfigModelC;
        model->AddRef();
        EXPECT_TRUE(model->LoadConfigData());
        return model;
    }
};

// The device the current set puts on serial port `port`.
#define PUT_DEVICE_ON_PORT(name, port)                                                                              \
    do {                                                                                                            \
        CCF::ITF::DeviceProxyPtrT device = m_devices->Find(name);                                                   \
        ASSERT_TRUE(device);                                                                                        \
        CCF::PortDeviceConfigC item;                                                                                \
        ASSERT_EQ(CPI::RC_OK, item.get());                                                                          \
        ASSERT_EQ(CPI::RC_OK, item.setDeviceActiveOnPort(device, port));                                            \
        ASSERT_EQ(CPI::RC_OK, item.activate(false));                                                                \
    } while (false)

TEST_F(GblConfigHiddenPtTest, KeyScriptSettingsRoundTripThroughBothPages)
{
    Open403();
    EXPECT_EQ(Screen().title, u"Hidden point settings");
    // Each RIGHT steps the method list by one: from value 0, three steps give 3, chainage and
    // offset. DOWN then moves to the position deviation, ready for typing.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("0.25");
    // ENTER takes the typed number and moves to the next line, so LEFT here switches the heights
    // to Yes. That has to come before the 0.5, which belongs to the height deviation line.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN});
    Type("0.5");
    // The same pattern again: ENTER lands on the device line, LEFT turns it on, DOWN goes to the
    // port, and RIGHT steps it from 1 to 2.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Port"), "2");
    Press({GUI::KEY_F2});
    ASSERT_EQ(Screen().title, u"Device offsets");
    // Two RIGHTs take the height offset kind from 0 to 2, instrument and target height. The three
    // numbers that follow fill instrument height, target height and distance offset in turn, each
    // ENTER moving on one line.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("1.5");
    Press({GUI::KEY_ENTER});
    Type("2");
    Press({GUI::KEY_ENTER});
    Type("0.125");
    // The last ENTER reaches the angle offset line, where one RIGHT gives kind 1, shown later as
    // "Entered". F1 here leaves just the offset page; the main page needs its own F1.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_EQ(Screen().title, u"Hidden point settings") << "back on the main page";
    EXPECT_EQ(Shown("Method"), "Chainage and offset") << "the main page's entries stay";
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the page";

    HiddenPtConfigModelC* stored = LoadedModel();
    EXPECT_EQ(stored->GetMethod(), GBL::HPM_ChainageOffset);
    EXPECT_EQ(stored->GetPosStdDeviation(), 0.25);
    EXPECT_TRUE(stored->IsComputeHeights());
    EXPECT_EQ(stored->GetHgtStdDeviation(), 0.5);
    EXPECT_TRUE(stored->IsUseDevice());
    EXPECT_EQ(stored->GetPort(), 2);
    // Using a device and having one are separate: the switch stays on and port 2 is stored, while
    // the kind is 0 because nothing is connected there.
    EXPECT_EQ(stored->GetDeviceKind(), 0) << "no device on the port";
    EXPECT_EQ(stored->GetHeightOffsetKind(), 2);
    EXPECT_EQ(stored->GetInstrumentHeight(), 1.5);
    EXPECT_EQ(stored->GetTargetHeight(), 2.0);
    EXPECT_EQ(stored->GetDistanceOffset(), 0.125);
    EXPECT_EQ(stored->GetAngleOffsetKind(), 1);
    stored->Release();

    Open403();
    EXPECT_EQ(Shown("Method"), "Chainage and offset");
    // Labels are cut to ten characters, hence "Position s" and "Compute he". The typed 0.25 comes
    // back formatted with three decimals and its unit.
    EXPECT_EQ(Shown("Position s"), "0.250 m");
    EXPECT_EQ(Shown("Compute he"), "Yes");
    EXPECT_EQ(Shown("Height std"), "0.500 m");
    EXPECT_EQ(Shown("Use device"), "Yes");
    EXPECT_EQ(Shown("Port"), "2");
    Press({GUI::KEY_F2});
    EXPECT_EQ(Shown("Height offset"), "Instr. and target height") << "as far as the line shows it";
    EXPECT_EQ(Shown("Instrument"), "1.500 m");
    // The key texts count from zero, so index 1 is F2.
    EXPECT_EQ(Screen().keys[1], u"") << "no second offset page from the offset page";
    EXPECT_EQ(Shown("Target height"), "2.000 m");
    EXPECT_EQ(Shown("Distance offset"), "0.125 m");
    EXPECT_EQ(Shown("Angle offset"), "Entered");
}

TEST_F(GblConfigHiddenPtTest, TheDeviceOnThePortGivesTheDeviceKindAndTheOffsetLines)
{
    // Each row gives the device, the kind expected in storage, and whether the offset page has an
    // angle offset line for it.
    const struct {
        const char16_t* device;
        long kind;
        bool angleLines;
    } cases[] = {
        {u"Laser Ace 300", 4, true},
        {u"Lasko / Lasko4", 1, false},
        {u"Lasko5", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ScreenTest::Utf8(c.device));
        // A macro rather than a helper function, so that a failed ASSERT leaves the test itself
        // and not just the helper.
        PUT_DEVICE_ON_PORT(c.device, 3);
        // Every round starts from the same stored values. Without this the second device would
        // find the switch on and port 3 left by the first, and the same keys would end elsewhere.
        // The angle values 2 and 0.5 are markers for the check on hidden lines below.
        HiddenPtConfigModelC* before = LoadedModel();
        before->SetUseDevice(false);
        before->SetPort(1);
        before->SetAngleOffsetKind(2);
        before->SetAngleOffset(0.5);
        ASSERT_TRUE(before->StoreConfigData());
        before->Release();

        Open403();
        // Three DOWNs reach the device switch because the height deviation line takes no stop
        // while heights are not computed. LEFT turns the device on, and two RIGHTs step the port
        // from 1 to 3.
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT,
               GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
        EXPECT_EQ(Shown("Port"), "3");
        EXPECT_EQ(Shown("Device"), ScreenTest::Utf8(c.device));
        Press({GUI::KEY_F2});
        ASSERT_EQ(Screen().title, u"Device offsets");
        // Shown answers "(no line)" for a label that is not on the screen, so this compares the
        // line's presence with the table.
        EXPECT_EQ(Shown("Angle offset") != "(no line)", c.angleLines);
        Press({GUI::KEY_F1, GUI::KEY_F1});

        HiddenPtConfigModelC* stored = LoadedModel();
        EXPECT_EQ(stored->GetDeviceKind(), c.kind);
        EXPECT_EQ(stored->GetPort(), 3);
        // A line that is not offered must not overwrite its setting: the markers stored before the
        // page opened have to survive the save.
        if (!c.angleLines) {
            EXPECT_EQ(stored->GetAngleOffsetKind(), 2) << "kept";
            EXPECT_EQ(stored->GetAngleOffset(), 0.5) << "kept";
        }
        stored->Release();
    }
}

TEST_F(GblConfigHiddenPtTest, WithoutADeviceTheOffsetKeyIsOffAndNothingOfTheDeviceIsKept)
{
    // Plants a device kind with no device connected, so the 0 expected at the end can come only
    // from the page's save.
    HiddenPtConfigModelC* before = LoadedModel();
    before->SetUseDevice(true);
    before->SetDeviceKind(4);
    ASSERT_TRUE(before->StoreConfigData());
    before->Release();

    Open403();
    EXPECT_EQ(Shown("Use device"), "Yes");
    EXPECT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp() != nullptr);
    // RIGHT turns the device off before F2 is pressed in the same script, so F2 meets the page
    // already without a device.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F2});
    EXPECT_EQ(Shown("Use device"), "No");
    EXPECT_EQ(Screen().title, u"Hidden point settings") << "F2 does nothing without a device";
    Press({GUI::KEY_F1});

    HiddenPtConfigModelC* stored = LoadedModel();
    EXPECT_FALSE(stored->IsUseDevice());
    EXPECT_EQ(stored->GetDeviceKind(), 0);
    stored->Release();
}

TEST_F(GblConfigHiddenPtTest, ClosingTwiceInOneActivationStoresOnce)
{
    GBL::ConfigHiddenPtCtrlC* page = Open403();
    page->GetConfigModel()->SetTargetHeight(1.0);
    page->OnControllerClosed(GUI::EC_KEY_CONT);
    page->GetConfigModel()->SetTargetHeight(2.0);
    // Marks the model as changed, so the second close cannot be skipped merely for want of
    // changes. The stored 1.0 then shows that the first close alone wrote.
    page->GetConfigModel()->Modified(true);
    page->OnControllerClosed(GUI::EC_KEY_CONT);
    HiddenPtConfigModelC* stored = LoadedModel();
    EXPECT_EQ(stored->GetTargetHeight(), 1.0);
    stored->Release();
}

// The method list names the five methods in the order of their values.
TEST_F(GblConfigHiddenPtTest, MethodListNamesEveryMethod)
{
    Open403();
    const char* const names[] = {"Bearing and distance", "Double bearing", "Double distance", "Chainage and offset",
                                 "Backward bearing & distance"};
    // The name is checked before each RIGHT, so the first round tests the value the page opens
    // with, and the step after the fifth name goes unchecked.
    for (const char* name : names) {
        EXPECT_EQ(Shown("Method"), name);
        Press({GUI::KEY_CURSOR_RIGHT});
    }
}

} // namespace
