/*
 * Computes a new point from a From point, a direction, a distance and an offset, and runs the
 * input page, map page and result screens around that calculation. Input goes from the page into
 * the shared TraverseModelC, ValidateResults checks and computes it, and OpenResult hands a copy
 * of the model to a result screen. When that screen closes, OnActiveControllerClosed takes the
 * stored legs back and, for a continued traverse, makes the stored point the next From point. In
 * the angle method the backsight azimuth must be calculated before the new point, because both
 * steps share the model's azimuth field.
 */
#include "COG_Traverse.h"

#include "COG_ConfigController.h"
#include "COG_ConfigModel.h"
#include "COG_InputLines.h"
#include "COG_JobPoints.h"
#include "COG_RunRecord.h"
#include "COG_Texts.h"
#include "COG_TraverseInput.h"
#include "COG_TraverseMapView.h"
#include "COG_TraverseRecords.h"
#include "COG_TraverseResult.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/CTT_Compare.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short TRVC_TOK_INPUT_TAB = 40;
constexpr unsigned short TRVC_TOK_MAP_TAB = 41;
constexpr unsigned short TRVC_TOK_TITLE = 39;
constexpr unsigned short TRVC_TOK_CONTINUE = 45;
constexpr unsigned short TRVC_TOK_SIDE_SHOT = 47;
constexpr unsigned short TRVC_TOK_STORED = 88;
constexpr const char* TRVC_LOG_SOURCE = "COG_Traverse";
// Values compared with GetNumOfDimensions. The plane value is used as a minimum, so a position
// with plane coordinates and height passes too.
constexpr unsigned short TRVC_DIM_HEIGHT = 1;
constexpr unsigned short TRVC_DIM_PLANE = 2;
constexpr double TRVC_TURN = 2 * std::numbers::pi;
constexpr long TRVC_CLASS_CALCULATED = 35;
constexpr long TRVC_SUBCLASS = 7;
constexpr long TRVC_SOURCE = 30;

// The argument is a copy that AdjustAngle changes in place, so the caller's angle stays as it was.
// The result lies within one turn from 0: 7.0 rad becomes 7.0 - 6.2832 = 0.7168.
double trvcNormal(double angle)
{
    (void)MAT::AdjustAngle(angle, 0.0, TRVC_TURN);
    return angle;
}

// Turns a return code of the arithmetic into a result of this screen. Codes that are not listed
// count as success, so a further failure code has to be added here or its result will be taken as
// a valid point.
TVE_TrvValidationErrors trvcArithmeticCode(long code)
{
    switch (code) {
    case MAT::RC_HEIGHT_ONLY: return TVE_FROM_HEIGHT_ONLY;
    case MAT::RC_NO_SOLUTION: case 13: return TVE_NOT_COMPUTED;
    case 17: return TVE_ARITHMETIC;
    case MAT::RC_OUTSIDE_PROJECTION: return TVE_OUTSIDE_PROJECTION;
    case MAT::RC_OUTSIDE_GEOID: return TVE_OUTSIDE_GEOID;
    case MAT::RC_OUTSIDE_GRID_FILE: return TVE_OUTSIDE_GRID_FILE;
    case MAT::RC_NOT_COMPUTABLE: return TVE_NOT_COMPUTABLE;
    default: return TVE_OK;
    }
}

} // namespace

double TraverseModelC::Direction() const
{
    // In the angle method m_azimuth holds the backsight azimuth, so the turned angle is added and
    // the sum brought back into one turn: 5.5 + 1.5 = 7.0 gives 0.7168. In the azimuth method the
    // typed value is returned as it is, without normalising.
    return m_method == METHOD_ANGLE ? trvcNormal(m_azimuth + m_horizAngle) : m_azimuth;
}

