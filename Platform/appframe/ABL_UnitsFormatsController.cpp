/*
 * Runs the units screen: a model is provided before the page is built over it, and F1 takes the
 * page's lines into the model, saves it and closes the screen only if saving succeeded.
 */
#include "appframe/ABL_UnitsFormatsController.h"

#include "appframe/ABL_UnitsFormatsPage.h"
#include "uikit/GUI_Desktop.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_CONT = 6225;

} // namespace

void UnitsFormatsControllerC::OnFirstShow()
{
    // A model handed in beforehand is kept; a new one only fills the gap.
    if (GetModel() == nullptr) {
        static_cast<void>(SetModel(new UnitsFormatsModelC));
    }
    ConfigControllerC::OnFirstShow();
}

void UnitsFormatsControllerC::OnInitController()
{
    m_page = new UnitsFormatsPageC(static_cast<UnitsFormatsModelC*>(GetConfigModelC()));
    AddDialog(PAGE_ID, m_page, true);
    SetActiveDialog(PAGE_ID, true);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void UnitsFormatsControllerC::OnF1Pressed()
{
    m_page->UpdateData();
    if (!SaveChanges(false)) {
        GUI::DesktopC::Instance()->MessageShow(MSG_NOT_STORED);
        return;
    }
    static_cast<void>(Close(GUI::EC_KEY_CONT, false));
}

} // namespace ABL
