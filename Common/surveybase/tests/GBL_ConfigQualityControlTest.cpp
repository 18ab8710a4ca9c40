// The quality control page on a headless screen over real configuration
// sets: key scripts edit the CQ check and the DOP limit, what CONT stored
// comes back from the set's archive and position item, and what the
// measuring check reads stays the active set's.
#include "GBL_ConfigQualityControl.h"
#include "GblConfigScreenFixture.h"
#include "LinkFirmwareFixture.h"

#include "GBL_ConfigRealTimeModeModel.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_FactoryContainer.h"

#include <gtest/gtest.h>

namespace {

using GBL::ConfigC;
using GBL::QualityControlDialogC;

// The page's values come from two places: the CQ check and its maximum from ConfigC, the DOP kind,
// limit and position switch from the set's position item. This struct brings them together for
// comparison.
struct StoredQualityT {
    ConfigC::CQControlT cqControl;
    double cqMaximum;
    // 0 is none, 1 PDOP, 2 GDOP and 3 HDOP. The page's line offers them in another order: its
    // first step right from none is GDOP, which is stored as 2.
    uint8_t dopKind;
    float dopLimit;
    bool positionSwitch;
};

// An empty proxy reads the active set. Loading goes through the shared ConfigC instance, which
// afterwards holds the values of the set that was read, so the order of calls matters where a test
// also looks at the instance.
StoredQualityT storedQuality(CCF::ConfigSetProxyPtrT proxy)
{
    StoredQualityT stored{};
    ConfigC* config = ConfigC::Instance();
    EXPECT_TRUE(config->Load(proxy));
    stored.cqControl = config->GetCQControl();
    stored.cqMaximum = config->GetCQMaximum();
    QCF::PositionConfigC position;
    EXPECT_EQ(position.get(proxy), CPI::RC_OK);
    stored.dopKind = position.getEngineMode();
    stored.dopLimit = position.getModeThreshold();
    stored.positionSwitch = position.getEngineFlag();
    return stored;
}

void storeQuality(CCF::ConfigSetProxyPtrT proxy, const StoredQualityT& values)
{
    // The values pass through the shared instance before Store writes them, so the instance is
    // left holding them too. Tests that need the page to load for itself call ConfigC::Cleanup
    // afterwards.
    ConfigC* config = ConfigC::Instance();
    config->SetCQControl(values.cqControl);
    config->SetCQMaximum(values.cqMaximum);
    ASSERT_TRUE(config->Store(proxy));
    QCF::PositionConfigC position;
    // The item is read before three of its fields are set, so that activating it writes the other
    // fields back as they were.
    ASSERT_EQ(position.get(proxy), CPI::RC_OK);
    position.setEngineMode(values.dopKind);
    position.setModeThreshold(values.dopLimit);
    position.setEngineFlag(values.positionSwitch);
    ASSERT_EQ(position.activate(proxy, false), CPI::RC_OK);
}

GUI::ComboLineCtrlC* qualityLine(GBL::QualityControlControllerC* page, long id)
{
    // Gives null when the page has no such dialog or the control is not a combo line.
    GUI::BaseDialogC* dialog = page->GetDialog(GBL::QualityControlControllerC::PAGE_ID);
    return dialog != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(dialog->Find(id, true)) : nullptr;
}

class GblConfigQualityControlTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void TearDown() override
    {
        // The screen goes first, while pages may still use the ConfigC instance. The instance is
        // then dropped, so that the next test does not start with values loaded by this one.
        ConfigScreenFixture::TearDown();
        ConfigC::Cleanup();
    }

    // The page on the set of `proxy` (empty: the active set), alone.
    static GBL::QualityControlControllerC* OpenOn(const CCF::ConfigSetProxyPtrT& proxy)
    {
        auto* page = new GBL::QualityControlControllerC;
        // The set must be named before the screen opens, because opening loads the page.
        page->GetConfigModelC()->SetConfigSetProxy(proxy);
        OpenScreen(page);
        return page;
    }
    static bool Open() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

TEST_F(GblConfigQualityControlTest, CommandOpensThePageAndCONTStoresTheEditsIntoTheActiveSet)
{
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(223));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Screen().title, u"Quality control");
    EXPECT_EQ(Shown("CQ control"), "None");
    EXPECT_EQ(Shown("DOP limit"), "None");
    EXPECT_EQ(Shown("Position"), "Yes");

    // CQ: height, 0.123 m; DOP: HDOP (the third item after none), 6; switch no.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("0.123");
    // ENTER ends the entry and also moves to the next line, so the three steps right already act
    // on the DOP kind without a cursor down between them. The same holds for the last step right,
    // which turns the position switch to no.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    Type("6");
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("CQ control"), "Height");
    EXPECT_EQ(Shown("DOP limit"), "HDOP");
    Press({GUI::KEY_F1});
    EXPECT_FALSE(Open()) << "CONT closes the page";

    const StoredQualityT stored = storedQuality({});
    EXPECT_EQ(stored.cqControl, ConfigC::CQ_Height);
    EXPECT_DOUBLE_EQ(stored.cqMaximum, 0.123);
    EXPECT_EQ(stored.dopKind, 3);
    // 6 and, in a later test, 4.5 have exact float values, so they can be compared for equality.
    EXPECT_EQ(stored.dopLimit, 6.0f);
    EXPECT_FALSE(stored.positionSwitch);
    ConfigC::CQControlT control{};
    double maximum = 0.0;
    // Asks for the active set's check by its own call, separately from the instance that
    // storedQuality has just loaded.
    ConfigC::GetActiveSetCQ(control, maximum);
    EXPECT_EQ(control, ConfigC::CQ_Height) << "the measuring check reads the active set";
    EXPECT_DOUBLE_EQ(maximum, 0.123);
}