// The result screen works on a model filled by this list, so a new calculation field must be added
// here by hand or that screen will see only its default value.
void TraverseModelC::CopyTraverse(const TraverseModelC& other)
{
    SetConfigModel(other.GetConfigModel());
    m_fromId = other.m_fromId;
    m_toId = other.m_toId;
    m_furtherId = other.m_furtherId;
    m_from = other.m_from;
    m_to = other.m_to;
    m_calculated = other.m_calculated;
    m_method = other.m_method;
    m_horizAngle = other.m_horizAngle;
    m_azimuth = other.m_azimuth;
    m_horizDist = other.m_horizDist;
    m_offset = other.m_offset;
    m_directionKnown = other.m_directionKnown;
    m_secondFlag = other.m_secondFlag;
    m_application = other.m_application;
    m_calculatedPosition = other.m_calculatedPosition;
    m_defaultCode = other.m_defaultCode;
    m_activeControl = other.m_activeControl;
    m_storeMode = other.m_storeMode;
    m_legs = other.m_legs;
}

TraverseControllerC::TraverseControllerC()
    : m_input(new TraverseInputControllerC), m_pointLines(&TraverseControllerC::OnFromToChanged, this),
      m_methodLine(&TraverseControllerC::OnMethodChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    auto* model = new TraverseModelC;
    // When the model is refused the page is deleted and m_input stays null. The other methods test
    // m_input and return early, so the controller remains callable but does nothing useful.
    if (!SetModel(model)) {
        (void)model->Release();
        delete m_input;
        m_input = nullptr;
        return;
    }
    (void)LoadConfigData(); // none kept: the azimuth method
    // The proposed ids go into the model before the input page receives it.
    SetDefaultPoints();
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TRVC_TOK_CONTINUE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(TXT::APP, TRVC_TOK_SIDE_SHOT, FKDef::FLAG_ENABLED, this));
    (void)m_input->SetModel(model); // a traverse model: taken
    // The From and To lines report to one handler, which tells them apart by the control id. The
    // method line has its own observer, because its handler reacts to one event only.
    TraverseInputDialogC* page = m_input->GetDialog();
    m_pointLines.AddSubject(page->GetFromChangeSubject());
    m_pointLines.AddSubject(page->GetToChangeSubject());
    m_methodLine.Attach(page->GetMethodChangeSubject());
    // Until AddPage succeeds the page belongs to this controller and must be deleted here.
    // Afterwards it is not deleted by this class; the destructor leaves both page pointers alone.
    if (!AddPage(m_input, TRVC_TOK_INPUT_TAB)) {
        delete m_input;
        m_input = nullptr;
        return;
    }
    m_map = new TraverseMapViewControllerC(false);
    (void)m_map->SetModel(model); // a map takes the screen's model
    // The map is optional: if it cannot be added the input page still works, and OnTabChange
    // checks m_map before using it.
    if (!AddPage(m_map, TRVC_TOK_MAP_TAB)) {
        delete m_map;
        m_map = nullptr;
    }
}

void TraverseControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    GUI::TabbedControllerC::OnTabChange(newIndex, oldIndex);
    if (m_input == nullptr || m_map == nullptr) {
        return;
    }
    // The calculation runs without messages and its result does not hold up the tab change. After
    // a failure the map is still activated, and m_calculatedPosition may be the one from the last
    // successful calculation.
    if (newIndex == TAB_MAP) {
        (void)ValidateResults(false); // the map draws what can be computed
        m_map->SetActiveControl(m_input->GetDialog()->GetFocusedId());
        m_map->OnMapActivated();
    } else if (oldIndex == TAB_MAP) {
        m_input->InitFromModel(false);
    }
}

TraverseControllerC::~TraverseControllerC()
{
    // Both observers are detached before any member is destroyed, so a late notification cannot
    // reach a handler of a controller that is half gone.
    m_pointLines.Detach();
    m_methodLine.Detach();
}

