/*
 * Runs the measuring screen of the plane. Receiver data reaches the controller, which has the
 * plane model recompute the distances; the reference page redraws when the model tells of it, and
 * the controller then puts the same distances on the map labels. F1 moves the survey state from
 * ready through occupying to stopped, and a successful Store brings it back to ready. Activation
 * creates the application record before the plane settings are stored under it, and only then
 * starts observing positions and measuring. Ownership passes down: the controller hands the map to
 * the dialog, which deletes the pages it could not lay in.
 */
#include "REP_Survey.h"

#include "REP_CalcOffset.h"
#include "REP_ConfigController.h"
#include "REP_MeasuredPointStore.h"
#include "REP_Records.h"
#include "REP_RefPlaneAppl.h"
#include "REP_Texts.h"

#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTransaction.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_MapDrawing.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/RSC_Beep.h"

namespace REP {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;
constexpr unsigned short SV_TITLE = 80;
constexpr unsigned short SV_TAB_PLANE = 81;
constexpr unsigned short SV_PERPENDICULAR = 84;
constexpr unsigned short SV_HEIGHT = 85;
constexpr unsigned short SV_LOCAL_X = 86;
constexpr unsigned short SV_LOCAL_Y = 87;
constexpr unsigned short SV_LOCAL_Z = 88;
constexpr unsigned short SV_HELP = 89;
// These three are looked up in TXT::COMMON, the SV_LOCAL ones in TXT::APP, so a label's number and
// its text table must be changed together.
constexpr unsigned short SV_GRID_EAST = 6482;
constexpr unsigned short SV_GRID_NORTH = 6481;
constexpr unsigned short SV_GRID_HEIGHT = 6598;
constexpr unsigned short SV_TAB_MAP = 4071;
constexpr unsigned short SV_KEY_OFFSET = 78;
constexpr unsigned short SV_KEY_PLANE = 79;
constexpr unsigned short KEY_OCCUPY = 7414;
constexpr unsigned short KEY_STOP = 6616;
constexpr unsigned short KEY_STORE = 6497;
constexpr unsigned short KEY_AVERAGE = 6620;
constexpr unsigned short KEY_DIFFERENCE = 6128;
constexpr unsigned short KEY_ID_RUNNING = 6615;
constexpr unsigned short KEY_ID_OTHER = 6613;
constexpr unsigned short KEY_QUIT = 6227;
constexpr unsigned long APPL_KIND_SURVEY = 3;
constexpr long APPL_SOURCE = 103;
constexpr const char* MEASURED_ROLE = "measured";
constexpr unsigned short RESULT_FLAG = 2;
constexpr short SV_COLON_POSITION = 150;

// The caller gets a new line that starts empty, so no number appears before the first distance has
// been computed.
GUI::ComboLineCtrlC* valueLine(unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Distance);
    line->SetTextTok(label, TXT::APP);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    // Needed because show() empties the line whenever there is no valid value.
    line->SetEmptyAllowed(true);
    line->GetValueInputCtrl()->SetEmpty();
    return line;
}

