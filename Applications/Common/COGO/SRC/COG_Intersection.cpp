/*
 * Computes where two lines, a line and a circle, two circles or the lines through two point pairs
 * meet, and takes the answer to a result screen. The input page and the map share one intersection
 * model with this controller. F1 validates the page, CalculateResults reads the points, converts
 * them to local grid and calls Compute, and a usable solution is copied into the result screen's
 * model. Activation and each method change start a new application record, which the result
 * belongs to. Failures travel as validation codes, from which a message and the line to focus are
 * chosen.
 */
#include "COG_Intersection.h"

#include "COG_ConfigController.h"
#include "COG_ConfigModel.h"
#include "COG_JobPoints.h"
#include "COG_IntersectionInput.h"
#include "COG_IntersectionMapView.h"
#include "COG_IntersectionRecords.h"
#include "COG_IntersectionResult.h"
#include "COG_RunRecord.h"
#include "COG_Texts.h"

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

#include <memory>

namespace COG {

namespace {

constexpr unsigned short ISC_TOK_TITLE = 56;
constexpr unsigned short ISC_TOK_INPUT_TAB = 40;
constexpr unsigned short ISC_TOK_MAP_TAB = 41;
constexpr unsigned short ISC_TOK_CALC = 45;
constexpr unsigned short ISC_TOK_STORED = 89;
constexpr const char* ISC_LOG_SOURCE = "COG_Intersection";
constexpr long ISC_CLASS_CALCULATED = 35;
constexpr long ISC_SUBCLASS = 7;
// Added to the method's number to give the solution's coordinate source; a method number of 2
// gives 32.
constexpr long ISC_SOURCE_BASE = 30;
constexpr double ISC_SAME_PLACE = 0.05;
constexpr double ISC_SAME_HEIGHT = 0.0001;

using DlgT = IntersectionInputDialogC;

// Brings a conversion error's kind into the same codes the arithmetic uses, so both share the
// messages. Kind 21, for example, becomes IVE_INT_OUTSIDE_PROJECTION and is told as 5512; a kind
// not listed becomes IVE_INT_CONVERSION and is told as 5504.
IVE_IntValidationErrors iscConversionCode(long kind)
{
    switch (kind) {
    case 21: return IVE_INT_OUTSIDE_PROJECTION;
    case 61: return IVE_INT_OUTSIDE_GEOID;
    case 71: return IVE_INT_OUTSIDE_GRID_FILE;
    case 12: return IVE_INT_CONVERSION_12;
    case 10: case 11: case 20: case 30: case 40: case 50: case 60: case 70: return IVE_INT_NOT_COMPUTABLE;
    default: return IVE_INT_CONVERSION;
    }
}

} // namespace

// Takes over the settings, inputs, solutions and run record field by field. A new input or result
// field has to be added here too, or the result screen will not see it. The name of the
// configuration set is not carried over.
void IntersectionModelC::CopyIntersection(const IntersectionModelC& other)
{
    SetConfigModel(other.GetConfigModel());
    m_method = other.m_method;
    m_pointIds = other.m_pointIds;
    m_points = other.m_points;
    m_fifth = other.m_fifth;
    m_bearing1 = other.m_bearing1;
    m_bearing2 = other.m_bearing2;
    m_distance1 = other.m_distance1;
    m_distance2 = other.m_distance2;
    m_offset1 = other.m_offset1;
    m_offset2 = other.m_offset2;
    m_application = other.m_application;
    m_solution1 = other.m_solution1;
    m_solution2 = other.m_solution2;
    m_defaultCode = other.m_defaultCode;
    m_activeControl = other.m_activeControl;
}

// The steps build on each other: the model is set first, then the kept method and the proposed ids
// are put into it, and only then does the input page receive it. When the model or the input page
// is refused, m_input becomes null, which the other methods test for. The map is optional: without
// it the input page still works.
IntersectionControllerC::IntersectionControllerC()
    : m_input(new IntersectionInputControllerC), m_methodLine(&IntersectionControllerC::OnMethodChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    auto* model = new IntersectionModelC;
    // SetModel does not release a model it refuses, so that is done here.
    if (!SetModel(model)) {
        (void)model->Release();
        delete m_input;
        m_input = nullptr;
        return;
    }
    (void)LoadConfigData(); // none kept: bearing-bearing
    SetDefaultPoints();
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, ISC_TOK_CALC, FKDef::FLAG_ENABLED, this));
    (void)m_input->SetModel(model); // an intersection model: taken
    m_methodLine.Attach(m_input->GetDialog()->GetMethodChangeSubject());
    if (!AddPage(m_input, ISC_TOK_INPUT_TAB)) {
        delete m_input;
        m_input = nullptr;
        return;
    }
    m_map = new IntersectionMapViewControllerC(false);
    (void)m_map->SetModel(model); // a map takes the screen's model
    if (!AddPage(m_map, ISC_TOK_MAP_TAB)) {
        delete m_map;
        m_map = nullptr;
    }
}

