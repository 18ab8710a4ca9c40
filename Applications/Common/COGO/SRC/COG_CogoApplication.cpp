#include "COG_CogoApplication.h"

#include "COG_CogoModel.h"
#include "COG_ConfigController.h"
#include "COG_Texts.h"

#include "SDI_Position.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SystemState.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace COG {

namespace {

constexpr unsigned short APP_MENU_TITLE = 8;
constexpr unsigned short APP_BEGIN_PANEL_TITLE = 22;
constexpr unsigned short APP_MENU_HELP = 34;
constexpr unsigned long CI_CODES = ABL::BeginPanelControllerC::CI_CODES;

struct MenuRowT {
    unsigned short token;
    long item;
};
constexpr MenuRowT MENU_ROWS[] = {{3, MenuC::ITEM_INVERSE},       {4, MenuC::ITEM_TRAVERSE},
                                  {66, MenuC::ITEM_INTERSECTIONS}, {105, MenuC::ITEM_LINE},
                                  {130, MenuC::ITEM_ARC},          {5, MenuC::ITEM_QUIT}};

// The slot and the controller id a selection opens.
struct ScreenRowT {
    long selection;
    long slot;
    long controller;
};
constexpr ScreenRowT SCREENS[] = {
    {MenuC::ITEM_INVERSE, CogoApplicationC::SLOT_INVERSE, 5000},
    {MenuC::ITEM_TRAVERSE, CogoApplicationC::SLOT_TRAVERSE, 5003},
    {MenuC::ITEM_INTERSECTIONS, CogoApplicationC::SLOT_INTERSECTIONS, 5007},
    {MenuC::ITEM_LINE, CogoApplicationC::SLOT_LINE, 5010},
    {MenuC::ITEM_ARC, CogoApplicationC::SLOT_ARC, 5012},
    {MenuC::SELECT_LAST_INVERSE_TEST, CogoApplicationC::SLOT_LAST_INVERSE_TEST, 5002},
};

// The calculation screens rebuilt at their next selection.
bool rebuiltSlot(long slot)
{
    return slot == CogoApplicationC::SLOT_INVERSE || slot >= CogoApplicationC::SLOT_TRAVERSE;
}

} // namespace

MenuC::MenuC()
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(APP_MENU_TITLE);
    FillMenu();
}

void MenuC::FillMenu()
{
    for (const MenuRowT& row : MENU_ROWS) {
        (void)AddItemTok(row.token, TXT::APP, row.item); // items of their own numbers: never refused
    }
}

void MenuC::OnSelectionDone()
{
    m_selection.Notify(GetSelected(), 0);
}

bool MenuC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<CogoModelC*>(model) == nullptr || !GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    FillMenu();
    return true;
}

CogoApplicationC::CogoApplicationC() : m_menuObserver(&CogoApplicationC::OnMenuSelectionDone, this)
{
    SetApplicationNumber(APPLICATION_NUMBER);
    SetTxtApplicationId(APPLICATION_NUMBER);
    (void)m_config.SetModel(new ConfigModelC); // a plain holder takes any model

    auto* menu = new MenuC;
    (void)AddDialog(DLG_MENU, menu); // the first dialog: taken, and owned by the application
    m_menuObserver.Attach(menu->GetSelectionSubject());

    if (ABL::SystemStateC::Instance()->ShowBeginPanel(this)) {
        std::unique_ptr<GUI::ControllerC> made(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(BEGIN_PANEL_CONTROLLER));
        auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(made.get());
        if (panel != nullptr) {
            panel->SetTxtApplicationId(TXT::APP);
            panel->ModifyConfig(CI_CODES, 0);
            panel->SetTitleTok(TXT::APP, APP_BEGIN_PANEL_TITLE);
            (void)panel->AddConfigPanelController(new ConfigControllerC(GetConfigModel())); // the first: taken
            if (AddController(SLOT_BEGIN_PANEL, made.get(), false)) {
                made.release(); // the slot owns it now
                // Added just above; the panel has its own settings key (F2):
                // the application's (SHIFT F2) is not offered on it.
                (void)SetActiveController(SLOT_BEGIN_PANEL, true, GUI::ParentKeysT::Hidden);
            }
        }
    }
    if (GetController(SLOT_BEGIN_PANEL) == nullptr) {
        (void)SetActiveDialog(DLG_MENU, true); // added above
    }
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, TXT::CONF, FKDef::FLAG_ENABLED, this));
    menu->SetHelpTok(APP_MENU_HELP, 0);
    SetCaptionTok(TXT::CAPTION);
}

