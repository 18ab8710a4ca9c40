/*
 * Edits the hidden-point settings on a main page and, when a device is used, on a device-offset
 * page opened with F2. Both pages work on one HiddenPtConfigModelC, which the main controller is
 * given or creates. The main page's lines must be in the model before the offset page is made,
 * because that page picks its lines from the model's device kind and height setting. Closing the
 * main controller with CONT validates the lines, copies them and stores the model. A new
 * use-device choice goes from the list to the dialog and on to the controller, which switches F2.
 */
#include "GBL_ConfigHiddenPt.h"

#include "GBL_Assert.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DevicesModel.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"

#include <numbers>

namespace GBL {

namespace {

// Main page.
constexpr unsigned short CONFIG_HIDDEN_PT_TOK_TITLE = 5332;
constexpr unsigned short CONFIG_HIDDEN_PT_TOK_HELP = 5330;
constexpr unsigned short TOK_CAPTION_HIDDEN_POINT = 5333;
constexpr unsigned short CONFIG_HIDDEN_PT_TOK_METHOD = 5300;
constexpr unsigned short TOK_POS_STD_DEV = 5328;
constexpr unsigned short TOK_COMPUTE_HEIGHTS = 5327;
constexpr unsigned short TOK_HGT_STD_DEV = 5326;
constexpr unsigned short TOK_USE_DEVICE = 5637;
constexpr unsigned short TOK_OFFSETS_KEY = 5325;
// The ids are HiddenPtMethodT values, because Store casts the chosen id straight back to that
// type.
constexpr ABL::ChoiceItemsT CONFIG_HIDDEN_PT_METHODS = {{5205, HPM_BearingDistance},
                                       {5204, HPM_DoubleBearing},
                                       {5203, HPM_DoubleDistance},
                                       {5202, HPM_ChainageOffset},
                                       {5201, HPM_BackwardBearingDistance}};
// Listed "Yes" first, unlike the framework's on/off line.
constexpr ABL::ChoiceItemsT CONFIG_HIDDEN_PT_YES_NO = {{ABL::OnOffLineCtrlC::TOK_YES, ConfigHiddenPtDialogC::ID_YES},
                                      {ABL::OnOffLineCtrlC::TOK_NO, ConfigHiddenPtDialogC::ID_NO}};
// Shared by the position and height deviations; the lower limit excludes zero and is the smallest
// step that three decimals can show.
constexpr double STD_DEV_MIN = 0.001;
constexpr double STD_DEV_MAX = 10.0;

// Device-offset page.
constexpr unsigned short TOK_OFFSET_TITLE = 5322;
constexpr unsigned short TOK_OFFSET_HELP = 5224;
constexpr short OFFSET_COLON_POS = 117;
constexpr unsigned short TOK_HEIGHT_OFFSET_KIND = 7832;
constexpr unsigned short TOK_INSTRUMENT_HEIGHT = 5223;
constexpr unsigned short TOK_TARGET_HEIGHT = 5222;
constexpr unsigned short TOK_DISTANCE_OFFSET = 5221;
constexpr unsigned short TOK_ANGLE_OFFSET_KIND = 5220;
constexpr unsigned short TOK_ANGLE_OFFSET = 7831;
// The ids are the model's height offset kinds: 1 opens the instrument height, 2 the instrument and
// target heights, 0 neither (see ApplyStates).
constexpr ABL::ChoiceItemsT HEIGHT_OFFSET_KINDS = {{6637, 0}, {5219, 1}, {5218, 2}};
// Only id 1 opens the angle offset for input; 0 and 2 leave it closed.
constexpr ABL::ChoiceItemsT CONFIG_HIDDEN_PT_ANGLE_OFFSET_KINDS = {{6637, 0}, {5216, 1}, {5214, 2}};
constexpr double OFFSET_LIMIT = 50.0;
// Devices that deliver an azimuth of their own take no angle offset here.
constexpr long DEVICE_KIND_ANGLE_1 = 1;
constexpr long DEVICE_KIND_ANGLE_2 = 2;

GUI::ComboLineCtrlC* newHiddenPtDistanceLine(long id, unsigned short label, double minimum, double maximum)
{
    return ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, minimum, maximum, 3);
}

// A refusal goes through Expect with the place of this helper, not of its caller, so the report
// does not tell which line was refused.
bool addLine(GUI::StandardDialogC* dialog, GUI::ComboLineCtrlC* line)
{
    return Expect(dialog->AddCtrl(line), __FILE__, __LINE__, "AddCtrl( poLine )");
}

} // namespace