// An invalid value clears the line: the previous number would look current, and 0 would read as a
// point lying on the plane.
void show(GUI::ComboLineCtrlC* line, bool valid, double value)
{
    if (valid) {
        line->GetValueInputCtrl()->SetValueStd(value);
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

} // namespace

// Must run before the Show methods, which use the pointers unchecked. They also rely on the index
// order: 0 perpendicular, 1 height, 2 to 4 the coordinates.
void PlaneValueLinesC::Add(GUI::StandardDialogC& dialog)
{
    m_lines[0] = valueLine(SV_PERPENDICULAR);
    m_lines[1] = valueLine(SV_HEIGHT);
    m_lines[2] = valueLine(SV_LOCAL_X);
    m_lines[3] = valueLine(SV_LOCAL_Y);
    m_lines[4] = valueLine(SV_LOCAL_Z);
    // New lines of the page: never refused.
    (void)dialog.AddCtrl(m_lines[0]);
    (void)dialog.AddCtrl(m_lines[1]);
    (void)dialog.InsertEmptyLine();
    (void)dialog.AddCtrl(m_lines[2]);
    (void)dialog.AddCtrl(m_lines[3]);
    (void)dialog.AddCtrl(m_lines[4]);
}

void PlaneValueLinesC::ShowDistances(const RefPlaneModelC::DistanceT& perpendicular,
                                     const RefPlaneModelC::DistanceT& height)
{
    show(m_lines[0], perpendicular.valid, perpendicular.value);
    show(m_lines[1], height.valid, height.value);
}

// Sets labels and values together, because the same three lines serve both systems. Any coordinate
// type other than 0 selects the grid view; a null grid position empties the lines but still
// updates their labels.
void PlaneValueLinesC::ShowCoordinates(const SDI::PositionC* grid, long coordType, const PlaneC& plane)
{
    const bool gridView = coordType != 0;
    m_lines[2]->SetTextTok(gridView ? SV_GRID_EAST : SV_LOCAL_X, gridView ? TXT::COMMON : TXT::APP);
    m_lines[3]->SetTextTok(gridView ? SV_GRID_NORTH : SV_LOCAL_Y, gridView ? TXT::COMMON : TXT::APP);
    m_lines[4]->SetTextTok(gridView ? SV_GRID_HEIGHT : SV_LOCAL_Z, gridView ? TXT::COMMON : TXT::APP);
    GMP::Point3DC point;
    if (grid == nullptr) {
        for (int i = 2; i < 5; ++i) {
            show(m_lines[i], false, 0);
        }
    } else if (gridView) {
        // The second ordinate goes under the east label and the first under north: with Ord1 =
        // 5000 and Ord2 = 1000 the page shows east 1000 and north 5000.
        show(m_lines[2], true, grid->GetCoords().GetOrd2());
        show(m_lines[3], true, grid->GetCoords().GetOrd1());
        show(m_lines[4], true, grid->GetCoords().GetOrd3());
    } else if (ABL::DBCommonFunctionsC::MapGridPosition2Point3D(*grid, point)) {
        // The transformation overwrites the point in place, so the values read below are already
        // in the plane's own system.
        plane.TransformToLocal(point);
        show(m_lines[2], true, point.GetX());
        show(m_lines[3], true, point.GetY());
        show(m_lines[4], true, point.GetZ());
    }
}

// The value lines are added before the observer is attached, since a notification writes straight
// into them. Without a plane model the page is still built but never gets a value.
ReferenceDialogC::ReferenceDialogC(RefPlaneModelC* planeModel, GUI::ModelC* survey)
    : m_model(planeModel), m_planeObserver(&ReferenceDialogC::OnPlaneEvent, this)
{
    (void)SetModel(survey); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(SV_HELP);
    SetColonPosLong(SV_COLON_POSITION);
    m_values.Add(*this);
    if (planeModel != nullptr) {
        m_planeObserver.Attach(planeModel->GetSubject());
    }
}

// Reacts only to recomputed current distances; setting a compare point leaves this page alone. The
// event only triggers the redraw, and the values are read back from the model.
void ReferenceDialogC::OnPlaneEvent(unsigned short event, unsigned long /*parameter*/)
{
    if (event != RefPlaneModelC::EV_CURRENT || m_model == nullptr) {
        return;
    }
    m_values.ShowDistances(m_model->GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_CURRENT),
                           m_model->GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_CURRENT));
    GBL::SurveyModelC* survey = m_model->GetSurveyModel();
    SDI::PositionC position = survey != nullptr ? survey->GetPosition() : SDI::PositionC();
    // The conversion works in place on the local variable. When it fails, null is passed on and
    // the coordinate lines go empty, while each distance above follows its own valid flag.
    const bool converted = survey != nullptr && ConvertToLocalGrid(position);
    m_values.ShowCoordinates(converted ? &position : nullptr, m_model->GetCoordType(), m_model->GetPlane());
}

