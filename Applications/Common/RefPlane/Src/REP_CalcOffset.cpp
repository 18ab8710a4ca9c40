/*
 * Lets the user choose a stored point and shows its offset from the plane, on a result page and a
 * map page that share one RefPlaneModelC. Either page hands a chosen point to SetComparePoint and
 * refreshes itself when the model reports EV_COMPARE, so the pages never call each other. F1 reads
 * the point, distances and position back from the model and stores them in one transaction.
 * Without a position in the model F1 stores nothing.
 */
#include "REP_CalcOffset.h"

#include "REP_PointLine.h"
#include "REP_Records.h"
#include "REP_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_MapDrawing.h"
#include "appframe/ABL_Selection.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"

namespace REP {

namespace {

constexpr unsigned short OF_KEY_CLOSE = 26;
constexpr unsigned short OF_TITLE = 82;
constexpr unsigned short OF_TAB_RESULT = 83;
constexpr unsigned short OF_HELP = 90;
constexpr unsigned short OF_CHOOSE = 93;
constexpr unsigned short OF_NO_POSITION = 94;
constexpr unsigned short OF_TAB_MAP = 4071;
constexpr unsigned short OF_STORED = 125;
constexpr unsigned long MSG_NO_POSITION = 6312;
// Stored with the point result as its role name, so this is data and not screen text: another
// spelling would set new records apart from those already in a job.
constexpr const char* COMPARE_ROLE = "Compare point";
constexpr short OF_COLON_POSITION = 150;

// System kind 0 counts as no position. Both the coordinate display and F1 rely on this one test.
bool hasPosition(const RefPlaneModelC& model)
{
    return model.GetComparePosition().GetCRS().GetSystemKind() != SDI::CoordinateReferenceSystemC::CoordSystemKindT(0);
}

} // namespace

// The point line needs its filter settings first, so m_point starts as null and is made in the
// body. With a null model the line gets no database and the model is neither observed nor changed.
CalcOffsetResultDialogC::CalcOffsetResultDialogC(RefPlaneModelC* model)
    : m_model(model),
      m_planeObserver(&CalcOffsetResultDialogC::OnPlaneEvent, this),
      m_pointObserver(&CalcOffsetResultDialogC::OnPointChosen, this),
      m_point(nullptr)
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(OF_HELP);
    SetColonPosLong(OF_COLON_POSITION);
    ABL::DMSettingsC settings;
    settings.GetPointFilterSetting().SetSortOrder(ABL::DMPointFilterSettingC::PointSortOrderT(4));
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    m_point = new ABL::DataManagementPointCtrlC(model != nullptr ? model->GetJob().GetDatabase() : nullptr, &settings);
    m_point->SetId(LINE_POINT);
    (void)AddCtrl(m_point); // a new line of this page
    m_values.Add(*this);
    m_pointObserver.Attach(m_point->GetSubject());
    if (model != nullptr) {
        m_planeObserver.Attach(model->GetSubject());
        // Gives the model the line's own selection, so that both start with the same point. The
        // observer is attached before, so an EV_COMPARE raised here already reaches this page.
        model->SetComparePoint(m_point->GetSelectedPoint(), true);
    }
}

void CalcOffsetResultDialogC::OnInitDialog()
{
    ShowComparePoint();
    GUI::StandardDialogC::OnInitDialog();
}

// Passes the choice to the model only. The value lines are not touched here; they follow when
// EV_COMPARE leads to ShowComparePoint.
void CalcOffsetResultDialogC::OnPointChosen(unsigned short event, unsigned long /*parameter*/)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED && m_model != nullptr) {
        m_model->SetComparePoint(m_point->GetSelectedPoint(), true);
    }
}

void CalcOffsetResultDialogC::OnPlaneEvent(unsigned short event, unsigned long /*parameter*/)
{
    if (event == RefPlaneModelC::EV_COMPARE) {
        ShowComparePoint();
    }
}