// ----- main page -----

ConfigHiddenPtDialogC::ConfigHiddenPtDialogC()
    : m_method(ABL::NewChoiceLine(LINE_METHOD, CONFIG_HIDDEN_PT_TOK_METHOD, CONFIG_HIDDEN_PT_METHODS)),
      m_posStdDev(newHiddenPtDistanceLine(LINE_POS_STD_DEV, TOK_POS_STD_DEV, STD_DEV_MIN, STD_DEV_MAX)),
      m_computeHeights(ABL::NewChoiceLine(LINE_COMPUTE_HEIGHTS, TOK_COMPUTE_HEIGHTS, CONFIG_HIDDEN_PT_YES_NO)),
      m_hgtStdDev(newHiddenPtDistanceLine(LINE_HGT_STD_DEV, TOK_HGT_STD_DEV, STD_DEV_MIN, STD_DEV_MAX)),
      m_useDevice(ABL::NewChoiceLine(LINE_USE_DEVICE, TOK_USE_DEVICE, CONFIG_HIDDEN_PT_YES_NO)),
      m_computeHeightsObserver(&ConfigHiddenPtDialogC::OnComputeHeightsChanged, this),
      m_useDeviceObserver(&ConfigHiddenPtDialogC::OnUseDeviceChanged, this)
{
    SetCaptionTok(TOK_CAPTION);
    SetTitleTok(CONFIG_HIDDEN_PT_TOK_TITLE);
    SetHelpTok(CONFIG_HIDDEN_PT_TOK_HELP);
    (void)addLine(this, m_method);
    (void)InsertEmptyLineHalf();
    (void)addLine(this, m_posStdDev);
    (void)addLine(this, m_computeHeights);
    (void)addLine(this, m_hgtStdDev);
    (void)InsertEmptyLineHalf();
    (void)addLine(this, m_useDevice);
    m_port.EnableF5OnParent(ABL::DevicesModelC::DMC_HIDDEN_POINT, true);
    (void)Expect(m_port.AddToDialog(this), __FILE__, __LINE__, "m_oPort.AddToDialog( this )");
    // The lists' own subjects tell the new id.
    m_computeHeightsObserver.Attach(m_computeHeights->GetComboBoxCtrl()->GetSubject());
    m_useDeviceObserver.Attach(m_useDevice->GetComboBoxCtrl()->GetSubject());
}

ConfigHiddenPtDialogC::~ConfigHiddenPtDialogC()
{
    // Both observers call into this dialog, so they are detached before it goes.
    m_computeHeightsObserver.Detach();
    m_useDeviceObserver.Detach();
}

// Takes null or a HiddenPtConfigModelC and refuses any other type before anything changes. The
// final result is the port control's: when that is false, the model is already set and the lines
// already show it.
bool ConfigHiddenPtDialogC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<HiddenPtConfigModelC*>(model) == nullptr) {
        return false;
    }
    if (!GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    // The port control reads the devices of the model's set.
    const bool taken = m_port.SetModel(model);
    // A page closed before it was ever shown stores what it holds.
    RefreshControls();
    return taken;
}

// Answers from the list and not from the model, so it is right between a new choice and the next
// Store.
bool ConfigHiddenPtDialogC::IsDeviceUsed() const
{
    return ABL::SelectedChoice(m_useDevice) == ID_YES;
}

// The caption counts for more than its looks: OnF2Pressed compares the current one with
// TOK_CAPTION to decide the caption of the offset page.
void ConfigHiddenPtDialogC::SetTitleAndCaption(unsigned short title)
{
    SetTitleTok(title);
    SetCaptionTok(TOK_CAPTION_HIDDEN_POINT);
}

