/*
 * Calculates the inverse between two job points (bearing, distances, coordinate and height
 * differences) and stores it as a point result. The input page and the map page share one model,
 * and a change of either point line runs read, calculate and show again without messages. F1 does
 * the same with messages and then stores. The validity flags set by the calculation decide which
 * values reach the record, so they must be current before a store. Activation makes the settings
 * and then the run record, without which nothing is stored; closing writes the log file if
 * something was.
 */
#include "COG_Inverse.h"

#include "COG_ConfigController.h"
#include "COG_ConfigModel.h"
#include "COG_InputLines.h"
#include "COG_JobPoints.h"
#include "COG_InverseRecords.h"
#include "COG_RunRecord.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_CommandFactory.h"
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
#include "utilkit/UTL_LogManagement.h"

#include <memory>
#include <numbers>
#include <optional>

namespace COG {

namespace {

constexpr unsigned short INVC_TOK_INPUT_TAB = 3;
constexpr unsigned short INVC_TOK_TITLE = 3;
constexpr unsigned short INVC_TOK_MAP_TAB = 41;
constexpr unsigned short INVC_TOK_STORE = 6497;
constexpr const char* INVC_LOG_SOURCE = "COG_Inverse";
constexpr unsigned long INVC_LOG_LEVEL = 100;
constexpr const char16_t* INVC_TASK = u"Inverse";
constexpr const char* INVC_ROLE = "PointTo";
// The number of dimensions tells what a position holds: 1 is a height alone, 2 a plane position
// alone, 3 both. The tests with >= INVC_DIM_PLANE rely on this order.
constexpr unsigned short INVC_DIM_HEIGHT = 1;
constexpr unsigned short INVC_DIM_PLANE = 2;
constexpr unsigned short INVC_DIM_FULL = 3;
constexpr int INVC_HEIGHT_NONE = 0;
constexpr int INVC_HEIGHT_ELLIPSOIDAL = 1;
constexpr double INVC_TURN = 2 * std::numbers::pi;

// The message of a failed conversion, by the error's kind.
unsigned long conversionMessage(long kind)
{
    // Kinds that are not listed get the general message 5508. Neighbouring kinds can differ: 60
    // gives 1694, but 61 gives 6202.
    switch (kind) {
    case 10: case 11: case 20: case 30: case 40: case 50: case 60: case 70: return 1694;
    case 12: return 5511;
    case 21: return 5512;
    case 61: return 6202;
    case 71: return 5513;
    default: return 5508;
    }
}

int heightKindOf(const SDI::PositionC& position) { return static_cast<int>(position.GetCRS().GetHeightKind()); }

void showConversionError(const CVT::ErrorC& error)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(conversionMessage(error.GetKind()), TXT::APP)); // a notice
}

} // namespace

// Builds the model first, then the input page, then the map, all on the same model. A step that
// fails leaves its page pointer null, and the other methods test for that before they use a page.
InverseControllerC::InverseControllerC()
    : m_input(new InverseInputControllerC), m_pointLines(&InverseControllerC::OnFromToChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    auto* model = new InverseModelC;
    if (!SetModel(model)) {
        (void)model->Release();
        // No page has been added yet, so the controller still owns the input page and must delete
        // it itself.
        delete m_input;
        m_input = nullptr;
        return;
    }
    SetDefaultPoints();
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, INVC_TOK_STORE, FKDef::FLAG_ENABLED, this));
    m_input->SetTxtApplicationId(TXT::APP);
    (void)m_input->SetModel(model); // an inverse model: taken
    model->m_activeInput = InverseInputDialogC::CCF_FROM;
    // Both point lines report to OnFromToChanged, so an edit of either one recalculates the
    // results.
    m_pointLines.AddSubject(m_input->GetDialog()->GetFromChangeSubject());
    m_pointLines.AddSubject(m_input->GetDialog()->GetToChangeSubject());
    if (!AddPage(m_input, INVC_TOK_INPUT_TAB)) {
        delete m_input;
        m_input = nullptr;
        return;
    }
    m_map = new InverseMapViewControllerC;
    (void)m_map->SetModel(model); // a map takes the screen's model
    m_map->SetActiveControl(InverseInputDialogC::CCF_FROM);
    // Without the map the screen still works with its input page; OnTabChange then does nothing
    // beyond the base's part.
    if (!AddPage(m_map, INVC_TOK_MAP_TAB)) {
        delete m_map;
        m_map = nullptr;
    }
}

void InverseControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    GUI::TabbedControllerC::OnTabChange(newIndex, oldIndex);
    if (m_input == nullptr || m_map == nullptr) {
        return;
    }
    // Coming back from the map, the points may have been changed there, so the controls are
    // refreshed before the lines are read and the results calculated again.
    if (newIndex == TAB_INPUT && oldIndex == TAB_MAP) {
        m_input->GetDialog()->RefreshControls();
        OnFromToChanged(INP::EV_COMPUTE_AGAIN, 0);
    } else if (newIndex == TAB_MAP) {
        // The map must know which point a pick fills before it is activated, so the active input
        // is handed over first.
        if (const InverseModelC* model = GetInverseModel()) {
            m_map->SetActiveControl(model->m_activeInput);
        }
        m_map->OnMapActivated();
    }
}

// The observer calls back into this controller, so it is detached before the members are
// destroyed.
InverseControllerC::~InverseControllerC() { m_pointLines.Detach(); }

// Refuses null and foreign models without releasing them: the caller keeps the model, as the
// constructor's Release on failure shows.
bool InverseControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<InverseModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::TabbedControllerC::SetModel(model);
}

// Without proposed ids the model's two ids stay as they are.
void InverseControllerC::SetDefaultPoints()
{
    InverseModelC* model = GetInverseModel();
    const std::vector<StringC> ids = ProposedPointIds(2);
    if (!ids.empty()) {
        model->m_fromId = ids[0];
        model->m_toId = ids[1];
    }
}

// Needs the model and its settings to exist, as both are dereferenced unchecked; the activation
// sees to that. The callback writes the task name into the new application record.
void InverseControllerC::CreateRunRecord()
{
    InverseModelC* model = GetInverseModel(); // with its settings (the activation made them)
    model->m_application = COG::CreateRunRecord(
        APPLICATION_TYPE, *model->GetConfigModel(),
        [](ODM::DbApplicationC& application) {
            DbCogoInverseApplSettingsAccessorC settings;
            settings.AttachApplResult(&application);
            settings.SetTask(INVC_TASK);
        },
        INVC_LOG_SOURCE);
}

void InverseControllerC::OnControllerActivated()
{
    SetTitleTok(TXT::APP, INVC_TOK_TITLE);
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, TXT::CONF, FKDef::FLAG_ENABLED, this));
    if (InverseModelC* model = GetInverseModel()) {
        // Settings handed over by a calling calculation are kept. They must be in place before
        // CreateRunRecord, which dereferences them.
        if (model->GetConfigModel() == nullptr) {
            model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
        }
        CreateRunRecord();
    }
    OnFromToChanged(INP::EV_COMPUTE_AGAIN, 0);
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

// Event and parameter are ignored, so one handler serves both point lines and the direct calls
// with EV_COMPUTE_AGAIN. The lines are read into the model first, because the calculation works
// from the model alone.
void InverseControllerC::OnFromToChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    if (m_input == nullptr) {
        return;
    }
    m_input->UpdateData();
    // No reporting here: a message at every edit would interrupt the input, so a failed conversion
    // just narrows the results.
    const IVE_InvValidationErrors result = CalculateResults(false);
    m_input->InitFromModel(result != IVE_OK);
}