// Does nothing beyond the base class unless both pages exist.
void IntersectionControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    GUI::TabbedControllerC::OnTabChange(newIndex, oldIndex);
    if (m_input == nullptr || m_map == nullptr) {
        return;
    }
    if (newIndex == TAB_MAP) {
        // The lines are written to the model first, because the calculation takes bearings,
        // distances and offsets from there. The map is activated last, when the solutions and the
        // focused line are up to date.
        m_input->UpdateData();
        (void)CalculateResults(false); // silent: the map draws what can be computed
        m_map->SetActiveControl(m_input->GetDialog()->GetFocusedId());
        m_map->OnMapActivated();
    } else if (newIndex == TAB_INPUT && oldIndex == TAB_MAP) {
        // Coming back from the map, the lines are shown again from the model, which may have
        // changed meanwhile.
        m_input->GetDialog()->RefreshControls();
    }
}

// Cuts the connection to the input page's subject before the members and the base class are
// destroyed, so no method change can reach a half-destroyed controller.
IntersectionControllerC::~IntersectionControllerC() { m_methodLine.Detach(); }

// A refused model, null included, stays with the caller and is not released here, unlike in
// ElementResultControllerC::SetModel.
bool IntersectionControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<IntersectionModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::TabbedControllerC::SetModel(model);
}

// Asks for as many ids as the model has places for. If fewer come back, the remaining places keep
// what they had.
void IntersectionControllerC::SetDefaultPoints()
{
    IntersectionModelC* model = GetIntersectionModel();
    const std::vector<StringC> ids = ProposedPointIds(model->m_pointIds.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        model->m_pointIds[i] = ids[i];
    }
}

// Answers false when there is no model or the named configuration set is not accepted. Nothing
// stored, another version or an unusable method still answers true and leaves the model's method
// as it is.
bool IntersectionControllerC::LoadConfigData()
{
    IntersectionModelC* model = GetIntersectionModel();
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
        // An unchanged read position after the extraction shows that nothing was read, so the 0
        // that method started with is not mistaken for a stored value.
        const uint32_t before = archive.GetReadPosition();
        archive >> method;
        // The range test keeps a stored number that is no method away from the model and from the
        // switches that depend on it.
        if (archive.GetReadPosition() != before && method >= IntersectionModelC::METHOD_BEARING_BEARING &&
            method <= IntersectionModelC::METHOD_POINTS) {
            model->m_method = method;
        }
    }
    return true;
}

// Writes what LoadConfigData reads, in the same order: the version, then the method. If the layout
// changes, CONFIG_VERSION must change with it, so that older data is passed over instead of
// misread.
bool IntersectionControllerC::StoreConfigData()
{
    const IntersectionModelC* model = GetIntersectionModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    if (!model->m_configSetName.IsEmpty() && !archive.SetConfigSetName(model->m_configSetName.c_str())) {
        return false;
    }
    if (!archive.SetVersionNumber(CONFIG_VERSION)) {
        return false;
    }
    archive << model->m_method;
    return archive.Store();
}

// These texts are written into the job's record and do not come from the text tokens. Null for an
// unknown method makes the caller leave the task at its default.
const char16_t* IntersectionControllerC::TaskOf(unsigned short method)
{
    switch (method) {
    case IntersectionModelC::METHOD_BEARING_BEARING: return u"Bearing-Bearing Intersection";
    case IntersectionModelC::METHOD_BEARING_DISTANCE: return u"Bearing-Distance Intersection";
    case IntersectionModelC::METHOD_DISTANCE_DISTANCE: return u"Distance-Distance Intersection";
    case IntersectionModelC::METHOD_POINTS: return u"Four Point Intersection";
    default: return nullptr;
    }
}