bool TraverseControllerC::SetModel(GUI::ModelC* model)
{
    // A null pointer fails the cast as well, so the model cannot be cleared through this method.
    // Once a model is set, GetTraverseModel can rely on its type.
    if (dynamic_cast<TraverseModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::TabbedControllerC::SetModel(model);
}

void TraverseControllerC::SetDefaultPoints()
{
    TraverseModelC* model = GetTraverseModel();
    const std::vector<StringC> ids = ProposedPointIds(2);
    // Only emptiness is tested before two entries are read, so ProposedPointIds(2) must give
    // either no ids or at least two.
    if (!ids.empty()) {
        model->m_fromId = ids[0];
        model->m_toId = ids[1];
    }
}

// Returns false only when there is no model or the set name is refused. A configuration that is
// absent, of another version or unreadable still gives true and leaves the method as it was.
bool TraverseControllerC::LoadConfigData()
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    if (!model->m_configSetName.IsEmpty() && !archive.SetConfigSetName(model->m_configSetName.c_str())) {
        return false;
    }
    unsigned long version = 0;
    unsigned short method = 0;
    if (archive.Load() && archive.GetVersionNumber(&version) && version == CONFIG_VERSION) {
        // The read itself reports nothing here, so the position is compared before and after.
        // Without this an empty archive would pass as a stored method 0. The range test then takes
        // 0 and 1, while a stored 2 is ignored.
        const uint32_t before = archive.GetReadPosition();
        archive >> method;
        if (archive.GetReadPosition() != before && method <= TraverseModelC::METHOD_ANGLE) {
            model->m_method = method;
        }
    }
    return true;
}

bool TraverseControllerC::StoreConfigData()
{
    const TraverseModelC* model = GetTraverseModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    if (!model->m_configSetName.IsEmpty() && !archive.SetConfigSetName(model->m_configSetName.c_str())) {
        return false;
    }
    // LoadConfigData reads the value only under exactly this version. If the layout after it
    // changes, CONFIG_VERSION must change too, and older stored settings are then skipped.
    if (!archive.SetVersionNumber(CONFIG_VERSION)) {
        return false;
    }
    archive << model->m_method;
    return archive.Store();
}

void TraverseControllerC::CreateRunRecord()
{
    TraverseModelC* model = GetTraverseModel();
    // The COG:: prefix is needed because this member hides the namespace function of the same
    // name. The config model is dereferenced without a test, so OnControllerActivated makes sure
    // there is one before calling.
    model->m_application = COG::CreateRunRecord(APPLICATION_TYPE, *model->GetConfigModel(),
                                                [](ODM::DbApplicationC& application) {
                                                    // The accessor has to be attached to the record
                                                    // first, since InitDefaults works on what it is
                                                    // attached to.
                                                    DbCogoTraverseApplSettingsAccessorC settings;
                                                    settings.AttachApplResult(&application);
                                                    settings.InitDefaults();
                                                },
                                                TRVC_LOG_SOURCE);
}

void TraverseControllerC::OnControllerActivated()
{
    SetTitleTok(TXT::APP, TRVC_TOK_TITLE);
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, TXT::CONF, FKDef::FLAG_ENABLED, this));
    if (TraverseModelC* model = GetTraverseModel()) {
        // Settings supplied by a parent application are kept; a new config model is made only when
        // none was given.
        if (model->GetConfigModel() == nullptr) {
            model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
        }
        CreateRunRecord();
    }
    // Control 0 stands for no particular line, so m_furtherId is kept while the backsight is still
    // recalculated in the angle method.
    OnFromToChanged(INP::EV_COMPUTE_AGAIN, 0);
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    // The caption is set only when it is empty, so an application that already has one keeps it.
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void TraverseControllerC::OnFromToChanged(unsigned short /*event*/, unsigned long control)
{
    TraverseModelC* model = GetTraverseModel();
    if (m_input == nullptr || model == nullptr) {
        return;
    }
    if (control == TraverseInputDialogC::CCF_FROM) {
        model->m_furtherId = StringC();
    }
    // Only the angle method needs the To point. Going on in the azimuth method would let the
    // inverse overwrite the azimuth the user typed.
    if (m_input->GetDialog()->GetMethodFromDialog() != TraverseModelC::METHOD_ANGLE) {
        return;
    }
    // The page's entries must reach the model before InitFromModel fills the page again, or they
    // would be lost. The inverse runs first as the argument of that call, so the page sees the new
    // azimuth and is told whether the calculation failed.
    m_input->UpdateData();
    m_input->InitFromModel(CalculateResultsInverse() != TVE_OK);
}