// Brings the page in line with the model, also after a pick on the map page, which is why the
// point line is set here as well as the values.
void CalcOffsetResultDialogC::ShowComparePoint()
{
    if (m_model == nullptr) {
        return;
    }
    // A null compare point leaves the line's selection as it is.
    if (!m_model->GetComparePointRef().IsNull()) {
        (void)SelectPoint(*m_point, m_model->GetComparePointRef()); // the line's own point
    }
    m_values.ShowDistances(m_model->GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_COMPARE),
                           m_model->GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_COMPARE));
    // A null pointer stands for "no position", so coordinates of an unset position are not handed
    // on.
    m_values.ShowCoordinates(hasPosition(*m_model) ? &m_model->GetComparePosition() : nullptr,
                             m_model->GetCoordType(), m_model->GetPlane());
}

CalcOffsetResultControllerC::CalcOffsetResultControllerC(RefPlaneModelC* model)
    : m_dialog(new CalcOffsetResultDialogC(model))
{
    SetTxtApplicationId(TXT::APP);
    if (AddDialog(DLG_RESULT, m_dialog)) {
        (void)SetActiveDialog(DLG_RESULT, false); // added just above
    }
}

// Both pages work on the same model. The result page is made first, and its dialog already sets
// the compare point, before the map page exists. F1 is enabled from the start, so OnF1Pressed has
// to check for a position itself.
CalcOffsetTabbedControllerC::CalcOffsetTabbedControllerC(RefPlaneModelC* model,
                                                         const ODM::DbApplicationRefC& application)
    : m_model(model), m_application(application), m_result(new CalcOffsetResultControllerC(model)),
      m_map(new CalcOffsetMapControllerC(model))
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, OF_TITLE);
    // New pages of their own: never refused.
    (void)AddPage(m_result, OF_TAB_RESULT);
    (void)AddPage(m_map, OF_TAB_MAP);
    m_result->SetTitleTok(TXT::APP, OF_TITLE); // the shown page's title
    m_map->SetTitleTok(TXT::APP, OF_TITLE);
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::COMMON, TXT::STORE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::APP, OF_KEY_CLOSE, FKDef::FLAG_ENABLED, this));
}

CalcOffsetMapControllerC::CalcOffsetMapControllerC(RefPlaneModelC* model)
    : MapControllerC(9, model), m_planeObserver(&CalcOffsetMapControllerC::OnPlaneEvent, this)
{
}

// The base class runs first, then the map dialog and the model are asked for; either may be null
// and is then skipped.
void CalcOffsetMapControllerC::OnInitController()
{
    MapControllerC::OnInitController();
    if (ABL::MapDialogC* map = GetMapDialog()) {
        map->GetSurveyPointLayer()->SetSelectable(true);
    }
    if (RefPlaneModelC* model = GetPlaneModel()) {
        m_planeObserver.Attach(model->GetSubject());
    }
    // The labels must be there before OnPlaneEvent below fills them.
    AddDistanceLabels();
    // Called by hand because the compare point may have been set before this page's observer was
    // attached; that event would otherwise be missed and the map would start without the point.
    OnPlaneEvent(RefPlaneModelC::EV_COMPARE, 0);
}

void CalcOffsetMapControllerC::OnTabActivated()
{
    GUI::DesktopC::Instance()->MessageShow(OF_CHOOSE, TXT::APP);
    MapControllerC::OnTabActivated();
}

// Turns a pick on the map into the compare point. Events other than a selection, and all events
// while there is no selection object, go to ABL::MapControllerC.
void CalcOffsetMapControllerC::OnEventArrived(unsigned short event, unsigned long param)
{
    ABL::SelectionC* selection = GetSelection();
    if (event != ABL::MapDialogC::EV_Selection || selection == nullptr) {
        ABL::MapControllerC::OnEventArrived(event, param);
        return;
    }
    // With A picked and then B, the count is 2, A is removed and B remains, so index 0 below is
    // the latest pick.
    while (selection->GetCount() >= 2) {
        (void)selection->RemoveFirst(); // the later pick stays
    }
    if (param != ABL::MapDialogC::c_noRedraw) {
        DrawSelected();
    }
    if (RefPlaneModelC* model = GetPlaneModel()) {
        model->SetComparePoint(selection->GetTechPointRef(0), true);
    }
}