// Starts a record for the current method and settings. On failure the model still holds the
// earlier record, which is why the callers clear the reference when this answers false.
bool IntersectionControllerC::CreateApplicationRecord()
{
    IntersectionModelC* model = GetIntersectionModel();
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    const char16_t* task = TaskOf(model->m_method);
    const ODM::DbApplicationRefC made = CreateRunRecord(APPLICATION_TYPE, *model->GetConfigModel(),
                                                        [task](ODM::DbApplicationC& application) {
                                                            DbCogoIntersectionApplSettingsAccessorC settings;
                                                            settings.AttachApplResult(&application);
                                                            // The defaults come before the task, as they would
                                                            // otherwise overwrite it.
                                                            settings.InitDefaults();
                                                            if (task != nullptr) {
                                                                settings.SetTask(task);
                                                            }
                                                        },
                                                        ISC_LOG_SOURCE);
    if (made.IsNull()) {
        return false;
    }
    model->m_application = made;
    return true;
}

void IntersectionControllerC::OnControllerActivated()
{
    SetTitleTok(TXT::APP, ISC_TOK_TITLE);
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, TXT::CONF, FKDef::FLAG_ENABLED, this));
    if (!CreateApplicationRecord()) {
        // A store refuses rather than add to an earlier run's record.
        GetIntersectionModel()->m_application = ODM::DbApplicationRefC();
    }
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

// Also runs when the settings screen closes with new settings, through the notification sent in
// OnActiveControllerClosed. A new record is made because the task written in it depends on the
// method.
void IntersectionControllerC::OnMethodChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || m_input == nullptr) {
        return;
    }
    // The page's data must be in the model before the next steps, since both the stored
    // configuration and the task text are taken from the model's method.
    m_input->UpdateData();
    (void)StoreConfigData(); // the method is kept when the set can be written
    if (!CreateApplicationRecord()) {
        GetIntersectionModel()->m_application = ODM::DbApplicationRefC();
    }
}

// Translates the arithmetic's return codes. OnF1Pressed goes on with just IVE_INT_ONE_SOLUTION and
// IVE_INT_TWO_SOLUTIONS, so a return code unknown here is handled as a failure.
IVE_IntValidationErrors IntersectionControllerC::CodeOf(long arithmetic)
{
    switch (arithmetic) {
    case MAT::RC_NO_SOLUTION: return IVE_INT_NO_SOLUTION;
    case MAT::RC_SAME_POSITION: return IVE_INT_SAME_PLACE;
    case MAT::RC_OUTSIDE_PROJECTION: return IVE_INT_OUTSIDE_PROJECTION;
    case MAT::RC_OUTSIDE_GEOID: return IVE_INT_OUTSIDE_GEOID;
    case MAT::RC_OUTSIDE_GRID_FILE: return IVE_INT_OUTSIDE_GRID_FILE;
    case MAT::RC_NOT_COMPUTABLE: return IVE_INT_NOT_COMPUTABLE;
    case 17: return IVE_INT_ARITHMETIC;
    case MAT::RC_TWO_SOLUTIONS: return IVE_INT_TWO_SOLUTIONS;
    case MAT::RC_ONE_SOLUTION: return IVE_INT_ONE_SOLUTION;
    default: return IVE_INT_UNEXPECTED; // no solution that could be trusted
    }
}

// Meant for failures; the two success codes have no message of their own. Codes not listed, such
// as IVE_INT_HEIGHT_ONLY and IVE_INT_CONVERSION_12, share the general message 5508.
unsigned long IntersectionControllerC::MessageOf(IVE_IntValidationErrors code)
{
    switch (code) {
    case IVE_INT_SAME_1_2: case IVE_INT_SAME_3_4: return 5509;
    case IVE_INT_SAME_PLACE: case IVE_INT_SAME_PLACE_3_4: return 5502;
    case IVE_INT_NO_POINT: return 5510;
    case IVE_INT_CONVERSION: case IVE_INT_NO_SOLUTION: return 5504;
    case IVE_INT_OUTSIDE_PROJECTION: return 5512;
    case IVE_INT_OUTSIDE_GEOID: return 6202;
    case IVE_INT_OUTSIDE_GRID_FILE: return 5513;
    case IVE_INT_NOT_COMPUTABLE: case IVE_INT_ARITHMETIC: return 1694;
    default: return 5508;
    }
}