// Reads both positions, brings them to a common system, and leaves the results and their validity
// flags in the model. With report set, a conversion error is shown, the focus moves to the point
// concerned and the calculation ends; without it the calculation goes on. IVE_OK does not promise
// any value, so callers must look at the flags.
IVE_InvValidationErrors InverseControllerC::CalculateResults(bool report)
{
    InverseModelC* model = GetInverseModel();
    if (model == nullptr || m_input == nullptr) {
        return IVE_NO_FROM;
    }
    // Cleared before the first early return, so a failed calculation cannot leave old values
    // marked as valid.
    model->m_heightsValid = model->m_positionsValid = model->m_samePosition = false;
    const ConfigModelC* config = m_input->GetDialog()->GetConfigModel();
    SDI::PositionC from;
    SDI::PositionC to;
    {
        // The transaction covers just the reading of the points; the conversions below work on the
        // local positions.
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            if (model->m_from.IsNull()) {
                return IVE_NO_FROM;
            }
            from = model->m_from->GetPosition();
            if (model->m_to.IsNull()) {
                return IVE_NO_TO;
            }
            to = model->m_to->GetPosition();
            transaction.Commit();
        } catch (const ODM::DbErrorC&) {
            return IVE_NO_FROM;
        }
    }
    const unsigned short fromDims = from.GetNumOfDimensions();
    const unsigned short toDims = to.GetNumOfDimensions();
    // A plane position and a bare height have no ordinate in common, so there is nothing to
    // subtract.
    if ((fromDims == INVC_DIM_PLANE && toDims == INVC_DIM_HEIGHT) ||
        (fromDims == INVC_DIM_HEIGHT && toDims == INVC_DIM_PLANE)) {
        return IVE_DIMENSIONS;
    }
    // A conversion error: shown (and the calculation ended) when reporting,
    // otherwise noted and the calculation goes on with what was converted.
    bool convertedAll = true;
    // Answers whether the calculation must stop, which is the same as report: true ends it, false
    // lets it go on with what it has.
    const auto failed = [&](const CVT::ErrorC& error, long focus) {
        convertedAll = false;
        if (report) {
            showConversionError(error);
            m_input->GetDialog()->MoveFocusToCtrl(focus);
        }
        return report;
    };
    // One point is a bare height, so at best a height difference comes out. For example,
    // dimensions 1 and 3 end here, with m_positionsValid still false.
    if (fromDims == INVC_DIM_HEIGHT || toDims == INVC_DIM_HEIGHT) {
        // Heights of an unknown kind cannot be compared or converted, so this is refused before
        // any conversion is tried.
        if (heightKindOf(from) == INVC_HEIGHT_NONE || heightKindOf(to) == INVC_HEIGHT_NONE) {
            return IVE_NO_HEIGHT_KIND;
        }
        if (heightKindOf(from) != heightKindOf(to)) {
            CVT::ActiveCoordSysC system;
            const bool fromEllipsoidal = heightKindOf(from) == INVC_HEIGHT_ELLIPSOIDAL;
            try {
                // First tries to bring the from height to the other kind. If that answers false,
                // the to height is converted the opposite way, so one success is enough. An
                // exception on the from height is reported against that point and the second
                // attempt is not made.
                if (!(fromEllipsoidal ? system.Transform2OrthoHgt(from) : system.Transform2EllipsHgt(from))) {
                    try {
                        (void)(fromEllipsoidal ? system.Transform2EllipsHgt(to) : system.Transform2OrthoHgt(to));
                    } catch (const CVT::ErrorC& error) {
                        if (failed(error, InverseInputDialogC::CCF_TO)) {
                            return IVE_CONVERSION;
                        }
                    }
                }
            } catch (const CVT::ErrorC& error) {
                if (failed(error, InverseInputDialogC::CCF_FROM)) {
                    return IVE_CONVERSION;
                }
            }
        }
        // Tested again because the conversions may have changed nothing. Subtracting an
        // ellipsoidal from an orthometric height would add the geoid separation to the difference.
        if (heightKindOf(from) == heightKindOf(to)) {
            model->m_heightsValid = true;
            model->m_heightDiff = to.GetCoords().GetOrd3() - from.GetCoords().GetOrd3();
        }
        model->m_diffEasting = to.GetCoords().GetOrd2() - from.GetCoords().GetOrd2();
        model->m_diffNorthing = to.GetCoords().GetOrd1() - from.GetCoords().GetOrd1();
        return IVE_OK;
    }

    CVT::ActiveCoordSysC system;
    // Converts one position to the local grid with an orthometric height where possible. It works
    // on a copy and takes that copy over on an error too, so a silent run goes on with whatever
    // part was converted. False means stop, and comes only when errors are reported.
    const auto toGrid = [&](SDI::PositionC& position, long focus) {
        SDI::PositionC grid(position);
        try {
            system.Convert2LocalGridPosition(position, grid);
            (void)system.Transform2OrthoHgt(grid); // a height it cannot convert keeps its kind
            position = grid;
            return true;
        } catch (const CVT::ErrorC& error) {
            position = grid;
            return !failed(error, focus);
        }
    };
    // The from point goes first; if it stops the calculation, the to point is not tried, so just
    // one message appears.
    if (!toGrid(from, InverseInputDialogC::CCF_FROM) || !toGrid(to, InverseInputDialogC::CCF_TO)) {
        return IVE_CONVERSION;
    }
    // Uses the dimensions read before the conversion, so it depends on what the points themselves
    // hold.
    model->m_positionsValid = fromDims >= INVC_DIM_PLANE && toDims >= INVC_DIM_PLANE;
    // Heights count only when both ended in one height kind.
    model->m_heightsValid = fromDims == INVC_DIM_FULL && toDims == INVC_DIM_FULL && heightKindOf(from) != INVC_HEIGHT_NONE &&
                            heightKindOf(from) == heightKindOf(to);
    // Without settings the distance kind falls back to 0.
    const long code = MAT::Inverse(model->m_bearing, model->m_grade, model->m_slopeDist, model->m_horizDist,
                                   model->m_heightDiff, from, to,
                                   ConfigModelC::ArithmeticDistanceKind(config != nullptr ? config->m_usDistanceKind : 0), 0.0, 0.0, 0);
    // The code can only take validity away: a flag already false, for instance through different
    // height kinds, stays false whatever the code says.
    switch (code) {
    case MAT::RC_HEIGHT_ONLY: model->m_positionsValid = false; break;
    case MAT::RC_PLANE: model->m_heightsValid = false; break;
    case MAT::RC_PLANE_AND_HEIGHT: break;
    case MAT::RC_SAME_POSITION:
        // Two equal positions have no bearing, so this mark makes the store leave bearing and
        // quadrant out. The height difference is taken directly from the coordinates.
        model->m_samePosition = true;
        if (model->m_heightsValid) {
            model->m_heightDiff = to.GetCoords().GetOrd3() - from.GetCoords().GetOrd3();
        }
        break;
    // Any other code leaves neither part valid, and the answer is still IVE_OK.
    default: model->m_positionsValid = model->m_heightsValid = false; break;
    }
    // Ordinate 1 is the northing and ordinate 2 the easting. From (100, 200) to (110, 195) gives
    // an easting difference of -5 and a northing difference of 10.
    model->m_diffEasting = to.GetCoords().GetOrd2() - from.GetCoords().GetOrd2();
    model->m_diffNorthing = to.GetCoords().GetOrd1() - from.GetCoords().GetOrd1();
    return IVE_OK;
}