// Rebuilds the map's selection from the model, so that a point chosen on the result page is marked
// here too.
void CalcOffsetMapControllerC::OnPlaneEvent(unsigned short event, unsigned long /*parameter*/)
{
    RefPlaneModelC* model = GetPlaneModel();
    ABL::SelectionC* selection = GetSelection();
    if (event != RefPlaneModelC::EV_COMPARE || model == nullptr || selection == nullptr) {
        return;
    }
    // Cleared before adding, so that the former compare point does not stay selected beside the
    // new one.
    selection->RemoveAll();
    (void)selection->Add(model->GetComparePointRef()); // none for a null point
    UpdateDistanceLabels(model->GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_COMPARE),
                         model->GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_COMPARE));
    // Redrawn last, once both selection and labels are up to date.
    if (GetMapDialog() != nullptr) {
        (void)GetMapDialog()->RedrawChanges();
    }
}

// Centres the map on the compare point. The model and the map are tested before the conversion
// uses them, and the view stays where it is if the point has no geometry or cannot be brought into
// map coordinates.
void CalcOffsetMapControllerC::OnMapSHF4Pressed()
{
    RefPlaneModelC* model = GetPlaneModel();
    ABL::MapDialogC* map = GetMapDialog();
    GMP::Point3DC point;
    if (model == nullptr || map == nullptr ||
        !ABL::DBCommonFunctionsC::MapTechPoint2GeoPoint(model->GetComparePointRef(), point)) {
        return;
    }
    GUI::MapPointT centre;
    if (ABL::MapDrawingC(*map->GetSurveyPointLayer()).ToMap(point, point.GetSpatialReference(), centre)) {
        map->Center(centre, true);
    }
}

// Stores the compare point's offset as a point result of the application given to the constructor.
void CalcOffsetTabbedControllerC::OnF1Pressed()
{
    if (m_model == nullptr) {
        return;
    }
    if (!hasPosition(*m_model)) {
        (void)ABL::ShowMessageBox(BOX::QUERY, MSG_NO_POSITION, ABL::MsgInfoC(TXT::APP, OF_NO_POSITION),
                                  BOX::MASK_CONT); // acknowledged only
        return;
    }
    // Declared outside the try block, so that the catch block can still reach it to handle the
    // error.
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(m_model->GetJob().GetDatabase());
        result->SetApplication(m_application);
        result->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
        result->SetTechnicalPoint(m_model->GetComparePointRef());
        result->SetRoleName(COMPARE_ROLE);
        result->ModifyPointResultFlag(2, 0);
        MeasurePntsResultAccessorC record;
        // The record is tied to the result before its values are set.
        record.AttachPointResult(result);
        const RefPlaneModelC::DistanceT& d =
            m_model->GetDistance(RefPlaneModelC::KIND_PERPENDICULAR, RefPlaneModelC::SOURCE_COMPARE);
        const RefPlaneModelC::DistanceT& h =
            m_model->GetDistance(RefPlaneModelC::KIND_HEIGHT, RefPlaneModelC::SOURCE_COMPARE);
        // Each distance is written only when valid; otherwise its field is not set, and the record
        // is still stored.
        if (d.valid) {
            record.SetDeltaDFromPlane(d.value);
        }
        if (h.valid) {
            record.SetDeltaHtFromPlane(h.value);
        }
        GMP::Point3DC local;
        if (ABL::DBCommonFunctionsC::MapGridPosition2Point3D(m_model->GetComparePosition(), local)) {
            // Converts `local` in place, so the X, Y and Z stored are in the plane's own system
            // and not grid coordinates. If the position cannot be converted to a point, the record
            // keeps its distances and gets no coordinates.
            m_model->GetPlane().TransformToLocal(local);
            record.SetXCoordinate(local.GetX());
            record.SetYCoordinate(local.GetY());
            record.SetZCoordinate(local.GetZ());
        }
        transaction.Commit();
        // Comes after Commit, so a database error on the way skips the message.
        GUI::DesktopC::Instance()->MessageShow(OF_STORED, TXT::APP);
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true); // shown: nothing was stored
    }
}

// Closes without storing; only F1 writes a record.
void CalcOffsetTabbedControllerC::OnF4Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false);
}

} // namespace REP