// Gives the line the user should correct; for two equal points this is the second of the pair. 0
// means the code alone does not tell, and the caller then uses the model's m_activeControl, which
// CalculateResults set to the failing point.
long IntersectionControllerC::FocusOf(IVE_IntValidationErrors code)
{
    switch (code) {
    case IVE_INT_SAME_1_2: case IVE_INT_SAME_PLACE: case IVE_INT_NO_SOLUTION: return DlgT::CCF_POINT_2;
    case IVE_INT_SAME_3_4: case IVE_INT_SAME_PLACE_3_4: return DlgT::CCF_POINT_4;
    default: return 0;
    }
}

// Expects p already in local grid coordinates: two for the first three methods, all four for
// METHOD_POINTS. The solutions go to s1 and s2, and the returned code says whether they can be
// used.
IVE_IntValidationErrors IntersectionControllerC::Compute(unsigned short method, const std::array<SDI::PositionC, 4>& p,
                                                         const IntersectionModelC& v, unsigned short distanceKind,
                                                         SDI::PositionC& s1, SDI::PositionC& s2)
{
    const MAT::DistanceKindT kind = ConfigModelC::ArithmeticDistanceKind(distanceKind);
    // The starting value is also the answer for an unknown method and for a line and circle whose
    // distance is 0.
    long code = MAT::RC_NO_SOLUTION;
    switch (method) {
    case IntersectionModelC::METHOD_BEARING_BEARING:
        code = MAT::IntersectLineLine(s1, p[0], p[1], v.m_bearing1, v.m_bearing2, v.m_offset1, v.m_offset2, 0, kind);
        // One crossing fills both solutions, so a reader of s2 gets the same place and not an
        // older result.
        s2 = s1;
        break;
    case IntersectionModelC::METHOD_BEARING_DISTANCE:
        // A distance of 0 describes no circle, so the arithmetic is not called and the case ends
        // as no solution.
        if (v.m_distance2 != 0.0) {
            code = MAT::IntersectLineCircle(s1, s2, p[0], p[1], v.m_distance2, v.m_bearing1, v.m_offset1, 0, kind);
        }
        break;
    case IntersectionModelC::METHOD_DISTANCE_DISTANCE:
        code = MAT::IntersectCircleCircle(s1, s2, p[0], p[1], v.m_distance1, v.m_distance2, kind);
        break;
    case IntersectionModelC::METHOD_POINTS: {
        SDI::RexaMeasDataC m1;
        SDI::RexaMeasDataC m2;
        // The two bearings come from the point pairs, then the lines through the first and third
        // points are intersected. With zero offsets, north 0 east 0 to 10, 10 gives 45 degrees and
        // north 0 east 10 to 10, 0 gives 315 degrees; the lines meet at 5, 5. Coinciding points
        // have no bearing, so they return before any solution is touched.
        if (MAT::Inverse(m1, p[0], p[1], MAT::DIST_GRID, 0.0, 0) == MAT::RC_SAME_POSITION) {
            return IVE_INT_SAME_PLACE;
        }
        if (MAT::Inverse(m2, p[2], p[3], MAT::DIST_GRID, 0.0, 0) == MAT::RC_SAME_POSITION) {
            return IVE_INT_SAME_PLACE_3_4;
        }
        // A second test with the tolerances 0.05 and 0.0001 is for pairs that Inverse accepted but
        // that are still too close together to define a line.
        if (MAT::SamePosition(p[0], p[1], 1, 1, ISC_SAME_PLACE, ISC_SAME_HEIGHT) == MAT::RC_SAME_POSITION) {
            return IVE_INT_SAME_1_2;
        }
        if (MAT::SamePosition(p[2], p[3], 1, 1, ISC_SAME_PLACE, ISC_SAME_HEIGHT) == MAT::RC_SAME_POSITION) {
            return IVE_INT_SAME_3_4;
        }
        code = MAT::IntersectLineLine(s1, p[0], p[2], m1.GetHorizontalAngle(), m2.GetHorizontalAngle(), v.m_offset1,
                                      v.m_offset2, 1, kind);
        s2 = s1;
        break;
    }
    default: break;
    }
    // Both positions are marked whatever the arithmetic answered, so these marks do not show that
    // a solution exists; the returned code does.
    for (SDI::PositionC* s : {&s1, &s2}) {
        s->SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{ISC_CLASS_CALCULATED});
        s->SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT{ISC_SUBCLASS});
        s->SetCoordinateSourcePos(SDI::PositionC::CoordinateSourceEnumT{static_cast<int32_t>(ISC_SOURCE_BASE + method)});
    }
    return CodeOf(code);
}

