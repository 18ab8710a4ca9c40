// The external oscillator page: the split of a coefficient into the
// mantissa and exponent lines held against Python's own "%-1.3e", the lines
// each choice lets the user edit, and what CONT stores in the set the page
// was handed, refusals included.
#include "GBL_ConfigExtOscillator.h"
#include "GblConfigScreenFixture.h"
#include "IndependentTools.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace GblConfigExtOscillatorTests {

// Helpers to read the stored item back and to reach the open page's dialog, for checks on line
// states and values that the screen text does not give.
class ConfigExtOscillatorTest : public GBL::TEST::ConfigScreenFixture {
protected:

    // Without a proxy the current set is read. A failed read is reported by EXPECT, because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    static QCF::ExtOscillatorConfigC Stored(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::ExtOscillatorConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item;
    }
    // Goes from the active application through its single controller to the active dialog. Any
    // step that finds nothing, or another type, ends in nullptr, so callers assert on the result
    // before using it.
    static GBL::ConfigExtOscillatorDlgC* Page()
    {
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(app);
        GUI::ControllerC* screen = single != nullptr ? single->GetSingleController() : nullptr;
        return screen != nullptr ? dynamic_cast<GBL::ConfigExtOscillatorDlgC*>(screen->GetActiveDialog()) : nullptr;
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

// Python's "%-1.3e" of each value, split where the "e" was.
TEST_F(ConfigExtOscillatorTest, TheSplitOfACoefficientIsPythonsFormatting)
{
    // Several values test rounding: -9.9996e-21 rounds up to -1.000e-20, so the exponent must
    // change along with the mantissa. Zero, which has no logarithm, and negative values are
    // included too.
    const double values[] = {1.2345e-20, 1e-21, 1e-20, -9.9996e-21, 9.9995e-19, 5.55555e-31,
                             -1.0e-18,   2.5e-25, 123.456, 0.0,       -7.77e-22,  1.0005e-20};
    std::string program = "import sys\nfor v in [";
    for (const double v : values) {
        char text[64];
        // Seventeen significant digits reproduce a double exactly, so Python formats the same
        // value that the page's function splits.
        std::snprintf(text, sizeof text, "%.17g,", v);
        program += text;
    }
    // Replacing the "e" by a space turns "1.235e-20" into "1.235 -20", which the stream below
    // reads as two numbers.
    program += "]:\n    print(('%-1.3e' % v).replace('e', ' '))\n";
    std::string output;
    ASSERT_TRUE(GblTest::runTool({"/usr/bin/python3", "-c", program}, {}, output)) << "python3 is needed";
    std::istringstream lines(output);
    for (const double v : values) {
        SCOPED_TRACE(v);
        double pythonMantissa = 0.0;
        int pythonExponent = 0;
        ASSERT_TRUE(lines >> pythonMantissa >> pythonExponent);
        // No split can yield a mantissa of 99 and none of the values has that exponent, so an
        // output left unset fails.
        int exponent = 99;
        double mantissa = 99.0;
        GBL::ConfigExtOscillatorDlgC::Split2ExpAndMatisse(v, exponent, mantissa);
        EXPECT_EQ(exponent, pythonExponent);
        EXPECT_DOUBLE_EQ(mantissa, pythonMantissa);
    }
}

TEST_F(ConfigExtOscillatorTest, TheChoiceDecidesWhichLinesCanBeEdited)
{
    using GUI::BaseCtrlC;
    struct CaseT {
        uint8_t oscillator;
        BaseCtrlC::CtrlStateT second, heading, coefficients;
    };
    // Choice 0 disables everything, 1 and 4 open the second choice only, and 5 also opens the
    // coefficients. The heading never becomes editable; with 5 it merely changes to a state that
    // takes no focus.
    const CaseT cases[] = {
        {0, BaseCtrlC::CS_Disabled, BaseCtrlC::CS_Disabled, BaseCtrlC::CS_Disabled},
        {1, BaseCtrlC::CS_ReadWrite, BaseCtrlC::CS_Disabled, BaseCtrlC::CS_Disabled},
        {4, BaseCtrlC::CS_ReadWrite, BaseCtrlC::CS_Disabled, BaseCtrlC::CS_Disabled},
        {5, BaseCtrlC::CS_ReadWrite, BaseCtrlC::CS_FocusUnable, BaseCtrlC::CS_ReadWrite},
    };
    SetSensorType(11); // a receiver with an oscillator input
    for (const CaseT& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.oscillator));
        QCF::ExtOscillatorConfigC item = Stored();
        item.m_ucExtOscillator = c.oscillator;
        // Stored before the page opens, because the page takes its initial choice from the set.
        ASSERT_EQ(CPI::RC_OK, item.activate(true));
        OpenScreen(new GBL::ConfigExtOscillatorControllerC);
        GBL::ConfigExtOscillatorDlgC* page = Page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetCtrlCount(), 9);
        // The lines by their widget ids: 2 the second choice, 3 the heading,
        // 4 to 9 the mantissas and exponents.
        const auto state = [&](long id) {
            const auto* line = dynamic_cast<const BaseCtrlC*>(page->Find(id, true));
            // CS_Selectable is expected by none of the cases, so a missing line fails instead of
            // passing as disabled.
            return line != nullptr ? line->GetCtrlState() : BaseCtrlC::CS_Selectable; // no such line
        };
        EXPECT_EQ(state(GBL::ConfigExtOscillatorDlgC::LINE_SECOND_CHOICE), c.second);
        EXPECT_EQ(state(GBL::ConfigExtOscillatorDlgC::LINE_HEADING), c.heading);
        for (long id = GBL::ConfigExtOscillatorDlgC::LINE_MANTISSA_0; id <= 9; ++id) {
            EXPECT_EQ(state(id), c.coefficients) << "line " << id;
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace GblConfigExtOscillatorTests

namespace GblConfigExtOscillatorTests {

TEST_F(ConfigExtOscillatorTest, ACoefficientShownSplitIsStoredAsShownAfterCont)
{
    SetSensorType(11);
    QCF::ExtOscillatorConfigC item = Stored();
    item.m_ucExtOscillator = 5;
    // One digit more than the page shows: 1.2346 becomes 1.235 at three decimals, so the stored
    // value must change on CONT.
    item.m_adCoefficients[1] = 1.2346e-20;
    ASSERT_EQ(CPI::RC_OK, item.activate(true));
    OpenScreen(new GBL::ConfigExtOscillatorControllerC);
    GBL::ConfigExtOscillatorDlgC* page = Page();
    ASSERT_NE(page, nullptr);
    const auto value = [&](long id) {
        const auto* line = dynamic_cast<const GUI::ComboLineCtrlC*>(page->Find(id, true));
        return line != nullptr ? line->GetValueInputCtrl()->GetValueStd() : -1.0;
    };
    EXPECT_DOUBLE_EQ(value(6), 1.235);
    EXPECT_DOUBLE_EQ(value(7), -20.0);
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    const QCF::ExtOscillatorConfigC stored = Stored();
    EXPECT_EQ(stored.m_ucExtOscillator, 5);
    // The tolerance is far below the 4e-24 between 1.2346e-20 and 1.235e-20, so keeping the
    // unrounded coefficient would fail.
    EXPECT_NEAR(stored.m_adCoefficients[1], 1.235e-20, 1e-32);
    EXPECT_NEAR(stored.m_adCoefficients[0], 1e-21, 1e-33) << "the defaults shown and stored back";
}

// A receiver without an oscillator input refuses any oscillator: the page
// says so and stays open, nothing stored; choosing none then stores.
TEST_F(ConfigExtOscillatorTest, ARefusedOscillatorIsShownAndThePageStaysOpen)
{
    SetSensorType(0);
    OpenScreen(new GBL::ConfigExtOscillatorControllerC);
    EXPECT_EQ(Stored().m_ucExtOscillator, 0) << "no stored item: none";
    // One step right moves from none to the first oscillator, which this sensor type refuses at
    // CONT.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), "Set configuration failed");
    EXPECT_EQ(Stored().m_ucExtOscillator, 0);
    // The page must still be usable after the refusal: one step left returns to none, and the same
    // CONT key now stores and closes.
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Stored().m_ucExtOscillator, 0);
}

TEST_F(ConfigExtOscillatorTest, ThePageEditsTheSetItIsHandedAndSHIFTF6StoresNothing)
{
    SetSensorType(11);
    const CCF::ConfigSetProxyPtrT other = OtherSet("other.xfg");
    struct CaseT {
        const char* what;
        uint16_t leave;
        uint8_t stored;
    };
    // The order matters, as both cases share one set. Leaving by SHIFT+F6 must keep it at 0, so
    // the CONT case also starts from none and its two steps right give 2.
    const CaseT cases[] = {{"SHIFT+F6", GUI::KEY_F12, 0}, {"CONT", GUI::KEY_F1, 2}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        auto* screen = new GBL::ConfigExtOscillatorControllerC;
        // The proxy goes to the page's model before opening, so that reading and storing both use
        // the other set.
        screen->GetConfigModelC()->SetConfigSetProxy(other);
        OpenScreen(screen);
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, c.leave});
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(Stored(other).m_ucExtOscillator, c.stored);
        EXPECT_EQ(Stored().m_ucExtOscillator, 0) << "the current set untouched";
    }
}

} // namespace GblConfigExtOscillatorTests