MenuC* CogoApplicationC::GetMenu() const
{
    return dynamic_cast<MenuC*>(GetDialog(DLG_MENU));
}

void CogoApplicationC::OnMenuSelectionDone(unsigned short selection, unsigned long /*parameter*/)
{
    if (selection == MenuC::ITEM_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    const auto* row = std::find_if(std::begin(SCREENS), std::end(SCREENS),
                                   [&](const ScreenRowT& r) { return r.selection == selection; });
    if (row == std::end(SCREENS)) {
        return;
    }
    if (GetController(row->slot) == nullptr) {
        std::unique_ptr<GUI::ControllerC> made(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(row->controller));
        if (made == nullptr || !AddController(row->slot, made.get(), false)) {
            return; // not registered in this build: the item does nothing
        }
        made.release(); // the slot owns it now
    }
    GUI::ControllerC* screen = GetController(row->slot);
    if (auto* model = dynamic_cast<CogoModelC*>(screen->GetModel());
        model != nullptr && row->selection != MenuC::SELECT_LAST_INVERSE_TEST) {
        model->SetConfigModel(GetConfigModel());
    }
    (void)SetActiveController(row->slot, true); // present just above
}

void CogoApplicationC::OnSHF2Pressed()
{
    if (GetController(SLOT_CONFIG) == nullptr) {
        auto* config = new ConfigControllerC(GetConfigModel());
        if (!AddController(SLOT_CONFIG, config, false)) {
            delete config;
            return;
        }
    }
    // Present just above; the settings screen has keys of its own: the menu's are not offered on it.
    (void)SetActiveController(SLOT_CONFIG, true, GUI::ParentKeysT::Hidden);
}

void CogoApplicationC::OnActiveControllerClosed(long id, long code)
{
    // The begin panel, the settings and the test screen stay in their
    // slots; the calculations are made anew at their next selection.
    if (rebuiltSlot(id)) {
        (void)DestroyController(id); // a slot of a closed calculation: present
    }
    if (code == GUI::EC_KEY_QUIT || (id == SLOT_BEGIN_PANEL && code == GUI::EC_KEY_BACK)) {
        (void)Close(code, false); // an application closes unasked
        return;
    }
    (void)SetActiveDialog(DLG_MENU, true); // the menu is always present
}

bool CogoApplicationC::ConfirmClose(bool ask)
{
    // Leaving the menu steps back to the begin panel when there is one.
    if (ask && GetActiveController() == nullptr && GetController(SLOT_BEGIN_PANEL) != nullptr) {
        (void)SetActiveController(SLOT_BEGIN_PANEL, true, GUI::ParentKeysT::Hidden); // present just above
        return false;
    }
    return GUI::ApplicationC::ConfirmClose(ask);
}

void CogoApplicationC::ComputeCQ(const ConfigModelC* config, SDI::PositionC& position)
{
    if (config == nullptr) {
        return;
    }
    SDI::CoordinateQualityC quality;
    SDI::QMatrixC q(0, 0, 0, 0, 0, 0);
    const auto plane = static_cast<float>(config->m_dPositionQuality * config->m_dPositionQuality * 0.5);
    q.SetElem11(plane);
    q.SetElem22(plane);
    unsigned long status = 3;
    if (position.GetCRS().GetHeightKind() != 0) {
        q.SetElem33(static_cast<float>(config->m_dHeightQuality * config->m_dHeightQuality));
        status = 7;
    }
    quality.SetStatus(status);
    quality.SetQMatrix(q);
    quality.SetMeanError(1.0f);
    position.SetQuality(quality);
}

} // namespace COG