void ConfigHiddenPtDialogC::OnDialogActivated()
{
    RefreshControls();
    // Both handlers are run by hand so that the height deviation, the port and, through the
    // use-device subject, the controller's F2 match the values just shown.
    OnComputeHeightsChanged(GUI::ComboBoxCtrlC::EV_SELECTED, static_cast<unsigned long>(ABL::SelectedChoice(m_computeHeights)));
    OnUseDeviceChanged(GUI::ComboBoxCtrlC::EV_SELECTED, static_cast<unsigned long>(ABL::SelectedChoice(m_useDevice)));
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigHiddenPtDialogC::RefreshControls()
{
    // Without a model the lines keep what they show; the base class's refresh still runs.
    if (const HiddenPtConfigModelC* model = GetConfigModel()) {
        ABL::SelectChoice(m_method, model->GetMethod());
        ABL::ShowValue(m_posStdDev, model->GetPosStdDeviation());
        ABL::SelectChoice(m_computeHeights, model->IsComputeHeights() ? ID_YES : ID_NO);
        ABL::SetLineEditable(m_hgtStdDev, model->IsComputeHeights());
        ABL::ShowValue(m_hgtStdDev, model->GetHgtStdDeviation());
        ABL::SelectChoice(m_useDevice, model->IsUseDevice() ? ID_YES : ID_NO);
        m_port.SetCtrlState(model->IsUseDevice() ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
        (void)m_port.SetPort(model->GetPort()); // a port the line does not offer leaves none chosen
    }
    GUI::StandardDialogC::RefreshControls();
}

GUI::InputValidationC::ResultT ConfigHiddenPtDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    // The lines are checked first, and the port only when they are valid and a device is used, so
    // the port is never why a page without a device is refused. The failed control comes from
    // whichever check gave the result.
    const GUI::InputValidationC::ResultT lines = GUI::StandardDialogC::ValidateInput(failed);
    if (lines != GUI::InputValidationC::IV_Valid || !IsDeviceUsed()) {
        return lines;
    }
    return m_port.Validate(failed);
}

// Copies the lines without checking them; OnControllerClosed calls ValidateInput first. False only
// when there is no model.
bool ConfigHiddenPtDialogC::Store()
{
    HiddenPtConfigModelC* model = GetConfigModel();
    if (model == nullptr) {
        return false;
    }
    model->SetMethod(static_cast<HiddenPtMethodT>(ABL::SelectedChoice(m_method)));
    model->SetPosStdDeviation(ABL::ValueOf(m_posStdDev));
    model->SetComputeHeights(ABL::SelectedChoice(m_computeHeights) == ID_YES);
    model->SetHgtStdDeviation(ABL::ValueOf(m_hgtStdDev));
    if (!IsDeviceUsed()) {
        model->SetUseDevice(false);
        // Kind 0 replaces the kind of a device used before, which could otherwise keep the angle
        // lines off the offset page.
        model->SetDeviceKind(0);
    } else {
        model->SetUseDevice(true);
        CCF::ITF::DeviceProxyPtrT device = m_port.GetDevice();
        model->SetDeviceKind(HiddenPtConfigModelC::DeviceKindOf(device));
        // No device, or one that is not a hidden-point device, fails the cast and is passed over.
        // The device variable stays in scope while hiddenPoint, which points at its object, is
        // used.
        if (auto* hiddenPoint = dynamic_cast<QCF::ITF::HiddenPointProxyC*>(device.get())) {
            // Without a controller on the port there is nothing to start yet.
            (void)hiddenPoint->initMeasurement();
        }
    }
    // Stored even when no device is used, so the port is still there to show if the device is
    // switched on again.
    model->SetPort(m_port.GetPort());
    model->Modified(true);
    return true;
}

// The lists' other events (a full list asked for) carry no choice.
void ConfigHiddenPtDialogC::OnComputeHeightsChanged(unsigned short event, unsigned long id)
{
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED) {
        return;
    }
    ABL::SetLineEditable(m_hgtStdDev, static_cast<long>(id) == ID_YES);
}

void ConfigHiddenPtDialogC::OnUseDeviceChanged(unsigned short event, unsigned long id)
{
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED) {
        return;
    }
    m_port.SetCtrlState(static_cast<long>(id) == ID_YES ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    // Sent on as the dialog's own event, so the controller can follow the choice without knowing
    // the list behind it.
    m_useDeviceSubject.NotifySync(EV_USE_DEVICE_CHOSEN, id);
}

// ----- main page controllers -----