void TraverseControllerC::OnMethodChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || m_input == nullptr) {
        return;
    }
    // This notification comes back to OnFromToChanged through the observer attached in the
    // constructor, so switching to the angle method calculates the backsight at once.
    m_input->GetDialog()->GetToChangeSubject()->Notify(INP::EV_COMPUTE_AGAIN, 0);
    // StoreConfigData writes the method from the model, so the page must be read into it first.
    m_input->UpdateData();
    (void)StoreConfigData(); // the method is kept when the set can be written
}

// Kinds that are not listed give TVE_NOT_COMPUTED, so an unknown conversion error is still a
// failure, unlike in trvcArithmeticCode.
TVE_TrvValidationErrors TraverseControllerC::ConversionCode(long kind)
{
    switch (kind) {
    case 10: case 11: case 20: case 30: case 40: case 50: case 60: case 70: return TVE_NOT_COMPUTABLE;
    case 12: return TVE_CONVERSION_12;
    case 21: return TVE_OUTSIDE_PROJECTION;
    case 61: return TVE_OUTSIDE_GEOID;
    case 71: return TVE_OUTSIDE_GRID_FILE;
    default: return TVE_NOT_COMPUTED;
    }
}

// Results without a text of their own, such as TVE_FROM_HEIGHT_ONLY, share the default message.
unsigned long TraverseControllerC::MessageOf(TVE_TrvValidationErrors code)
{
    switch (code) {
    case TVE_NO_FROM: case TVE_NO_TO: return 5510;
    case TVE_ARITHMETIC: case TVE_NOT_COMPUTABLE: return 1694;
    case TVE_OUTSIDE_PROJECTION: return 5512;
    case TVE_OUTSIDE_GEOID: return 6202;
    case TVE_OUTSIDE_GRID_FILE: return 5513;
    case TVE_CONVERSION_12: return 5511;
    default: return 5508;
    }
}

// A 0 sends ValidateResults to m_activeControl, which ReadPoint has set to the faulty line. If the
// To point fails with conversion kind 21, the result is TVE_OUTSIDE_PROJECTION, FocusOf gives 0
// and the focus still goes to the To line.
long TraverseControllerC::FocusOf(TVE_TrvValidationErrors code)
{
    switch (code) {
    case TVE_NO_FROM: case TVE_FROM_HEIGHT_ONLY: return TraverseInputDialogC::CCF_FROM;
    case TVE_NO_TO: case TVE_TO_HEIGHT_ONLY: return TraverseInputDialogC::CCF_TO;
    default: return 0;
    }
}

TVE_TrvValidationErrors TraverseControllerC::ReadPoint(bool from, SDI::PositionC& grid)
{
    TraverseModelC* model = GetTraverseModel();
    TraverseInputDialogC* page = m_input->GetDialog();
    ABL::DataManagementPointCtrlC* line =
        from ? page->GetFromPointDataManagementCtrl() : page->GetToPointDataManagementCtrl();
    const TVE_TrvValidationErrors missing = from ? TVE_NO_FROM : TVE_NO_TO;
    // This is a reference into the model, so the selection is recorded there even if a later step
    // fails, and becomes null when nothing is selected.
    ODM::DbTechnicalPointRefC& point = from ? model->m_from : model->m_to;
    SDI::PositionC position;
    {
        // The transaction covers only the database access. The position is copied out so that the
        // conversion can run after the transaction object is gone.
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            point = line->GetSelectedPoint();
            if (point.IsNull()) {
                return missing;
            }
            position = point->GetPosition();
            transaction.Commit();
        } catch (const ODM::DbErrorC&) {
            model->m_activeControl = from ? TraverseInputDialogC::CCF_FROM : TraverseInputDialogC::CCF_TO;
            return missing;
        }
    }
    // A point with only a height has no plane coordinates to convert, so it is turned away before
    // the coordinate system is asked.
    if (position.GetNumOfDimensions() == TRVC_DIM_HEIGHT) {
        return from ? TVE_FROM_HEIGHT_ONLY : TVE_TO_HEIGHT_ONLY;
    }
    try {
        CVT::ActiveCoordSysC system;
        system.Convert2LocalGridPosition(position, grid);
    } catch (const CVT::ErrorC& error) {
        model->m_activeControl = from ? TraverseInputDialogC::CCF_FROM : TraverseInputDialogC::CCF_TO;
        return ConversionCode(error.GetKind());
    }
    return TVE_OK;
}