// Goes from the page's lines to the model's solutions in four steps: read the chosen points,
// refuse heights without a plane position, convert to local grid, compute. The first failing point
// ends it, with m_activeControl on that point's line. It shows no message itself, so the map can
// call it quietly. Bearings, distances and offsets are taken from the model, so the page's data
// must have been written there before.
IVE_IntValidationErrors IntersectionControllerC::CalculateResults(bool refreshFirst)
{
    IntersectionModelC* model = GetIntersectionModel();
    if (model == nullptr || m_input == nullptr) {
        return IVE_INT_NO_POINT;
    }
    IntersectionInputDialogC* page = m_input->GetDialog();
    if (refreshFirst) {
        page->RefreshControls();
    }
    // The focused line is kept as the place to return to; a failing point below replaces it.
    model->m_activeControl = page->GetFocusedId();
    // Four points are read for METHOD_POINTS and two otherwise; the unused entries of the grid
    // array keep their default positions and Compute does not read them.
    const int count = model->m_method == IntersectionModelC::METHOD_POINTS ? 4 : 2;
    std::array<SDI::PositionC, 4> grid;
    {
        ABL::TransactionManagerC transaction;
        // Declared outside the try block so that the handler knows which point was being read. If
        // the third read throws, current is 2 and the focus goes to CCF_POINT_1 + 2; this relies
        // on the point lines having consecutive ids. An error from Begin counts as the first
        // point.
        int current = 0;
        try {
            transaction.Begin(true, false);
            for (current = 0; current < count; ++current) {
                const std::size_t i = static_cast<std::size_t>(current);
                model->m_points[i] = page->GetPointDataManagementCtrl(current + 1)->GetSelectedPoint();
                if (model->m_points[i].IsNull()) {
                    model->m_activeControl = DlgT::CCF_POINT_1 + current;
                    return IVE_INT_NO_POINT;
                }
                grid[i] = model->m_points[i]->GetPosition();
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC&) {
            model->m_activeControl = DlgT::CCF_POINT_1 + current;
            return IVE_INT_NO_POINT;
        }
    }
    for (int i = 0; i < count; ++i) {
        // A single dimension is a height alone, which cannot be intersected in the plane, so it is
        // refused before the conversion.
        if (grid[static_cast<std::size_t>(i)].GetNumOfDimensions() == 1) {
            model->m_activeControl = DlgT::CCF_POINT_1 + i;
            return IVE_INT_HEIGHT_ONLY;
        }
    }
    CVT::ActiveCoordSysC system;
    for (int i = 0; i < count; ++i) {
        SDI::PositionC& position = grid[static_cast<std::size_t>(i)];
        try {
            // Converts into a copy and assigns it back after success. The job transaction is over
            // by now, as only the positions read from it are needed.
            SDI::PositionC local(position);
            system.Convert2LocalGridPosition(position, local);
            position = local;
        } catch (const CVT::ErrorC& error) {
            model->m_activeControl = DlgT::CCF_POINT_1 + i;
            return iscConversionCode(error.GetKind());
        }
    }
    const ConfigModelC* config = page->GetConfigModel();
    return Compute(model->m_method, grid, *model, config != nullptr ? config->m_usDistanceKind : 0, model->m_solution1,
                   model->m_solution2);
}

// A calculation that cannot be used ends with a message and the focus on the line to correct;
// otherwise the result screen is filled and opened.
void IntersectionControllerC::OnF1Pressed()
{
    IntersectionModelC* model = GetIntersectionModel();
    if (m_input == nullptr || model == nullptr) {
        return;
    }
    if (m_input->Validate() != 0) {
        return; // shown
    }
    const IVE_IntValidationErrors code = CalculateResults(false);
    if (code != IVE_INT_ONE_SOLUTION && code != IVE_INT_TWO_SOLUTIONS) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MessageOf(code), TXT::APP)); // a notice
        const long focus = FocusOf(code);
        // For a missing third point FocusOf answers 0, so the focus goes to the third point's
        // line, which CalculateResults noted in m_activeControl.
        m_input->GetDialog()->MoveFocusToCtrl(focus != 0 ? focus : model->m_activeControl);
        return;
    }
    if (GetController(RESULT_ID) == nullptr) {
        std::unique_ptr<GUI::ControllerC> screen(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(IntersectionResultControllerC::CONTROLLER_ID));
        // A screen the factory made but this controller refused is deleted by the smart pointer on
        // return.
        if (screen == nullptr || !AddController(RESULT_ID, screen.get(), false)) {
            return;
        }
        screen.release(); // the child slot owns it now
    }
    auto* screen = dynamic_cast<IntersectionResultControllerC*>(GetController(RESULT_ID));
    IntersectionResultModelC* result = screen != nullptr ? screen->GetResultModel() : nullptr;
    if (result == nullptr) {
        return;
    }
    ABL::JobHelperC job;
    result->SetDatabase(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB));
    result->SetPosForNew(model->m_solution1);
    // Copied after the calculation, so that the result screen has the inputs, both solutions and
    // the run record in its own model. The new point starts at the first solution.
    result->Intersection().CopyIntersection(*model);
    result->m_twoSolutions = code == IVE_INT_TWO_SOLUTIONS;
    (void)m_lastResult.SetModel(result);
    (void)SetActiveController(RESULT_ID, true, GUI::ParentKeysT::Hidden); // present just above: the result screen shows its own keys only
}