StringC InverseControllerC::DetermineQuadrant(double bearing)
{
    double b = bearing;
    (void)MAT::AdjustAngle(b, 0.0, INVC_TURN);
    const double quarter = std::numbers::pi / 2;
    if (b < quarter) {
        return StringC(u"NE");
    }
    if (b < 2 * quarter) {
        return StringC(u"SE");
    }
    return StringC(b < 3 * quarter ? u"SW" : u"NW");
}

// Writes one point result under the run record, inside one transaction. Relies on the flags and
// values of the latest CalculateResults.
bool InverseControllerC::StoreResults()
{
    InverseModelC* model = GetInverseModel();
    if (model == nullptr) {
        return true;
    }
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr || model->m_application.IsNull()) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(database);
        // The result hangs on the to point; the from point is kept inside the record as point 1.
        result->SetTechnicalPoint(model->m_to);
        result->SetRoleName(INVC_ROLE);
        result->SetApplication(model->m_application);
        DbCogoInversePointResultAccessorC record;
        record.AttachPointResult(result);
        record.SetPoint1(model->m_from);
        // Values of an invalid part are not written, so a reader can tell a missing value from a
        // true zero.
        if (model->m_positionsValid) {
            if (!model->m_samePosition) {
                record.SetBearing(model->m_bearing);
                record.SetQuadrant(DetermineQuadrant(model->m_bearing).c_str());
            }
            record.SetHorizDist(model->m_horizDist);
            record.SetDiffEasting(model->m_diffEasting);
            record.SetDiffNorthing(model->m_diffNorthing);
        }
        if (model->m_heightsValid) {
            record.SetDiffHeight(model->m_heightDiff);
        }
        // Slope distance and grade need both plane and height, so they have a condition of their
        // own.
        if (model->m_positionsValid && model->m_heightsValid) {
            record.SetSlopeDist(model->m_slopeDist);
            record.SetGrade(model->m_samePosition ? 0.0 : MAT::AdjustAngle(model->m_grade, 0.0, INVC_TURN));
        }
        // Read once, so that the record and the run's application carry the same time.
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        record.SetCreationTime(now);
        if (model->m_heightsValid || model->m_positionsValid) {
            model->m_application->ModifyApplInfoFlag(0, 0);
        }
        model->m_application->SetModificationTime(now);
        transaction.Commit();
        // Reached only after the commit; a database error is logged and answered with false, which
        // makes OnF1Pressed show its message.
        return true;
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(INVC_LOG_SOURCE, __LINE__, INVC_LOG_LEVEL, "DB error: %s\n", error.what());
        return false;
    }
}

