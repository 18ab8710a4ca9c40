/*
 * Edits one reference plane on five tabs: general, points, origin, offset and map. The pages share
 * one PlaneNewEditModelC; its EV_CHANGED event makes the general page, the point list and the
 * offset page compute the plane again. Changes to the points and the side point reach the model at
 * once, while the name, the origin values and the offset stay in their lines until F1 collects
 * them with UpdateData. F1 then checks, computes, asks about doubtful results and stores, in that
 * order. A step that fails leaves a page request in the model, which decides the page brought
 * forward.
 */
#include "REP_PlaneNewEdit.h"

#include "REP_ConfigController.h"
#include "REP_PointLine.h"
#include "REP_ShownLine.h"
#include "REP_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransaction.h"
#include "Cpi/CPI_Archive.h"
#include "GMP_Multipoint.h"
#include "SDI_Position.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementController.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_GeometryPointIterator.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_PointIdModel.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"

#include <cmath>

namespace REP {

namespace {

// The NE_ texts are looked up in TXT::APP, whereas DM_TITLE below is used with TXT::COMMON.
constexpr unsigned short NE_TAB_GENERAL = 16;
constexpr unsigned short NE_TAB_POINTS = 17;
constexpr unsigned short NE_TAB_ORIGIN = 36;
constexpr unsigned short NE_TAB_OFFSET = 44;
constexpr unsigned short NE_TAB_MAP = 18;
constexpr unsigned short NE_TITLE_NEW = 15;
constexpr unsigned short NE_TITLE_EDIT = 69;
constexpr unsigned short NE_HELP_NEW = 35;
constexpr unsigned short NE_HELP_EDIT = 70;
constexpr unsigned short NE_NAME = 10;
constexpr unsigned short NE_POINTS = 11;
constexpr unsigned short NE_RMS = 12;
constexpr unsigned short NE_MAXIMUM = 13;
constexpr unsigned short NE_COL_ID = 19;
constexpr unsigned short NE_COL_DISTANCE = 20;
constexpr unsigned short NE_COL_USE = 21;
constexpr unsigned short NE_KEY_ADD = 22;
constexpr unsigned short NE_KEY_USE = 23;
constexpr unsigned short NE_KEY_MEAS = 24;
constexpr unsigned short NE_KEY_EXIT_SURVEY = 26;
constexpr unsigned short NE_COORD_TYPE = 37;
constexpr unsigned short NE_LOCAL = 38;
constexpr unsigned short NE_GRID = 39;
constexpr unsigned short NE_TEXT1 = 40;
constexpr unsigned short NE_TEXT2 = 41;
constexpr unsigned short NE_ORIGIN_X = 42;
constexpr unsigned short NE_ORIGIN_Z = 43;
constexpr unsigned short NE_OFFSET_KIND = 45;
constexpr unsigned short NE_THROUGH_POINT = 46;
constexpr unsigned short NE_BY_VALUE = 47;
constexpr unsigned short NE_NONE = 48;
constexpr unsigned short NE_OFFSET_POINT = 49;
constexpr unsigned short NE_OFFSET_VALUE = 50;
constexpr unsigned short NE_NAME_TEXT = 56;
constexpr unsigned short NE_TWO_POINTS = 58;
constexpr unsigned short NE_BEYOND_LIMIT = 59;
constexpr unsigned short NE_KEY_ORIGIN = 68;
constexpr unsigned short NE_OUT_OF_LIMIT = 71;
constexpr unsigned short NE_IS_ORIGIN = 72;
constexpr unsigned short NE_SIDE_TEXT = 74;
constexpr unsigned short NE_SIDE_POINT = 75;
constexpr unsigned short NE_KEY_MEAS_SIDE = 77;
constexpr unsigned short NE_ADD_POINTS = 124;
constexpr unsigned short NE_KEY_MEAS_OFFSET = 137;
constexpr unsigned short NE_ADD_HINT = 138;
constexpr unsigned short DM_TITLE = 5401;
constexpr unsigned long MSG_TWO_POINTS = 6301;
constexpr unsigned long MSG_BEYOND_LIMIT = 6304;
// Entries for the origin and the offset are accepted from minus to plus this value.
constexpr double COORD_RANGE = 999999.999;
constexpr short NE_COLON_POSITION = 130;

// The label is set a second time because NewValueLine is given no catalogue, and these labels come
// from TXT::APP.
GUI::ComboLineCtrlC* distanceLine(long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line =
        ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, -COORD_RANGE, COORD_RANGE, -1);
    line->SetTextTok(label, TXT::APP);
    return line;
}

// An invalid figure empties the line. Showing 0 instead would look like a perfect fit or a point
// lying exactly on the plane.
void showValue(GUI::ComboLineCtrlC* line, bool valid, double value)
{
    if (valid) {
        line->GetValueInputCtrl()->SetValueStd(value);
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

// Builds the point line used for both the side point and the offset point. ChooseDefaultSidePoint
// takes the last entry of such a line, so the sort order set here decides which point becomes the
// default.
ABL::DataManagementPointCtrlC* pointLine(ODM::DbDatabaseC* database, long id, unsigned short label)
{
    ABL::DMSettingsC settings;
    settings.GetPointFilterSetting().SetSortOrder(ABL::DMPointFilterSettingC::PointSortOrderT(4));
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    auto* line = new ABL::DataManagementPointCtrlC(database, &settings);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    return line;
}

// Reads the limit anew on every call, so a changed configuration counts from the next computation
// on. The marks in the point list and the question on F1 both use this function and therefore
// judge by the same limit; without a configuration model the default applies.
double configuredLimit()
{
    ConfigControllerC config;
    const ConfigModelC* model = config.GetConfigModel();
    return model != nullptr ? model->GetDistanceLimit() : ConfigModelC::DEFAULT_LIMIT;
}

} // namespace

// --- general page -------------------------------------------------------

PlaneNewEditGeneralPageDialogC::PlaneNewEditGeneralPageDialogC(PlaneNewEditModelC* model)
    : m_modelObserver(&PlaneNewEditGeneralPageDialogC::OnModelChanged, this),
      m_name(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_points(NewShownLine(LINE_POINTS, GUI::ComboLineCtrlC::IC_Integer, NE_POINTS)),
      m_rms(NewShownLine(LINE_RMS, GUI::ComboLineCtrlC::IC_Distance, NE_RMS)),
      m_maximum(NewShownLine(LINE_MAXIMUM, GUI::ComboLineCtrlC::IC_Distance, NE_MAXIMUM))
{
    (void)SetModel(model); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetColonPosLong(NE_COLON_POSITION);
    m_name->SetId(LINE_NAME);
    m_name->SetTextTok(NE_NAME, TXT::APP);
    m_name->GetStringInputCtrl()->SetCharsCountMax(MAX_NAME);
    // The line itself lets an empty name pass, so the user can change pages freely; CheckName
    // refuses it on F1.
    m_name->SetEmptyAllowed(true);
    // New lines of this page: never refused.
    (void)AddCtrl(m_name);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_points);
    (void)AddCtrl(m_rms);
    (void)AddCtrl(m_maximum);
    if (model != nullptr) {
        m_modelObserver.Attach(model->GetSubject());
    }
}

// A value outside the enumeration gives null.
GUI::ComboLineCtrlC* PlaneNewEditGeneralPageDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_NAME: return m_name;
    case LINE_POINTS: return m_points;
    case LINE_RMS: return m_rms;
    case LINE_MAXIMUM: return m_maximum;
    }
    return nullptr;
}

