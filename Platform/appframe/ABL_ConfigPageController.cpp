#include "appframe/ABL_ConfigPageController.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_CONT = 6225;

} // namespace

void ConfigPageControllerC::OnFirstShow()
{
    if (GetModel() == nullptr) {
        static_cast<void>(SetModel(CreateModel()));
    }
    ConfigControllerC::OnFirstShow();
}

void ConfigPageControllerC::OnInitController()
{
    m_page = CreatePage(GetConfigModelC());
    AddDialog(PAGE_ID, m_page, true);
    SetActiveDialog(PAGE_ID, true);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfigPageControllerC::OnF1Pressed()
{
    // A value still being typed is taken first; one the line refuses keeps
    // the screen open (the line says why).
    GUI::BaseCtrlC* focus = m_page->GetFocusCtrl();
    if (focus != nullptr && !focus->LeaveFocus()) {
        return;
    }
    m_page->UpdateData();
    if (!SaveChanges(false)) {
        GUI::DesktopC::Instance()->MessageShow(MSG_NOT_STORED);
        return;
    }
    static_cast<void>(Close(GUI::EC_KEY_CONT, false));
}

} // namespace ABL