TVE_TrvValidationErrors TraverseControllerC::CalculateResultsInverse()
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr || m_input == nullptr) {
        return TVE_NO_FROM;
    }
    // The focused line is noted before the points are read, because ReadPoint replaces it when a
    // database or conversion error belongs to a certain line.
    model->m_activeControl = m_input->GetDialog()->GetFocusedId();
    SDI::PositionC from;
    SDI::PositionC to;
    // From is read before To, so when both are missing the message and the focus concern the From
    // point.
    if (const TVE_TrvValidationErrors read = ReadPoint(true, from); read != TVE_OK) {
        return read;
    }
    if (const TVE_TrvValidationErrors read = ReadPoint(false, to); read != TVE_OK) {
        return read;
    }
    model->m_directionKnown = from.GetNumOfDimensions() >= TRVC_DIM_PLANE && to.GetNumOfDimensions() >= TRVC_DIM_PLANE;
    SDI::RexaMeasDataC measurement;
    const long code = MAT::Inverse(measurement, from, to, MAT::DIST_GRID, 0.0, 0);
    // The azimuth is written whatever the return code, so callers must look at the result before
    // using it.
    model->m_azimuth = measurement.GetHorizontalAngle();
    return code == MAT::RC_HEIGHT_ONLY ? TVE_FROM_HEIGHT_ONLY : trvcArithmeticCode(code);
}

TVE_TrvValidationErrors TraverseControllerC::Compute(SDI::PositionC& out, const SDI::PositionC& from, double direction,
                                                     double horizDist, double offset, unsigned short distanceKind,
                                                     bool useOffsets)
{
    const MAT::DistanceKindT kind = ConfigModelC::ArithmeticDistanceKind(distanceKind);
    SDI::PositionC point;
    // The plain leg is computed first; the offset is applied to its end in a second step, and only
    // if the first gave a plane position.
    long code = MAT::Traverse(point, from, horizDist, direction, false, 0.0, kind);
    if ((code == MAT::RC_PLANE || code == MAT::RC_PLANE_AND_HEIGHT) && useOffsets && !CTT::Equal(offset, 0.0)) {
        // Across the leg at its end: the station is the grid length of the
        // leg, which the distance of its kind stands for.
        const SDI::PositionC end(point);
        // With from at (100, 200) and the end at (130, 240) the differences are 30 and 40, so the
        // station is 50. The copy in end is needed because point is also the output of
        // CalcLineOffset.
        const double along = std::hypot(end.GetCoords().GetOrd1() - from.GetCoords().GetOrd1(),
                                        end.GetCoords().GetOrd2() - from.GetCoords().GetOrd2());
        double length = 0.0;
        double bearing = 0.0;
        code = MAT::CalcLineOffset(point, length, bearing, from, end, along, offset, kind);
    } else if (code == MAT::RC_SAME_POSITION && !CTT::Equal(offset, 0.0)) {
        // A leg without length gives no line to set the offset from, so the point is placed a
        // quarter turn from the direction, right for a positive offset and left for a negative
        // one. Direction 0 with offset -2 gives 3 pi / 2 and distance 2.
        const double across = trvcNormal(direction + (offset > 0 ? 1 : -1) * std::numbers::pi / 2);
        code = MAT::Traverse(point, from, std::fabs(offset), across, false, 0.0, kind);
    }
    const TVE_TrvValidationErrors result = trvcArithmeticCode(code);
    // The output is written only on success, so after a failure the caller still has its earlier
    // position.
    if (result == TVE_OK) {
        point.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{TRVC_CLASS_CALCULATED});
        point.SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT{TRVC_SUBCLASS});
        point.SetCoordinateSourcePos(SDI::PositionC::CoordinateSourceEnumT{TRVC_SOURCE});
        out = point;
    }
    return result;
}