// Checks the name in the line, not the one in the model, and must run before UpdateData. Once
// UpdateData has copied the name, line and model would agree and the search for a duplicate would
// be skipped. Each refusal leaves a request for this page in the model.
bool PlaneNewEditGeneralPageDialogC::CheckName()
{
    PlaneNewEditModelC* model = Model();
    const StringC name = m_name->GetStringInputCtrl()->GetValueStr();
    const StringC label(TXT::APP, NE_NAME_TEXT);
    if (name.IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, label)); // a notice
        if (model != nullptr) {
            model->SetPageRequest(PlaneNewEditModelC::PR_GENERAL);
        }
        return false;
    }
    // A name equal to the model's is not looked up, because a stored plane would find itself.
    // Editing "Wall" and leaving the name passes; changing it to "Roof" is refused when the
    // database already has a feature "Roof".
    if (model != nullptr && name != model->GetName() &&
        !ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(name, model->GetDatabase(), false).IsNull()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NAME_USED, 0, name)); // a notice
        model->SetPageRequest(PlaneNewEditModelC::PR_GENERAL);
        return false;
    }
    return true;
}

void PlaneNewEditGeneralPageDialogC::OnInitDialog()
{
    RefreshControls(); // the model's values, once: later entries stay until F1 takes them
    GUI::StandardDialogC::OnInitDialog();
}

void PlaneNewEditGeneralPageDialogC::RefreshControls()
{
    if (const PlaneNewEditModelC* model = Model()) {
        m_name->GetStringInputCtrl()->SetValueStr(model->GetName());
    }
    // Calls the handler directly, so this page's figures are filled without an event that would
    // make the other pages compute too.
    OnModelChanged(PlaneNewEditModelC::EV_CHANGED, 0);
    GUI::StandardDialogC::RefreshControls();
}

void PlaneNewEditGeneralPageDialogC::UpdateData()
{
    if (PlaneNewEditModelC* model = Model()) {
        model->SetName(m_name->GetStringInputCtrl()->GetValueStr());
    }
}

// Shows the point count and the figures of the fit. The name line is left alone, so a name being
// typed survives a change to the points.
void PlaneNewEditGeneralPageDialogC::OnModelChanged(unsigned short event, unsigned long /*parameter*/)
{
    PlaneNewEditModelC* model = Model();
    if (event != PlaneNewEditModelC::EV_CHANGED || model == nullptr) {
        return;
    }
    m_points->GetValueInputCtrl()->SetValueStd(model->GetEnabledPointCount());
    // Only the figures that the computation leaves in the model are wanted here; the plane itself
    // is dropped. Reporting is off because this runs on every change, also while there are still
    // too few points.
    PlaneC plane;
    (void)model->ComputePlane(plane, false); // the figures tell whether it computed
    showValue(m_rms, model->IsRmsValid(), model->GetRms());
    showValue(m_maximum, model->IsMaximumValid(), model->GetMaximum());
}

// Answers a page request once: the focus goes to the name and the request is cleared, so later
// visits to the page keep their own focus. BringForward also calls this directly.
void PlaneNewEditGeneralPageDialogC::OnFocusGot()
{
    PlaneNewEditModelC* model = Model();
    if (model != nullptr && model->GetPageRequest() == PlaneNewEditModelC::PR_GENERAL) {
        (void)SetFocusCtrl(m_name); // a line of this page
        model->SetPageRequest(PlaneNewEditModelC::PR_NONE);
    }
}

// --- points page --------------------------------------------------------

