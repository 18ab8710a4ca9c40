#include "GBL_ConfigManageApp.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_RealTimeDevicePages.h"
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppMgnt.h"
#include "utilkit/UTL_TextTable.h"

#include <memory>

namespace GBL {

namespace {

// Cells: 1 short and full wizard, 0 full wizard only, 2 never.
constexpr uint8_t BOTH = 1;
constexpr uint8_t FULL = 0;
constexpr uint8_t NEVER = 2;
// A title token that stands for no text.
constexpr unsigned short NO_TITLE = UTL::TextTableC::NO_TEXT;

struct PageRowT {
    long command; // titles the page
    long controller;
    uint8_t rover;
    uint8_t none;
    uint8_t reference;
};

constexpr PageRowT PAGES[GpsConfigPanelFlowC::ROWS] = {
    {810, 13, BOTH, BOTH, BOTH},  // first wizard page (framework)
    {217, 8, FULL, FULL, FULL},   // framework page
    {235, 11, FULL, FULL, FULL},  // units and formats
    {228, 415, BOTH, BOTH, BOTH}, // real-time mode
    {227, 430, BOTH, BOTH, BOTH}, // real-time device
    {201, 400, BOTH, BOTH, BOTH}, // antenna
    {206, 4, BOTH, BOTH, NEVER},  // display
    {204, 2, BOTH, BOTH, BOTH},   // framework page
    {219, 405, BOTH, BOTH, BOTH}, // raw-data logging
    {222, 413, BOTH, BOTH, NEVER}, // point occupation
    {223, 414, BOTH, BOTH, NEVER}, // quality control
    {214, 7, BOTH, BOTH, FULL},   // framework page
    {232, 419, FULL, FULL, FULL}, // seismic record
    {213, 6, FULL, FULL, FULL},   // framework page
    {218, 9, FULL, FULL, FULL},   // lights and beep
    {221, 10, FULL, FULL, FULL},  // power up and down
    {809, 418, FULL, FULL, FULL}, // satellite settings
    {808, 422, FULL, FULL, FULL}, // time zone
    {801, 404, FULL, FULL, FULL}, // framework page
};

uint8_t cellFor(const PageRowT& row, ConfigRealTimeModeModelC::RealTimeModeT mode)
{
    switch (mode) {
    case ConfigRealTimeModeModelC::RTM_Rover:
        return row.rover;
    case ConfigRealTimeModeModelC::RTM_None:
        return row.none;
    default:
        return row.reference;
    }
}

bool inTable(int16_t index)
{
    return index >= 0 && index < GpsConfigPanelFlowC::ROWS;
}

} // namespace

ConfigRealTimeModeModelC::RealTimeModeT GpsConfigPanelFlowC::ReadRealTimeMode(const ABL::ConfigSetModelC& set)
{
    ConfigRealTimeModeModelC realTime;
    realTime.SetConfigSetProxy(set.GetConfigSetProxy());
    (void)Expect(realTime.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModel.LoadConfigData()");
    return realTime.GetRealTimeMode();
}

bool GpsConfigPanelFlowC::IsShown(ConfigRealTimeModeModelC::RealTimeModeT mode, bool shortWizard) const
{
    if (!inTable(m_index)) {
        return false;
    }
    const uint8_t cell = cellFor(PAGES[m_index], mode);
    return shortWizard ? cell == BOTH : cell != NEVER;
}

bool GpsConfigPanelFlowC::IsPanelShown(bool shortWizard)
{
    const ABL::ConfigSetModelC* model = GetConfigSetModel();
    return model != nullptr && IsShown(ReadRealTimeMode(*model), shortWizard);
}

long GpsConfigPanelFlowC::GetFirstPanel()
{
    ABL::ConfigSetModelC* model = GetConfigSetModel();
    if (model == nullptr) {
        return 0;
    }
    (void)model->LoadShortWizardFlag(); // no record: the full wizard
    m_index = 0;
    return PAGES[0].controller;
}

bool GpsConfigPanelFlowC::PageApplies(const ABL::ConfigSetModelC& set) const
{
    if (PAGES[m_index].controller != DEVICE_PAGE) {
        return true;
    }
    // Made only to ask whether it applies to the set: freed at once.
    const std::unique_ptr<GUI::ControllerC> page(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(DEVICE_PAGE));
    if (page == nullptr) {
        return false;
    }
    if (auto* model = dynamic_cast<ABL::ConfigModelC*>(page->GetModel())) {
        model->SetConfigSetProxy(set.GetConfigSetProxy());
    }
    auto* device = dynamic_cast<ConfigBaseRTDeviceCtrlC*>(page.get());
    return device == nullptr || device->PageApplies();
}

long GpsConfigPanelFlowC::CurrentPanel() const
{
    return inTable(m_index) ? PAGES[m_index].controller : NO_PANEL;
}

long GpsConfigPanelFlowC::GetNextPanel()
{
    ABL::ConfigSetModelC* model = GetConfigSetModel();
    if (model == nullptr) {
        return 0;
    }
    if (m_index == 0) {
        (void)model->LoadShortWizardFlag(); // the first page may have changed it
    }
    // One key, one look at the set: no page of the walk changes its mode.
    const ConfigRealTimeModeModelC::RealTimeModeT mode = ReadRealTimeMode(*model);
    do {
        ++m_index;
    } while (m_index < ROWS && !IsShown(mode, model->IsShortWizard()));
    if (inTable(m_index) && !PageApplies(*model)) {
        ++m_index; // the antenna page after it is shown in every mode
    }
    if (m_index > ROWS) {
        m_index = ROWS;
    }
    return CurrentPanel();
}

long GpsConfigPanelFlowC::GetPreviousPanel()
{
    ABL::ConfigSetModelC* model = GetConfigSetModel();
    if (model == nullptr) {
        return 0;
    }
    const ConfigRealTimeModeModelC::RealTimeModeT mode = ReadRealTimeMode(*model);
    do {
        --m_index;
    } while (m_index >= 0 && !IsShown(mode, model->IsShortWizard()));
    if (inTable(m_index) && !PageApplies(*model)) {
        --m_index; // the real-time mode page before it is shown in every mode
    }
    if (m_index < -1) {
        m_index = -1;
    }
    return CurrentPanel();
}

unsigned short GpsConfigPanelFlowC::GetPanelTitleTok()
{
    return inTable(m_index) ? ABL::CommandFactoryContainerC::Instance()->GetMenuTok(PAGES[m_index].command)
                            : NO_TITLE;
}

ABL::ConfigPanelFlowC* GpsConfigPanelFlowC::Clone() const
{
    auto* flow = new GpsConfigPanelFlowC;
    (void)flow->SetModel(GetModel()); // any model is taken
    return flow;
}

GpsConfigManagementAppC::GpsConfigManagementAppC() : ABL::ConfigManagementAppC(new GpsConfigPanelFlowC) {}

GpsQuickAccessControllerC::GpsQuickAccessControllerC() : ABL::QuickAccessControllerC(new GpsConfigPanelFlowC) {}

GpsConfigSetComboBoxCtrlC::GpsConfigSetComboBoxCtrlC()
    : m_boxObserver(&GpsConfigSetComboBoxCtrlC::OnComboBoxNotify, this),
      m_managementClosed(&ABL::ConfigSetComboBoxCtrlC::OnConfigSetManagementClosed, this)
{
    m_boxObserver.AddSubject(GetSubject());
}

GpsConfigSetComboBoxCtrlC::~GpsConfigSetComboBoxCtrlC()
{
    m_managementClosed.Detach();
    m_boxObserver.Detach();
}

void GpsConfigSetComboBoxCtrlC::OnComboBoxNotify(unsigned short code, unsigned long param)
{
    ABL::ConfigSetModelC* model = GetConfigSetModel();
    if (param == 0 || model == nullptr) {
        return;
    }
    if (code == CODE_CHOICE) {
        (void)model->SetSelectedInfoConfig(GetSelectedStr()); // a set gone since keeps the model's
    } else if (code == CODE_OPEN_MANAGEMENT) {
        auto* app = new GpsConfigManagementAppC;
        (void)app->SetModel(model); // any model is taken
        m_managementClosed.Attach(app->GetOnApplicationClosedSubject());
        app->SetInComboBoxMode();
        if (!GUI::AppMgntC::Instance()->SetActiveApp(app)) {
            m_managementClosed.Detach();
            delete app; // refused: never ran
        }
    }
}

ConfigSetComboLineCtrlC::ConfigSetComboLineCtrlC() : GUI::ComboLineCtrlC(IC_ComboBoxDyn)
{
    SetTextTok(TOK_CONFIG_SETS);
    auto* box = new GpsConfigSetComboBoxCtrlC;
    (void)SetInputCtrl(box); // not null
    (void)SetModel(box->GetModel()); // any model is taken
    (void)SetCtrlState(CS_ReadWrite); // a valid state
}

} // namespace GBL