// The points are read and validated, then calculated again with reporting, so what is stored
// matches the lines on show and not an earlier silent result.
void InverseControllerC::OnF1Pressed()
{
    InverseModelC* model = GetInverseModel();
    if (model == nullptr || m_input == nullptr) {
        return;
    }
    m_input->UpdateData();
    if (m_input->Validate() != IVE_OK) {
        return;
    }
    const IVE_InvValidationErrors result = CalculateResults(true);
    m_input->InitFromModel(result != IVE_OK);
    // CalculateResults has already shown this error, so leaving here avoids a second, general
    // message.
    if (result == IVE_CONVERSION) {
        return; // shown already
    }
    if (result != IVE_OK) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_CALCULATION_FAILED, TXT::APP)); // a notice
        return;
    }
    if (model->m_application.IsNull()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_RUN_RECORD, TXT::APP)); // a notice: nothing stored
        return;
    }
    if (!StoreResults()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_STORED, TXT::APP)); // a notice: the screen stays
        return;
    }
    if (GUI::BaseDialogC* page = m_input->GetActiveDialog()) {
        page->ShowMsgStr(StringC(TXT::APP, TOK_STORED));
    }
    // Remembered until the screen closes, when it decides whether the log file is written.
    model->SetResultsStored(true);
    // Started from one of the applications 10022 to 10025, both included, the screen closes after
    // a store. Otherwise it stays open for the next pair of points.
    if (model->m_callingApplication >= 10022 && model->m_callingApplication <= 10025) {
        (void)Close(GUI::EC_KEY_CONT, false); // the calling calculation takes over
    }
}

void InverseControllerC::OnSHF2Pressed()
{
    InverseModelC* model = GetInverseModel();
    if (model == nullptr) {
        return;
    }
    // The settings screen is added once and found again on later presses. It edits the model's own
    // settings object, so its changes reach this calculation.
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr) {
        if (model->GetConfigModel() == nullptr) {
            model->SetConfigModel(new ConfigModelC);
        }
        auto* config = new ConfigControllerC(model->GetConfigModel());
        // A controller that was not added still belongs to this method and is deleted here.
        if (!AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
            return;
        }
    }
    // Present just above; the settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

// Writes the log file if something was stored since the last one, and then lets the base close. A
// log that fails is noted and does not hold up the closing.
void InverseControllerC::OnControllerClosed(long code)
{
    InverseModelC* model = GetInverseModel();
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database != nullptr && model != nullptr && model->GetConfigModel() != nullptr && model->AreResultsStored()) {
        // Reset before the log is generated, so a further close without a new store writes no
        // second one, even if this attempt fails.
        model->SetResultsStored(false);
        if (!model->GetConfigModel()->GenerateLogfile(database, model->m_application)) {
            UTL::LogManagementC::Log(INVC_LOG_SOURCE, __LINE__, INVC_LOG_LEVEL, "log file not written\n");
        }
    }
    GUI::TabbedControllerC::OnControllerClosed(code);
}

} // namespace COG
