#include "appframe/ABL_ConfigPageController.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_Desktop.h"

namespace ABL {

ConfigPageControllerC::ConfigPageControllerC(ConfigModelC* model)
{
    (void)SetModel(model); // a configuration model: never refused
}

void ConfigPageControllerC::OnInitController()
{
    m_page = CreatePage(GetConfigModelC());
    (void)AddDialog(PAGE_ID, m_page, true); // the controller's only page, added once: never refused
    (void)SetActiveDialog(PAGE_ID, true); // added just above: never refused
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfigPageControllerC::ShowNotStored() { GUI::DesktopC::Instance()->MessageShow(MSG_NOT_STORED); }

void ConfigPageControllerC::OnF1Pressed()
{
    m_page->UpdateData();
    if (!ActivatePorts()) {
        ShowNotStored();
        return;
    }
    if (!SaveChanges(false)) {
        PutBackPorts();
        ShowNotStored();
        return;
    }
    static_cast<void>(Close(GUI::EC_KEY_CONT, false));
}

} // namespace ABL