PlanePointsListCtrlC::PlanePointsListCtrlC(PlaneNewEditModelC* model)
    : m_modelObserver(&PlanePointsListCtrlC::OnModelChanged, this)
{
    (void)SetModel(model); // a list takes any model
    GUI::ListConfigColsC config;
    // A fresh configuration: every column taken.
    (void)config.AddCol(9, GUI::ListConfigColsC::AL_LEFT, COL_LIMIT);
    (void)config.AddCol(144, GUI::ListConfigColsC::AL_LEFT, COL_ID);
    (void)config.AddCol(9, GUI::ListConfigColsC::AL_LEFT, COL_ORIGIN);
    (void)config.AddCol(81, GUI::ListConfigColsC::AL_RIGHT, COL_DISTANCE);
    (void)config.AddCol(27, GUI::ListConfigColsC::AL_RIGHT, COL_USE);
    (void)AddColConfig(config);
    (void)SetConfig(0); // added above
    AddColTok(NE_OUT_OF_LIMIT, TXT::APP, COL_LIMIT);
    AddColTok(NE_COL_ID, TXT::APP, COL_ID);
    AddColStr(StringC(), COL_ORIGIN);
    // The distance heading carries the abbreviation of the unit configured when the list is built.
    StringC heading;
    (void)heading.Format(StringC(TXT::APP, NE_COL_DISTANCE),
                         GUI::UnitDistanceC::GetUnitAbbreviation(GUI::ConfigC::GetUnitDistance()));
    AddColStr(heading, COL_DISTANCE);
    AddColTok(NE_COL_USE, TXT::APP, COL_USE);
    // The clone is taken from the cursor the model has at this moment. The editor must therefore
    // set the cursor before it creates the points page, or the list would start without an
    // iterator.
    if (model != nullptr) {
        m_modelObserver.Attach(model->GetSubject());
        // The model's cursor, seen through a copy: the list owns its iterator.
        SetIterator(model->GetCursor() != nullptr ? model->GetCursor()->Clone() : nullptr);
    }
    // Fills the limit and the plane before the first row is drawn, since GetRow relies on both.
    OnModelChanged(PlaneNewEditModelC::EV_CHANGED, 0);
}

// Computes the plane once per change and keeps it with the limit for GetRow, which would otherwise
// have to fit the plane again for every row. If the fit fails, m_computed is false and the rows
// show dashes.
void PlanePointsListCtrlC::OnModelChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    PlaneNewEditModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    m_limit = configuredLimit();
    m_computed = model->ComputePlane(m_plane, false);
    Refresh(false);
}

// Builds one row from the vertex under the iterator and the plane kept by OnModelChanged. False
// means there is no row: a wrong iterator, no model or no current vertex.
bool PlanePointsListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* points = dynamic_cast<ABL::GeometryPointIteratorC*>(iterator);
    PlaneNewEditModelC* model = Model();
    if (points == nullptr || row == nullptr || model == nullptr) {
        return false;
    }
    const GMP::Point3DC* vertex = points->GetCurrentVertex();
    if (vertex == nullptr) {
        return false;
    }
    (void)row->SetCellStr(COL_ID, points->GetElementStr()); // a fresh row takes every column
    const ODM::DbTechnicalPointRefC origin = model->GetOriginPoint();
    ODM::DbTransactionC transaction;
    // Reading the origin's id needs a transaction. One is opened only when none is active, and
    // only that one is committed here; a transaction of the caller has to stay open for the
    // caller.
    const bool own = ODM::DbTransactionC::Current() == nullptr || !ODM::DbTransactionC::Current()->Is_active();
    bool isOrigin = false;
    try {
        if (own) {
            transaction.Begin(false, true);
        }
        // The reference is tested for null and for being in the database before it is followed.
        // The unique id is narrowed to a signed 32-bit number to match the vertex id, so
        // 4294967295 is compared as -1.
        isOrigin = !origin.IsNull() && origin.IsInDB() &&
                   static_cast<int32_t>(static_cast<uint32_t>(origin->GetUniqueId())) == vertex->GetID();
        if (own) {
            transaction.Commit();
        }
    } catch (const ODM::DbErrorC&) {
        isOrigin = false; // shown without the mark; the next refresh reads again
    }
    (void)row->SetCellStr(COL_ORIGIN, isOrigin ? StringC(TXT::APP, NE_IS_ORIGIN) : StringC());
    double d = 0.0;
    // Dashes stand for an empty vertex, a failed fit or a failed distance. A disabled point still
    // gets its distance, so the user can judge whether to use it again. The distance is shown with
    // its sign, but the limit is held against its size: with a limit of 0.05, a distance of -0.06
    // is marked, and one equal to the limit is not.
    if (vertex->IsEmpty() || !m_computed || m_plane.GetClosestDistance(*vertex, d, GMP::GeometryC::eDim3D) != 0) {
        (void)row->SetCellStr(COL_DISTANCE, StringC(u"-----"));
        (void)row->SetCellStr(COL_LIMIT, StringC());
    } else {
        (void)row->SetCellStr(COL_DISTANCE, GUI::EditDistanceCtrlC::Value2String(d, false, 0));
        (void)row->SetCellStr(COL_LIMIT, m_limit < std::fabs(d) ? StringC(TXT::APP, NE_OUT_OF_LIMIT) : StringC());
    }
    (void)row->SetCellStr(COL_USE, StringC(TXT::COMMON, points->IsCurrentEnabled() ? TXT::YES : TXT::NO));
    return true;
}

