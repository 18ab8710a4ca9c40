/*
 * Moves the external-oscillator item of a configuration set to the lines of a page and back. The
 * model copies the item into its members in LoadConfigData, RefreshControls shows them, UpdateData
 * takes the lines back and StoreConfigData writes the item. Edits reach the model only through
 * UpdateData, so it has to run before the store. The oscillator choice decides which of the other
 * lines can be edited, and OnComboBoxChanged applies that after a new choice and after each
 * refresh.
 */
#include "GBL_ConfigExtOscillator.h"

#include "GBL_Assert.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_EXT_OSCILLATOR_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_EXT_OSCILLATOR_TOK_TITLE = 4706;
constexpr unsigned short TOK_OSCILLATOR = 4719;
constexpr unsigned short TOK_SECOND_CHOICE = 4718;
constexpr unsigned short TOK_HEADING = 4717;
constexpr unsigned short TOK_MANTISSA = 4716;
constexpr unsigned short TOK_EXPONENT = 4715;
// The items' ids are their places in the list.
constexpr ABL::ChoiceItemsT OSCILLATORS = {{4714, 0}, {4713, 1}, {4712, 2}, {4709, 3}, {4711, 4}, {4710, 5}};
// The chosen id goes unchanged into the item's m_ucValueB: the texts may be reordered, but
// renumbering the ids changes what is stored.
constexpr ABL::ChoiceItemsT SECOND_CHOICES = {{4707, 0}, {4708, 1}};
// The largest mantissa that the "%-1.3e" split can yield, with the same three decimals.
constexpr double MANTISSA_MAX = 9.999;
constexpr long MANTISSA_DECIMALS = 3;
constexpr double EXPONENT_MIN = -31.0;
constexpr double EXPONENT_MAX = -18.0;
constexpr char16_t SET_CONFIGURATION_FAILED[] = u"Set configuration failed";

} // namespace

// ----- model -----

bool ConfigExtOscillatorModelC::LoadConfigData()
{
    QCF::ExtOscillatorConfigC item;
    // A failed read is not reported: the defaults fill all the members instead, so nothing from an
    // earlier load stays in the model.
    if (item.get(GetConfigSetProxy()) != CPI::RC_OK) {
        item.setDefault();
    }
    // m_ucValueA and m_ucValueC have no line on the page; the model carries them so that a store
    // writes back what was read.
    m_ucFirstSetting = item.m_ucValueA;
    m_ucOscillator = item.m_ucExtOscillator;
    m_ucSecondChoice = item.m_ucValueB;
    std::memcpy(m_adCoefficients, item.m_adCoefficients, sizeof m_adCoefficients);
    m_ucLastSetting = item.m_ucValueC;
    return true;
}

bool ConfigExtOscillatorModelC::StoreConfigData()
{
    QCF::ExtOscillatorConfigC item;
    item.m_ucValueA = m_ucFirstSetting;
    item.m_ucExtOscillator = m_ucOscillator;
    item.m_ucValueB = m_ucSecondChoice;
    std::memcpy(item.m_adCoefficients, m_adCoefficients, sizeof m_adCoefficients);
    item.m_ucValueC = m_ucLastSetting;
    return item.activate(GetConfigSetProxy(), true) == CPI::RC_OK;
}

// ----- dialog -----

