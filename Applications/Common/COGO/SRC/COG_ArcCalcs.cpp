/*
 * Runs the calculation of a point from a circular arc, from the entered values to the screen that
 * shows the outcome. The controller, its two tabs and the segmentation hand-over work on one arc
 * model: the input page fills it, Compute writes the results into it, and the result screen
 * receives it as its element. F1 goes through Validate, CalcArcPoint and Compute in that order and
 * then opens the results or the segmentation; the map tab takes the same path without opening a
 * screen. Task and method are kept in the configuration set, and m_bCalculated tells whether the
 * model's results hold.
 */
#include "COG_ArcCalcs.h"

#include "COG_ArcCalcsInput.h"
#include "COG_ArcCalcsMapView.h"
#include "COG_ArcCalcsResult.h"
#include "COG_CalculatedPosition.h"
#include "COG_ConfigModel.h"
#include "COG_ElementPoints.h"
#include "COG_ElementRecords.h"
#include "COG_JobPoints.h"
#include "COG_Segmentation.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"

#include <cmath>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short AC_TOK_TITLE = 129;
constexpr unsigned short AC_TOK_INPUT_TAB = 40;
constexpr unsigned short AC_TOK_MAP_TAB = 41;
constexpr unsigned short AC_TOK_CALC = 45;
constexpr unsigned short AC_TOK_TASK = 130;
constexpr unsigned short AC_TOK_STORED = 131;
constexpr unsigned short AC_TOK_COLLINEAR_OK = 150;
constexpr unsigned short AC_TOK_COLLINEAR_BACK = 151;
constexpr unsigned short AC_TOK_CIRCLE_OK = 152;
constexpr unsigned short AC_TOK_CIRCLE_BACK = 153;
constexpr long AC_SOURCE_OFFSET_POINT = 37;
constexpr long AC_SOURCE_BASE_POINT = 39;
constexpr long AC_SOURCE_CENTER = 40;
// Tolerance for both limits of the centre comparison in Compute, which tells whether two
// computations found the same circle.
constexpr double AC_SAME_CENTRE = 0.0001;
constexpr const char* AC_LOG_SOURCE = "COG_ArcCalcs";

using AcDlgT = ArcCalcsInputDialogC;
using AcModelT = ArcCalcsModelC;
using AcErrT = ArcCalcsControllerC::AC_ValidationErrors;

// Maps the shared arithmetic and conversion errors to this controller's codes; CodeOf,
// ConversionCodeOf and MessageOf all look up here.
constexpr CalcErrorsT<AcErrT> AC_ERRORS = {
    ArcCalcsControllerC::AC_OK,
    ArcCalcsControllerC::AC_SAME_POSITION,
    ArcCalcsControllerC::AC_FAILED,
    ArcCalcsControllerC::AC_CODE_17,
    ArcCalcsControllerC::AC_OUTSIDE_PROJECTION,
    ArcCalcsControllerC::AC_OUTSIDE_GEOID,
    ArcCalcsControllerC::AC_OUTSIDE_GRID_FILE,
    ArcCalcsControllerC::AC_NOT_COMPUTABLE,
    ArcCalcsControllerC::AC_CONVERSION_12,
};

// The length of the arc from start to end: the station of the end point.
double acLength(const AcModelT& model, const SDI::PositionC& start, const SDI::PositionC& second,
                const SDI::PositionC& end, MAT::DistanceKindT kind)
{
    // The end point goes in twice, as the end of the arc and as the point to project onto it, so
    // its distance along the arc is the arc's length. A quarter circle of radius 100 gives about
    // 157.080. Foot, centre and offset are by-products and are dropped, so the model keeps its own
    // values.
    SDI::PositionC foot;
    SDI::PositionC centre;
    double along = 0.0;
    double offset = 0.0;
    if (model.m_usMethod == AcModelT::METHOD_THREE_POINTS) {
        double radius = 0.0;
        (void)MAT::CalcArcBase(foot, centre, radius, along, offset, start, second, end, end, kind); // 0 when none
    } else {
        (void)MAT::CalcArcBase(foot, centre, along, offset, start, end, model.m_dArcRadius, end, kind); // likewise
    }
    return along;
}