// Puts the list into a table dialog and defines the page's own keys. F1 is not among them, because
// storing belongs to the editor around the pages.
PlaneNewEditPointsPageControllerC::PlaneNewEditPointsPageControllerC(PlaneNewEditModelC* model)
    : m_list(new PlanePointsListCtrlC(model)), m_surveyObserver(&PlaneNewEditPointsPageControllerC::OnSurveyPoint, this)
{
    (void)SetModel(model); // a controller takes any model
    SetTxtApplicationId(TXT::APP);
    auto* table = new GUI::TableDialogC;
    table->SetTxtApplicationId(TXT::APP);
    (void)table->AddTable(m_list); // the table's first list
    if (AddDialog(DLG_POINTS, table)) {
        (void)SetActiveDialog(DLG_POINTS, false); // added just above
    }
    SetFunctionKey(GUI::FK_F2, FKDef(TXT::APP, NE_KEY_ADD, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(TXT::APP, NE_KEY_USE, FKDef::FLAG_ENABLED, this));
    // This label comes from TXT::COMMON, unlike the other keys here; it is the delete text that
    // the management screen uses as well.
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::COMMON, 6500, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(TXT::APP, NE_KEY_MEAS, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF4, FKDef(TXT::APP, NE_KEY_ORIGIN, FKDef::FLAG_ENABLED, this));
}

// Opens the data management screen to choose an existing point. The point is taken in
// OnActiveControllerClosed, not here.
void PlaneNewEditPointsPageControllerC::OnF2Pressed()
{
    PlaneNewEditModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    (void)DestroyController(SUB_DATA); // a left-over one goes
    auto* settings = new ABL::DMSettingsC; // the screen's model owns it
    settings->SetPageView(9);
    settings->GetPointFilterSetting().SetNoNonePoints(true);
    auto* data = new ABL::DataManagementControllerC(model->GetDatabase(), nullptr, settings, false);
    data->SetTitleTok(TXT::COMMON, DM_TITLE);
    // When the page refuses the screen, it is still owned here and is deleted.
    if (!AddController(SUB_DATA, data, false)) {
        delete data;
        return;
    }
    (void)SetActiveController(SUB_DATA, true); // added just above
}

// Takes the chosen point from the data management screen if that was closed with EC_KEY_CONT. The
// measuring screen needs nothing similar, because its points arrive through OnSurveyPoint while it
// is open.
void PlaneNewEditPointsPageControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == SUB_DATA && code == GUI::EC_KEY_CONT) {
        auto* data = dynamic_cast<ABL::DataManagementControllerC*>(GetController(id));
        PlaneNewEditModelC* model = Model();
        // The point list belongs to the screen about to close, so its current point is read before
        // DestroyController below.
        if (data != nullptr && model != nullptr && data->GetDataManagementModel() != nullptr &&
            data->GetDataManagementModel()->GetPointListIterator() != nullptr) {
            model->AddPoint(data->GetDataManagementModel()->GetPointListIterator()->GetCurrentPointRef());
        }
    }
    if (id == SUB_DATA || id == SUB_SURVEY) {
        (void)DestroyController(id); // a child of this page
    }
    (void)SetActiveDialog(DLG_POINTS, true);
}

void PlaneNewEditPointsPageControllerC::OnF3Pressed()
{
    if (PlaneNewEditModelC* model = Model()) {
        model->ToggleUse();
    }
}

void PlaneNewEditPointsPageControllerC::OnF4Pressed()
{
    if (PlaneNewEditModelC* model = Model()) {
        model->DeletePoint();
    }
}

void PlaneNewEditPointsPageControllerC::OnSHF4Pressed()
{
    if (PlaneNewEditModelC* model = Model()) {
        model->SetOriginToCurrent();
        // Redrawing makes GetRow read the origin from the model again, which moves the mark to the
        // new row.
        m_list->Refresh(false);
    }
}

// Creates the measuring screen on the first press; while it is still a child, a further press only
// brings it forward. The observer is attached only on creation, so one screen is not observed
// twice.
void PlaneNewEditPointsPageControllerC::OnF5Pressed()
{
    if (GetController(SUB_SURVEY) == nullptr) {
        // The pointer owns the screen until AddController has accepted it. On the early return
        // below it is still the owner and deletes the screen; after success it must let go, or the
        // screen would be deleted twice.
        std::unique_ptr<GUI::ControllerC> survey(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(ABL::DataManagementPointCtrlC::SURVEY_CONTROLLER));
        auto* model = survey != nullptr ? dynamic_cast<ABL::SurveyModelC*>(survey->GetModel()) : nullptr;
        if (model == nullptr || !AddController(SUB_SURVEY, survey.get(), false)) {
            return; // no measuring screen in this build
        }
        (void)survey.release(); // the page's child now
        m_surveyObserver.Attach(model->GetPointIdSubject());
    }
    // Shown over the page: no key of the page or of the editor above it runs under the measuring screen.
    (void)SetActiveController(SUB_SURVEY, true, GUI::ParentKeysT::Hidden); // present
}

// Adds a point whenever the measuring screen's point id changes to one with a stored point. The
// screen stays open, so several points can be measured in a row. A null reference is passed over.
void PlaneNewEditPointsPageControllerC::OnSurveyPoint(unsigned short event, unsigned long /*parameter*/)
{
    GUI::ControllerC* survey = GetController(SUB_SURVEY);
    auto* model = survey != nullptr ? dynamic_cast<ABL::SurveyModelC*>(survey->GetModel()) : nullptr;
    if (event == ABL::PointIdModelC::NC_ON_VALUE_CHANGED && model != nullptr && Model() != nullptr &&
        !model->GetPointRef().IsNull()) {
        Model()->AddPoint(model->GetPointRef());
    }
}

