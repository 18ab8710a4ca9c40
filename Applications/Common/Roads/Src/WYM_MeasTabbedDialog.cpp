/*
 * Steers the measuring pages and the keys typed on them. F5 and F6 ask for a neighbouring page;
 * OnPreSelectTab can refuse the request or start the plot calculation, and OnTabChange then tells
 * the road model which page is shown. Keys go through OnKeyPress, which collects them in m_keys
 * and offers them to the shown page if that is the plot.
 */
#include "WYM_MeasTabbedDialog.h"

#include "WYM_ConfigContainer.h"
#include "WYM_LayerDump.h"
#include "WYM_ModelManager.h"
#include "WYM_PlotMeasDialog.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_Keys.h"

namespace WYM {

namespace {

constexpr unsigned short TOK_PREVIOUS_PAGE = 369, TOK_NEXT_PAGE = 368, TOK_PLOT_BUSY = 568;
constexpr char16_t LAYER_DUMP_KEYS[] = u"0583";
constexpr char16_t KEY_ZOOM_OUT_OTHER = 640; // zooms out on instruments other than GNSS

} // namespace

TabbedDialogC::TabbedDialogC()
{
    SetId(DIALOG_ID);
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetPageKeys();
}

void TabbedDialogC::SetPageKeys()
{
    SetFunctionKey(GUI::FK_F5, GUI::FKDef(GetTxtApplicationId(), TOK_PREVIOUS_PAGE, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F6, GUI::FKDef(GetTxtApplicationId(), TOK_NEXT_PAGE, GUI::FKDef::FLAG_ENABLED, this));
}

void TabbedDialogC::OnInitDialog()
{
    GUI::TabbedDialogC::OnInitDialog();
    // Set once more after the base initialisation, so that these two definitions are the last ones
    // written to F5 and F6.
    SetPageKeys();
}

void TabbedDialogC::OnF5Pressed()
{
    const int count = GetPageCount();
    // Without pages there is no index to wrap to. With four pages, F5 goes from 2 to 1 and from 0
    // to 3; a negative active index also goes to 3.
    if (count > 0) {
        (void)SelectPage(GetActivePage() <= 0 ? count - 1 : GetActivePage() - 1); // a refused page stays unselected
    }
}

void TabbedDialogC::OnF6Pressed()
{
    const int count = GetPageCount();
    if (count > 0) {
        (void)SelectPage(GetActivePage() + 1 >= count ? 0 : GetActivePage() + 1); // a refused page stays unselected
    }
}

bool TabbedDialogC::OnPreSelectTab(unsigned char newIndex, unsigned char)
{
    GUI::BaseDialogC* page = GetDialogAtTabIndex(newIndex);
    if (page == nullptr || page->GetId() != PLOT_PAGE) {
        return true;
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    const SetoutModelC* model = configs->GetActiveSetoutModel();
    // The plot page is refused unless the road model, method and set-out model exist, since the
    // lines below use the last two unchecked.
    if (GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr || method == nullptr || model == nullptr) {
        return false;
    }
    // Without a valid current chainage the page still opens, but nothing is calculated for it.
    if (model->GetChainage(SV_CUR_CHAINAGE).IsChainageValid()) {
        page->ShowMsgStr(StringC(GetTxtApplicationId(), TOK_PLOT_BUSY));
        method->PlotCalculations();
    }
    return true;
}

void TabbedDialogC::OnTabChange(unsigned char newIndex, unsigned char)
{
    GUI::BaseDialogC* page = GetDialogAtTabIndex(newIndex);
    auto* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (page == nullptr || road == nullptr) {
        return;
    }
    road->SetActiveMeasuringPage(static_cast<unsigned short>(page->GetId()));
    page->SetFunctionKey(GUI::FK_F6, GUI::FKDef(GetTxtApplicationId(), TOK_NEXT_PAGE, GUI::FKDef::FLAG_ENABLED, this));
}

bool TabbedDialogC::OnKeyPress(char16_t key, bool)
{
    if (key >= GUI::KEY_PAD_0 && key <= GUI::KEY_PAD_9) {
        key = static_cast<char16_t>(u'0' + (key - GUI::KEY_PAD_0));
    }
    // Restarting at '0' lets the sequence match after stray keys: 1, 2, 0, 5, 8, 3 leaves "0583",
    // where plain groups of four would have been "1205" and "83".
    if (key == u'0') {
        m_keys.clear();
    }
    m_keys.push_back(key);
    if (m_keys.size() == 4) {
        LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
        if (m_keys == LAYER_DUMP_KEYS && layer != nullptr) {
            LayerDumpC dump(layer); // written now, closed when it goes
        }
        m_keys.clear();
    }
    if (key == GUI::KEY_CE && !ABL::SystemStateC::Instance()->IsGuiInEditMode()) {
        return true;
    }
    // The cast gives null for a page of another class, and the key then goes on untouched.
    auto* plot = dynamic_cast<PlotMeasDialogC*>(GetShownPage());
    if (plot == nullptr) {
        return true;
    }
    switch (key) {
    case GUI::KEY_CURSOR_UP: plot->Pan(PAN_UP); return false;
    case GUI::KEY_CURSOR_DOWN: plot->Pan(PAN_DOWN); return false;
    case GUI::KEY_CURSOR_LEFT: plot->Pan(PAN_LEFT); return false;
    case GUI::KEY_CURSOR_RIGHT: plot->Pan(PAN_RIGHT); return false;
    case GUI::KEY_DECIMAL_POINT: plot->Zoom(false); return false;
    case KEY_ZOOM_OUT_OTHER:
        if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS) {
            return true;
        }
        plot->Zoom(false);
        return false;
    case GUI::KEY_PLUS_MINUS: plot->Zoom(true); return false;
    default: return true;
    }
}

} // namespace WYM
