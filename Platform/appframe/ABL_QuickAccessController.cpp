#include "appframe/ABL_QuickAccessController.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_NameEntryPage.h"
#include "appframe/ABL_ShowMessage.h"
#include "Ccf/CCF_InfoConfig.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

// ----- one pass of the wizard -----

ConfigWizardControllerC::ConfigWizardControllerC(ConfigPanelFlowC* flow) : m_flow(flow) {}

ConfigWizardControllerC::~ConfigWizardControllerC() = default;

void ConfigWizardControllerC::OnFirstShow()
{
    GUI::ControllerC::OnFirstShow();
    Open(m_flow->GetFirstPanel(), true);
}

void ConfigWizardControllerC::Open(long id, bool forward)
{
    // A flow without a set answers 0: the wizard ends below.
    const ConfigSetModelC* set = m_flow->GetConfigSetModel();
    while (set != nullptr && id != ConfigPanelFlowC::NO_PANEL && id != 0) {
        GUI::ControllerC* page = ControllerFactoryContainerC::Instance()->CreateController(id);
        if (page == nullptr) {
            GUI::DesktopC::Instance()->MessageShow(MSG_NOT_AVAILABLE);
            id = forward ? m_flow->GetNextPanel() : m_flow->GetPreviousPanel();
            continue;
        }
        if (auto* model = dynamic_cast<ConfigModelC*>(page->GetModel())) {
            model->SetConfigSetProxy(set->GetConfigSetProxy());
        }
        if (!AddController(PAGE_SLOT, page)) {
            delete page; // the slot is taken: the page never showed
            break;
        }
        (void)SetActiveController(PAGE_SLOT, true); // added just above
        return;
    }
    (void)Close(forward ? GUI::EC_KEY_CONT : GUI::EC_KEY_BACK, false); // refused only when closed already
}

void ConfigWizardControllerC::OnActiveControllerClosed(long id, long code)
{
    (void)DestroyController(id); // each page is made again when it is shown again
    if (code == GUI::EC_KEY_CONT) {
        Open(m_flow->GetNextPanel(), true);
    } else if (code == GUI::EC_KEY_BACK) {
        Open(m_flow->GetPreviousPanel(), false);
    } else {
        (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
    }
}

// ----- the set page -----

QuickAccessControllerC::QuickAccessControllerC(ConfigPanelFlowC* flow) : m_flow(flow)
{
    (void)m_flow->SetModel(new ConfigSetModelC); // any model is taken
}

QuickAccessControllerC::~QuickAccessControllerC() = default;

ConfigSetComboBoxCtrlC* QuickAccessControllerC::GetConfigSetBox() const
{
    return m_setLine != nullptr ? dynamic_cast<ConfigSetComboBoxCtrlC*>(m_setLine->GetInputCtrl()) : nullptr;
}

void QuickAccessControllerC::PickInto(ConfigSetModelC* model)
{
    (void)m_pickInto.SetModel(model); // any model is taken
}

void QuickAccessControllerC::OnInitController()
{
    auto* page = new GUI::StandardDialogC;
    page->SetTitleTok(TOK_TITLE);
    m_setLine = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    m_setLine->SetId(LINE_CONFIG_SET);
    m_setLine->SetTextTok(TOK_CONFIG_SET);
    auto* box = new ConfigSetComboBoxCtrlC;
    if (const auto* picked = static_cast<const ConfigSetModelC*>(m_pickInto.GetModel())) {
        (void)box->SetSelectedString(picked->GetSelectedInfoConfig()); // a set gone since: the active one
    }
    (void)m_setLine->SetInputCtrl(box); // not null
    (void)page->AddCtrl(m_setLine); // a new line: never refused
    (void)AddDialog(PAGE_ID, page); // the controller's only page: never refused
    (void)SetActiveDialog(PAGE_ID, true); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_COPY_KEY, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_WIZARD_KEY, FKDef::FLAG_ENABLED, this));
}