TEST_F(GblConfigQualityControlTest, TheLimitLinesAreEditedOnlyWhileTheirChoiceIsNotNone)
{
    // Both choices start at none, so both limit lines must be disabled when the page opens.
    storeQuality({}, {ConfigC::CQ_Off, 0.05, 0, 20.0f, true});
    GBL::QualityControlControllerC* page = OpenOn({});
    GUI::ComboLineCtrlC* cqMaximum = qualityLine(page, QualityControlDialogC::LINE_CQ_MAXIMUM);
    GUI::ComboLineCtrlC* dopLimit = qualityLine(page, QualityControlDialogC::LINE_DOP_LIMIT);
    ASSERT_NE(cqMaximum, nullptr);
    ASSERT_NE(dopLimit, nullptr);
    EXPECT_EQ(cqMaximum->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(dopLimit->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);

    const struct {
        uint16_t key;
        GUI::BaseCtrlC::CtrlStateT cqMaximum;
        GUI::BaseCtrlC::CtrlStateT dopLimit;
    } steps[] = {
        {GUI::KEY_CURSOR_RIGHT, GUI::BaseCtrlC::CS_ReadWrite, GUI::BaseCtrlC::CS_Disabled}, // CQ position
        {GUI::KEY_CURSOR_LEFT, GUI::BaseCtrlC::CS_Disabled, GUI::BaseCtrlC::CS_Disabled}, // CQ none
        {GUI::KEY_CURSOR_DOWN, GUI::BaseCtrlC::CS_Disabled, GUI::BaseCtrlC::CS_Disabled}, // on the DOP kind
        {GUI::KEY_CURSOR_RIGHT, GUI::BaseCtrlC::CS_Disabled, GUI::BaseCtrlC::CS_ReadWrite}, // GDOP
        {GUI::KEY_CURSOR_LEFT, GUI::BaseCtrlC::CS_Disabled, GUI::BaseCtrlC::CS_Disabled}, // DOP none
    };
    // The steps build on one another. With CQ at none its maximum is disabled, and one cursor down
    // skips that line and lands on the DOP kind.
    for (const auto& step : steps) {
        Press({step.key});
        EXPECT_EQ(cqMaximum->GetCtrlState(), step.cqMaximum) << "after key " << step.key;
        EXPECT_EQ(dopLimit->GetCtrlState(), step.dopLimit) << "after key " << step.key;
    }
}

TEST_F(GblConfigQualityControlTest, ChangingOnlyTheDopLimitStoresTheDopGroupAndNothingElse)
{
    // The values differ from what a fresh set shows, such as CQ none and position switch yes, so a
    // group that was reset instead of kept would be noticed.
    const StoredQualityT before{ConfigC::CQ_PositionAndHeight, 0.5, 1, 8.0f, false};
    storeQuality({}, before);
    OpenOn({});
    EXPECT_EQ(Shown("DOP limit"), "PDOP");
    // CQ is not none here, so its maximum takes the focus as well. It takes three steps down to
    // get from the CQ control over the maximum and the DOP kind to the limit.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("4.5");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_FALSE(Open());

    const StoredQualityT stored = storedQuality({});
    EXPECT_EQ(stored.cqControl, before.cqControl);
    EXPECT_DOUBLE_EQ(stored.cqMaximum, before.cqMaximum);
    EXPECT_EQ(stored.dopKind, before.dopKind) << "written from its line";
    EXPECT_EQ(stored.dopLimit, 4.5f);
    EXPECT_EQ(stored.positionSwitch, before.positionSwitch);
}

TEST_F(GblConfigQualityControlTest, AnotherSetIsEditedWithoutMovingTheActiveSetsCheck)
{
    storeQuality({}, {ConfigC::CQ_Position, 0.02, 0, 20.0f, true});
    const CCF::ConfigSetProxyPtrT other = OtherSet("other");
    storeQuality(other, {ConfigC::CQ_Height, 0.3, 0, 20.0f, true});
    // Storing has left the other set's values in the shared instance. Dropping it makes the page
    // load them from the set itself.
    ConfigC::Cleanup();

    OpenOn(other);
    EXPECT_EQ(Shown("CQ control"), "Height");
    EXPECT_EQ(Shown("CQ maximum"), "0.300 m");
    EXPECT_EQ(ConfigC::Instance()->GetCQControl(), ConfigC::CQ_Height) << "the instance holds the edited set's";
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // position and height
    ASSERT_FALSE(Open());

    // This call loads the other set into the instance, so the active set's check below is read
    // while the instance holds different values. Reading the active set through storedQuality
    // comes last, because it would replace them.
    EXPECT_EQ(storedQuality(other).cqControl, ConfigC::CQ_PositionAndHeight);
    ConfigC::CQControlT control{};
    double maximum = 0.0;
    ConfigC::GetActiveSetCQ(control, maximum);
    EXPECT_EQ(control, ConfigC::CQ_Position) << "the measuring check still reads the active set";
    EXPECT_DOUBLE_EQ(maximum, 0.02);
    EXPECT_EQ(storedQuality({}).cqControl, ConfigC::CQ_Position) << "the active set is untouched";
}

TEST_F(GblConfigQualityControlTest, QuitStoresNothing)
{
    storeQuality({}, {ConfigC::CQ_Off, 0.05, 0, 20.0f, true});
    OpenOn({});
    // The step right changes CQ to position, so there is an edit to lose when SHIFT and F6 quit
    // the page.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_SHIFT, GUI::KEY_F6});
    ASSERT_FALSE(Open());
    EXPECT_EQ(storedQuality({}).cqControl, ConfigC::CQ_Off);
}

TEST_F(GblConfigQualityControlTest, ARefusedStoreIsShownAndThePageStaysOpen)
{
    // A set named into a folder that does not exist: its archive cannot be
    // written.
    OpenOn(OtherSet("no-such-folder/set"));
    // The page opens on this set even though nothing is stored for it, and the step right gives
    // CONT something to write.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_TRUE(Open()) << "a refused store does not close the page";
    EXPECT_EQ(Screen().title, u"Quality control");
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
    EXPECT_EQ(Shown("CQ control"), "Position") << "the entry stays";
}

// With real-time output configured the CQ check shows off and cannot be
// changed; CONT writes back the CQ values the set had.
class GblQualityControlReferenceTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        // This fixture does not build on the screen fixture, so it takes down the applications
        // itself: first the pages, then the ConfigC instance they use, then the base.
        GUI::AppMgntC::Instance()->DestroyAll();
        ConfigC::Cleanup();
        LinkFirmwareTest::TearDown();
    }
};

