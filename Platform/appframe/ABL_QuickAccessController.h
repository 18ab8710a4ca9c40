#pragma once
// The choice of a configuration set with its wizard: a page with the set
// line; CONT makes the chosen set the active one, F3 walks the wizard's
// pages for the chosen set. The configuration-set management application
// (ABL_ConfigManagementApp.h) shows the same page.
//
// Decisions of this stand-in:
// - The wizard opens each page the flow names by its controller id through
//   the controller factory, bound to the chosen set when the page's model is
//   a configuration model. A page closed with CONT goes on to the next page,
//   one closed with ESC (back) to the previous one; QUIT ends the wizard.
//   Past the last page or before the first the wizard ends and the set page
//   shows again.
// - An id no factory makes is reported on the message line ("Screen not
//   available") and the wizard goes on in the same direction.
// - An activation the configurator refuses is reported on the message line
//   and the page stays open.
// - A page that picks into a model (PickInto; the management application's
//   combo-box mode) first stands on the model's chosen set; CONT hands the
//   set chosen on the page to the model and closes, activating nothing.
// - F2 copies the chosen set: the name page (ABL_NameEntryPage.h) asks the
//   copy's name; an empty name or one a set has already is refused there
//   with the reason and the name stays to be mended. The copy holds the
//   chosen set's items and records; the set page then stands on it.
#include "appframe/ABL_ConfigPanelFlow.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"

#include <memory>

namespace ABL {

class ConfigSetComboBoxCtrlC;

// Runs one pass of the wizard as a controller; closes with EC_KEY_CONT past
// the last page, EC_KEY_BACK before the first, EC_KEY_QUIT when a page quit.
class ConfigWizardControllerC : public GUI::ControllerC {
public:
    static constexpr long PAGE_SLOT = 1;
    static constexpr unsigned short MSG_NOT_AVAILABLE = 470;

    // Takes the flow; its model is the set worked on.
    explicit ConfigWizardControllerC(ConfigPanelFlowC* flow);
    ~ConfigWizardControllerC() override;

    void OnFirstShow() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    // Opens the page `id` or the next one that can be made in `forward`
    // direction; ends the wizard at either end.
    void Open(long id, bool forward);

    std::unique_ptr<ConfigPanelFlowC> m_flow;
};

class QuickAccessControllerC : public GUI::ControllerC {
public:
    static constexpr long PAGE_ID = 1;
    static constexpr long WIZARD_SLOT = 1;
    static constexpr long COPY_SLOT = 2;
    static constexpr long LINE_CONFIG_SET = 1;
    static constexpr unsigned short TOK_TITLE = 5903;
    static constexpr unsigned short TOK_WIZARD_KEY = 6365;
    static constexpr unsigned short TOK_CONFIG_SET = 5259;
    static constexpr unsigned short TOK_COPY_KEY = 5908;
    static constexpr unsigned short TOK_COPY_TITLE = 4860;
    static constexpr unsigned short TOK_NAME = 5540;

    // Takes the flow, which gets a configuration-set model of its own.
    explicit QuickAccessControllerC(ConfigPanelFlowC* flow);
    ~QuickAccessControllerC() override;

    ConfigPanelFlowC* GetFlow() const { return m_flow.get(); }
    ConfigSetComboBoxCtrlC* GetConfigSetBox() const;
    // CONT picks the chosen set into `model` (held until the page goes).
    void PickInto(ConfigSetModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    // Copies the chosen set under `name`; false, having said why, when not.
    bool CopyChosenSet(const StringC& name);

    std::unique_ptr<ConfigPanelFlowC> m_flow;
    GUI::ComboLineCtrlC* m_setLine = nullptr;
    GUI::ModelHandlerC m_pickInto;
    StringC m_copied; // the name of the copy made last
};

} // namespace ABL