void QuickAccessControllerC::OnF1Pressed()
{
    ConfigSetComboBoxCtrlC* box = GetConfigSetBox();
    auto* picked = static_cast<ConfigSetModelC*>(m_pickInto.GetModel());
    const bool done = box != nullptr && (picked != nullptr ? picked->SetSelectedInfoConfig(box->GetSelectedStr())
                                                           : box->SetSelectedConfigSetActive());
    if (!done) {
        GUI::DesktopC::Instance()->MessageShow(MSG_NOT_STORED);
        return; // the page stays open
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void QuickAccessControllerC::OnF2Pressed()
{
    const ConfigSetComboBoxCtrlC* box = GetConfigSetBox();
    if (box == nullptr || box->IsEmpty()) {
        GUI::DesktopC::Instance()->MessageShow(ConfigWizardControllerC::MSG_NOT_AVAILABLE);
        return;
    }
    auto* page = new NameEntryControllerC(TOK_COPY_TITLE, TOK_NAME, CCF::InfoConfigC::TEXT_LENGTH - 1,
                                          [this](const StringC& name) { return CopyChosenSet(name); });
    if (!AddController(COPY_SLOT, page)) {
        delete page;
        return;
    }
    (void)SetActiveController(COPY_SLOT, true); // added just above
}

bool QuickAccessControllerC::CopyChosenSet(const StringC& name)
{
    ConfigSetComboBoxCtrlC* box = GetConfigSetBox();
    const SetCopyT copy =
        box != nullptr ? CopyConfigSetByName(box->GetSelectedStr().View(), name.View()) : SetCopyT::NO_SET;
    switch (copy) {
    case SetCopyT::COPIED:
        m_copied = name;
        return true;
    case SetCopyT::NO_NAME:
        (void)ShowMessage(MsgDefC(MSG_NO_VALUE, 0, StringC(0, TOK_NAME))); // acknowledged: nothing to choose
        return false;
    case SetCopyT::NAME_USED:
        (void)ShowMessage(MsgDefC(MSG_NAME_USED, 0, name)); // acknowledged: nothing to choose
        return false;
    case SetCopyT::NO_SET:
        GUI::DesktopC::Instance()->MessageShow(ConfigWizardControllerC::MSG_NOT_AVAILABLE);
        return false;
    case SetCopyT::FAILED:
        break;
    }
    GUI::DesktopC::Instance()->MessageShow(MSG_NOT_STORED);
    return false;
}

void QuickAccessControllerC::OnF3Pressed()
{
    ConfigSetComboBoxCtrlC* box = GetConfigSetBox();
    const CCF::ConfigSetProxyPtrT set = box != nullptr ? box->GetSelectedConfigSet() : CCF::ConfigSetProxyPtrT();
    ConfigSetModelC* model = m_flow->GetConfigSetModel(); // null when the flow was handed another model
    if (!set || model == nullptr) {
        GUI::DesktopC::Instance()->MessageShow(ConfigWizardControllerC::MSG_NOT_AVAILABLE);
        return;
    }
    model->SetConfigSetProxy(set);
    auto* wizard = new ConfigWizardControllerC(m_flow->Clone());
    if (!AddController(WIZARD_SLOT, wizard)) {
        delete wizard;
        return;
    }
    (void)SetActiveController(WIZARD_SLOT, true); // added just above
}

void QuickAccessControllerC::OnActiveControllerClosed(long id, long code)
{
    (void)DestroyController(id); // the wizard or the name page: made again on their key
    ConfigSetComboBoxCtrlC* box = GetConfigSetBox();
    if (box == nullptr) {
        return;
    }
    (void)box->Reload(); // the pages may have renamed or added sets
    if (id == COPY_SLOT && code == GUI::EC_KEY_CONT) {
        (void)box->SetSelectedString(m_copied); // listed since the copy: found
    }
}

} // namespace ABL