TVE_TrvValidationErrors TraverseControllerC::CalculateResultsTraverse(bool refreshInputPage)
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr || m_input == nullptr) {
        return TVE_NO_FROM;
    }
    if (refreshInputPage) {
        m_input->InitFromModel(false);
    }
    model->m_activeControl = m_input->GetDialog()->GetFocusedId();
    SDI::PositionC from;
    if (const TVE_TrvValidationErrors read = ReadPoint(true, from); read != TVE_OK) {
        return read;
    }
    model->m_directionKnown = from.GetNumOfDimensions() >= TRVC_DIM_PLANE;
    // Direction() depends on the method, so the page's choice goes into the model first. In the
    // angle method m_azimuth must already hold the backsight, which ValidateResults ensures by
    // running the inverse before this.
    model->m_method = m_input->GetDialog()->GetMethodFromDialog();
    const ConfigModelC* config = m_input->GetDialog()->GetConfigModel();
    // Without a config model distance kind 0 is used and offsets are applied.
    return Compute(model->m_calculatedPosition, from, model->Direction(), model->m_horizDist, model->m_offset,
                   config != nullptr ? config->m_usDistanceKind : 0, config == nullptr || config->m_bUseOffsets);
}

bool TraverseControllerC::ValidateResults(bool showMessages)
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr || m_input == nullptr) {
        return false;
    }
    // A failed page check ends here without a message from this method, even when showMessages is
    // set.
    if (m_input->Validate() != TVE_OK) {
        return false;
    }
    TVE_TrvValidationErrors result = TVE_OK;
    if (m_input->GetDialog()->GetMethodFromDialog() == TraverseModelC::METHOD_ANGLE) {
        result = CalculateResultsInverse();
        if (result == TVE_OK) {
            m_input->InitFromModel(false); // the direction from the new backsight
        }
    }
    if (result == TVE_OK) {
        result = CalculateResultsTraverse(false);
    }
    if (result == TVE_OK) {
        return true;
    }
    if (showMessages) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MessageOf(result), TXT::APP)); // a notice
        const long focus = FocusOf(result);
        m_input->GetDialog()->MoveFocusToCtrl(focus != 0 ? focus : model->m_activeControl);
    }
    return false;
}

void TraverseControllerC::OpenResult(long child)
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr || m_input == nullptr) {
        return;
    }
    // The model must hold what is on the page before it is validated, since the calculation takes
    // distance, offset and angle from the model.
    m_input->UpdateData();
    if (!ValidateResults(true)) {
        return;
    }
    const bool made = GetController(child) == nullptr;
    if (made) {
        // The pointer owns the new screen until AddController has accepted it, so either early
        // return destroys it. Releasing it earlier would leak it on failure.
        std::unique_ptr<GUI::ControllerC> screen(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(TraverseResultControllerC::CONTROLLER_ID));
        if (screen == nullptr || !AddController(child, screen.get(), false)) {
            return;
        }
        screen.release(); // the child slot owns it now
    }
    auto* screen = dynamic_cast<TraverseResultControllerC*>(GetController(child));
    TraverseResultModelC* result = screen != nullptr ? screen->GetResultModel() : nullptr;
    if (result == nullptr) {
        return;
    }
    ABL::JobHelperC job;
    result->SetDatabase(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB));
    result->SetPosForNew(model->m_calculatedPosition);
    if (child == RESULT_CONTINUE_ID || made) {
        // The store mode is set before the copy, so the result screen's model carries it along.
        model->m_storeMode = child == RESULT_CONTINUE_ID ? TraverseModelC::STORE_CONTINUE : TraverseModelC::STORE_SIDE_SHOT;
        result->Traverse().CopyTraverse(*model);
    }
    (void)m_lastResult.SetModel(result);
    (void)SetActiveController(child, true, GUI::ParentKeysT::Hidden); // present just above: the result screen shows its own keys only
}

