// The antenna page over the running receiver's antenna list and real
// configuration sets: heights and measurement type round trip through CONT,
// an antenna newly chosen proposes the heights of its mounting, a set in
// reference mode hides the moving height whatever the active set is, and
// the page allows no change while the sensor is activated.
#include "GBL_ConfigAntenna.h"
#include "GblAntennaFixture.h"

#include "GBL_ConfigRealTimeModeModel.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using GBL::ConfigAntennaDlgC;

// Fixture for driving the antenna page by keys alone. A test puts an antenna into a set, opens the
// page on that set, posts keys, and then reads either the lines on the page or the item stored in
// the set. The line helpers all go through m_page, while the key helpers go through the
// presentation loop to whatever page is active.
class GblConfigAntennaTest : public GBL::TEST::AntennaFirmwareTest {
protected:
    void TearDown() override
    {
        // The flag sits in a singleton that outlives the test, so a test that activated the sensor
        // would leave the pages of later tests locked. TearDown also runs after a failed ASSERT,
        // which a reset at the end of the test body would not.
        ABL::SystemStateC::Instance()->SetSensorActivated(false);
        AntennaFirmwareTest::TearDown();
    }

    // The page on the set of `proxy` (empty: the active set), alone.
    GBL::ConfigAntennaControllerC* OpenOn(const CCF::ConfigSetProxyPtrT& proxy)
    {
        auto* page = new GBL::ConfigAntennaControllerC;
        // The set is given to the model before the app becomes active, so that the page comes up
        // with the values of this set.
        page->GetConfigModelC()->SetConfigSetProxy(proxy);
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(page));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        m_page = page;
        return page;
    }
    // Gives null when the page has no such dialog, or when the id is unknown or belongs to a line
    // that is not a combo line. The tests use the result unchecked, so pass only ids of combo
    // lines.
    GUI::ComboLineCtrlC* Line(long id) const
    {
        GUI::BaseDialogC* dialog = m_page->GetDialog(GBL::ConfigAntennaControllerC::PAGE_ID);
        return dialog != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(dialog->Find(id, true)) : nullptr;
    }
    GBL::AntennaComboLineC* AntennaLine() const
    {
        return dynamic_cast<GBL::AntennaComboLineC*>(Line(ConfigAntennaDlgC::LINE_ANTENNA));
    }
    double Value(long id) const { return ABL::ValueOf(Line(id)); }
    static void Press(std::initializer_list<uint16_t> keys)
    {
        // All keys are queued first and then worked off in one go. A state between two keys of one
        // call cannot be checked; split the call where that is needed, as the round trip test
        // does.
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    static void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            // Each char is posted as its own key code, so the text must be plain ASCII.
            GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(*c));
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    // Steps the antenna line (focused when the page opens) to `stored`.
    void ChooseAntenna(const std::u16string& stored)
    {
        // With three stored names the line is compared four times, once before any key and once
        // after each of three steps, which allows for a full turn through the list.
        for (std::size_t step = 0; step <= StoredNames().size(); ++step) {
            if (AntennaLine()->GetAntennaName().Text() == stored) {
                return;
            }
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        // FAIL only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // stop the test as well.
        FAIL() << "the antenna line does not offer " << UTL::NarrowToUtf8(stored.c_str());
    }
    static bool Open() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    // A set of its own named `name`, a reference when `reference`.
    static CCF::ConfigSetProxyPtrT NamedSet(const char* name, bool reference)
    {
        CCF::ConfigSetProxyPtrT proxy = OtherSet();
        CCF::InfoConfigC info;
        info.setFileName(name);
        // The checks here are EXPECT because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(CPI::RC_OK, info.activate(proxy, false));
        GBL::ConfigRealTimeModeModelC realTime;
        realTime.SetConfigSetProxy(proxy);
        // The model is loaded before the mode is set, so that the two items built from it below
        // carry the set's own values with only the mode changed.
        EXPECT_TRUE(realTime.LoadConfigData());
        realTime.SetRealTimeMode(reference ? GBL::ConfigRealTimeModeModelC::RTM_Reference
                                           : GBL::ConfigRealTimeModeModelC::RTM_None);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        realTime.GetConfigData(in, out);
        EXPECT_EQ(CPI::RC_OK, in.activate(proxy, false));
        EXPECT_EQ(CPI::RC_OK, out.activate(proxy, false));
        return proxy;
    }

    // Null until a page is opened, and not cleared when it closes. After CONT, open a page again
    // before reading lines.
    GBL::ConfigAntennaControllerC* m_page = nullptr;
};