double acBearing(const SDI::PositionC& from, const SDI::PositionC& to, MAT::DistanceKindT kind)
{
    // Inverse delivers five values at once; the bearing alone is used here.
    double bearing = 0.0, grade = 0.0, slope = 0.0, horizontal = 0.0, height = 0.0;
    (void)MAT::Inverse(bearing, grade, slope, horizontal, height, from, to, kind, 0.0, 0.0, 0); // 0 when the same
    return bearing;
}

bool acBeyondCircle(const AcModelT& model)
{
    // Both sides are taken absolute because the radius carries the direction in its sign and the
    // distance may be negative too. With a radius of -50 the limit is about 314.159: -314.2 is
    // refused, 314.1 passes. The radius must be known before the call, which fixes where Compute
    // can make this check.
    return std::fabs(model.m_dDeltaArc) > 2 * std::numbers::pi * std::fabs(model.m_dArcRadius);
}

} // namespace

ArcCalcsControllerC::ArcCalcsControllerC()
    : ElementCalcsControllerC({APPLICATION_TYPE, AC_TOK_TITLE, AC_TOK_STORED, RESULT_ID, AC_LOG_SOURCE})
{
    // The model comes first: loading the configuration and proposing the points both reach it
    // through GetArcCalcsModel.
    auto* model = new ArcCalcsModelC;
    if (!SetModel(model)) {
        (void)model->Release();
        // Without a model the controller stays without pages, so GetInputPage gives null and F1
        // does nothing.
        return;
    }
    (void)LoadConfigData(); // none kept: task 1, method 1
    SetDefaultPoints();
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, AC_TOK_CALC, FKDef::FLAG_ENABLED, this));
    // Setting the model fills the input lines from it, so the kept task and method and the
    // proposed points must already be in the model here.
    auto* input = new ArcCalcsInputControllerC;
    (void)input->SetModel(model); // an arc model: taken
    AddPages(model, input, AC_TOK_INPUT_TAB, new ArcCalcsMapViewControllerC, AC_TOK_MAP_TAB);
}

ArcCalcsControllerC::~ArcCalcsControllerC() = default;

ArcCalcsInputControllerC* ArcCalcsControllerC::GetInputPage() const
{
    // Null when there is no input page or it has another type; callers test for it before use.
    return dynamic_cast<ArcCalcsInputControllerC*>(InputPage());
}

ArcCalcsMapViewControllerC* ArcCalcsControllerC::GetMapPage() const
{
    return dynamic_cast<ArcCalcsMapViewControllerC*>(MapPage());
}

bool ArcCalcsControllerC::CalculateForMap()
{
    // Validate must run first, since it copies the lines into the model and stops at a missing
    // point. The calculation then needs no refresh of the lines. An error of the calculation
    // itself shows no message on this path, unlike on F1.
    return GetInputPage() != nullptr && GetInputPage()->Validate() == AC_OK && CalcArcPoint(false) == AC_OK;
}