// Takes over the map: the caller must not delete it, even if it never becomes a page. The
// reference page gets its id here, before it is laid in, because the destructor looks it up by
// that id.
SurveyDialogC::SurveyDialogC(RefPlaneModelC* planeModel, ABL::SurveyModelC* survey, ABL::MapDialogC* map)
    : m_reference(new ReferenceDialogC(planeModel, survey)),
      m_map(map),
      m_quickCodes(survey)
{
    (void)SetModel(survey); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(SV_TITLE);
    m_reference->SetId(ReferenceDialogC::PAGE_ID);
}

// Deletes only what was not laid in as a page, as the tabbed dialog takes care of its own pages.
// The reference page is recognised by its id, the map by the flag that OnInitDialog sets.
SurveyDialogC::~SurveyDialogC()
{
    int index = -1;
    if (GetDialogForId(ReferenceDialogC::PAGE_ID, index) == nullptr) {
        delete m_reference; // never laid as a page
    }
    if (!m_mapAdded) {
        delete m_map;
    }
}

// Finds the mask whose name equals the configured one. Returns null without a configuration or a
// matching name, and the dialog then goes without this page. The caller owns the result until
// AddPage accepts it.
GUI::BaseDialogC* SurveyDialogC::CreateDisplayPage()
{
    ConfigControllerC config;
    const ConfigModelC* model = config.GetConfigModel();
    if (model == nullptr) {
        return nullptr;
    }
    for (long k = 0; k < ABL::DisplayMaskDialogC::MASK_COUNT; ++k) {
        StringC name;
        if (ABL::DisplayMaskDialogC::GetMaskName(k, 0, name) && name == model->GetDisplayMask()) {
            auto* page = new ABL::DisplayMaskDialogC(k, 0, dynamic_cast<ABL::SurveyModelC*>(GetModel()));
            page->SetTxtApplicationId(GetTxtApplicationId());
            page->SetHelpTok(SV_HELP);
            return page;
        }
    }
    return nullptr;
}

// The order of adding fixes the page indexes: plane 0, then the display page if there is one, then
// the map. The map is therefore at index 2 or, without a display page, at index 1.
// OnDialogActivated depends on this order.
void SurveyDialogC::OnInitDialog()
{
    // Pages with ids of their own: never refused.
    (void)AddPage(m_reference, SV_TAB_PLANE);
    if (GUI::BaseDialogC* display = CreateDisplayPage()) {
        display->SetId(PAGE_DISPLAY);
        // A refused page still belongs to this method and would otherwise leak.
        if (!AddPage(display, TAB_OWN_TITLE)) {
            delete display;
        }
    }
    if (m_map != nullptr) {
        m_map->SetId(PAGE_MAP);
        m_mapAdded = AddPage(m_map, SV_TAB_MAP);
    }
    GUI::TabbedDialogC::OnInitDialog();
}

// The archive holds a page id, not an index, so it has to be translated. With plane and map only,
// the count is 2 and a stored 3 selects index 1; with all three pages it selects index 2. A stored
// 2 is ignored when the display page is gone.
void SurveyDialogC::OnDialogActivated()
{
    CPI::TemporaryArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_PAGE);
    // Zero matches no page id, so the selection stays untouched unless a value is read.
    unsigned short page = 0;
    if (archive.Load()) {
        archive >> page;
        if (page == 1) {
            (void)SelectPage(0);
        } else if (page == 2 && GetPageCount() >= 3) {
            (void)SelectPage(1);
        } else if (page == 3) {
            (void)SelectPage(GetPageCount() == 2 ? 1 : 2); // a page there is
        }
    }
    m_quickCodes.InitQuickCoding();
    GUI::TabbedDialogC::OnDialogActivated();
}

// Stores the id rather than the index, because the map's index depends on whether a display page
// exists. When no page is shown, the plane page is stored.
void SurveyDialogC::StorePage() const
{
    CPI::TemporaryArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_PAGE, 1);
    const GUI::BaseDialogC* shown = GetShownPage();
    archive << static_cast<unsigned short>(shown != nullptr ? shown->GetId() : ReferenceDialogC::PAGE_ID);
    (void)archive.Store(); // the next visit starts on the first page when it failed
}