TEST_F(GblConfigAntennaTest, HeightsAndMeasurementTypeRoundTripThroughCONT)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Tripod", 1.5f));
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(201));
    GUI::PresentationLoopC::ProcessPending();
    // The page was opened by command and not by OpenOn, so m_page has to be taken from the active
    // app before any line can be read.
    m_page = dynamic_cast<GBL::ConfigAntennaControllerC*>(
        GUI::AppMgntC::Instance()->GetActiveApp()->GetController(GUI::SingleControllerAppC::CONTROLLER_ID));
    ASSERT_NE(m_page, nullptr);
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().title, u"Antenna");
    EXPECT_EQ(AntennaLine()->GetAntennaName().Text(), u"AX30 Tripod");
    EXPECT_TRUE(Line(ConfigAntennaDlgC::LINE_HORIZONTAL_OFFSET)->IsInvisible()) << "vertical heights";
    EXPECT_FALSE(Line(ConfigAntennaDlgC::LINE_VERTICAL_OFFSET)->IsEmpty()) << "the list's offset";

    // Static 1.234 m, slope, moving 0.5 m.
    Press({GUI::KEY_CURSOR_DOWN});
    Type("1.234");
    // ENTER takes the height and moves the focus on to the measurement type, where the right key
    // changes vertical to slope.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT});
    EXPECT_FALSE(Line(ConfigAntennaDlgC::LINE_HORIZONTAL_OFFSET)->IsInvisible()) << "slope heights";
    Press({GUI::KEY_CURSOR_DOWN});
    Type("0.5");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_FALSE(Open()) << "CONT closes the page";

    const QCF::AntennaConfigC stored = Configured();
    EXPECT_EQ(std::u16string(stored.getRoverAntennaName()), u"AX30 Tripod");
    // Compared exactly: the typed text has to arrive in the set as the same float as the literal.
    EXPECT_EQ(stored.getStaticHeight().height, 1.234f);
    EXPECT_FALSE(stored.getStaticHeight().vertical);
    EXPECT_EQ(stored.getMovingHeight().height, 0.5f);
    // Slope was chosen once, yet both heights are stored as not vertical: the one measurement type
    // line covers both.
    EXPECT_FALSE(stored.getMovingHeight().vertical);

    OpenOn({});
    EXPECT_FLOAT_EQ(static_cast<float>(Value(ConfigAntennaDlgC::LINE_STATIC_HEIGHT)), 1.234f);
    EXPECT_FLOAT_EQ(static_cast<float>(Value(ConfigAntennaDlgC::LINE_MOVING_HEIGHT)), 0.5f);
    EXPECT_EQ(ABL::SelectedChoice(Line(ConfigAntennaDlgC::LINE_MEAS_TYPE)), ConfigAntennaDlgC::MT_Slope);
    EXPECT_FALSE(Line(ConfigAntennaDlgC::LINE_HORIZONTAL_OFFSET)->IsInvisible());
}