ConfigHiddenPtBaseCtrlC::ConfigHiddenPtBaseCtrlC(HiddenPtConfigModelC* model)
    : m_dialog(new ConfigHiddenPtDialogC), m_useDeviceObserver(&ConfigHiddenPtBaseCtrlC::OnUseDeviceChanged, this)
{
    // The order matters: the controller needs its model before LoadConfigData, and the settings
    // must be loaded before the dialog gets the model, because its SetModel fills the lines at
    // once.
    if (model == nullptr) {
        model = new HiddenPtConfigModelC;
    }
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    // A model that arrives loaded is not read again, so changes it already holds are kept.
    if (!model->IsLoaded()) {
        (void)LoadConfigData(); // always true: a set without settings gives the defaults
    }
    (void)Expect(m_dialog->SetModel(model), __FILE__, __LINE__, "m_poDialog->SetModel( poModel )");
    (void)Expect(AddDialog(DLG_CONFIG, m_dialog), __FILE__, __LINE__, "AddDialog( DLG_CONFIG, m_poDialog )");
    (void)SetActiveDialog(DLG_CONFIG, false); // added just above
    // F2 starts disabled; OnControllerActivated sets it from the use-device list.
    ShowOffsetKey(false);
    m_useDeviceObserver.Attach(m_dialog->GetUseDeviceSubject());
}

ConfigHiddenPtBaseCtrlC::~ConfigHiddenPtBaseCtrlC()
{
    m_useDeviceObserver.Detach();
}

bool ConfigHiddenPtBaseCtrlC::CanRun(unsigned long flags) const
{
    // One bit decides: the page runs when WR_TabbedDialog is among the flags, whatever else is
    // set.
    return (flags & WR_TabbedDialog) != 0;
}

void ConfigHiddenPtBaseCtrlC::SetConfigSetName(const StringC& name)
{
    GetConfigModel()->SetConfigSetName(name);
}

void ConfigHiddenPtBaseCtrlC::OnControllerActivated()
{
    // Starts a new visit: m_bStored lets OnControllerClosed do its work once per activation, even
    // if the close is told more than once.
    m_bStored = false;
    ShowOffsetKey(m_dialog->IsDeviceUsed());
    ABL::ConfigControllerC::OnControllerActivated();
}

void ConfigHiddenPtBaseCtrlC::OnControllerClosed(long code)
{
    // A close with another code leaves both the model and the set alone.
    if (code != GUI::EC_KEY_CONT || m_bStored) {
        return;
    }
    m_bStored = true;
    GUI::BaseCtrlC* failed = nullptr;
    // When the lines are not valid the model keeps its values. It is still stored below if it was
    // marked modified earlier, as the Store on F2 does.
    if (m_dialog->ValidateInput(failed) == GUI::InputValidationC::IV_Valid) {
        (void)m_dialog->Store(); // marks the model modified
    }
    HiddenPtConfigModelC* model = GetConfigModel();
    // The mark stays until the model stored: the next CONT tries again.
    if (model->IsModified() && Expect(model->StoreConfigData(), __FILE__, __LINE__, "m_poModel->StoreConfigData()")) {
        model->Modified(false);
    }
}

void ConfigHiddenPtBaseCtrlC::OnActiveControllerClosed(long id, long)
{
    (void)DestroyController(id); // the device-offset page: made again on the next F2
    // F2 was hidden when the offset page opened and is set again here. The close code is not
    // looked at: on CONT the offset page has already put its values into the model.
    ShowOffsetKey(m_dialog->IsDeviceUsed());
}

void ConfigHiddenPtBaseCtrlC::OnF2Pressed()
{
    // Repeats the condition under which the key is enabled, so a press without a device does
    // nothing.
    if (!m_dialog->IsDeviceUsed()) {
        return;
    }
    (void)m_dialog->Store();
    // Made only after Store, because the offset page reads the device kind and the compute-heights
    // setting from the model while it is constructed.
    auto* offsets = new DeviceOffsetCtrlC(GetConfigModel());
    // The offset page takes over the main page's standard caption; under another caption it keeps
    // its own.
    if (m_dialog->GetCaptionStr() == StringC(0, ConfigHiddenPtDialogC::TOK_CAPTION)) {
        offsets->GetOffsetDialog()->SetCaptionTok(ConfigHiddenPtDialogC::TOK_CAPTION);
    }
    if (!Expect(AddController(CTRL_DEVICE_OFFSET, offsets), __FILE__, __LINE__,
                "AddController( CTRL_DEVICE_OFFSET, poOffsets )")) {
        // A refused controller still belongs to this method and is deleted here; F2 then stays
        // visible.
        delete offsets;
        return;
    }
    (void)SetActiveController(CTRL_DEVICE_OFFSET, true); // added just above
    // Hidden while the offset page is open, until OnActiveControllerClosed sets it again.
    HideFunctionKey(GUI::FK_F2);
}