// The page is stored first, while the dialog is still open.
void SurveyDialogC::OnDialogClosed(long code)
{
    StorePage();
    GUI::TabbedDialogC::OnDialogClosed(code);
}

// Two separate answers come back from the handler: the return value decides whether the key is
// passed on, and `taken` whether the controller is told of a quick code.
bool SurveyDialogC::OnKeyPress(char16_t key, bool pressed)
{
    bool taken = false;
    const bool passOn = m_quickCodes.TakeKey(GetShownPage(), key, pressed, taken);
    if (taken) {
        m_quickCodeSubject.Notify(ABL::QuickCodeHandlerC::EV_QUICK_CODE_TAKEN, 0);
    }
    return passOn;
}

namespace GPS {

// The model must not be null, as it is used here unchecked. The one object serves as both survey
// model and plane model. The state starts as inactive, and measuring begins only at activation.
SurveyControllerC::SurveyControllerC(GPS::RefPlaneModelC* model)
    : REP::MapControllerC(-1, model),
      m_model(model),
      m_positionObserver(&SurveyControllerC::OnPositionChanged, this),
      m_quickCodeObserver(&SurveyControllerC::OnQuickCode, this)
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, SV_TITLE);
    (void)SetModel(model); // a controller takes any model
    SetSurveyModel(model);
    model->SetSurveyState(GBL::SS_Inactive);
    // There may be no GSM connection; SHIFT F3 then does nothing.
    if (GBL::ConnectGsmC* gsm = GetGsmConnection()) {
        gsm->SetControledFk(GUI::FK_SHF3, this);
        gsm->UseRealTimeConfigForPort();
        gsm->SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT{1});
    }
}

// The observed subjects belong to the dialog and the model, so both observers let go of them here,
// before the base classes are torn down.
SurveyControllerC::~SurveyControllerC()
{
    m_quickCodeObserver.Detach();
    m_positionObserver.Detach();
}

// Null when the dialog was refused in OnInitController, so callers have to check.
SurveyDialogC* SurveyControllerC::GetSurveyDialog() const
{
    return dynamic_cast<SurveyDialogC*>(GetDialog(DLG_SURVEY));
}

// Refers to the record made by the latest activation that found a configuration.
ODM::DbApplicationRefC SurveyControllerC::GetDbApplication() const
{
    return GetMeasResults()->GetApplication();
}

// Builds what lasts for the whole life of the controller; whatever belongs to a single run is set
// up in OnControllerActivated.
void SurveyControllerC::OnInitController()
{
    auto* map = new ABL::MapDialogC(GetMapModel());
    auto* dialog = new SurveyDialogC(m_model, m_model, map);
    if (AddDialog(DLG_SURVEY, dialog, true)) {
        (void)SetMapPage(map); // the first map page: taken
        (void)SetActiveDialog(DLG_SURVEY, false); // added just above
        m_quickCodeObserver.Attach(dialog->GetQuickCodeSubject());
    } else {
        // Deletes the map too, through the dialog's destructor, so `map` must not be used after
        // this branch.
        delete dialog;
    }
    GetMeasResults()->SetPointAveragingAllowed(true);
    GetMeasResults()->SetApplicationSource(APPL_SOURCE);
    GetIdGenerator()->GenerateFirstPointId();
    REP::MapControllerC::OnInitController();
    AddDistanceLabels();
    SetMapFunctionKey(GUI::FK_F2, FKDef());
    // Role and flag are set once on the template, so Store does not have to set them for each
    // point.
    ODM::DbPointResultC measured;
    measured.SetRoleName(MEASURED_ROLE);
    measured.ModifyPointResultFlag(RESULT_FLAG, 0);
    m_model->SetPointResultTemplate(measured);
}

