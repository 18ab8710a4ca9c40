/*
 * Frames a line or arc calculation: it holds the pages, makes an application record for each run
 * and takes control back when a child screen closes. The input page and the map meet in one model:
 * typed lines are taken into it, a pick on the map changes it, and the input page is shown again
 * from it. A store needs the activation first, which sets the model's application reference.
 * Derived screens supply the calculation, the record's contents and the storing of settings. A
 * page that could not be added leaves its pointer null, so the methods test it before use.
 */
#include "COG_ElementCalcs.h"

#include "COG_ConfigController.h"
#include "COG_ConfigModel.h"
#include "COG_ElementInput.h"
#include "COG_ElementMapView.h"
#include "COG_RunRecord.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"

namespace COG {

ElementCalcsControllerC::ElementCalcsControllerC(const ScreenT& screen) : m_screen(screen)
{
    SetTxtApplicationId(TXT::APP);
}

void ElementCalcsControllerC::AddPages(ElementModelC* model, ElementInputControllerC* input, unsigned short inputTab,
                                       ElementMapViewC* map, unsigned short mapTab)
{
    if (!AddPage(input, inputTab)) {
        // The map has not been handed to the screen yet, so it is deleted here along with the
        // refused input page; both pointers stay null.
        delete input;
        delete map;
        return;
    }
    m_inputPage = input;
    (void)map->SetModel(model); // a map takes the screen's model
    if (!AddPage(map, mapTab)) {
        // The screen goes on with the input page alone; OnTabChange then does nothing beyond the
        // base class's work.
        delete map;
        return;
    }
    m_mapPage = map;
}

bool ElementCalcsControllerC::CreateApplicationRecord()
{
    ElementModelC* model = GetElementModel();
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    // InitRecord is virtual, so the callback lets the derived screen fill the new record while
    // CreateRunRecord works on it. The result replaces the previous run's reference, also when it
    // is null.
    model->m_oApplicationRef =
        CreateRunRecord(m_screen.type, *model->GetConfigModel(),
                        [this](ODM::DbApplicationC& application) { InitRecord(application); }, m_screen.logSource);
    return !model->m_oApplicationRef.IsNull();
}

void ElementCalcsControllerC::OnControllerActivated()
{
    SetTitleTok(TXT::APP, m_screen.title);
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, TXT::CONF, FKDef::FLAG_ENABLED, this));
    (void)CreateApplicationRecord(); // none: a store is refused with its message
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void ElementCalcsControllerC::OnControllerClosed(long code)
{
    // Lines typed but not yet taken must reach the model before StoreConfigData runs.
    if (m_inputPage != nullptr) {
        m_inputPage->TakeLines();
    }
    (void)StoreConfigData(); // kept when the set can be written
    GUI::TabbedControllerC::OnControllerClosed(code);
}

void ElementCalcsControllerC::ShowError(unsigned long message) const
{
    (void)ABL::ShowMessage(ABL::MsgDefC(message, TXT::APP)); // a notice
    if (m_inputPage != nullptr && GetElementModel() != nullptr) {
        m_inputPage->MoveFocusTo(GetElementModel()->m_lActiveControl);
    }
}

void ElementCalcsControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    GUI::TabbedControllerC::OnTabChange(newIndex, oldIndex);
    ElementModelC* model = GetElementModel();
    if (m_inputPage == nullptr || m_mapPage == nullptr || model == nullptr) {
        return;
    }
    if (newIndex == TAB_MAP) {
        // Noted before the calculation, so that nothing it does to the focus changes which line
        // the map makes active.
        const long focus = m_inputPage->FocusedLine();
        (void)CalculateForMap(); // the map draws what could be computed
        m_mapPage->SetActiveControl(focus);
        m_mapPage->OnMapActivated();
    } else if (newIndex == TAB_INPUT && oldIndex == TAB_MAP) {
        // Picks on the map changed only the model, so the lines are filled from it again.
        m_inputPage->ShowModel();
    }
}

void ElementCalcsControllerC::OnSHF2Pressed()
{
    ElementModelC* model = GetElementModel();
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr) {
        if (model->GetConfigModel() == nullptr) {
            model->SetConfigModel(new ConfigModelC);
        }
        auto* config = new ConfigControllerC(model->GetConfigModel());
        if (!AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
            return;
        }
    }
    // Present just above; the settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void ElementCalcsControllerC::OnActiveControllerClosed(long id, long code)
{
    ElementModelC* model = GetElementModel();
    if (id != CONFIG_CONTROLLER_ID && id != m_screen.resultId && id != SEGMENTATION_ID) {
        GUI::TabbedControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    (void)DestroyController(id); // the child that closed: present
    // Quit leaves before the input page is activated or a new record made.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    (void)SetActiveController(INPUT_PAGE_ID, true); // the input page: present
    if (id == CONFIG_CONTROLLER_ID) {
        // Only a confirmed change of settings relabels the distances. The return below keeps the
        // run's present record.
        if (code == GUI::EC_KEY_CONT && m_inputPage != nullptr) {
            m_inputPage->RelabelDistances();
        }
        return;
    }
    model->m_lActiveControl = ElementInputControllerC::START_LINE;
    if (id == m_screen.resultId && code == GUI::EC_KEY_CONT) {
        model->SetResultsStored(true);
        if (GUI::BaseDialogC* page = m_inputPage != nullptr ? m_inputPage->GetActiveDialog() : nullptr) {
            page->ShowMsgStr(StringC(TXT::APP, m_screen.stored));
        }
    }
    // Reached after the result screen or the segmentation closes with any code but quit, so going
    // back without a store also gets a new record.
    OnControllerActivated(); // a new record for the next calculation
}

} // namespace COG
