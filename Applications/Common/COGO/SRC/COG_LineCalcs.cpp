/*
 * Computes a point from a line, or hands the line on to be segmented, using what the input page
 * holds. F1 lets the page validate itself, then CalcLinePoint reads the points as local grid
 * positions, completes the line and leaves the outcome in the line model, from which the result or
 * segmentation screen is filled. CalculateForMap runs the same validation and calculation without
 * opening a screen. The task, the method and the number of segments also travel between the models
 * and a configuration set, and loading and storing must agree on their order.
 */
#include "COG_LineCalcs.h"

#include "COG_CalculatedPosition.h"
#include "COG_ConfigModel.h"
#include "COG_ElementPoints.h"
#include "COG_ElementRecords.h"
#include "COG_JobPoints.h"
#include "COG_LineCalcsInput.h"
#include "COG_LineCalcsMapView.h"
#include "COG_LineCalcsResult.h"
#include "COG_Segmentation.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_JobHelper.h"
#include "mathkit/MAT_Survey.h"


namespace COG {

namespace {

constexpr unsigned short LC_TOK_TITLE = 106;
constexpr unsigned short LC_TOK_INPUT_TAB = 40;
constexpr unsigned short LC_TOK_MAP_TAB = 41;
constexpr unsigned short LC_TOK_CALC = 45;
constexpr unsigned short LC_TOK_TASK = 105;
constexpr unsigned short LC_TOK_STORED = 123;
constexpr long LC_SOURCE_BASE_POINT = 36;
constexpr long LC_SOURCE_OFFSET_POINT = 35;
constexpr const char* LC_LOG_SOURCE = "COG_LineCalcs";

using LcDlgT = LineCalcsInputDialogC;
using LcModelT = LineCalcsModelC;
using ErrT = LineCalcsControllerC::LC_ValidationErrors;

// The entries are matched by position, so they must stay in the order in which CalcErrorsT expects
// them.
constexpr CalcErrorsT<ErrT> LC_ERRORS = {
    LineCalcsControllerC::LC_OK,
    LineCalcsControllerC::LC_SAME_POSITION,
    LineCalcsControllerC::LC_FAILED,
    LineCalcsControllerC::LC_CODE_17,
    LineCalcsControllerC::LC_OUTSIDE_PROJECTION,
    LineCalcsControllerC::LC_OUTSIDE_GEOID,
    LineCalcsControllerC::LC_OUTSIDE_GRID_FILE,
    LineCalcsControllerC::LC_NOT_COMPUTABLE,
    LineCalcsControllerC::LC_CONVERSION_12,
};

} // namespace

LineCalcsControllerC::LineCalcsControllerC()
    : ElementCalcsControllerC({APPLICATION_TYPE, LC_TOK_TITLE, LC_TOK_STORED, RESULT_ID, LC_LOG_SOURCE})
{
    auto* model = new LineCalcsModelC;
    // A model that was refused still belongs to this constructor, so it is released here and the
    // screen stays without pages.
    if (!SetModel(model)) {
        (void)model->Release();
        return;
    }
    (void)m_segmentation.SetModel(new SegmentationModelC); // a plain holder takes any model
    (void)LoadConfigData(); // none kept: task 1, method 0, 5 segments
    // The order of these steps matters. LoadConfigData gives up without a segmentation model, so
    // that one is set first. The configuration and the default ids must both be in the line model
    // before the input page takes it, because the page fills its lines from the model at that
    // moment.
    SetDefaultPoints();
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, LC_TOK_CALC, FKDef::FLAG_ENABLED, this));
    auto* input = new LineCalcsInputControllerC;
    (void)input->SetModel(model); // a line model: taken
    AddPages(model, input, LC_TOK_INPUT_TAB, new LineCalcsMapViewControllerC, LC_TOK_MAP_TAB);
}

LineCalcsControllerC::~LineCalcsControllerC() = default;

LineCalcsInputControllerC* LineCalcsControllerC::GetInputPage() const
{
    return dynamic_cast<LineCalcsInputControllerC*>(InputPage());
}

LineCalcsMapViewControllerC* LineCalcsControllerC::GetMapPage() const
{
    return dynamic_cast<LineCalcsMapViewControllerC*>(MapPage());
}

bool LineCalcsControllerC::CalculateForMap()
{
    // Validate has to run first: it copies the page's lines into the model, and CalcLinePoint
    // takes the azimuth, the length and the two deltas from there.
    return GetInputPage() != nullptr && GetInputPage()->Validate() == LC_OK && CalcLinePoint(false) == LC_OK;
}