void ConfigHiddenPtBaseCtrlC::OnUseDeviceChanged(unsigned short event, unsigned long id)
{
    if (event != ConfigHiddenPtDialogC::EV_USE_DEVICE_CHOSEN) {
        return;
    }
    ShowOffsetKey(static_cast<long>(id) == ConfigHiddenPtDialogC::ID_YES);
}

void ConfigHiddenPtBaseCtrlC::ShowOffsetKey(bool deviceUsed)
{
    // Defined anew on each call because OnF2Pressed may have hidden it; after that it is enabled
    // or disabled.
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_OFFSETS_KEY, 0, this));
    if (deviceUsed) {
        EnableFunctionKey(GUI::FK_F2);
    } else {
        DisableFunctionKey(GUI::FK_F2);
    }
}

ConfigHiddenPtCtrlC::ConfigHiddenPtCtrlC()
{
    // The base controller defines no CONT key; this page brings its own.
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

// Saves nothing itself: OnControllerClosed does that when it sees EC_KEY_CONT.
void ConfigHiddenPtCtrlC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// ----- device-offset page -----

DeviceOffsetDlgC::DeviceOffsetDlgC(HiddenPtConfigModelC* model)
    : m_heightKind(ABL::NewChoiceLine(LINE_HEIGHT_OFFSET_KIND, TOK_HEIGHT_OFFSET_KIND, HEIGHT_OFFSET_KINDS)),
      m_instrumentHeight(newHiddenPtDistanceLine(LINE_INSTRUMENT_HEIGHT, TOK_INSTRUMENT_HEIGHT, -OFFSET_LIMIT, OFFSET_LIMIT)),
      m_targetHeight(newHiddenPtDistanceLine(LINE_TARGET_HEIGHT, TOK_TARGET_HEIGHT, -OFFSET_LIMIT, OFFSET_LIMIT)),
      m_distanceOffset(newHiddenPtDistanceLine(LINE_DISTANCE_OFFSET, TOK_DISTANCE_OFFSET, -OFFSET_LIMIT, OFFSET_LIMIT)),
      m_heightKindObserver(&DeviceOffsetDlgC::OnListChanged, this),
      m_angleKindObserver(&DeviceOffsetDlgC::OnListChanged, this)
{
    (void)GUI::ModelHandlerC::SetModel(model); // any model
    SetTitleTok(TOK_OFFSET_TITLE);
    SetHelpTok(TOK_OFFSET_HELP);
    SetColonPosLong(OFFSET_COLON_POS);
    (void)addLine(this, m_heightKind);
    (void)addLine(this, m_instrumentHeight);
    (void)addLine(this, m_targetHeight);
    (void)InsertEmptyLine();
    (void)addLine(this, m_distanceOffset);
    (void)InsertEmptyLine();
    // The kind is read once, here. A page without a model counts as kind 0 and gets the angle
    // lines.
    const long deviceKind = model != nullptr ? model->GetDeviceKind() : 0;
    // Kinds 1 and 2 get no angle lines, so the other methods ask HasAngleLines() before they touch
    // m_angleKind or m_angleOffset.
    if (deviceKind != DEVICE_KIND_ANGLE_1 && deviceKind != DEVICE_KIND_ANGLE_2) {
        m_angleKind = ABL::NewChoiceLine(LINE_ANGLE_OFFSET_KIND, TOK_ANGLE_OFFSET_KIND, CONFIG_HIDDEN_PT_ANGLE_OFFSET_KINDS);
        // The limits are in radians, one full turn either way.
        m_angleOffset = ABL::NewValueLine(LINE_ANGLE_OFFSET, TOK_ANGLE_OFFSET, GUI::ComboLineCtrlC::IC_Angle,
                                     -2 * std::numbers::pi, 2 * std::numbers::pi, -1);
        (void)addLine(this, m_angleKind);
        (void)addLine(this, m_angleOffset);
        m_angleKindObserver.Attach(m_angleKind->GetSubject());
    }
    // This observes the line itself, which sends EV_CHANGED, unlike the main page, which observes
    // the combo boxes for EV_SELECTED.
    m_heightKindObserver.Attach(m_heightKind->GetSubject());
    RefreshControls();
}

DeviceOffsetDlgC::~DeviceOffsetDlgC()
{
    m_heightKindObserver.Detach();
    // Also runs for a page without angle lines, whose observer was never attached.
    m_angleKindObserver.Detach();
}

void DeviceOffsetDlgC::RefreshControls()
{
    if (const HiddenPtConfigModelC* model = GetConfigModel()) {
        ABL::SelectChoice(m_heightKind, model->GetHeightOffsetKind());
        ABL::ShowValue(m_instrumentHeight, model->GetInstrumentHeight());
        ABL::ShowValue(m_targetHeight, model->GetTargetHeight());
        ABL::ShowValue(m_distanceOffset, model->GetDistanceOffset());
        if (HasAngleLines()) {
            ABL::SelectChoice(m_angleKind, model->GetAngleOffsetKind());
            ABL::ShowValue(m_angleOffset, model->GetAngleOffset());
        }
    }
    // Has to follow the selections above, because it reads the chosen kinds from the lines. It
    // runs without a model too and then closes the height lines.
    ApplyStates();
    GUI::StandardDialogC::RefreshControls();
}

// Does not mark the model modified; when the page is opened with F2, the main page's Store has
// done that just before.
void DeviceOffsetDlgC::Store()
{
    HiddenPtConfigModelC* model = GetConfigModel();
    if (model == nullptr) {
        return;
    }
    const long heightKind = ABL::SelectedChoice(m_heightKind);
    // Any id other than 1 or 2 is stored as 0, so the model gets only the three known kinds.
    model->SetHeightOffsetKind(heightKind == 2 ? 2 : heightKind == 1 ? 1 : 0);
    model->SetInstrumentHeight(ABL::ValueOf(m_instrumentHeight));
    model->SetTargetHeight(ABL::ValueOf(m_targetHeight));
    model->SetDistanceOffset(ABL::ValueOf(m_distanceOffset));
    // Without angle lines the model's angle settings stay as they were.
    if (HasAngleLines()) {
        const long angleKind = ABL::SelectedChoice(m_angleKind);
        model->SetAngleOffsetKind(angleKind == 2 ? 2 : angleKind == 1 ? 1 : 0);
        model->SetAngleOffset(ABL::ValueOf(m_angleOffset));
    }
}

void DeviceOffsetDlgC::OnListChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return; // an edit begun or a value entered leaves the choice as it was
    }
    ApplyStates();
}