TEST_F(GblQualityControlReferenceTest, RealTimeOutputShowsTheCheckOffAndKeepsTheStoredValues)
{
    // The check is stored switched on, before real-time output is configured, so the "off" shown
    // later cannot be the stored value.
    storeQuality({}, {ConfigC::CQ_PositionAndHeight, 0.4, 0, 20.0f, true});
    GBL::ConfigRealTimeModeModelC reference;
    ASSERT_TRUE(reference.LoadConfigData());
    // The mode and the port go into the model, and GetConfigData turns them into the input and
    // output items, which are then activated in the active set.
    reference.SetRealTimeMode(GBL::ConfigRealTimeModeModelC::RTM_Reference);
    reference.SetPort(GBL::TEST::LINK_PORT);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    reference.GetConfigData(in, out);
    ASSERT_EQ(in.activate(false), CPI::RC_OK);
    ASSERT_EQ(out.activate(false), CPI::RC_OK);
    // The precondition of the whole test: without configured output the page would treat the CQ
    // check as editable.
    ASSERT_TRUE(QMN::CorvoSystemAccessorC::getCorvoConfigurator()->isRtmeOutConfigured());

    // No proxy is given to the model, so the page works on the active set.
    auto* page = new GBL::QualityControlControllerC;
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(page));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    GUI::ComboLineCtrlC* cqControl = qualityLine(page, QualityControlDialogC::LINE_CQ_CONTROL);
    ASSERT_NE(cqControl, nullptr);
    EXPECT_EQ(ABL::SelectedChoice(cqControl), ConfigC::CQ_Off);
    EXPECT_EQ(cqControl->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(qualityLine(page, QualityControlDialogC::LINE_CQ_MAXIMUM)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);

    // The focus starts on the DOP kind, the first line that takes it.
    GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_RIGHT);
    // Both keys are queued and handled together by the next ProcessPending. The step right changes
    // the DOP kind, so that CONT has a real change to store.
    GUI::PresentationLoopC::PostKey(GUI::KEY_F1);
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    const StoredQualityT stored = storedQuality({});
    // The DOP edit below proves that a store took place, and still the CQ values are the set's own
    // and not the "off" that the disabled line showed.
    EXPECT_EQ(stored.cqControl, ConfigC::CQ_PositionAndHeight);
    EXPECT_DOUBLE_EQ(stored.cqMaximum, 0.4);
    EXPECT_EQ(stored.dopKind, 2) << "GDOP, the first kind after none";
}

} // namespace