bool LineCalcsControllerC::SetModel(GUI::ModelC* model)
{
    // Refusing other types here keeps GetLineCalcsModel from turning null because of a model of
    // the wrong class.
    if (dynamic_cast<LineCalcsModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::TabbedControllerC::SetModel(model);
}

SegmentationModelC* LineCalcsControllerC::GetSegmentationModel() const
{
    return dynamic_cast<SegmentationModelC*>(m_segmentation.GetModel());
}

void LineCalcsControllerC::SetDefaultPoints()
{
    LineCalcsModelC* model = GetLineCalcsModel();
    const std::vector<StringC> ids = ProposedPointIds(3);
    // All three ids are set or none. The first proposal becomes the end point, the second the
    // start point and the third the offset point.
    if (ids.size() == 3) {
        model->m_strStartPointId = ids[1];
        model->m_strEndPointId = ids[0];
        model->m_strOffsetPointId = ids[2];
    }
}

bool LineCalcsControllerC::LoadConfigData()
{
    LineCalcsModelC* model = GetLineCalcsModel();
    SegmentationModelC* segmentation = GetSegmentationModel();
    if (model == nullptr || segmentation == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    // An empty name skips the selection of a set; a name that cannot be selected ends the load
    // with the models unchanged.
    if (!model->m_strConfigSetName.IsEmpty() && !archive.SetConfigSetName(model->m_strConfigSetName.c_str())) {
        return false;
    }
    unsigned short task = LcModelT::TASK_OFFSET_POINT;
    unsigned short method = LcModelT::METHOD_TWO_POINTS;
    long segments = SegmentationModelC::SEGMENTS_DEFAULT;
    if (archive.Load()) {
        const uint32_t before = archive.GetReadPosition();
        archive >> task >> method >> segments;
        // A read position that has not moved means that the three reads took nothing from the
        // archive, so the defaults are put back.
        if (archive.GetReadPosition() == before) {
            task = LcModelT::TASK_OFFSET_POINT;
            method = LcModelT::METHOD_TWO_POINTS;
            segments = SegmentationModelC::SEGMENTS_DEFAULT;
        }
    }
    // Each value is checked on its own: a stored task of 3 becomes TASK_OFFSET_POINT, while a
    // valid method 1 beside it is kept.
    model->m_usTask = task <= LcModelT::TASK_SEGMENTATION ? task : LcModelT::TASK_OFFSET_POINT;
    model->m_usMethod = method <= LcModelT::METHOD_AZIMUTH_DISTANCE ? method : LcModelT::METHOD_TWO_POINTS;
    // A count out of range is replaced by the default and not moved to the nearest limit: 1001
    // gives 5, not 1000.
    segmentation->m_lNumberOfSegments =
        segments < SegmentationModelC::SEGMENTS_MIN || segments > SegmentationModelC::SEGMENTS_MAX
            ? SegmentationModelC::SEGMENTS_DEFAULT
            : segments;
    // True also when no configuration could be loaded, since the defaults then apply.
    return true;
}

bool LineCalcsControllerC::StoreConfigData()
{
    const LineCalcsModelC* model = GetLineCalcsModel();
    const SegmentationModelC* segmentation = GetSegmentationModel();
    if (model == nullptr || segmentation == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(APPLICATION_TYPE, CONFIG_KEY);
    if (!model->m_strConfigSetName.IsEmpty() && !archive.SetConfigSetName(model->m_strConfigSetName.c_str())) {
        return false;
    }
    if (!archive.SetVersionNumber(CONFIG_VERSION)) {
        return false;
    }
    // LoadConfigData reads these values back in the same order and with the same types, so a
    // change here needs the same change there.
    archive << model->m_usTask << model->m_usMethod << segmentation->m_lNumberOfSegments;
    return archive.Store();
}

void LineCalcsControllerC::InitRecord(ODM::DbApplicationC& application) const
{
    CogoLineCalcsApplResults record;
    // The result is attached first, so that the text is set on a result tied to this application.
    record.AttachApplResult(&application);
    record.SetText(CogoLineCalcsApplResults::c_szKEY_TASK, StringC(TXT::APP, LC_TOK_TASK));
}

ErrT LineCalcsControllerC::ConversionCodeOf(long kind) { return LC_ERRORS.OfConversion(kind); }

ErrT LineCalcsControllerC::CodeOf(long arithmetic) { return LC_ERRORS.OfArithmetic(arithmetic); }

unsigned long LineCalcsControllerC::MessageOf(LC_ValidationErrors error)
{
    switch (error) {
    // The three missing point errors share one message, the same number the input page shows for
    // them.
    case LC_NO_START: case LC_NO_END: case LC_NO_OFFSET: return 5510;
    default: return LC_ERRORS.MessageOf(error);
    }
}

void LineCalcsControllerC::ShowErrorMessage(LC_ValidationErrors error) const
{
    if (error != LC_OK && GetLineCalcsModel() != nullptr) {
        ShowError(MessageOf(error));
    }
}

ErrT LineCalcsControllerC::Compute(LineCalcsModelC& model, const SDI::PositionC& start, const SDI::PositionC& end,
                                   const SDI::PositionC& offset, MAT::DistanceKindT kind)
{
    model.m_oStartPos = start;
    model.m_oEndPos = end;
    // Both calculations below return the azimuth and the length as outputs. With an entered
    // azimuth and length, the values in the model are thus replaced by those found between the
    // start and the traversed end, so the traverse must be done before this point.
    model.m_dLineAzimuth = 0.0;
    model.m_dLineLength = 0.0;
    long code = MAT::RC_NO_SOLUTION;
    long source = LC_SOURCE_OFFSET_POINT;
    if (model.m_usTask == LcModelT::TASK_BASE_POINT) {
        model.m_oOffsetPos = offset;
        // For a base point the two deltas are results and start from 0. In the other branch they
        // are inputs taken from the model and must not be cleared.
        model.m_dDeltaLine = 0.0;
        model.m_dDeltaOffset = 0.0;
        code = MAT::CalcLineBase(model.m_oResultPos, model.m_dDeltaLine, model.m_dDeltaOffset, model.m_dLineLength,
                                 model.m_dLineAzimuth, start, end, offset, kind);
        source = LC_SOURCE_BASE_POINT;
    } else {
        // The segmentation task comes through here too; it needs the azimuth and length this call
        // delivers, not the point.
        code = MAT::CalcLineOffset(model.m_oResultPos, model.m_dLineLength, model.m_dLineAzimuth, start, end,
                                   model.m_dDeltaLine, model.m_dDeltaOffset, kind);
    }
    // The position is marked whatever the code says, so a caller has to check the returned error
    // before using it.
    MarkCalculated(model.m_oResultPos, source);
    return CodeOf(code);
}

ErrT LineCalcsControllerC::CalcLinePoint(bool refresh)
{
    LineCalcsModelC* model = GetLineCalcsModel();
    if (model == nullptr || GetInputPage() == nullptr) {
        return LC_NO_MODEL;
    }
    LineCalcsInputDialogC* page = GetInputPage()->GetDialog();
    if (refresh) {
        page->RefreshControls();
    }
    const ConfigModelC* config = page->GetConfigModel();
    if (config == nullptr) {
        return LC_NO_MODEL;
    }
    const MAT::DistanceKindT kind = ConfigModelC::ArithmeticDistanceKind(config->m_usDistanceKind);
    model->m_lActiveControl = page->GetFocusedId();
    // Method and task are read from the choice lines themselves, and the model gets them only
    // after the points have been read and the end is known.
    const unsigned short method = page->GetMethodFromDialog();
    const unsigned short task = page->GetTaskFromDialog();
    // The points the task and method use, with their missing and no-plane
    // errors.
    std::vector<ElementPointT> used = {{LcDlgT::CCF_START, &model->m_oStartPointRef, {}}};
    // Runs parallel to the list of used points: failures[i] holds the missing and the no-plane
    // error of used[i], so both must grow together. Two points with a base point give start, end
    // and offset point at 0, 1 and 2; with azimuth and length the offset point moves to 1.
    std::vector<std::pair<ErrT, ErrT>> failures = {{LC_NO_START, LC_START_NO_PLANE}};
    if (method == LcModelT::METHOD_TWO_POINTS) {
        used.push_back({LcDlgT::CCF_END, &model->m_oEndPointRef, {}});
        failures.push_back({LC_NO_END, LC_END_NO_PLANE});
    }
    if (task == LcModelT::TASK_BASE_POINT) {
        used.push_back({LcDlgT::CCF_OFFSET_POINT, &model->m_oOffsetPointRef, {}});
        failures.push_back({LC_NO_OFFSET, LC_OFFSET_NO_PLANE});
    }
    const PointReadT read = ReadLocalGridPoints(used, [page](long line) { return page->GetPointLine(line); });
    if (read.failure != PointReadT::READ) {
        // The index names the point that failed, so its line becomes the active control and its
        // pair supplies the error.
        model->m_lActiveControl = used[read.index].line;
        return read.failure == PointReadT::MISSING    ? failures[read.index].first
               : read.failure == PointReadT::NO_PLANE ? failures[read.index].second
                                                      : ConversionCodeOf(read.conversionKind);
    }
    const SDI::PositionC& start = used[0].position;
    SDI::PositionC end;
    if (method == LcModelT::METHOD_TWO_POINTS) {
        // The end point was added directly after the start, so under this method it is at index 1
        // for every task.
        end = used[1].position;
    } else {
        const long code = MAT::Traverse(end, start, model->m_dLineLength, model->m_dLineAzimuth, false, 0.0, kind);
        // A plane position is enough for the end of the line; a height may be lacking.
        if (code != MAT::RC_PLANE && code != MAT::RC_PLANE_AND_HEIGHT) {
            return LC_NO_MODEL;
        }
    }
    model->m_usTask = task;
    model->m_usMethod = method;
    // The offset point is added last, so back() finds it under either method. The other tasks pass
    // an empty position, which Compute does not read for them.
    return Compute(*model, start, end, task == LcModelT::TASK_BASE_POINT ? used.back().position : SDI::PositionC(), kind);
}

void LineCalcsControllerC::OnF1Pressed()
{
    LineCalcsModelC* model = GetLineCalcsModel();
    if (model == nullptr || GetInputPage() == nullptr) {
        return;
    }
    if (GetInputPage()->Validate() != LC_OK) {
        return; // shown
    }
    const ErrT error = CalcLinePoint(false);
    if (error != LC_OK) {
        ShowErrorMessage(error);
        return;
    }
    if (model->m_usTask == LcModelT::TASK_SEGMENTATION) {
        OpenSegmentation();
    } else {
        OpenResults();
    }
}

void LineCalcsControllerC::OpenSegmentation()
{
    LineCalcsModelC* model = GetLineCalcsModel();
    SegmentationModelC* segmentation = GetSegmentationModel();
    if (GetController(SEGMENTATION_ID) == nullptr) {
        auto* screen = new DefineSegmentationControllerC(segmentation);
        // A refused screen is still owned here and must be deleted. An accepted one is found again
        // by its id on the next F1 and reused while it is in the slot.
        if (!AddController(SEGMENTATION_ID, screen, false)) {
            delete screen;
            return;
        }
    }
    segmentation->SetConfigModel(model->GetConfigModel());
    segmentation->m_ulElementKind = SegmentationModelC::ELEMENT_LINE;
    segmentation->m_strStartPointId = model->m_strStartPointId;
    segmentation->m_oStartPointRef = model->m_oStartPointRef;
    // Length and azimuth are the ones Compute has just written, so a line through two points
    // carries them as well.
    segmentation->m_dElementLength = model->m_dLineLength;
    segmentation->m_dLineAzimuth = model->m_dLineAzimuth;
    if (model->m_usMethod == LcModelT::METHOD_TWO_POINTS) {
        segmentation->m_ulDefinition = SegmentationModelC::DEF_LINE_TWO_POINTS;
        segmentation->m_strEndPointId = model->m_strEndPointId;
        segmentation->m_oEndPointRef = model->m_oEndPointRef;
    } else {
        segmentation->m_ulDefinition = SegmentationModelC::DEF_LINE_AZIMUTH;
        // The segmentation model is used again for each opening. Without clearing the id and the
        // reference, a line by azimuth would still name the end point of an earlier line through
        // two points; its end is given by the position alone.
        segmentation->m_strEndPointId = StringC();
        segmentation->m_oEndPointRef = ODM::DbTechnicalPointRefC();
        segmentation->m_oEndPos = model->m_oEndPos;
    }
    (void)DefineSegmentationControllerC::CalculateSegments(*segmentation); // a length of 0: the lines stay
    (void)SetActiveController(SEGMENTATION_ID, true); // present just above
}

void LineCalcsControllerC::OpenResults()
{
    LineCalcsModelC* model = GetLineCalcsModel();
    if (GetController(RESULT_ID) == nullptr) {
        auto* screen = new LineCalcsResultControllerC;
        if (!AddController(RESULT_ID, screen, false)) {
            delete screen;
            return;
        }
    }
    // Looked up again by id, because the slot may hold a screen from an earlier opening instead of
    // one made just above.
    auto* screen = dynamic_cast<LineCalcsResultControllerC*>(GetController(RESULT_ID));
    ElementResultModelC* result = screen != nullptr ? screen->GetResultModel() : nullptr;
    if (result == nullptr) {
        return;
    }
    ABL::JobHelperC job;
    result->SetDatabase(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB));
    result->SetPosForNew(model->m_oResultPos);
    result->SetElement(model);
    (void)SetActiveController(RESULT_ID, true, GUI::ParentKeysT::Hidden); // present just above: the result screen shows its own keys only
}

} // namespace COG