// Can run more than once, each time with a new application record. The record must be set before
// StorePlaneSettings, which writes the plane's data under it. Without a configuration no new
// record is made and the results keep the application they had.
void SurveyControllerC::OnControllerActivated()
{
    ConfigControllerC config;
    if (const ConfigModelC* configuration = config.GetConfigModel()) {
        const ODM::DbApplicationRefC application =
            CreateApplication(u"ApplRefPlane", ODM::DbApplicationC::ApplDomainKindT{APPL_KIND_SURVEY},
                              APPLICATION_RECORD, configuration->GetConfigVersionNumber());
        GetMeasResults()->SetApplication(application);
    }
    (void)m_model->StorePlaneSettings(GetMeasResults()->GetApplication()); // a job error is shown by the manager
    // Attached for the active time only; OnControllerClosed detaches it again.
    m_positionObserver.Attach(m_model->GetPositionSubject());
    REP::MapControllerC::OnControllerActivated();
    (void)SetActiveDialog(DLG_SURVEY, true); // the plane page first
    // Comes before UpdateDisplay, which lays out the keys by survey state and in the inactive
    // state would only hide F2 and F3.
    ActivateMeasurement();
    m_model->UpdateCurrentDistances();
    ShowCurrentPosition();
    UpdateDisplay(GetSurveyState());
}

// Stores the shown page before anything is shut down, while the dialog can still be found.
void SurveyControllerC::OnControllerClosed(long code)
{
    if (const SurveyDialogC* dialog = GetSurveyDialog()) {
        dialog->StorePage();
    }
    DeactivateMeasurement();
    m_positionObserver.Detach();
    REP::MapControllerC::OnControllerClosed(code);
}

void SurveyControllerC::OnPositionChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    // Skipped while another application or a child controller is in front. The test is for a
    // negative id because 0 is already a child, the offset page. OnActiveControllerClosed catches
    // up on the missed distances.
    if (GUI::AppMgntC::Instance()->IsAppActive(RefPlaneApplC::APPLICATION_NUMBER) && GetActiveControllerID() < 0) {
        m_model->UpdateCurrentDistances();
        ShowCurrentPosition();
    }
}

void SurveyControllerC::OnMeasDataUpdate(unsigned short event, unsigned long param)
{
    // A stopped occupation waits to be stored. Returning before the base class sees the data keeps
    // later measurements out of that point.
    if (GetSurveyState() == GBL::SS_Stopped) {
        return;
    }
    GBL::MeasurementC::OnMeasDataUpdate(event, param);
    // Ready to occupy, the position is shown for the antenna set up for
    // static points.
    SDI::PositionC position = m_model->GetPosition();
    // Read after the base class has handled the new data, and changed in the ready state only, so
    // a running occupation keeps its position. A failed reduction leaves the model's position as
    // it was.
    if (m_model->GetSurveyState() == GBL::SS_Ready && position.GetCRS().GetHeightKind() != CrsT::HeightKindT{0}) {
        if (m_model->ReduceToStaticAntenna(position)) {
            m_model->SetPosition(position);
        }
    }
    m_model->UpdateCurrentDistances();
    ShowCurrentPosition();
}

// Computes nothing: it shows what the model last worked out. Call UpdateCurrentDistances first, or
// the labels belong to an earlier position.
void SurveyControllerC::ShowCurrentPosition()
{
    UpdateDistanceLabels(m_model->GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_CURRENT),
                         m_model->GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_CURRENT));
}

// Centres the map on the current position in two steps, from position to geographic point and from
// there to map coordinates. If either fails the map stays where it is. The layer's view transform
// is used only when the map works with a transformation.
void SurveyControllerC::OnMapSHF4Pressed()
{
    ABL::MapDialogC* map = GetMapDialog();
    GMP::Point3DC here;
    if (map == nullptr || !ABL::DBCommonFunctionsC::MapPosition2GeoPoint(m_model->GetPosition(), here)) {
        return;
    }
    GUI::MapPointT centre;
    if (ABL::MapDrawingC(map->GetMapView()->GetSpatialReference(), IsTrafoUsed() ? map->GetSurveyPointLayer()->GetViewTransform() : nullptr)
            .ToMap(here, here.GetSpatialReference(), centre)) {
        map->Center(centre, true);
    }
}