void TraverseControllerC::OnF1Pressed() { OpenResult(RESULT_CONTINUE_ID); }

void TraverseControllerC::OnF3Pressed() { OpenResult(RESULT_SIDE_SHOT_ID); }

void TraverseControllerC::OnSHF2Pressed()
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr) {
        return;
    }
    // A settings screen that is still present is activated again instead of a second one being
    // added under the same id.
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr) {
        if (model->GetConfigModel() == nullptr) {
            model->SetConfigModel(new ConfigModelC);
        }
        auto* config = new ConfigControllerC(model->GetConfigModel());
        // When the child is refused it still belongs to this method and has to be deleted here.
        if (!AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
            return;
        }
    }
    // Present just above; the settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void TraverseControllerC::OnActiveControllerClosed(long id, long code)
{
    TraverseModelC* model = GetTraverseModel();
    if (id == CONFIG_CONTROLLER_ID) {
        (void)DestroyController(id); // the settings that closed: present
        (void)SetActiveController(INPUT_PAGE_ID, true); // the input page: present
        // The settings may change what the page shows, so the method line's change is announced
        // again. OnMethodChanged hears it too, which recalculates the backsight in the angle
        // method and stores the method again.
        if (code == GUI::EC_KEY_CONT && m_input != nullptr) {
            m_input->GetDialog()->GetMethodChangeSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0); // laid out for the new settings
        }
        return;
    }
    if (id != RESULT_CONTINUE_ID && id != RESULT_SIDE_SHOT_ID) {
        GUI::TabbedControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    // The averaging flag is read now because it belongs to the screen, which is destroyed further
    // down.
    const auto* screen = dynamic_cast<const CalcResultControllerC*>(GetController(id));
    const bool toldAveraging = screen != nullptr && screen->ToldAveraging();
    const auto* result = dynamic_cast<const TraverseResultModelC*>(m_lastResult.GetModel());
    if (code == GUI::EC_KEY_CONT && model != nullptr && result != nullptr && m_input != nullptr) {
        model->SetResultsStored(true);
        // This refers into the result model, so the legs and the default code must be taken before
        // m_lastResult lets go of it.
        const TraverseModelC& stored = result->Traverse();
        if (id == RESULT_CONTINUE_ID) {
            ABL::TransactionManagerC transaction;
            try {
                transaction.Begin(false, true);
                if (!result->GetAbstractPoint().IsNull()) {
                    model->m_fromId = StringC(result->GetAbstractPoint()->GetPointId());
                }
                transaction.Commit();
            } catch (const ODM::DbErrorC&) {
                // the From point stays as it was
            }
            m_input->InitFromModel(false);
            // Passing the From control clears m_furtherId and, in the angle method, calculates the
            // backsight again from the new From point to the To point.
            OnFromToChanged(INP::EV_COMPUTE_AGAIN, TraverseInputDialogC::CCF_FROM);
        }
        model->m_legs = stored.m_legs;
        model->m_defaultCode = stored.m_defaultCode;
        // The stored notice is left out when the result screen has already told the user about
        // averaging.
        if (GUI::BaseDialogC* page = m_input->GetActiveDialog(); page != nullptr && !toldAveraging) {
            page->ShowMsgStr(StringC(TXT::APP, TRVC_TOK_STORED));
        }
    }
    (void)m_lastResult.SetModel(nullptr);
    if (model != nullptr) {
        model->m_activeControl = TraverseInputDialogC::CCF_FROM;
    }
    (void)DestroyController(id); // the result screen that closed: present
    // Quitting the result screen closes the traverse as well, and the return keeps the input page
    // from being activated on a closing controller.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    (void)SetActiveController(INPUT_PAGE_ID, true); // the input page: present
}

} // namespace COG