// --- origin page --------------------------------------------------------

PlaneNewEditOriginPageDialogC::PlaneNewEditOriginPageDialogC(PlaneNewEditModelC* model)
    : m_typeObserver(&PlaneNewEditOriginPageDialogC::OnCoordTypeChanged, this),
      m_pointObserver(&PlaneNewEditOriginPageDialogC::OnSidePointChanged, this),
      m_surveyObserver(&PlaneNewEditOriginPageDialogC::OnSidePointChanged, this),
      m_type(ABL::NewChoiceLine(LINE_COORD_TYPE, NE_COORD_TYPE, {{NE_LOCAL, 0}, {NE_GRID, 1}}, TXT::APP)),
      m_text1(new GUI::TextCtrlC),
      m_text2(new GUI::TextCtrlC),
      m_x(distanceLine(LINE_ORIGIN_X, NE_ORIGIN_X)),
      m_z(distanceLine(LINE_ORIGIN_Z, NE_ORIGIN_Z)),
      m_side(pointLine(model != nullptr ? model->GetDatabase() : nullptr, LINE_SIDE_POINT, NE_SIDE_POINT))
{
    (void)SetModel(model); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetColonPosLong(NE_COLON_POSITION);
    m_type->SetTextTok(NE_COORD_TYPE, TXT::APP);
    m_text1->SetTextTok(NE_TEXT1, TXT::APP);
    m_text2->SetTextTok(NE_TEXT2, TXT::APP);
    auto* sideText = new GUI::TextCtrlC;
    sideText->SetTextTok(NE_SIDE_TEXT, TXT::APP);
    // The explanatory texts cannot take the focus, so moving through the page goes from one entry
    // line to the next.
    for (GUI::TextCtrlC* text : {m_text1, m_text2, sideText}) {
        (void)text->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
    // New lines of this page: never refused.
    (void)AddCtrl(m_type);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_text1);
    (void)AddCtrl(m_text2);
    (void)AddCtrl(m_x);
    (void)AddCtrl(m_z);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(sideText);
    (void)AddCtrl(m_side);
    const FKDef key(TXT::APP, NE_KEY_MEAS_SIDE, FKDef::FLAG_ENABLED, nullptr);
    m_side->SurveyOnF5(this, 2, true, &key);
    // A choice in the side point line and the closing of its measuring screen end in the same
    // handler, which reads the line's selected point in both cases.
    m_typeObserver.Attach(m_type->GetSubject());
    m_pointObserver.Attach(m_side->GetSubject());
    m_surveyObserver.Attach(m_side->GetSurveyCloseSubject());
}

GUI::ComboLineCtrlC* PlaneNewEditOriginPageDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_COORD_TYPE: return m_type;
    case LINE_ORIGIN_X: return m_x;
    case LINE_ORIGIN_Z: return m_z;
    case LINE_SIDE_POINT: return m_side;
    }
    return nullptr;
}

// With grid coordinates (choice 1) the two texts and the local X and Z lines are hidden; with
// local ones (choice 0) they are shown. Hidden lines keep their values, and UpdateData still
// passes these to the model. The side point stays visible for both.
void PlaneNewEditOriginPageDialogC::OnCoordTypeChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const bool grid = ABL::SelectedChoice(m_type) != 0;
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_text1, m_text2, m_x, m_z}) {
        line->SetInvisible(grid);
    }
}

// Puts the default side point into the model without an event of its own. RefreshControls sends
// one afterwards; in UpdateData none is needed, because F1 computes the plane after the pages are
// read.
void PlaneNewEditOriginPageDialogC::ChooseDefaultSidePoint()
{
    // The controller is a receiver: the last point of the list, the latest
    // measured, is the side point.
    m_side->MoveToEnd(false, true);
    if (PlaneNewEditModelC* model = Model()) {
        model->SetSidePoint(m_side->GetSelectedPoint());
    }
}

void PlaneNewEditOriginPageDialogC::OnInitDialog()
{
    RefreshControls(); // the model's values, once: later entries stay until F1 takes them
    GUI::StandardDialogC::OnInitDialog();
}

