/*
 * Shows the model's short or full wizard flag as a choice line and writes it back. RefreshControls
 * takes the flag from the model to the line, UpdateData from the line to the model; without a
 * model of the expected kind neither touches the flag.
 */
#include "appframe/ABL_ConfigWizardModePage.h"

#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace ABL {

namespace {

constexpr long SHORT = 1;
constexpr long FULL = 0;
constexpr ChoiceItemsT WIZARDS = {{ConfigWizardModePageC::TOK_SHORT, SHORT}, {ConfigWizardModePageC::TOK_FULL, FULL}};

} // namespace

ConfigWizardModePageC::ConfigWizardModePageC(ConfigSetModelC* model)
    : m_wizard(NewChoiceLine(LINE_WIZARD, TOK_WIZARD, WIZARDS))
{
    SetTitleTok(TOK_TITLE);
    (void)AddCtrl(m_wizard); // a new line with an id of its own: never refused
    (void)SetModel(model); // a page takes any model
    // Must come after the line is made and the model is set, since it reads one and writes the
    // other.
    RefreshControls();
}

void ConfigWizardModePageC::RefreshControls()
{
    if (const ConfigSetModelC* model = Model()) {
        SelectChoice(m_wizard, model->IsShortWizard() ? SHORT : FULL);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigWizardModePageC::UpdateData()
{
    ConfigSetModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const bool shortWizard = SelectedChoice(m_wizard) == SHORT;
    // An unchanged choice leaves the model unmarked, so merely passing through the page does not
    // count as an edit.
    if (shortWizard != model->IsShortWizard()) {
        model->SetShortWizard(shortWizard);
        model->Modified(true);
    }
}

void ConfigWizardModeControllerC::OnInitController()
{
    ConfigPageScreenC::OnInitController();
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

} // namespace ABL