void DeviceOffsetDlgC::ApplyStates()
{
    const HiddenPtConfigModelC* model = GetConfigModel();
    // Taken from the model because the compute-heights line is on the main page; F2 stores that
    // line before this page is made.
    const bool heights = model != nullptr && model->IsComputeHeights();
    const long heightKind = ABL::SelectedChoice(m_heightKind);
    ABL::SetLineEditable(m_heightKind, heights);
    // With heights computed, kind 0 opens neither height, 1 the instrument height, 2 both. Without
    // them all three height lines are closed, whatever the kind.
    ABL::SetLineEditable(m_instrumentHeight, heights && (heightKind == 1 || heightKind == 2));
    ABL::SetLineEditable(m_targetHeight, heights && heightKind == 2);
    if (HasAngleLines()) {
        // Does not depend on the heights setting. The angle kind and the distance offset are not
        // switched here at all.
        ABL::SetLineEditable(m_angleOffset, ABL::SelectedChoice(m_angleKind) == 1);
    }
}

DeviceOffsetCtrlC::DeviceOffsetCtrlC(HiddenPtConfigModelC* model) : m_dialog(new DeviceOffsetDlgC(model))
{
    (void)Expect(AddDialog(DLG_OFFSET, m_dialog), __FILE__, __LINE__, "AddDialog( DLG_OFFSET, m_poDialog )");
    (void)SetActiveDialog(DLG_OFFSET, false); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void DeviceOffsetCtrlC::OnF1Pressed()
{
    // Has to come before Close, after which the parent's OnActiveControllerClosed destroys this
    // controller together with its unsaved lines.
    m_dialog->Store();
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