void PlaneNewEditOriginPageDialogC::RefreshControls()
{
    if (PlaneNewEditModelC* model = Model()) {
        ABL::SelectChoice(m_type, model->GetCoordType() != 0 ? 1 : 0);
        ABL::ShowValue(m_x, model->GetOriginLocalX());
        ABL::ShowValue(m_z, model->GetOriginLocalZ());
        // Called directly so that the lines are shown or hidden to match the model even if
        // selecting the choice raised no event.
        OnCoordTypeChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_COORD_TYPE);
        // The model's side point is kept if the line can select it. A missing point, or one the
        // line does not find, is replaced by the default, and the event lets the listening pages
        // compute with the new point.
        if (model->GetSidePoint().IsNull() || !SelectPoint(*m_side, model->GetSidePoint())) {
            ChooseDefaultSidePoint();
            model->GetSubject()->Notify(PlaneNewEditModelC::EV_CHANGED, 0);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Runs on F1, before the plane is computed, and reads the lines only if the page has been shown.
void PlaneNewEditOriginPageDialogC::UpdateData()
{
    PlaneNewEditModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    if (IsInitDone()) { // a page never shown keeps the model's values
        model->SetCoordType(static_cast<int32_t>(ABL::SelectedChoice(m_type)));
        model->SetOriginLocalX(ABL::ValueOf(m_x));
        model->SetOriginLocalZ(ABL::ValueOf(m_z));
    }
    // Stands outside the test above on purpose: a plane stored without ever opening this page gets
    // its side point here.
    if (model->GetSidePoint().IsNull()) {
        ChooseDefaultSidePoint();
    }
}

// Unlike the coordinate type and the origin values, the side point goes to the model at once. The
// event then brings the figures, the point distances and an offset through a point up to date
// while the user is still choosing.
void PlaneNewEditOriginPageDialogC::OnSidePointChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    if (PlaneNewEditModelC* model = Model()) {
        model->SetSidePoint(m_side->GetSelectedPoint());
        model->GetSubject()->Notify(PlaneNewEditModelC::EV_CHANGED, 0);
    }
}

// Answers a request for this page in the same way as the general page does, with the focus on the
// side point line.
void PlaneNewEditOriginPageDialogC::OnFocusGot()
{
    PlaneNewEditModelC* model = Model();
    if (model != nullptr && model->GetPageRequest() == PlaneNewEditModelC::PR_ORIGIN) {
        (void)SetFocusCtrl(m_side); // a line of this page
        model->SetPageRequest(PlaneNewEditModelC::PR_NONE);
    }
}

// --- offset page --------------------------------------------------------

PlaneNewEditOffsetPageDialogC::PlaneNewEditOffsetPageDialogC(PlaneNewEditModelC* model)
    : m_kindObserver(&PlaneNewEditOffsetPageDialogC::OnKindChanged, this),
      m_pointObserver(&PlaneNewEditOffsetPageDialogC::OnPointChanged, this),
      m_modelObserver(&PlaneNewEditOffsetPageDialogC::OnModelChanged, this),
      m_surveyObserver(&PlaneNewEditOffsetPageDialogC::OnPointChanged, this),
      m_kind(ABL::NewChoiceLine(LINE_KIND, NE_OFFSET_KIND,
                                {{NE_THROUGH_POINT, PlaneNewEditModelC::OFFSET_POINT},
                                 {NE_BY_VALUE, PlaneNewEditModelC::OFFSET_VALUE},
                                 {NE_NONE, PlaneNewEditModelC::OFFSET_NONE}},
                                TXT::APP)),
      m_point(pointLine(model != nullptr ? model->GetDatabase() : nullptr, LINE_POINT, NE_OFFSET_POINT)),
      m_value(distanceLine(LINE_VALUE, NE_OFFSET_VALUE))
{
    (void)SetModel(model); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetColonPosLong(NE_COLON_POSITION);
    m_kind->SetTextTok(NE_OFFSET_KIND, TXT::APP);
    // The value has to be allowed to be empty: RecomputeFromPoint clears it when no distance can
    // be computed.
    m_value->SetEmptyAllowed(true);
    // New lines of this page: never refused.
    (void)AddCtrl(m_kind);
    (void)AddCtrl(m_point);
    (void)AddCtrl(m_value);
    const FKDef key(TXT::APP, NE_KEY_MEAS_OFFSET, FKDef::FLAG_ENABLED, nullptr);
    m_point->SurveyOnF5(this, 2, true, &key);
    // The selected point, a finished measurement and a change in the model can all alter the
    // offset through a point; the first two share OnPointChanged, and the model's handler leads
    // there too.
    m_kindObserver.Attach(m_kind->GetSubject());
    m_pointObserver.Attach(m_point->GetSubject());
    m_surveyObserver.Attach(m_point->GetSurveyCloseSubject());
    if (model != nullptr) {
        m_modelObserver.Attach(model->GetSubject());
    }
}

GUI::ComboLineCtrlC* PlaneNewEditOffsetPageDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_KIND: return m_kind;
    case LINE_POINT: return m_point;
    case LINE_VALUE: return m_value;
    }
    return nullptr;
}

// Shows the signed distance of the selected point from the current plane as the offset. The
// conditions build on each other: the point must be readable in the grid, the plane must compute,
// and the distance must succeed. If one of them fails, the value is emptied so that no old
// distance remains. Nothing is reported, because this runs while the user is still choosing.
void PlaneNewEditOffsetPageDialogC::RecomputeFromPoint()
{
    PlaneNewEditModelC* model = Model();
    GMP::Point3DC point;
    PlaneC plane;
    double d = 0.0;
    if (model != nullptr && ReadGridPoint(m_point->GetSelectedPoint(), point) && model->ComputePlane(plane, false) &&
        plane.GetClosestDistance(point, d, GMP::GeometryC::eDim3D) == 0) {
        showValue(m_value, true, d);
    } else {
        showValue(m_value, false, 0.0);
    }
}

// Sets the page up for the kind of offset. Through a point, the point line is visible and the
// value is computed and locked. By value, the value can be edited and keeps the number last shown,
// so a computed 0.25 becomes the starting value. With no offset it is set to 0 and locked.
void PlaneNewEditOffsetPageDialogC::OnKindChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const long kind = ABL::SelectedChoice(m_kind);
    m_point->SetInvisible(kind != PlaneNewEditModelC::OFFSET_POINT);
    if (kind == PlaneNewEditModelC::OFFSET_POINT) {
        (void)m_value->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        RecomputeFromPoint();
    } else if (kind == PlaneNewEditModelC::OFFSET_VALUE) {
        (void)m_value->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
    } else {
        showValue(m_value, true, 0.0);
        (void)m_value->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    }
}