void IntersectionControllerC::OnSHF2Pressed()
{
    IntersectionModelC* model = GetIntersectionModel();
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr) {
        if (model->GetConfigModel() == nullptr) {
            model->SetConfigModel(new ConfigModelC);
        }
        // The settings screen gets the model's own settings object, which is created first if
        // there is none.
        auto* config = new ConfigControllerC(model->GetConfigModel());
        if (!AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
            return;
        }
    }
    // Present just above; the settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

// Other children are left to the base class. After a result, the stored flag and the focus are
// updated before the input page is shown again or the whole screen closes.
void IntersectionControllerC::OnActiveControllerClosed(long id, long code)
{
    IntersectionModelC* model = GetIntersectionModel();
    if (id != CONFIG_CONTROLLER_ID && id != RESULT_ID) {
        GUI::TabbedControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    const auto* screen = dynamic_cast<const CalcResultControllerC*>(GetController(id));
    // Has to be read before DestroyController, which removes the screen that knows the answer.
    const bool toldAveraging = screen != nullptr && screen->ToldAveraging();
    (void)DestroyController(id); // the child that closed: present
    if (id == CONFIG_CONTROLLER_ID) {
        (void)SetActiveController(INPUT_PAGE_ID, true); // the input page: present
        if (code == GUI::EC_KEY_CONT && m_input != nullptr) {
            // Reaches OnMethodChanged as well, so new settings also lead to a new run record.
            m_input->GetDialog()->GetMethodChangeSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0); // laid out for the new settings
        }
        return;
    }
    (void)m_lastResult.SetModel(nullptr);
    if (code == GUI::EC_KEY_CONT && model != nullptr) {
        // Closing with EC_KEY_CONT means that the result was stored. The notice for it is left out
        // when the result screen has already told about averaging.
        model->SetResultsStored(true);
        if (GUI::BaseDialogC* page = m_input != nullptr ? m_input->GetActiveDialog() : nullptr;
            page != nullptr && !toldAveraging) {
            page->ShowMsgStr(StringC(TXT::APP, ISC_TOK_STORED));
        }
    }
    if (model != nullptr) {
        // The next calculation starts at the first point, wherever the focus was before.
        model->m_activeControl = DlgT::CCF_POINT_1;
    }
    // Quitting the result closes this screen too, and must return before the input page is made
    // active again.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    (void)SetActiveController(INPUT_PAGE_ID, true); // the input page: present
}

} // namespace COG