TEST_F(GblConfigAntennaTest, AnAntennaNewlyChosenProposesTheHeightsOfItsMounting)
{
    // Neither proposal equals the 1.5 configured below, so a height left over from the old antenna
    // cannot pass for a proposed one.
    const struct {
        const char16_t* chosen;
        float proposed;
    } rows[] = {{u"MX52 Pole", 2.0f}, {u"MX52 Pillar", 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(UTL::NarrowToUtf8(row.chosen));
        // Configured anew for each row, because the row before has stored its own antenna and
        // heights.
        ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Tripod", 1.5f));
        OpenOn({});
        ASSERT_NO_FATAL_FAILURE(ChooseAntenna(row.chosen));
        EXPECT_FLOAT_EQ(static_cast<float>(Value(ConfigAntennaDlgC::LINE_STATIC_HEIGHT)), row.proposed);
        EXPECT_FLOAT_EQ(static_cast<float>(Value(ConfigAntennaDlgC::LINE_MOVING_HEIGHT)), row.proposed);
        // The proposal can still be overwritten before CONT.
        Press({GUI::KEY_CURSOR_DOWN});
        Type("1.75");
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        ASSERT_FALSE(Open());
        const QCF::AntennaConfigC stored = Configured();
        EXPECT_EQ(std::u16string(stored.getRoverAntennaName()), row.chosen);
        EXPECT_EQ(stored.getStaticHeight().height, 1.75f);
        // Only the static height was typed over. For the pole 1.75 is stored beside a moving
        // height of 2.0, for the pillar beside 0.0.
        EXPECT_EQ(stored.getMovingHeight().height, row.proposed);
    }
}

TEST_F(GblConfigAntennaTest, TheSetBeingEditedDecidesWhetherTheMovingHeightIsShown)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Pole", 1.5f));
    const CCF::ConfigSetProxyPtrT reference = NamedSet("reference", true);
    const CCF::ConfigSetProxyPtrT rover = NamedSet("none", false);
    QCF::AntennaConfigC item = Configured(reference);
    // 0.25 differs from the 1.5 of the active set and from the 1.1 typed later, so the check at
    // the end shows where the stored value came from.
    item.setMovingHeight({0.25f, true});
    ASSERT_EQ(CPI::RC_OK, item.activate(reference, false));

    OpenOn(rover);
    EXPECT_FALSE(Line(ConfigAntennaDlgC::LINE_MOVING_HEIGHT)->IsInvisible()) << "a set without real time";
    // Leaves the page without CONT, so that the next one opens with no other app active.
    Press({GUI::KEY_SHIFT, GUI::KEY_F6});
    ASSERT_FALSE(Open());

    OpenOn(reference);
    EXPECT_TRUE(Line(ConfigAntennaDlgC::LINE_MOVING_HEIGHT)->IsInvisible()) << "the edited set is a reference";
    Press({GUI::KEY_CURSOR_DOWN});
    Type("1.1");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_FALSE(Open());
    const QCF::AntennaConfigC stored = Configured(reference);
    EXPECT_EQ(stored.getStaticHeight().height, 1.1f);
    EXPECT_EQ(stored.getMovingHeight().height, 0.25f) << "the hidden height is stored as read";
    EXPECT_EQ(Configured().getStaticHeight().height, 1.5f) << "the active set is untouched";
}

TEST_F(GblConfigAntennaTest, WhileTheSensorIsActivatedNothingCanBeChanged)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Pole", 1.5f));
    // Set before the page opens, so this covers a page opened while activated, not one already
    // open when the state changes.
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    OpenOn({});
    for (long id : {ConfigAntennaDlgC::LINE_ANTENNA, ConfigAntennaDlgC::LINE_STATIC_HEIGHT,
                    ConfigAntennaDlgC::LINE_VERTICAL_OFFSET, ConfigAntennaDlgC::LINE_MEAS_TYPE,
                    ConfigAntennaDlgC::LINE_HORIZONTAL_OFFSET, ConfigAntennaDlgC::LINE_MOVING_HEIGHT}) {
        EXPECT_EQ(Line(id)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled) << "line " << id;
    }
    EXPECT_FLOAT_EQ(static_cast<float>(Value(ConfigAntennaDlgC::LINE_STATIC_HEIGHT)), 1.5f) << "the values are shown";
    // On an unlocked page the first right key would step to another antenna and CONT would store
    // it. The set is compared afterwards, so the test holds whether or not CONT closes the page.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    const QCF::AntennaConfigC stored = Configured();
    EXPECT_EQ(std::u16string(stored.getRoverAntennaName()), u"AX30 Pole");
    EXPECT_EQ(stored.getStaticHeight().height, 1.5f);
    EXPECT_TRUE(stored.getStaticHeight().vertical);
}

TEST_F(GblConfigAntennaTest, ARefusedStoreIsShownAndThePageStaysOpen)
{
    // A proxy without sets: the configurator refuses to activate into it.
    OpenOn(CCF::ConfigSetProxyPtrT(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false)));
    Press({GUI::KEY_CURSOR_DOWN});
    Type("1.25");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_TRUE(Open()) << "a refused store does not close the page";
    // Compared with the text behind the message id, so a reworded message does not break the test.
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
    EXPECT_FLOAT_EQ(static_cast<float>(Value(ConfigAntennaDlgC::LINE_STATIC_HEIGHT)), 1.25f) << "the entry stays";
}

} // namespace