void PlaneNewEditOffsetPageDialogC::OnPointChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    // Only an offset through a point follows the plane and the selection. Without this test, any
    // change in the model would overwrite a value the user has typed.
    if (ABL::SelectedChoice(m_kind) == PlaneNewEditModelC::OFFSET_POINT) {
        RecomputeFromPoint();
    }
}

void PlaneNewEditOffsetPageDialogC::OnModelChanged(unsigned short event, unsigned long parameter)
{
    if (event == PlaneNewEditModelC::EV_CHANGED) {
        OnPointChanged(event, parameter);
    }
}

void PlaneNewEditOffsetPageDialogC::OnInitDialog()
{
    RefreshControls(); // the model's values, once: later entries stay until F1 takes them
    GUI::StandardDialogC::OnInitDialog();
}

void PlaneNewEditOffsetPageDialogC::RefreshControls()
{
    if (PlaneNewEditModelC* model = Model()) {
        ABL::SelectChoice(m_kind, model->GetOffsetKind());
        if (!model->GetOffsetPoint().IsNull()) {
            (void)SelectPoint(*m_point, model->GetOffsetPoint()); // a point gone leaves the line's choice
        }
        // The stored value is shown first, and the call after it may replace it: with the computed
        // distance for an offset through a point, or with 0 for none. In the reverse order an
        // outdated stored value would remain in the line.
        showValue(m_value, true, model->GetOffsetValue());
        OnKindChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_KIND);
    }
    GUI::StandardDialogC::RefreshControls();
}

void PlaneNewEditOffsetPageDialogC::UpdateData()
{
    PlaneNewEditModelC* model = Model();
    if (model == nullptr || !IsInitDone()) {
        return; // a page never shown keeps the model's values
    }
    const long kind = ABL::SelectedChoice(m_kind);
    model->SetOffsetKind(static_cast<int32_t>(kind));
    // For the other two kinds the reference is cleared, so the model does not keep a point that no
    // longer has a part in the offset.
    model->SetOffsetPoint(kind == PlaneNewEditModelC::OFFSET_POINT ? m_point->GetSelectedPoint()
                                                                   : ODM::DbTechnicalPointRefC());
    // An empty value line counts as 0.
    model->SetOffsetValue(m_value->GetValueInputCtrl()->IsEmpty() ? 0.0 : ABL::ValueOf(m_value));
}

// --- the screen ---------------------------------------------------------

PlaneNewEditPageControllerC::PlaneNewEditPageControllerC(long dialogId, GUI::BaseDialogC* dialog)
    : m_dialogId(dialogId)
{
    // Wraps a single dialog in a controller of its own, so that the general, origin and offset
    // dialogs can be added as pages. The points page is a controller already and needs no
    // wrapping.
    SetTxtApplicationId(TXT::APP);
    if (AddDialog(dialogId, dialog)) {
        (void)SetActiveDialog(dialogId, false); // added just above
    }
}

// Prepares the model completely before any page is created, because the pages read it in their
// constructors. A null pointer and a null reference both mean a new plane. The order is: load,
// make sure there is a multipoint, put the cursor on it, refresh the points, build the pages.
PlaneNewEditTabbedControllerC::PlaneNewEditTabbedControllerC(ODM::DbDatabaseC* database,
                                                             const ODM::DbFeatureRefC* plane)
    : m_model(new PlaneNewEditModelC(database)), m_stored(plane != nullptr && !plane->IsNull())
{
    m_model->AddRef(); // the screen's reference, released with it
    if (m_stored) {
        m_model->LoadPlane(*plane);
    }
    // A new plane, or one loaded without points, gets an empty multipoint, so the cursor below has
    // something to stand on.
    if (m_model->GetMultipoint() == nullptr) {
        m_model->SetMultipoint(std::make_unique<GMP::MultipointC>());
    }
    m_cursor = std::make_unique<ABL::GeometryPointIteratorC>(m_model->GetMultipoint(), database);
    m_model->SetCursor(m_cursor.get());
    if (m_stored) {
        m_model->RefreshPoints(false, true);
    }
    (void)SetModel(m_model); // a controller takes any model
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, m_stored ? NE_TITLE_EDIT : NE_TITLE_NEW);
    const unsigned short help = m_stored ? NE_HELP_EDIT : NE_HELP_NEW;
    m_general = new PlaneNewEditGeneralPageDialogC(m_model);
    m_points = new PlaneNewEditPointsPageControllerC(m_model);
    m_origin = new PlaneNewEditOriginPageDialogC(m_model);
    m_offset = new PlaneNewEditOffsetPageDialogC(m_model);
    for (GUI::BaseDialogC* dialog : std::initializer_list<GUI::BaseDialogC*>{m_general, m_origin, m_offset}) {
        dialog->SetHelpTok(help);
    }
    // The points page is a controller, so its help text is set on the table dialog inside it.
    m_points->GetDialog(PlaneNewEditPointsPageControllerC::DLG_POINTS)->SetHelpTok(help);
    // New pages of their own: never refused.
    (void)AddPage(new PlaneNewEditPageControllerC(1, m_general), NE_TAB_GENERAL);
    (void)AddPage(m_points, NE_TAB_POINTS);
    (void)AddPage(new PlaneNewEditPageControllerC(3, m_origin), NE_TAB_ORIGIN);
    (void)AddPage(new PlaneNewEditPageControllerC(4, m_offset), NE_TAB_OFFSET);
    m_map = new PlaneNewEditMapControllerC(m_model);
    (void)AddPage(m_map, NE_TAB_MAP);
    // Runs after the last page has been added, so that the map page gets the title as well.
    for (int page = 0; page < GetPageCount(); ++page) {
        GetPage(page)->SetTitleTok(TXT::APP, m_stored ? NE_TITLE_EDIT : NE_TITLE_NEW); // the shown page's title
    }
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::COMMON, TXT::STORE, FKDef::FLAG_ENABLED, this));
}