ConfigExtOscillatorDlgC::ConfigExtOscillatorDlgC(ConfigExtOscillatorModelC* model)
    : m_oscillator(ABL::NewChoiceLine(LINE_OSCILLATOR, TOK_OSCILLATOR, OSCILLATORS)),
      m_secondChoice(ABL::NewChoiceLine(LINE_SECOND_CHOICE, TOK_SECOND_CHOICE, SECOND_CHOICES)),
      m_heading(new GUI::TextCtrlC(StringC(0, TOK_HEADING))),
      m_oscillatorObserver(&ConfigExtOscillatorDlgC::OnComboBoxChanged, this)
{
    SetCaptionTok(CONFIG_EXT_OSCILLATOR_TOK_CAPTION);
    SetTitleTok(CONFIG_EXT_OSCILLATOR_TOK_TITLE);
    (void)AddCtrl(m_oscillator); // a new line with an id of its own: never refused
    (void)AddCtrl(m_secondChoice); // as above
    m_heading->SetId(LINE_HEADING);
    (void)AddCtrl(m_heading); // as above
    for (unsigned i = 0; i < ConfigExtOscillatorModelC::COEFFICIENTS; ++i) {
        // The third pair (i = 2) gets 4 + 2 x 2 = 8 for its mantissa and 9 for its exponent; ids 4
        // to 9 follow the heading's 3 without overlap.
        const long pair = LINE_MANTISSA_0 + 2 * static_cast<long>(i);
        GUI::ComboLineCtrlC* mantissa = ABL::NewValueLine(pair, TOK_MANTISSA, GUI::ComboLineCtrlC::IC_Float,
                                                          -MANTISSA_MAX, MANTISSA_MAX, MANTISSA_DECIMALS);
        StringC label(0, TOK_MANTISSA);
        // One digit only: u'0' + i gives "0" to "2" here and would run past "9" with more than ten
        // coefficients.
        label += StringC(std::u16string(1, static_cast<char16_t>(u'0' + i)));
        mantissa->GetTextCtrl()->SetTextStr(label); // the label numbers the pair
        GUI::ComboLineCtrlC* exponent = ABL::NewValueLine(pair + 1, TOK_EXPONENT, GUI::ComboLineCtrlC::IC_Integer,
                                                          EXPONENT_MIN, EXPONENT_MAX, -1);
        for (GUI::ComboLineCtrlC* line : {mantissa, exponent}) {
            (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
            (void)AddCtrl(line); // as above
        }
        m_mantissa[i] = mantissa;
        m_exponent[i] = exponent;
    }
    m_oscillatorObserver.Attach(m_oscillator->GetComboBoxCtrl()->GetSubject());
    (void)SetModel(model); // a page takes any model
    // Comes last because it needs the lines and the model; with a null model it still sets which
    // lines can be edited.
    RefreshControls();
}

// The observer calls into this dialog, so it leaves the combo box's subject before the members go.
ConfigExtOscillatorDlgC::~ConfigExtOscillatorDlgC() { m_oscillatorObserver.Detach(); }

// Printing does the rounding, so the mantissa stays below 10: 9.9996e-21 prints as "1.000e-20" and
// gives 1.0 and -20.
void ConfigExtOscillatorDlgC::Split2ExpAndMatisse(double value, int& exponent, double& mantissa)
{
    char text[64];
    (void)std::snprintf(text, sizeof text, "%-1.3e", value); // fits: at most "-d.ddde-ddd"
    // Without the blank, "%lf" would read "2.500e-21" as one number and leave nothing for "%d".
    if (char* e = std::strchr(text, 'e')) {
        *e = ' ';
    }
    mantissa = 0.0;
    exponent = 0;
    if (std::sscanf(text, "%lf%d", &mantissa, &exponent) != 2) {
        mantissa = 0.0; // inf or nan: nothing a line can show
        exponent = 0;
    }
}

void ConfigExtOscillatorDlgC::RefreshControls()
{
    if (const ConfigExtOscillatorModelC* model = Model()) {
        ABL::SelectChoice(m_oscillator, model->GetOscillator());
        ABL::SelectChoice(m_secondChoice, model->GetSecondChoice());
        for (unsigned i = 0; i < ConfigExtOscillatorModelC::COEFFICIENTS; ++i) {
            int exponent = 0;
            double mantissa = 0.0;
            Split2ExpAndMatisse(model->GetCoefficient(i), exponent, mantissa);
            m_mantissa[i]->GetValueInputCtrl()->SetValueStd(mantissa);
            m_exponent[i]->GetValueInputCtrl()->SetValueStd(exponent);
        }
    }
    // Called directly so that the editable lines match the choice just shown, whether or not
    // selecting it in code raises the event.
    OnComboBoxChanged(GUI::ComboBoxCtrlC::EV_SELECTED, 0);
    GUI::StandardDialogC::RefreshControls();
}

void ConfigExtOscillatorDlgC::UpdateData()
{
    ConfigExtOscillatorModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    model->SetOscillator(static_cast<uint8_t>(ABL::SelectedChoice(m_oscillator)));
    model->SetSecondChoice(static_cast<uint8_t>(ABL::SelectedChoice(m_secondChoice)));
    for (unsigned i = 0; i < ConfigExtOscillatorModelC::COEFFICIENTS; ++i) {
        // Written whatever the oscillator, so the coefficients outlast a switch to a known one.
        // The lines carry four digits: 1.23456e-20 is shown as 1.235 and -20 and comes back as
        // 1.235e-20.
        model->SetCoefficient(i, m_mantissa[i]->GetValueInputCtrl()->GetValueStd() *
                                     std::pow(10.0, m_exponent[i]->GetValueInputCtrl()->GetValueStd()));
    }
    model->Modified(true);
}

void ConfigExtOscillatorDlgC::OnComboBoxChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED) {
        return;
    }
    // Read from the line and not from the event's data, which lets RefreshControls pass 0. Choice
    // 0 closes all the other lines, 3 opens the second choice, 5 opens the coefficients too.
    const long oscillator = ABL::SelectedChoice(m_oscillator);
    const bool userDefined = oscillator >= USER_DEFINED;
    ABL::SetLineEditable(m_secondChoice, oscillator != 0);
    (void)m_heading->SetCtrlState(userDefined ? GUI::BaseCtrlC::CS_FocusUnable
                                              : GUI::BaseCtrlC::CS_Disabled); // a valid state: never refused
    for (unsigned i = 0; i < ConfigExtOscillatorModelC::COEFFICIENTS; ++i) {
        ABL::SetLineEditable(m_mantissa[i], userDefined);
        ABL::SetLineEditable(m_exponent[i], userDefined);
    }
}

// ----- controller -----

void ConfigExtOscillatorControllerC::OnInitController()
{
    // The base class goes first, so its set-up cannot replace the key set here.
    ABL::ConfigPageScreenC<ConfigExtOscillatorModelC, ConfigExtOscillatorDlgC>::OnInitController();
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT));
}

void ConfigExtOscillatorControllerC::ShowNotStored()
{
    if (GUI::StandardDialogC* page = GetPage()) {
        page->ShowMsgStr(StringC(SET_CONFIGURATION_FAILED));
    }
}

} // namespace GBL