// A disabled key stays visible but greyed, unlike one removed by HideFunctionKey.
void SurveyControllerC::SetKey(GUI::FncKeys key, unsigned short appId, unsigned short token, bool enabled)
{
    SetFunctionKey(key, FKDef(appId, token, enabled ? FKDef::FLAG_ENABLED : 0, this));
}

// Lays out the keys for the given state. While occupying, for example, F1 reads stop and F4, F5
// and SHIFT F2 are greyed. In states other than these three only F2 and F3 are hidden, and the
// other keys stay as they were.
void SurveyControllerC::UpdateDisplay(GBL::SurveyStateT state)
{
    HideFunctionKey(GUI::FK_F2);
    HideFunctionKey(GUI::FK_F3);
    if (state == GBL::SS_Ready || state == GBL::SS_Occupying || state == GBL::SS_Stopped) {
        const bool ready = state == GBL::SS_Ready;
        SetKey(GUI::FK_F1, TXT::COMMON, ready ? KEY_OCCUPY : state == GBL::SS_Occupying ? KEY_STOP : KEY_STORE, true);
        SetKey(GUI::FK_F4, TXT::APP, SV_KEY_OFFSET, ready);
        SetKey(GUI::FK_F5, TXT::APP, SV_KEY_PLANE, ready);
        const long averaging = GetMeasResults()->GetPointAveragingState();
        // State 2 removes the key altogether. State 0 offers averaging, and every other state
        // offers the difference.
        if (averaging == AVERAGING_NONE) {
            HideFunctionKey(GUI::FK_SHF2);
        } else {
            SetKey(GUI::FK_SHF2, TXT::COMMON, averaging == 0 ? KEY_AVERAGE : KEY_DIFFERENCE, ready);
        }
        HideFunctionKey(GUI::FK_SHF4);
        SetKey(GUI::FK_SHF5, TXT::COMMON, m_model->GetPointIdMode() == 1 ? KEY_ID_RUNNING : KEY_ID_OTHER, true);
        SetKey(GUI::FK_SHF6, TXT::COMMON, KEY_QUIT, true);
    }
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

// Every early return leaves the state at stopped, so F1 calls Store again. Only a complete store
// beeps, moves on to the next id and returns to ready.
bool SurveyControllerC::Store()
{
    (void)GetIdGenerator()->GenerateNextPointIdBeforeStore(nullptr); // an id the user typed stays
    // Checked after the generator has had its chance to supply an id.
    if (IsPointIdEmpty()) {
        if (SurveyDialogC* dialog = GetSurveyDialog()) {
            (void)dialog->SelectPage(0); // the page with the point id
        }
        return false;
    }
    // The qualified call is essential: a plain Store() would call this override again without end.
    if (!GBL::MeasurementC::Store()) {
        return false;
    }
    GBL::MeasResultsC* results = GetMeasResults();
    // Set before the point is written, so the stored point carries it; a repeated attempt gets a
    // new time.
    results->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    if (!MeasuredPointStoreC::Store(*results, *m_model)) {
        return false; // nothing of the point was kept: F1 stores it again
    }
    RSC::Beep(1);
    if (results->IsPointAveragingAllowed()) {
        // Runs once the point is stored and before the generator moves on to the next id.
        HandlePointAveraging();
    }
    (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user types stays as it is
    SetSurveyState(GBL::SS_Ready);
    return true;
}

// One key drives the whole cycle, and the survey state picks the step. In any other state, such as
// inactive, the key does nothing.
void SurveyControllerC::OnF1Pressed()
{
    switch (GetSurveyState()) {
    case GBL::SS_Ready: (void)StartOccupation(); break; // a refusal is shown by the measurement
    case GBL::SS_Occupying: (void)StopOccupation(); break;
    case GBL::SS_Stopped: (void)Store(); break; // a refused point tells why itself
    default: break;
    }
}

void SurveyControllerC::OnF4Pressed()
{
    if (GetSurveyState() != GBL::SS_Ready) {
        return;
    }
    (void)DestroyController(SUB_OFFSET); // rebuilt on each F4
    auto* offset = new CalcOffsetTabbedControllerC(m_model, GetDbApplication());
    // A refused controller was not taken over, so it is deleted here. The earlier one was
    // destroyed first to free the id, and the new one starts with the current application record.
    if (!AddController(SUB_OFFSET, offset, false)) {
        delete offset;
        return;
    }
    // Added just above; none of the measuring screen's keys act while the offset is shown.
    (void)SetActiveController(SUB_OFFSET, true, GUI::ParentKeysT::Hidden); // added just above
}

void SurveyControllerC::OnF5Pressed()
{
    // Closes without asking, because in the ready state no occupation is running or waiting to be
    // stored.
    if (GetSurveyState() == GBL::SS_Ready) {
        (void)Close(RESULT_EDIT_CURRENT, false);
    }
}

void SurveyControllerC::OnSHF2Pressed()
{
    // Repeats the conditions under which UpdateDisplay enables the key, so a call from elsewhere
    // cannot open the page during an occupation.
    if (GetSurveyState() == GBL::SS_Ready && GetMeasResults()->GetPointAveragingState() != AVERAGING_NONE) {
        ShowPointAveragingPage(*this, SUB_AVERAGING, GetDatabase());
    }
}

void SurveyControllerC::OnSHF3Pressed()
{
    if (GBL::ConnectGsmC* gsm = GetGsmConnection()) {
        if (gsm->IsConnected()) {
            (void)gsm->Disconnect();
        } else {
            (void)gsm->Connect();
        }
    }
}

void SurveyControllerC::OnSHF5Pressed()
{
    (void)TogglePointIdMode(); // a generator that cannot toggle keeps its mode
    // The text on SHIFT F5 depends on the id mode, so the keys are laid out again.
    UpdateDisplay(GetSurveyState());
}

void SurveyControllerC::OnSHF6Pressed()
{
    (void)Close(RESULT_QUIT, true); // asked first; a refusal keeps the screen
}

// Called by Store after each stored point; the page opens only when the report asks for it.
void SurveyControllerC::HandlePointAveraging()
{
    if (ReportPointAveraging()) {
        ShowPointAveragingPage(*this, SUB_AVERAGING, GetDatabase());
    }
}

void SurveyControllerC::OnActiveControllerClosed(long id, long code)
{
    // An average needs at least two points. If only one is left when the page closes, averaging is
    // switched off and UpdateDisplay removes SHIFT F2.
    if (id == SUB_AVERAGING && GetMeasResults()->GetAverageHelper()->GetNumOfPoints() < 2) {
        GetMeasResults()->SetPointAveragingState(AVERAGING_NONE);
        UpdateDisplay(GetSurveyState());
    }
    REP::MapControllerC::OnActiveControllerClosed(id, code);
    // Position events were ignored while the child was open, so the distances are brought up to
    // date here.
    m_model->UpdateCurrentDistances();
}

bool SurveyControllerC::ConfirmClose(bool ask)
{
    // No answer from the check counts as consent, and the screen may close.
    return ConfirmCloseWhileMeasuring(ask).value_or(true);
}

void SurveyControllerC::OnQuickCode(unsigned short /*event*/, unsigned long /*parameter*/)
{
    // Only a true result acts as F1; otherwise the code has been dealt with and nothing is
    // measured. What F1 then does depends on the state: in ready it starts an occupation, in
    // stopped it stores the point.
    if (ABL::QuickCodeHandlerC::ApplyQuickCode(*m_model)) {
        OnF1Pressed(); // measure and store with this code
    }
}

void SurveyControllerC::OnIdGeneratorChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    UpdateDisplay(GetSurveyState());
}

} // namespace GPS

} // namespace REP