// The cursor belongs to this object and is destroyed after this body has run. It is taken out of
// the model first, because the model may live on through another reference and would then point to
// a deleted cursor.
PlaneNewEditTabbedControllerC::~PlaneNewEditTabbedControllerC()
{
    m_model->SetCursor(nullptr);
    m_model->Release();
}

// A stored plane reopens on the page that was active when the editor last closed; a new one stays
// on its first page. If nothing can be loaded from the archive, the page is left as it is.
void PlaneNewEditTabbedControllerC::OnControllerActivated()
{
    GUI::DesktopC::Instance()->MessageShow(NE_ADD_POINTS, TXT::APP);
    if (m_stored) {
        CPI::TemporaryArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_PAGE);
        unsigned char page = 0;
        if (archive.Load()) {
            archive >> page;
            (void)SelectPage(page); // a page of this screen, or none
        }
    }
    GUI::TabbedControllerC::OnControllerActivated();
}

void PlaneNewEditTabbedControllerC::OnControllerClosed(long code)
{
    CPI::TemporaryArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_PAGE, 1);
    // Written as one byte, the type OnControllerActivated reads back; the two must change
    // together. The page is saved for new and stored planes alike, whatever the close code.
    archive << static_cast<unsigned char>(GetActivePage());
    (void)archive.Store(); // the next opening starts on the general page when it failed
    GUI::TabbedControllerC::OnControllerClosed(code);
}

void PlaneNewEditTabbedControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    // The hint appears only the first time the points page is opened in this editor.
    if (newIndex == PAGE_POINTS && m_firstTabChange) {
        GUI::DesktopC::Instance()->MessageShow(NE_ADD_HINT, TXT::APP);
        m_firstTabChange = false;
    }
    GUI::TabbedControllerC::OnTabChange(newIndex, oldIndex);
}

// Shows the page and then hands it the focus request directly, since a page that is already active
// is not selected again. If the page has answered the request while being selected, the second
// call finds it cleared and does nothing.
void PlaneNewEditTabbedControllerC::BringForward(int page)
{
    if (GetActivePage() != page) {
        (void)SelectPage(page); // a page of this screen
    }
    if (page == PAGE_GENERAL) {
        m_general->OnFocusGot();
    } else if (page == PAGE_ORIGIN) {
        m_origin->OnFocusGot();
    }
}

// Stores the plane, or stops at the first step that fails or that the user declines. After a stop
// the editor stays open with its entries, and F1 can be pressed again.
void PlaneNewEditTabbedControllerC::OnF1Pressed()
{
    // Comes before UpdateData, so a refused name never reaches the model and is still compared
    // with the old one.
    if (!m_general->CheckName()) {
        BringForward(PAGE_GENERAL);
        return;
    }
    m_general->UpdateData();
    m_origin->UpdateData();
    m_offset->UpdateData();
    // Exactly two enabled points can give a plane, but the user has to confirm it. Fewer are not
    // asked about here; they are left to ComputePlane below.
    if (m_model->GetEnabledPointCount() == 2 &&
        ABL::ShowMessageBox(BOX::QUERY, MSG_TWO_POINTS, ABL::MsgInfoC(TXT::APP, NE_TWO_POINTS), BOX::MASK_YES_NO) ==
            BOX::NO) {
        (void)SelectPage(PAGE_POINTS);
        return;
    }
    PlaneC plane;
    // This computation reports its failure to the user, unlike the silent ones the pages run. The
    // request it leaves in the model then selects the page to correct.
    if (!m_model->ComputePlane(plane, true)) {
        const int32_t request = m_model->GetPageRequest();
        if (request == PlaneNewEditModelC::PR_GENERAL) {
            BringForward(PAGE_GENERAL);
        } else if (request == PlaneNewEditModelC::PR_POINTS) {
            (void)SelectPage(PAGE_POINTS);
            // The general and origin pages clear their request when they take the focus. The
            // points page does not do so, and a request left standing would still be there at the
            // next failure.
            m_model->SetPageRequest(PlaneNewEditModelC::PR_NONE);
        } else if (request == PlaneNewEditModelC::PR_ORIGIN) {
            BringForward(PAGE_ORIGIN);
        }
        return;
    }
    const double limit = configuredLimit();
    // The largest distance has a sign, so its size is compared. With a limit of 0.05, a maximum of
    // -0.08 leads to the question and one equal to the limit does not. Answering yes stores the
    // plane all the same; no leads back to the points.
    if (m_model->IsMaximumValid() && limit < std::fabs(m_model->GetMaximum())) {
        StringC text;
        (void)text.Format(StringC(TXT::APP, NE_BEYOND_LIMIT), GUI::EditDistanceCtrlC::Value2String(limit, true, 0));
        if (ABL::ShowMessageBox(BOX::INFO, MSG_BEYOND_LIMIT, ABL::MsgInfoC(text), BOX::MASK_YES_NO) == BOX::NO) {
            (void)SelectPage(PAGE_POINTS);
            return;
        }
    }
    // The editor closes only after the plane is stored. The close code EC_KEY_CONT tells the
    // management screen to read its list again and select the plane by the model's name.
    if (!m_model->StorePlane()) {
        return; // shown; the entries stay for another F1
    }
    (void)Close(GUI::EC_KEY_CONT, false);
}

} // namespace REP