bool ArcCalcsControllerC::SetModel(GUI::ModelC* model)
{
    // Null and models of another type are refused, so after a success GetArcCalcsModel gives the
    // arc model.
    if (dynamic_cast<ArcCalcsModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::TabbedControllerC::SetModel(model);
}

void ArcCalcsControllerC::SetDefaultPoints()
{
    ArcCalcsModelC* model = GetArcCalcsModel();
    // Four ids are asked for, one for each target below, in the order start, second, end, offset
    // point. If the list reads A, B, B, B, start becomes A and second becomes B, and the loop
    // stops at the first repeat, leaving end and offset point as they were.
    const std::vector<StringC> ids = ProposedPointIds(4);
    StringC* targets[] = {&model->m_strStartPointId, &model->m_strSecondPointId, &model->m_strEndPointId,
                          &model->m_strOffsetPointId};
    // A short list repeats its last point: only the job's own points are proposed.
    for (std::size_t i = 0; i < ids.size() && (i == 0 || !(ids[i] == ids[i - 1])); ++i) {
        *targets[i] = ids[i];
    }
}

bool ArcCalcsControllerC::LoadConfigData()
{
    // False means no model or a refused set name. A set with nothing stored is no failure: the
    // defaults go into the model and the result is true.
    ArcCalcsModelC* model = GetArcCalcsModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    if (!model->m_strConfigSetName.IsEmpty() && !archive.SetConfigSetName(model->m_strConfigSetName.c_str())) {
        return false;
    }
    unsigned short task = AcModelT::TASK_OFFSET_POINT;
    unsigned short method = AcModelT::METHOD_RADIUS;
    if (archive.Load()) {
        // An unmoved read position after the extraction means the archive held no values, so the
        // defaults are put back in case the variables were touched.
        const uint32_t before = archive.GetReadPosition();
        archive >> task >> method;
        if (archive.GetReadPosition() == before) {
            task = AcModelT::TASK_OFFSET_POINT;
            method = AcModelT::METHOD_RADIUS;
        }
    }
    // Kept values outside the known range fall back to the defaults: a stored task of 7 becomes
    // task 1, a stored method of 2 becomes method 1. Both are unsigned, so the upper bound is
    // enough.
    model->m_usTask = task <= AcModelT::TASK_SEGMENTATION ? task : AcModelT::TASK_OFFSET_POINT;
    model->m_usMethod = method <= AcModelT::METHOD_RADIUS ? method : AcModelT::METHOD_RADIUS;
    return true;
}

bool ArcCalcsControllerC::StoreConfigData()
{
    const ArcCalcsModelC* model = GetArcCalcsModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    if (!model->m_strConfigSetName.IsEmpty() && !archive.SetConfigSetName(model->m_strConfigSetName.c_str())) {
        return false;
    }
    // The version is set before the values are written; if it is refused, nothing is stored.
    if (!archive.SetVersionNumber(CONFIG_VERSION)) {
        return false;
    }
    // Task, then method, both 16 bits wide: LoadConfigData reads them back in this order. A change
    // here needs the same change there and a thought for sets already stored.
    archive << model->m_usTask << model->m_usMethod;
    return archive.Store();
}

void ArcCalcsControllerC::InitRecord(ODM::DbApplicationC& application) const
{
    CogoArcCalcsApplResults record;
    record.AttachApplResult(&application);
    record.SetText(CogoArcCalcsApplResults::c_szKEY_TASK, StringC(TXT::APP, AC_TOK_TASK));
}

// For failures in reading a point's local grid position; CodeOf does the same for the return codes
// of the arc arithmetic.
AcErrT ArcCalcsControllerC::ConversionCodeOf(long kind) { return AC_ERRORS.OfConversion(kind); }

AcErrT ArcCalcsControllerC::CodeOf(long arithmetic) { return AC_ERRORS.OfArithmetic(arithmetic); }

unsigned long ArcCalcsControllerC::MessageOf(AC_ValidationErrors error)
{
    switch (error) {
    // These missing points share the message that the input page shows for an empty point line;
    // the other codes are looked up in the table.
    case AC_NO_START: case AC_NO_END: case AC_NO_OFFSET: return 5510;
    default: return AC_ERRORS.MessageOf(error);
    }
}

void ArcCalcsControllerC::ShowErrorMessage(AC_ValidationErrors error) const
{
    if (error != AC_OK && GetArcCalcsModel() != nullptr) {
        ShowError(MessageOf(error));
    }
}

AcErrT ArcCalcsControllerC::Compute(ArcCalcsModelC& m, const SDI::PositionC& start, const SDI::PositionC& second,
                                    const SDI::PositionC& end, const SDI::PositionC& offsetPoint,
                                    MAT::DistanceKindT kind)
{
    // Cleared before anything can return, so a refused or failed calculation does not leave the
    // results of an earlier one marked as valid.
    m.m_bCalculated = false;
    m.m_dArcLength = 0.0;
    m.m_oStartPos = start;
    m.m_oSecondPos = second;
    m.m_oEndPos = end;
    const bool threePoints = m.m_usMethod == AcModelT::METHOD_THREE_POINTS;
    if (threePoints) {
        double angle = 0.0;
        // An angle of exactly pi means that the second point lies on the straight line between the
        // other two. No circle of finite radius passes through them, so the caller gets a code of
        // its own for it.
        if (MAT::CalcAngleFromThreePoints(start, second, end, angle) && angle == std::numbers::pi) {
            return AC_COLLINEAR;
        }
    }
    long code = MAT::RC_NO_SOLUTION;
    long source = AC_SOURCE_CENTER;
    double along = 0.0;
    double offset = 0.0;
    switch (m.m_usTask) {
    case AcModelT::TASK_CENTER:
    case AcModelT::TASK_SEGMENTATION:
        // The three point form delivers the radius into the model, while the radius form takes it
        // from there as input and delivers the base point as well.
        code = threePoints ? MAT::CalcArcOffset(m.m_oResultPos, m.m_oCenterPos, m.m_dArcRadius, start, second, end,
                                                m.m_dDeltaArc, m.m_dDeltaOffset, kind)
                           : MAT::CalcArcOffset(m.m_oResultPos, m.m_oCenterPos, m.m_oBasePos, start, end,
                                                m.m_dArcRadius, m.m_dDeltaArc, m.m_dDeltaOffset, kind);
        m.m_dArcLength = acLength(m, start, second, end, kind);
        // The arithmetic also produced the point at the model's distance and offset; for these
        // tasks the centre replaces it as the result.
        m.m_oResultPos = m.m_oCenterPos;
        break;
    case AcModelT::TASK_OFFSET_POINT:
        source = AC_SOURCE_OFFSET_POINT;
        if (threePoints) {
            (void)MAT::CalcArcOffset(m.m_oResultPos, m.m_oCenterPos, m.m_dArcRadius, start, second, end,
                                     m.m_dDeltaArc, m.m_dDeltaOffset, kind); // the base computation decides
            m.m_dArcLength = acLength(m, start, second, end, kind);
            // With three points the radius is known only after the computation above, so the full
            // circle check has to wait until here.
            if (acBeyondCircle(m)) {
                return AC_BEYOND_CIRCLE;
            }
            // Projects the new point back onto the arc to get its base point. The distance and
            // offset found on the way go into locals, because the model's own are the user's input
            // in this task.
            code = MAT::CalcArcBase(m.m_oBasePos, m.m_oCenterPos, m.m_dArcRadius, along, offset, start, second, end,
                                    m.m_oResultPos, kind);
        } else {
            // The radius is an input in this method, so a distance that is too long is refused
            // before anything is computed.
            if (acBeyondCircle(m)) {
                return AC_BEYOND_CIRCLE;
            }
            (void)MAT::CalcArcOffset(m.m_oResultPos, m.m_oCenterPos, m.m_oBasePos, start, end, m.m_dArcRadius,
                                     m.m_dDeltaArc, m.m_dDeltaOffset, kind); // likewise
            m.m_dArcLength = acLength(m, start, second, end, kind);
            // Kept aside because the next call writes the centre into the model again, and the two
            // have to be compared.
            const SDI::PositionC centre = m.m_oCenterPos;
            SDI::PositionC scratch;
            code = MAT::CalcArcBase(scratch, m.m_oCenterPos, along, offset, start, end, m.m_dArcRadius, m.m_oResultPos,
                                    kind);
            // Equal centres mean that both computations used the same circle, and the base point
            // from CalcArcOffset stands. If they differ, the projection is repeated with the
            // opposite sign of the radius, and its base point, centre and return code replace the
            // earlier ones.
            if (MAT::SamePosition(centre, m.m_oCenterPos, 1, 0, AC_SAME_CENTRE, AC_SAME_CENTRE) !=
                MAT::RC_SAME_POSITION) {
                code = MAT::CalcArcBase(m.m_oBasePos, m.m_oCenterPos, along, offset, start, end, -m.m_dArcRadius,
                                        m.m_oResultPos, kind);
            }
        }
        m.m_oOffsetPos = m.m_oResultPos;
        // Taken from the base point on the arc to the offset point, as in task 2; there the result
        // is the base point, so the arguments look swapped.
        m.m_dOffsetBearing = acBearing(m.m_oBasePos, m.m_oResultPos, kind);
        break;
    case AcModelT::TASK_BASE_POINT:
        source = AC_SOURCE_BASE_POINT;
        m.m_oOffsetPos = offsetPoint;
        // Here the distance along the arc and the offset are results and overwrite the model's
        // values. For an arc of radius 100, an offset point 105 from the centre and beside the arc
        // gets an offset of size 5.
        code = threePoints ? MAT::CalcArcBase(m.m_oResultPos, m.m_oCenterPos, m.m_dArcRadius, m.m_dDeltaArc,
                                              m.m_dDeltaOffset, start, second, end, offsetPoint, kind)
                           : MAT::CalcArcBase(m.m_oResultPos, m.m_oCenterPos, m.m_dDeltaArc, m.m_dDeltaOffset, start,
                                              end, m.m_dArcRadius, offsetPoint, kind);
        m.m_dArcLength = acLength(m, start, second, end, kind);
        m.m_oBasePos = m.m_oResultPos;
        m.m_dOffsetBearing = acBearing(m.m_oResultPos, offsetPoint, kind);
        break;
    // An unknown task ends before the result position is marked and leaves m_bCalculated false.
    default: return AC_FAILED;
    }
    // The source number tells which kind of point was made: offset point, base point or centre.
    // The mark is set whatever the return code says; m_bCalculated below is what tells success.
    MarkCalculated(m.m_oResultPos, source);
    const AcErrT result = CodeOf(code);
    m.m_bCalculated = result == AC_OK;
    return result;
}

AcErrT ArcCalcsControllerC::CalcArcPoint(bool refresh)
{
    ArcCalcsModelC* model = GetArcCalcsModel();
    if (model == nullptr || GetInputPage() == nullptr) {
        return AC_NO_MODEL;
    }
    ArcCalcsInputDialogC* page = GetInputPage()->GetDialog();
    // Refreshing writes the model's values into the lines before they are read. Callers that have
    // just run Validate pass false, since lines and model agree then.
    if (refresh) {
        page->RefreshControls();
    }
    const ConfigModelC* config = page->GetConfigModel();
    if (config == nullptr) {
        return AC_NO_MODEL;
    }
    // Remembers where the user was; a point that cannot be read replaces it further down with its
    // own line.
    model->m_lActiveControl = page->GetFocusedId();
    model->m_bCalculated = false;
    const unsigned short method = page->GetMethodFromDialog();
    const unsigned short task = page->GetTaskFromDialog();
    // The points the task and method use, with their missing and no-plane
    // errors.
    std::vector<ElementPointT> used = {{AcDlgT::CCF_START, &model->m_oStartPointRef, {}},
                                       {AcDlgT::CCF_END, &model->m_oEndPointRef, {}}};
    std::vector<std::pair<AcErrT, AcErrT>> failures = {{AC_NO_START, AC_START_NO_PLANE}, {AC_NO_END, AC_END_NO_PLANE}};
    // Start and end keep the places 0 and 1, the second point comes next and the offset point
    // last. With three points and task 2 the list is start, end, second, offset; with a radius and
    // task 2 it is start, end, offset. The positions picked further down rely on this order, and
    // failures must grow in step with used because one index serves both.
    if (method == AcModelT::METHOD_THREE_POINTS) {
        used.push_back({AcDlgT::CCF_SECOND, &model->m_oSecondPointRef, {}});
        failures.push_back({AC_NO_SECOND, AC_SECOND_NO_PLANE});
    }
    if (task == AcModelT::TASK_BASE_POINT) {
        used.push_back({AcDlgT::CCF_OFFSET_POINT, &model->m_oOffsetPointRef, {}});
        failures.push_back({AC_NO_OFFSET, AC_OFFSET_NO_PLANE});
    }
    const PointReadT read = ReadLocalGridPoints(used, [page](long line) { return page->GetPointLine(line); });
    // The first number of a pair stands for a missing point, the second for one without plane
    // coordinates; other failures come from the coordinate conversion.
    if (read.failure != PointReadT::READ) {
        model->m_lActiveControl = used[read.index].line;
        return read.failure == PointReadT::MISSING    ? failures[read.index].first
               : read.failure == PointReadT::NO_PLANE ? failures[read.index].second
                                                      : ConversionCodeOf(read.conversionKind);
    }
    // Task and method go into the model only once the points are read, and before Compute, which
    // chooses its formulas by them.
    model->m_usTask = task;
    model->m_usMethod = method;
    // A point the method or task does not use is passed as an empty position, which Compute does
    // not evaluate for them.
    const SDI::PositionC second = method == AcModelT::METHOD_THREE_POINTS ? used[2].position : SDI::PositionC();
    const SDI::PositionC offsetPoint = task == AcModelT::TASK_BASE_POINT ? used.back().position : SDI::PositionC();
    return Compute(*model, used[0].position, second, used[1].position, offsetPoint,
                   ConfigModelC::ArithmeticDistanceKind(config->m_usDistanceKind));
}

void ArcCalcsControllerC::OnF1Pressed()
{
    ArcCalcsModelC* model = GetArcCalcsModel();
    if (model == nullptr || GetInputPage() == nullptr) {
        return;
    }
    if (GetInputPage()->Validate() != AC_OK) {
        return; // shown
    }
    const AcErrT error = CalcArcPoint(false);
    // Collinear points and a distance beyond the circle have messages with their own key texts, so
    // they are handled before the general error display. Either way the user stays on the input
    // page.
    if (error == AC_COLLINEAR) {
        (void)ABL::ShowMessage(
            ABL::MsgDefC(0, MSG_COLLINEAR, TXT::APP, AC_TOK_COLLINEAR_OK, AC_TOK_COLLINEAR_BACK, 2)); // a notice
        return;
    }
    if (error == AC_BEYOND_CIRCLE) {
        StringC circle;
        // The notice names the longest distance allowed: a radius of 100 gives 628.319. With three
        // points this is the radius Compute has just found.
        circle.Format(u"%.3f", 2 * std::numbers::pi * std::fabs(model->m_dArcRadius));
        (void)ABL::ShowMessage(
            ABL::MsgDefC(0, MSG_BEYOND_CIRCLE, TXT::APP, AC_TOK_CIRCLE_OK, AC_TOK_CIRCLE_BACK, 2, circle)); // a notice
        return;
    }
    if (error != AC_OK) {
        ShowErrorMessage(error);
        return;
    }
    if (model->m_usTask == AcModelT::TASK_SEGMENTATION) {
        OpenSegmentation();
    } else {
        OpenResults();
    }
}

void ArcCalcsControllerC::OpenSegmentation()
{
    ArcCalcsModelC* model = GetArcCalcsModel();
    // The screen and its model are made on first use and reused afterwards, so the values below
    // are written on every opening.
    if (GetController(SEGMENTATION_ID) == nullptr) {
        auto* segmentation = new SegmentationModelC;
        (void)m_segmentation.SetModel(segmentation); // a plain holder takes any model
        auto* screen = new DefineSegmentationControllerC(segmentation);
        // A refused screen has not been taken over and is deleted here.
        if (!AddController(SEGMENTATION_ID, screen, false)) {
            delete screen;
            return;
        }
    }
    auto* segmentation = dynamic_cast<SegmentationModelC*>(m_segmentation.GetModel());
    segmentation->SetConfigModel(model->GetConfigModel());
    segmentation->m_ulElementKind = SegmentationModelC::ELEMENT_ARC;
    segmentation->m_strStartPointId = model->m_strStartPointId;
    segmentation->m_oStartPointRef = model->m_oStartPointRef;
    segmentation->m_strEndPointId = model->m_strEndPointId;
    segmentation->m_oEndPointRef = model->m_oEndPointRef;
    segmentation->m_dElementLength = model->m_dArcLength;
    // Only the fields of the method in use are written. Those of the other method may still hold
    // values from an earlier opening, so m_ulDefinition decides which ones count.
    if (model->m_usMethod == AcModelT::METHOD_RADIUS) {
        segmentation->m_ulDefinition = SegmentationModelC::DEF_ARC_RADIUS;
        segmentation->m_dArcRadius = model->m_dArcRadius;
    } else {
        segmentation->m_ulDefinition = SegmentationModelC::DEF_ARC_THREE_POINTS;
        segmentation->m_strSecondPointId = model->m_strSecondPointId;
        segmentation->m_oSecondPointRef = model->m_oSecondPointRef;
    }
    (void)DefineSegmentationControllerC::CalculateSegments(*segmentation); // a length of 0: the lines stay
    (void)SetActiveController(SEGMENTATION_ID, true); // present just above
}

void ArcCalcsControllerC::OpenResults()
{
    ArcCalcsModelC* model = GetArcCalcsModel();
    // Made once; later calls find the screen by its id and give it the new result.
    if (GetController(RESULT_ID) == nullptr) {
        auto* screen = new ArcCalcsResultControllerC;
        if (!AddController(RESULT_ID, screen, false)) {
            delete screen;
            return;
        }
    }
    auto* screen = dynamic_cast<ArcCalcsResultControllerC*>(GetController(RESULT_ID));
    ElementResultModelC* result = screen != nullptr ? screen->GetResultModel() : nullptr;
    if (result == nullptr) {
        return;
    }
    ABL::JobHelperC job;
    result->SetDatabase(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB));
    // The position depends on the task: centre, offset point or base point. The screen gets it
    // along with the whole arc model as its element.
    result->SetPosForNew(model->m_oResultPos);
    result->SetElement(model);
    (void)SetActiveController(RESULT_ID, true, GUI::ParentKeysT::Hidden); // present just above: the result screen shows its own keys only
}

} // namespace COG
