/*
 * Keeps the settings of one road task while a wizard collects them, and moves them to and from the
 * project database. Init runs a chain of stages that sets defaults; layers and DTMs are read from
 * a job or handed in, and selections are checked against those lists. StoreTask() writes
 * everything as a new point result and remembers its id, while LoadTask() rebuilds the state from
 * such a record. StoreSetoutData() needs the id left by either of them. LoadAllTasks() lists the
 * stored tasks, and GetDefaultTaskName() searches that list for a free name.
 */
#include "WYM_ObjectWizardModel.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DbRoadTask.h"
#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "GBL_DbErrorLog.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationIterator.h"
#include "Api/ODM_DbApplicationSortCriterion.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureFilter.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbFeatureRelationExtent.h"
#include "Api/ODM_DbFeatureRelationFilter.h"
#include "Api/ODM_DbFeatureRelationIterator.h"
#include "Api/ODM_DbFeatureRelationSortCriterion.h"
#include "Api/ODM_DbFeatureSortCriterion.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbPointResultSortCriterion.h"
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbRoadStationingExtent.h"
#include "Api/ODM_DbRoadStationingIterator.h"
#include "Api/ODM_DbRoadStationingSortCriterion.h"
#include "GMP_TerrainModel.h"
#include "appframe/ABL_AppConfigModel.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_TransactionManager.h"
#include "obs/OBS_Subject.h"
#include "utilkit/UTL_TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace WYM {

namespace {

// Setout type whose selected object is a DTM instead of a layer. GetDesignDatabase, StoreTask and
// LoadTask all branch on it, so the job and the kind of object looked up in it stay matched.
constexpr long TYPE_DTM_CHECK = 507;
// A layer feature of the design job, and the roles of a layer's child.
constexpr unsigned char FEATURE_LAYER = 2;
// Role values are bits of one flag word and are tested separately, since a child can carry both:
// roles 12 (4 + 8) marks a centreline that does not belong to the layer surface.
constexpr std::uint32_t ROLE_CENTRELINE = 4;
constexpr std::uint32_t ROLE_OFF_SURFACE = 8;
constexpr std::uint32_t GEOMETRY_TERRAIN = 0x4000;
// Creation times of a task's job and the job match within this (days).
constexpr double CREATION_TIME_TOLERANCE = 1e-8;

// For these types the centreline need not come from the role flag: GetLayerFromDb falls back to
// the first stringline of a layer, and LoadTask takes the stored middle line.
bool isIndividualStringline(long type) { return type == 7 || type == 508; }

// Asked from the container on every call; the model keeps no copy. Switching the active type
// therefore changes at once which database, type text and role prefix the methods below work with.
long activeSetoutType() { return ConfigContainerC::Instance()->GetActiveSetoutType(); }

// The chainage at a layer boundary value, scope unknown.
void setBoundary(ChainageC& chainage, double value)
{
    // Cleared first so that nothing of an earlier boundary survives. The value comes from a
    // layer's stationing, which supplies no scope; chainageOf further down is the counterpart for
    // stored values that do have one.
    chainage.Init();
    chainage.SetChainage(DoubleC(value, true));
    chainage.SetScopeId(ChainageC::NO_SCOPE);
}

// One row of the task lists. The id is the unique id of the point result, which is the value
// LoadTask(taskId) looks up.
struct TaskEntryT {
    StringC name;
    unsigned long id = 0;
};

} // namespace

// The whole state of the model, reached through GetData(). The initialisers matter mainly for
// members that Init leaves alone, such as plotStep, centrelineTask, temporary and the task lists;
// the others are set again by the stages.
struct ObjectWizardModelDataC {
    // Zero means that no stored record belongs to the current settings, and StoreSetoutData
    // refuses to write in that case.
    unsigned long taskId = 0;
    bool centrelineTask = false;
    ODM::DbApplicationRefC application;
    // Two caches, because the type text of a centreline task can differ from that of a normal one;
    // GetDefaultTaskName picks one by centrelineTask.
    StringC defaultName;
    StringC defaultNameCentreline;
    StringC taskName;
    bool zigZag = false;
    ShiftT shiftHoriz = 0;
    ShiftT shiftVert = 0;
    ObjectWizardModelC::SelectViewT selectView = ObjectWizardModelC::VIEW_CROSS_SECTION;
    ChainageC plotChainage;
    // No Init stage touches the step, so a chosen value lasts when the wizard is started again on
    // the same model.
    double plotStep = 10.0;
    StakeModeT stakeMode = 0;
    RefHingeLineT refHingeLine = 0;
    bool expandEndSlope = true;
    bool useMinMax = false;
    ChainageC chainageMin;
    ChainageC chainageMax;
    double shiftVertDtm = 0.0;
    ChainageC chainageBeginVert;
    ChainageC chainageEndVert;
    double shiftBeginVert = 0.0;
    double shiftEndVert = 0.0;
    ChainageC chainageBeginHoriz;
    ChainageC chainageEndHoriz;
    double shiftBeginHoriz = 0.0;
    double shiftEndHoriz = 0.0;
    double railOverBatterCut = 0.0;
    double railOverGroundCut = 0.0;
    double railOverBatterFill = 0.0;
    double railOverGroundFill = 0.0;
    double refOffset = 0.0;
    double travellerHeight = 0.0;
    BeforeAfterT beforeAfterHoriz = 0;
    BeforeAfterT beforeAfterVert = 0;
    // Held by pointer so that a layer keeps its address when the vector grows or the pointer is
    // moved; its stringlines are given that address by AdoptStringlines.
    std::vector<std::unique_ptr<LayerC>> layers;
    std::vector<DtmT> dtms;
    // Can be out of range once the list has been cleared or replaced, so the getters compare it
    // with the current count on each use.
    unsigned short selectedLayer = 0;
    unsigned short selectedDtm = 0;
    // Left, middle, right.
    unsigned long lineIds[3] = {};
    // A line id counts only while its flag is true; GetSelectedLine tests the flag before it looks
    // at the id.
    bool lineSet[3] = {};
    // Newest task first, the order GetTask hands out. tasksByName holds the same entries sorted by
    // name, as the search in GetDefaultTaskName requires.
    std::vector<TaskEntryT> tasksByDatabase;
    std::vector<TaskEntryT> tasksByName;
    bool tasksLoaded = false;
    bool finished = false;
    bool mapDatumChanged = false;
    bool temporary = false;
    std::unique_ptr<OBS::SubjectC> subject;
};

// Runs the full chain of stages. No layer exists yet, so GetChainageMinMax fails in each stage
// that asks for it and the chainages are merely cleared.
ObjectWizardModelC::ObjectWizardModelC() : m_data(std::make_unique<ObjectWizardModelDataC>()) { Init(STAGE_START); }

ObjectWizardModelC::~ObjectWizardModelC() { ClearLayerVector(); }

// These four take the accessor after the common fields have been handled, as the place for
// settings beyond those. Their bodies are empty here, so the common fields are all that gets
// stored or read.
void ObjectWizardModelC::StoreTask(DbRoadTaskAccessorC*) {}
void ObjectWizardModelC::LoadTask(DbRoadTaskAccessorC*) {}
void ObjectWizardModelC::StoreSetoutData(DbRoadTaskAccessorC*) const {}
void ObjectWizardModelC::LoadSetoutData(DbRoadTaskAccessorC*) const {}

// LoadAllTasks recognises the tasks of a setout type by this prefix, so the names that
// GetTaskRoleName builds for the same type have to start with it or the tasks will not be listed.
const char* ObjectWizardModelC::GetRoleNameAbbr(long setoutType) const { return GetTaskRolePrefix(setoutType); }

// The caller owns the result. Allocation failure gives null instead of an exception, which is why
// each caller tests the pointer before opening a transaction.
DbRoadTaskAccessorC* ObjectWizardModelC::CreateTaskAccessor() const { return new (std::nothrow) DbRoadTaskAccessorC(); }

StringC ObjectWizardModelC::GetTaskTypeStr() const
{
    // Types come in pairs that share a text, such as 2 and 502; 507 has no partner and 7 pairs
    // with 508. The centreline flag matters for 1 and 501 alone. An unlisted type keeps NO_TEXT.
    unsigned short token = UTL::TextTableC::NO_TEXT;
    switch (activeSetoutType()) {
    case 1: case 501: token = GetData()->centrelineTask ? 302 : 303; break;
    case 2: case 502: token = 305; break;
    case 3: case 503: token = 304; break;
    case 4: case 504: token = 485; break;
    case 5: case 505: token = 309; break;
    case 6: case 506: token = 306; break;
    case 507: token = 307; break;
    case 7: case 508: token = 616; break;
    default: break;
    }
    return StringC(ROADS_TEXT_APP, token);
}

// Resets one stage and reports the following one in next, with 0 as the end. From STAGE_START the
// order is view, select, define, slope, horizontal shift, vertical shift; STAGE_MAP is an
// alternative entry that does the same as STAGE_SELECT. Later stages use what earlier ones reset,
// above all the selected layer, so the order has to hold.
void ObjectWizardModelC::Init(long stage, long& next)
{
    ObjectWizardModelDataC* d = GetData();
    double min = 0.0, max = 0.0;
    switch (stage) {
    case STAGE_START:
        d->finished = false;
        d->zigZag = false;
        d->shiftHoriz = 0;
        d->shiftVert = 0;
        d->defaultName = StringC();
        d->defaultNameCentreline = StringC();
        d->taskName = StringC();
        // With both lists emptied, the next GetLayerFromDb or GetDTMFromDb call reads the database
        // again; while they hold entries, those calls return at once.
        d->dtms.clear();
        ClearLayerVector();
        next = STAGE_VIEW;
        return;
    case STAGE_VIEW: {
        const long type = activeSetoutType();
        d->selectView = (type == 1 || type == 4 || type == 7 || type == 501 || type == 504 || type == 508)
                            ? VIEW_MAP
                            : VIEW_CROSS_SECTION;
        d->selectedLayer = 0;
        // Layer 0 is asked because the selection has just been put back to 0. If no layer is
        // loaded the plot chainage is left cleared.
        if (GetChainageMinMax(min, max, 0)) {
            setBoundary(d->plotChainage, min);
        } else {
            d->plotChainage.Init();
        }
        next = STAGE_SELECT;
        return;
    }
    case STAGE_SELECT:
    case STAGE_MAP:
        // A line id has meaning only within a layer, so the chosen lines are dropped before a new
        // selection.
        for (int k = 0; k < 3; ++k) {
            d->lineIds[k] = 0;
            d->lineSet[k] = false;
        }
        next = STAGE_DEFINE;
        return;
    case STAGE_DEFINE:
        d->stakeMode = 0;
        d->useMinMax = false;
        d->refHingeLine = 0;
        d->expandEndSlope = true;
        d->shiftVertDtm = 0.0;
        d->selectedDtm = 0;
        // The limits are taken from the layer selected at this moment. Choosing another layer
        // later does not move them; this stage has to run again for that.
        if (GetChainageMinMax(min, max, GetSelectedLayerIndex())) {
            setBoundary(d->chainageMin, min);
            setBoundary(d->chainageMax, max);
        } else {
            d->chainageMin.Init();
            d->chainageMax.Init();
        }
        next = STAGE_SLOPE;
        return;
    case STAGE_SLOPE:
        d->railOverBatterCut = d->railOverGroundCut = d->railOverBatterFill = d->railOverGroundFill = 0.0;
        d->refOffset = d->travellerHeight = 0.0;
        next = STAGE_HORIZ_SHIFT;
        return;
    case STAGE_HORIZ_SHIFT:
    case STAGE_VERT_SHIFT: {
        // Both shift stages share this body, and the flag picks the horizontal or vertical member
        // of each pair. For a layer running from 100 to 250, begin becomes 100 and end 250, so the
        // shift initially covers the full length.
        const bool horizontal = stage == STAGE_HORIZ_SHIFT;
        (horizontal ? d->shiftBeginHoriz : d->shiftBeginVert) = 0.0;
        (horizontal ? d->shiftEndHoriz : d->shiftEndVert) = 0.0;
        (horizontal ? d->beforeAfterHoriz : d->beforeAfterVert) = 0;
        ChainageC& begin = horizontal ? d->chainageBeginHoriz : d->chainageBeginVert;
        ChainageC& end = horizontal ? d->chainageEndHoriz : d->chainageEndVert;
        if (GetChainageMinMax(min, max, GetSelectedLayerIndex())) {
            setBoundary(begin, min);
            setBoundary(end, max);
        } else {
            begin.Init();
            end.Init();
        }
        // The horizontal stage hands on to the vertical one, and the vertical one ends the chain.
        next = horizontal ? STAGE_VERT_SHIFT : 0;
        return;
    }
    default: next = 0; return;
    }
}

// Resets the given stage and all that follow it, leaving earlier stages as they are. Starting at
// STAGE_SLOPE, for example, keeps the selected layer and lines but clears the slope values and
// both shifts.
void ObjectWizardModelC::Init(long stage)
{
    long current = stage;
    while (current != 0) {
        long next = 0;
        Init(current, next);
        // Stops if the chain ever leads back to where it began, which would otherwise loop for
        // good.
        if (next == stage) {
            break;
        }
        current = next;
    }
    // Happens whichever stage was the start: once settings are reset they no longer match a stored
    // record, so StoreSetoutData must not write to the old one.
    GetData()->taskId = 0;
}

unsigned long ObjectWizardModelC::GetTaskId() const { return GetData()->taskId; }
const StringC& ObjectWizardModelC::GetTaskName() const { return GetData()->taskName; }
void ObjectWizardModelC::SetTaskName(const StringC& name) { GetData()->taskName = name; }
bool ObjectWizardModelC::IsZigZagUsed() const { return GetData()->zigZag; }
void ObjectWizardModelC::SetUseZigZag(bool used) { GetData()->zigZag = used; }
ShiftT ObjectWizardModelC::GetShiftHoriz() const { return GetData()->shiftHoriz; }
void ObjectWizardModelC::SetShiftHoriz(ShiftT shift) { GetData()->shiftHoriz = shift; }
ShiftT ObjectWizardModelC::GetShiftVert() const { return GetData()->shiftVert; }
void ObjectWizardModelC::SetShiftVert(ShiftT shift) { GetData()->shiftVert = shift; }
ObjectWizardModelC::SelectViewT ObjectWizardModelC::GetSelectView() const { return GetData()->selectView; }
void ObjectWizardModelC::SetSelectView(SelectViewT view) { GetData()->selectView = view; }
double ObjectWizardModelC::GetPlotStep() const { return GetData()->plotStep; }
void ObjectWizardModelC::SetPlotStep(double step) { GetData()->plotStep = step; }
StakeModeT ObjectWizardModelC::GetStakeMode() const { return GetData()->stakeMode; }
void ObjectWizardModelC::SetStakeMode(StakeModeT mode) { GetData()->stakeMode = mode; }
RefHingeLineT ObjectWizardModelC::GetRefHingeLine() const { return GetData()->refHingeLine; }
void ObjectWizardModelC::SetRefHingeLine(RefHingeLineT line) { GetData()->refHingeLine = line; }
bool ObjectWizardModelC::IsEndSlopeExpanded() const { return GetData()->expandEndSlope; }
void ObjectWizardModelC::SetExpandEndSlope(bool expanded) { GetData()->expandEndSlope = expanded; }
double ObjectWizardModelC::GetShiftVertDTM() const { return GetData()->shiftVertDtm; }
void ObjectWizardModelC::SetShiftVertDTM(double shift) { GetData()->shiftVertDtm = shift; }
bool ObjectWizardModelC::IsMinMaxUsed() const { return GetData()->useMinMax; }
void ObjectWizardModelC::SetUseMinMax(bool used) { GetData()->useMinMax = used; }
double ObjectWizardModelC::GetRailOverBatterCut() const { return GetData()->railOverBatterCut; }
void ObjectWizardModelC::SetRailOverBatterCut(double value) { GetData()->railOverBatterCut = value; }
double ObjectWizardModelC::GetRailOverGroundCut() const { return GetData()->railOverGroundCut; }
void ObjectWizardModelC::SetRailOverGroundCut(double value) { GetData()->railOverGroundCut = value; }
double ObjectWizardModelC::GetRailOverBatterFill() const { return GetData()->railOverBatterFill; }
void ObjectWizardModelC::SetRailOverBatterFill(double value) { GetData()->railOverBatterFill = value; }
double ObjectWizardModelC::GetRailOverGroundFill() const { return GetData()->railOverGroundFill; }
void ObjectWizardModelC::SetRailOverGroundFill(double value) { GetData()->railOverGroundFill = value; }
double ObjectWizardModelC::GetRefOffset() const { return GetData()->refOffset; }
void ObjectWizardModelC::SetRefOffset(double value) { GetData()->refOffset = value; }
double ObjectWizardModelC::GetTravellerHeight() const { return GetData()->travellerHeight; }
void ObjectWizardModelC::SetTravellerHeight(double value) { GetData()->travellerHeight = value; }
double ObjectWizardModelC::GetShiftBeginHoriz() const { return GetData()->shiftBeginHoriz; }
void ObjectWizardModelC::SetShiftBeginHoriz(double value) { GetData()->shiftBeginHoriz = value; }
double ObjectWizardModelC::GetShiftEndHoriz() const { return GetData()->shiftEndHoriz; }
void ObjectWizardModelC::SetShiftEndHoriz(double value) { GetData()->shiftEndHoriz = value; }
double ObjectWizardModelC::GetShiftBeginVert() const { return GetData()->shiftBeginVert; }
void ObjectWizardModelC::SetShiftBeginVert(double value) { GetData()->shiftBeginVert = value; }
double ObjectWizardModelC::GetShiftEndVert() const { return GetData()->shiftEndVert; }
void ObjectWizardModelC::SetShiftEndVert(double value) { GetData()->shiftEndVert = value; }
BeforeAfterT ObjectWizardModelC::GetBeforeAfterHoriz() const { return GetData()->beforeAfterHoriz; }
void ObjectWizardModelC::SetBeforeAfterHoriz(BeforeAfterT rule) { GetData()->beforeAfterHoriz = rule; }
BeforeAfterT ObjectWizardModelC::GetBeforeAfterVert() const { return GetData()->beforeAfterVert; }
void ObjectWizardModelC::SetBeforeAfterVert(BeforeAfterT rule) { GetData()->beforeAfterVert = rule; }
bool ObjectWizardModelC::IsCentrelineTask() const { return GetData()->centrelineTask; }
void ObjectWizardModelC::SetCentrelineTask(bool centreline) { GetData()->centrelineTask = centreline; }
bool ObjectWizardModelC::IsTaskTemporary() const { return GetData()->temporary; }
void ObjectWizardModelC::SetTaskTemporary(bool temporary) { GetData()->temporary = temporary; }
bool ObjectWizardModelC::GetMapDatumChanged() const { return GetData()->mapDatumChanged; }
void ObjectWizardModelC::SetMapDatumChanged(bool changed) { GetData()->mapDatumChanged = changed; }
bool ObjectWizardModelC::IsFinished() const { return GetData()->finished; }

// These return the address of the model's own member, so a caller changes the model by writing
// through the pointer. There is no separate setter, and the pointers last as long as the model's
// data.
ChainageC* ObjectWizardModelC::GetPlotChainage() const { return &GetData()->plotChainage; }
ChainageC* ObjectWizardModelC::GetChainageMin() const { return &GetData()->chainageMin; }
ChainageC* ObjectWizardModelC::GetChainageMax() const { return &GetData()->chainageMax; }
ChainageC* ObjectWizardModelC::GetChainageBeginHoriz() const { return &GetData()->chainageBeginHoriz; }
ChainageC* ObjectWizardModelC::GetChainageEndHoriz() const { return &GetData()->chainageEndHoriz; }
ChainageC* ObjectWizardModelC::GetChainageBeginVert() const { return &GetData()->chainageBeginVert; }
ChainageC* ObjectWizardModelC::GetChainageEndVert() const { return &GetData()->chainageEndVert; }

// The slope method lives in the active road configuration, not in this model's data. StoreTask
// copies it from there into the record and LoadTask puts it back. Without an active configuration
// reading gives 0 and setting does nothing.
long ObjectWizardModelC::GetSlopeMethod() const
{
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    return config != nullptr ? config->GetSlopeMethod() : 0;
}

void ObjectWizardModelC::SetSlopeMethod(long method) const
{
    if (RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel()) {
        config->SetSlopeMethod(method);
    }
}

long ObjectWizardModelC::GetChainFormat() const
{
    // The cast yields null both when no model is registered and when it has another type, so
    // either case ends in format 0.
    const auto* project = dynamic_cast<const ProjectConfigModelC*>(ModelManagerC::Instance()->GetModel(MODEL_PROJECT_CONFIG));
    return project != nullptr ? static_cast<long>(project->GetChainFormat()) : 0;
}

// Created on first request and owned by the model; later calls return the same object.
OBS::SubjectC* ObjectWizardModelC::GetSubject()
{
    if (GetData()->subject == nullptr) {
        GetData()->subject = std::make_unique<OBS::SubjectC>();
    }
    return GetData()->subject.get();
}

// --- layers and DTMs ---------------------------------------------------------

void ObjectWizardModelC::ClearLayerVector() { GetData()->layers.clear(); }

// Takes ownership; a null layer is dropped so that the methods below can dereference each entry
// without a test. Once a layer is in, GetLayerFromDb no longer reads the database.
void ObjectWizardModelC::AppendLayer(std::unique_ptr<LayerC> layer)
{
    if (layer != nullptr) {
        GetData()->layers.push_back(std::move(layer));
    }
}

// Replaces the list but not selectedDtm, and pointers obtained from GetDTM before the call are no
// longer valid.
void ObjectWizardModelC::SetDTMs(std::vector<DtmT> dtms) { GetData()->dtms = std::move(dtms); }

unsigned short ObjectWizardModelC::GetLayerCount() const { return static_cast<unsigned short>(GetData()->layers.size()); }
unsigned short ObjectWizardModelC::GetDTMCount() const { return static_cast<unsigned short>(GetData()->dtms.size()); }

// An index outside the list is refused and the previous selection stays. The chosen lines and
// chainage limits are not adjusted to the new layer here.
bool ObjectWizardModelC::SetSelectedLayer(unsigned short index)
{
    if (index >= GetLayerCount()) {
        return false;
    }
    GetData()->selectedLayer = index;
    return true;
}

bool ObjectWizardModelC::SetSelectedDTM(unsigned short index)
{
    if (index >= GetDTMCount()) {
        return false;
    }
    GetData()->selectedDtm = index;
    return true;
}

// Falls back to 0 where GetSelectedLayer gives null. With selectedLayer at 2 and one layer in the
// list, this returns 0 while GetSelectedLayer returns nullptr, so the index alone does not prove
// that a layer is selected or even present.
unsigned short ObjectWizardModelC::GetSelectedLayerIndex() const
{
    return GetData()->selectedLayer < GetLayerCount() ? GetData()->selectedLayer : 0;
}

unsigned short ObjectWizardModelC::GetSelectedDTMIndex() const
{
    return GetData()->selectedDtm < GetDTMCount() ? GetData()->selectedDtm : 0;
}

LayerC* ObjectWizardModelC::GetSelectedLayer() const
{
    return GetData()->selectedLayer < GetLayerCount() ? GetData()->layers[GetData()->selectedLayer].get() : nullptr;
}

const DtmT* ObjectWizardModelC::GetSelectedDTM() const { return GetDTM(GetData()->selectedDtm); }

// Gives null for an index beyond the list, which the name and triangle count getters rely on. The
// pointer refers into the vector and is lost when the list changes.
const DtmT* ObjectWizardModelC::GetDTM(unsigned short index) const
{
    return index < GetDTMCount() ? &GetData()->dtms[index] : nullptr;
}

bool ObjectWizardModelC::GetLayerName(StringC& name, unsigned short index) const
{
    if (index >= GetLayerCount()) {
        name = StringC();
        return false;
    }
    // Zero filled, so the conversion below finds a terminator even if no characters are written.
    char16_t buffer[18] = {};
    GetData()->layers[index]->GetFeatureID(buffer);
    name = StringC(buffer);
    return true;
}

bool ObjectWizardModelC::GetDTMName(StringC& name, unsigned short index) const
{
    const DtmT* dtm = GetDTM(index);
    name = dtm != nullptr ? dtm->name : StringC();
    return dtm != nullptr;
}

// Zero has two meanings: the index is out of range, or the feature had no terrain geometry when it
// was read.
unsigned long ObjectWizardModelC::GetTriangleCount(unsigned short index) const
{
    const DtmT* dtm = GetDTM(index);
    return dtm != nullptr ? dtm->triangleCount : 0;
}

bool ObjectWizardModelC::IsCenterlineValid(unsigned short index) const
{
    return index < GetLayerCount() && GetData()->layers[index]->IsCenterlineValid();
}

bool ObjectWizardModelC::AreCenterlinesValid() const
{
    const auto& layers = GetData()->layers;
    // Needed because all_of is true for an empty range, and a model without layers must not count
    // as having valid centrelines.
    if (layers.empty()) {
        return false;
    }
    return std::all_of(layers.rbegin(), layers.rend(), [](const auto& layer) { return layer->IsCenterlineValid(); });
}

// An index beyond the list leaves begin untouched, whereas GetChainageMinMax sets its outputs to
// 0. In both, the result for an existing layer is the layer's own answer, and the outputs are
// written even if that answer is false.
bool ObjectWizardModelC::GetChainageBegin(double& begin, unsigned short index) const
{
    if (index >= GetLayerCount()) {
        return false;
    }
    double start = 0.0, end = 0.0, smallest = 0.0, largest = 0.0;
    const bool known = GetData()->layers[index]->GetStationingInfo(start, end, smallest, largest);
    begin = start;
    return known;
}

bool ObjectWizardModelC::GetChainageMinMax(double& min, double& max, unsigned short index) const
{
    if (index >= GetLayerCount()) {
        min = max = 0.0;
        return false;
    }
    // Start and end are discarded here: the smallest and largest chainage are what limit a range,
    // and they are separate outputs of the layer's stationing.
    double start = 0.0, end = 0.0, smallest = 0.0, largest = 0.0;
    const bool known = GetData()->layers[index]->GetStationingInfo(start, end, smallest, largest);
    min = smallest;
    max = largest;
    return known;
}

// Rebuilds a layer and its stringlines from the relations of a layer feature. Null means that a
// child has no stationing or that the geometry did not load; database errors leave as exceptions,
// so callers need a try block. The stationing is not initialised and the stringlines do not yet
// point to the layer: callers do both, after any change of centreline.
std::unique_ptr<LayerC> BuildLayerFromFeature(ODM::DbDatabaseC* job, const ODM::DbFeatureRefC& feature)
{
    auto layer = std::make_unique<LayerC>();
    layer->SetFeatureID(feature->GetFeatureId());
    layer->SetUniqueId(feature->GetUniqueId());
    layer->SetDatabase(job);

    ODM::DbFeatureRelationParentFilterC children(feature, true);
    ODM::DbFeatureRelationSortCriterionC relationOrder(ODM::SO_Ascending, 0);
    ODM::DbFeatureRelationIteratorC relations;
    ODM::DbFeatureRelationExtentC(job, true).Select(&children, &relationOrder, relations, nullptr);
    relations.Reset(false);

    ODM::DbRoadStationingExtentC stationings(job, true);
    ODM::DbRoadStationingSortCriterionC byPolyline(ODM::SO_Ascending, ODM::DbRoadStationingC::SC_PolylineSegment);
    ODM::DbFeatureRelationRefC relation;
    while (relations.Next(relation)) {
        const ODM::DbFeatureRefC child = relation->GetChildFeature();
        // A relation without a child is passed over, unlike a child without stationing, which
        // gives up the whole layer.
        if (child.IsNull()) {
            continue;
        }
        auto stringline = std::make_unique<StringlineC>();
        stringline->SetStringlineName(StringC(child->GetFeatureId()));
        stringline->SetUniqueId(child->GetUniqueId());
        const std::uint32_t roles = relation->GetRolesOfChildFlag();
        // The role bit says off the surface, so it is inverted: roles 4 gives true, roles 8 or 12
        // gives false.
        stringline->SetInLayerSurface((roles & ROLE_OFF_SURFACE) == 0);
        stringline->SetSequenceNumber(relation->GetChildSequenceNumber());
        stringline->SetDatabase(job);

        // The pattern has just the polyline filled in, which is the key of the sort criterion, so
        // the search finds the stationing record belonging to this child.
        ODM::DbRoadStationingC pattern;
        pattern.SetPolyline(child);
        ODM::DbRoadStationingIteratorC found;
        stationings.SetupIterator(&byPolyline, found);
        if (!stationings.Find(found, pattern, &byPolyline, ODM::CT_Equal, nullptr)) {
            return nullptr;
        }
        const ODM::DbFeatureRefC stationingCentreline = found.GetElement()->GetCenterline();
        // True when the stationing record names the child itself as its centreline, meaning that
        // the line is stationed along itself and not along another line of the layer.
        const bool ownCentreline =
            !stationingCentreline.IsNull() && stationingCentreline->GetUniqueId() == stringline->GetUniqueId();
        if (ownCentreline) {
            stringline->SetUseLayerStationing(false);
        }
        // The layer takes over the stringline; the raw pointer is kept because the centreline step
        // below still needs it.
        StringlineC* added = stringline.release();
        layer->AddStringline(added);
        // While the layer has no valid centreline, a child with the centreline role becomes it, so
        // a further one does not replace a valid choice. A line stationed along itself was
        // switched off layer stationing above, and is switched back on here because as centreline
        // its own stationing is the layer's. If it is stationed along another line, the flag
        // becomes false.
        if ((roles & ROLE_CENTRELINE) != 0 && !layer->IsCenterlineValid()) {
            added->SetUseLayerStationing(ownCentreline);
            layer->SetCenterline(added);
        }
    }
    // Comes after the loop so that all stringlines are attached when the geometry is loaded.
    if (!layer->LoadGeometry()) {
        return nullptr;
    }
    return layer;
}

// Points each stringline back to the layer that holds it. The address stays good when the owning
// unique_ptr is moved, so LoadTask can call this before it puts the layer into the list.
void AdoptStringlines(LayerC& layer)
{
    if (StringlineC* centreline = layer.GetCenterline()) {
        centreline->SetLayer(&layer);
    }
    for (unsigned short i = 0; i < layer.GetStringlineCount(false, false); ++i) {
        StringlineC* stringline = layer.GetStringline(i);
        if (stringline != nullptr && stringline->GetLayer() != &layer) {
            stringline->SetLayer(&layer);
        }
    }
}

// Fills the layer list from the active job unless it already has entries, and returns whether
// there are any. A job without layers leaves the list empty, so the next call reads again.
bool ObjectWizardModelC::GetLayerFromDb()
{
    auto& layers = GetData()->layers;
    if (!layers.empty()) {
        return true;
    }
    ODM::DbDatabaseC* job = ConfigContainerC::Instance()->GetActiveJobDatabase();
    if (job == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbFeatureExtentC features(job, true);
        if (features.IsEmpty()) {
            return false;
        }
        ODM::DbFeatureTypeFilterC ofLayers(FEATURE_LAYER, false);
        ODM::DbFeatureSortCriterionC order(ODM::SO_Ascending, 0);
        ODM::DbFeatureIteratorC selection;
        features.Select(&ofLayers, &order, selection, nullptr);
        selection.Reset(false);
        const bool individual = isIndividualStringline(activeSetoutType());
        ODM::DbFeatureRefC feature;
        while (selection.Next(feature)) {
            // Checked once more on the feature itself, so nothing but layers reaches
            // BuildLayerFromFeature even if the filter lets more through.
            if (feature->GetFeatureType() != FEATURE_LAYER) {
                continue;
            }
            std::unique_ptr<LayerC> layer = BuildLayerFromFeature(job, feature);
            // One layer that cannot be built discards them all. A partial list would be non-empty,
            // and the next call would take it for the complete one.
            if (layer == nullptr) {
                ClearLayerVector();
                return false;
            }
            // Types that work on a single stringline can use a layer without a marked centreline;
            // its first stringline takes the part. This has to precede InitialiseStationing, so
            // that the stationing is set up with the centreline in place.
            if (!layer->IsCenterlineValid() && individual && layer->GetStringline(0) != nullptr) {
                layer->SetCenterline(layer->GetStringline(0));
            }
            (void)layer->InitialiseStationing();
            layers.push_back(std::move(layer));
        }
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        ClearLayerVector();
        return false;
    }
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        AdoptStringlines(**it);
    }
    return !layers.empty();
}

namespace {

// Appends an entry for each terrain feature. False means that the job holds no features at all; a
// job with features but no terrain returns true with nothing added, so callers have to look at the
// list as well.
bool readDtms(ODM::DbDatabaseC* job, std::vector<DtmT>& dtms)
{
    ODM::DbFeatureExtentC features(job, true);
    if (features.IsEmpty()) {
        return false;
    }
    ODM::DbFeatureGeometryTypeFilterC terrains(GEOMETRY_TERRAIN, false);
    ODM::DbFeatureSortCriterionC order(ODM::SO_Ascending, 0);
    ODM::DbFeatureIteratorC selection;
    features.Select(&terrains, &order, selection, nullptr);
    selection.Reset(false);
    ODM::DbFeatureRefC feature;
    while (selection.Next(feature)) {
        DtmT dtm;
        dtm.name = StringC(feature->GetFeatureId());
        dtm.uniqueId = feature->GetUniqueId();
        // A feature whose geometry is missing or of another class is still listed, with a triangle
        // count of 0.
        const auto* terrain = dynamic_cast<const GMP::TerrainModelC*>(feature->GetGeometry().Get());
        dtm.triangleCount = terrain != nullptr ? terrain->GetTriangleCount() : 0;
        dtms.push_back(std::move(dtm));
    }
    return true;
}

} // namespace

// Works like GetLayerFromDb but reads the DTM job, which is obtained separately from the active
// design job. On a database error the entries read so far are removed, so that a partial list is
// not kept as complete.
bool ObjectWizardModelC::GetDTMFromDb()
{
    auto& dtms = GetData()->dtms;
    if (!dtms.empty()) {
        return true;
    }
    ODM::DbDatabaseC* job = ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false);
    if (job == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (!readDtms(job, dtms)) {
            return false;
        }
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        dtms.clear();
        return false;
    }
    return !dtms.empty();
}

// --- lines -----------------------------------------------------------------

bool ObjectWizardModelC::SetSelectedLine(unsigned long uniqueId, long line)
{
    // The range test protects the three-element arrays, and the id has to belong to the selected
    // layer. That makes choosing the layer the first step; a refused call leaves the earlier line
    // in place.
    const LayerC* layer = GetSelectedLayer();
    if (line < LINE_LEFT || line > LINE_RIGHT || layer == nullptr || layer->GetStringlineById(uniqueId) == nullptr) {
        return false;
    }
    GetData()->lineIds[line] = uniqueId;
    GetData()->lineSet[line] = true;
    return true;
}

StringlineC* ObjectWizardModelC::GetSelectedLine(long line) const
{
    // The id is looked up in the layer selected now. If the layer was changed after the line was
    // chosen, the result depends on whether the new layer has a stringline with that id.
    const LayerC* layer = GetSelectedLayer();
    if (line < LINE_LEFT || line > LINE_RIGHT || !GetData()->lineSet[line] || layer == nullptr) {
        return nullptr;
    }
    return layer->GetStringlineById(GetData()->lineIds[line]);
}

// The reference hinge line decides the side: 0 means left, any other value right.
// GetSecondStringline applies the same test the other way round, so the two return opposite sides.
// isLeft may be null, and is set even if no line has been chosen on that side.
StringlineC* ObjectWizardModelC::GetSetoutStringline(bool* isLeft) const
{
    const bool left = GetData()->refHingeLine == 0;
    if (isLeft != nullptr) {
        *isLeft = left;
    }
    return left ? GetLeftStringline() : GetRightStringline();
}

StringlineC* ObjectWizardModelC::GetSecondStringline() const
{
    return GetData()->refHingeLine == 0 ? GetRightStringline() : GetLeftStringline();
}

// --- names -----------------------------------------------------------------

const StringC& ObjectWizardModelC::GetDefaultTaskName()
{
    ObjectWizardModelDataC* d = GetData();
    StringC& cache = d->centrelineTask ? d->defaultNameCentreline : d->defaultName;
    const StringC type = GetTaskTypeStr();
    // The type in angle brackets stands for a temporary task. It is rebuilt on each call and needs
    // no number, because StoreTask does not write such tasks.
    if (d->temporary) {
        cache = StringC(u"<" + std::u16string(type.c_str()) + u">");
        return cache;
    }
    // A name found once is kept until STAGE_START clears it, even if the task list is loaded again
    // in between.
    if (!cache.IsEmpty()) {
        return cache;
    }
    // Looks for the lowest free number by walking the sorted names instead of rescanning them for
    // each number. The list must be sorted with the same Compare setting; if it is empty, the
    // result is the type with 1.
    unsigned long n = 1;
    StringC candidate;
    (void)candidate.Format(u"%s%u", type, n);
    const auto& names = d->tasksByName;
    long index = 0;
    bool forward = true;
    // With T1, T10 and T2 to T9 in text order, T1 to T9 match in turn while the walk goes forward.
    // T10 sorts before T9, so it turns back, meets T10, and the candidate becomes T11. That sorts
    // after T10, so the walk goes forward again, reaches T2, which is greater, and stops: T11 is
    // free.
    while (index >= 0 && index < static_cast<long>(names.size())) {
        const int order = names[index].name.Compare(candidate, true);
        if (order < 0) {
            // Going backward, a smaller name means that the candidate's place has been passed
            // without a match, so it is free. The greater-than branch below is the mirror case for
            // going forward.
            if (!forward) {
                break;
            }
            ++index;
        } else if (order == 0) {
            ++n;
            StringC next;
            (void)next.Format(u"%s%u", type, n);
            // A higher number can sort before the current one, as T10 does before T9, so the
            // direction is worked out again after each match.
            forward = candidate.Compare(next, true) < 0;
            candidate = next;
            index += forward ? 1 : -1;
        } else {
            if (forward) {
                break;
            }
            --index;
        }
    }
    cache = candidate;
    return cache;
}

// --- persistence -----------------------------------------------------------

ODM::DbDatabaseC* ObjectWizardModelC::GetDesignDatabase() const
{
    // The job the task refers to, as opposed to the project database where the task record is
    // kept. StoreTask saves this job's creation time and LoadTask compares against it.
    return activeSetoutType() == TYPE_DTM_CHECK ? ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false)
                                                : ConfigContainerC::Instance()->GetActiveJobDatabase();
}

// Makes sure the project has an application object, to which the task records are attached, and
// keeps it in the model. StoreTask calls this with its own transaction open, so the Begin here is
// nested in that case; LoadAllTasks calls it before opening one.
bool ObjectWizardModelC::GetDbApplication(ODM::DbDatabaseC* project)
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationExtentC applications(project, true);
        ODM::DbApplicationSortCriterionC order(ODM::SO_Ascending, 0);
        ODM::DbApplicationIteratorC all;
        applications.SetupIterator(&order, all);
        ODM::DbApplicationRefC first;
        const double now = GetCurrentTime();
        // The first application in sort order is reused. Its modification time is updated on each
        // call, so even listing the tasks writes to the project.
        if (all.Next(first)) {
            first->SetModificationTime(now);
            GetData()->application = first;
            transaction.Commit();
            return true;
        }
        ODM::DbApplicationC source(u"ApplWaymaker", ODM::DbApplicationC::ApplDomainKindT{1}, APPL_ROADS);
        ODM::DbApplicationC* created = ODM::DbApplicationC::CreateApplication(project, &source);
        const auto* config = dynamic_cast<const ABL::AppConfigModelC*>(ModelManagerC::Instance()->GetModel(MODEL_PROJECT_CONFIG));
        // Version 1 is used if the project configuration is not available as an application
        // configuration model.
        created->SetVersion(config != nullptr ? config->GetConfigVersionNumber() : 1);
        created->SetCreationTime(now);
        created->SetModificationTime(now);
        created->ModifyApplInfoFlag(1, 0);
        transaction.Checkpoint();
        GetData()->application = ODM::DbApplicationRefC(created);
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

// Writes the settings as a new point result on each call; an existing record is not updated, so
// storing twice leaves two tasks. Afterwards taskId names the new record and IsFinished() is true.
// On failure both keep their earlier values.
bool ObjectWizardModelC::StoreTask()
{
    ObjectWizardModelDataC* d = GetData();
    // A temporary task counts as finished without touching the database, and taskId is left as it
    // was.
    if (d->temporary) {
        d->finished = true;
        return true;
    }
    ODM::DbDatabaseC* project = GetCurrentProjectDatabase();
    ODM::DbDatabaseC* design = GetDesignDatabase();
    if (project == nullptr || design == nullptr) {
        return false;
    }
    std::unique_ptr<DbRoadTaskAccessorC> task(CreateTaskAccessor());
    if (task == nullptr) {
        return false;
    }
    const long type = activeSetoutType();
    // The id of the DTM or layer is settled before the transaction opens, so a missing selection
    // ends the call before anything is written.
    unsigned long selectedObject = 0;
    if (type == TYPE_DTM_CHECK) {
        const DtmT* dtm = d->selectedDtm < GetDTMCount() ? GetDTM(d->selectedDtm) : nullptr;
        if (dtm == nullptr) {
            return false;
        }
        selectedObject = dtm->uniqueId;
    } else {
        const LayerC* layer = GetSelectedLayer();
        if (layer == nullptr) {
            return false;
        }
        selectedObject = layer->GetUniqueId();
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        const ODM::DbJobRefC job = design->GetJobObject();
        if (job.IsNull()) {
            return false;
        }
        // Saved with the task so that LoadTask can tell whether the same job is open.
        const double creationTime = job->GetCreationTime();
        if (!GetDbApplication(project)) {
            return false;
        }
        // The time stamp is set before the role name because the name is built from it. The record
        // must also be attached to the accessor before any of the setters below are used.
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(project);
        result->SetApplication(d->application);
        result->SetTimeStamp(GetCurrentTime());
        result->SetRoleName(GetTaskRoleName(type, result->GetTimeStamp()).c_str());
        task->AttachPointResult(result);

        // A line that was not chosen, or is not found in the selected layer, is stored as 0.
        // LoadTask reads 0 back as not set.
        auto lineId = [this](long line) {
            const StringlineC* stringline = GetSelectedLine(line);
            return stringline != nullptr ? stringline->GetUniqueId() : 0ul;
        };
        task->SetSelectedObject(selectedObject);
        task->SetSelectedLineLeft(lineId(LINE_LEFT));
        task->SetSelectedLineMiddle(lineId(LINE_MIDDLE));
        task->SetSelectedLineRight(lineId(LINE_RIGHT));
        task->SetSetoutType(type);
        task->SetTaskName(d->taskName);
        task->SetUseZigZag(d->zigZag);
        // The record keeps this and the other mode values in one byte, so a value above 255 would
        // not survive storing.
        task->SetShiftHoriz(static_cast<unsigned char>(d->shiftHoriz));
        task->SetShiftVert(static_cast<unsigned char>(d->shiftVert));
        task->SetStakeMode(static_cast<unsigned char>(d->stakeMode));
        task->SetRefHingeLine(static_cast<unsigned char>(d->refHingeLine));
        task->SetExpandEndSlope(d->expandEndSlope);
        task->SetShiftVertDTM(d->shiftVertDtm);
        task->SetUseMinMax(d->useMinMax);
        task->SetChainageMin(d->chainageMin.GetChainage().GetDbl());
        task->SetChainageMax(d->chainageMax.GetChainage().GetDbl());
        task->SetChainageMinScopeId(d->chainageMin.GetScopeId());
        task->SetChainageMaxScopeId(d->chainageMax.GetScopeId());
        task->SetSlopeMethod(static_cast<unsigned char>(GetSlopeMethod()));
        task->SetRailOverBatterCut(d->railOverBatterCut);
        task->SetRailOverGroundCut(d->railOverGroundCut);
        task->SetRailOverBatterFill(d->railOverBatterFill);
        task->SetRailOverGroundFill(d->railOverGroundFill);
        task->SetRefOffset(d->refOffset);
        task->SetTravellerHeight(d->travellerHeight);
        task->SetChainageBeginHoriz(d->chainageBeginHoriz.GetChainage().GetDbl());
        task->SetChainageEndHoriz(d->chainageEndHoriz.GetChainage().GetDbl());
        task->SetShiftBeginHoriz(d->shiftBeginHoriz);
        task->SetShiftEndHoriz(d->shiftEndHoriz);
        task->SetBeforeAfterHoriz(static_cast<unsigned char>(d->beforeAfterHoriz));
        task->SetChainageBeginHorizScopeId(d->chainageBeginHoriz.GetScopeId());
        task->SetChainageEndHorizScopeId(d->chainageEndHoriz.GetScopeId());
        task->SetChainageBeginVert(d->chainageBeginVert.GetChainage().GetDbl());
        task->SetChainageEndVert(d->chainageEndVert.GetChainage().GetDbl());
        task->SetShiftBeginVert(d->shiftBeginVert);
        task->SetShiftEndVert(d->shiftEndVert);
        task->SetBeforeAfterVert(static_cast<unsigned char>(d->beforeAfterVert));
        task->SetChainageBeginVertScopeId(d->chainageBeginVert.GetScopeId());
        task->SetChainageEndVertScopeId(d->chainageEndVert.GetScopeId());
        task->SetJobCreationTime(creationTime);
        StoreTask(task.get());
        d->application->ModifyApplInfoFlag(0, 0);
        d->application->SetModificationTime(result->GetTimeStamp());
        transaction.Checkpoint();
        // The id is read after the checkpoint, but taskId takes it over only after the commit, so
        // a failing commit does not leave the model pointing to a record that was rolled back.
        const unsigned long id = result->GetUniqueId();
        transaction.Commit();
        d->taskId = id;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    d->finished = true;
    return true;
}

namespace {

// A task record's settings as read, taken over by the model only once the
// load can no longer be refused.
struct LoadedTaskT {
    StringC name;
    bool zigZag = false;
    ShiftT shiftHoriz = 0, shiftVert = 0;
    StakeModeT stakeMode = 0;
    RefHingeLineT refHingeLine = 0;
    bool expandEndSlope = false;
    double shiftVertDtm = 0.0;
    bool useMinMax = false;
    ChainageC chainageMin, chainageMax;
    long slopeMethod = 0;
    double railOverBatterCut = 0, railOverGroundCut = 0, railOverBatterFill = 0, railOverGroundFill = 0;
    double refOffset = 0, travellerHeight = 0;
    ChainageC beginHoriz, endHoriz, beginVert, endVert;
    double shiftBeginHoriz = 0, shiftEndHoriz = 0, shiftBeginVert = 0, shiftEndVert = 0;
    BeforeAfterT beforeAfterHoriz = 0, beforeAfterVert = 0;
    unsigned long selectedObject = 0;
    // Left, middle and right, in the order of the LINE_ constants and of lineIds in the model; 0
    // stands for a line that was not set.
    unsigned long lines[3] = {};
    double jobCreationTime = 0.0;
    ChainageC defSta;
    double defStaInc = 0, stakeOffset = 0, stakeHeightDiff = 0;
};

// Restores a chainage with the scope it was stored with, where setBoundary marks the scope as
// unknown.
ChainageC chainageOf(double value, unsigned short scope)
{
    ChainageC chainage;
    chainage.SetChainage(DoubleC(value, true));
    chainage.SetScopeId(scope);
    return chainage;
}

// Copies the common fields into plain values and leaves the model alone. A field added to
// StoreTask has to be added here, in LoadedTaskT and in the assignments of LoadTask, or it is lost
// when a task is loaded.
LoadedTaskT readTask(const DbRoadTaskAccessorC& task)
{
    LoadedTaskT t;
    task.GetTaskName(t.name);
    t.zigZag = task.IsZigZagUsed();
    t.shiftHoriz = task.GetShiftHoriz();
    t.shiftVert = task.GetShiftVert();
    t.stakeMode = task.GetStakeMode();
    t.refHingeLine = task.GetRefHingeLine();
    t.expandEndSlope = task.IsEndSlopeExpanded();
    t.shiftVertDtm = task.GetShiftVertDTM();
    t.useMinMax = task.IsMinMaxUsed();
    t.chainageMin = chainageOf(task.GetChainageMin(), task.GetChainageMinScopeId());
    t.chainageMax = chainageOf(task.GetChainageMax(), task.GetChainageMaxScopeId());
    t.slopeMethod = task.GetSlopeMethod();
    t.railOverBatterCut = task.GetRailOverBatterCut();
    t.railOverGroundCut = task.GetRailOverGroundCut();
    t.railOverBatterFill = task.GetRailOverBatterFill();
    t.railOverGroundFill = task.GetRailOverGroundFill();
    t.refOffset = task.GetRefOffset();
    t.travellerHeight = task.GetTravellerHeight();
    t.beginHoriz = chainageOf(task.GetChainageBeginHoriz(), task.GetChainageBeginHorizScopeId());
    t.endHoriz = chainageOf(task.GetChainageEndHoriz(), task.GetChainageEndHorizScopeId());
    t.shiftBeginHoriz = task.GetShiftBeginHoriz();
    t.shiftEndHoriz = task.GetShiftEndHoriz();
    t.beforeAfterHoriz = task.GetBeforeAfterHoriz();
    t.beginVert = chainageOf(task.GetChainageBeginVert(), task.GetChainageBeginVertScopeId());
    t.endVert = chainageOf(task.GetChainageEndVert(), task.GetChainageEndVertScopeId());
    t.shiftBeginVert = task.GetShiftBeginVert();
    t.shiftEndVert = task.GetShiftEndVert();
    t.beforeAfterVert = task.GetBeforeAfterVert();
    t.selectedObject = task.GetSelectedObject();
    t.lines[0] = task.GetSelectedLineLeft();
    t.lines[1] = task.GetSelectedLineMiddle();
    t.lines[2] = task.GetSelectedLineRight();
    t.jobCreationTime = task.GetJobCreationTime();
    t.defSta = task.GetDefSta();
    t.defStaInc = task.GetDefStaInc();
    t.stakeOffset = task.GetDefHosStkRef();
    t.stakeHeightDiff = task.GetDefVosStkRef();
    return t;
}

} // namespace

// Works in two steps. Inside the transaction the record, the job and the selected object are read
// into locals and checked; after the commit the model takes them over. A refusal therefore leaves
// the current settings, lists and taskId unchanged. The active setout type must be the one the
// task was stored with, since it decides which database and object kind the stored id is looked up
// in.
bool ObjectWizardModelC::LoadTask(unsigned long taskId)
{
    ObjectWizardModelDataC* d = GetData();
    ODM::DbDatabaseC* project = GetCurrentProjectDatabase();
    ODM::DbDatabaseC* design = GetDesignDatabase();
    if (project == nullptr || design == nullptr) {
        return false;
    }
    std::unique_ptr<DbRoadTaskAccessorC> task(CreateTaskAccessor());
    if (task == nullptr) {
        return false;
    }
    const long type = activeSetoutType();
    LoadedTaskT loaded;
    std::unique_ptr<LayerC> layer;
    std::vector<DtmT> dtms;
    unsigned short dtmIndex = 0;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        const ODM::DbPointResultRefC result = ODM::DbPointResultExtentC(project, true).CreateRefForUniqueId(taskId);
        if (result.IsNull()) {
            return false;
        }
        task->AttachPointResult(result.operator->());
        loaded = readTask(*task);

        // The task only loads into the job it was defined on.
        const ODM::DbJobRefC job = design->GetJobObject();
        // Times are in days, so 1e-8 is about 0.86 milliseconds: enough to absorb rounding in the
        // stored value, yet far too small to confuse two jobs created one after the other.
        if (job.IsNull() || std::fabs(job->GetCreationTime() - loaded.jobCreationTime) > CREATION_TIME_TOLERANCE) {
            return false;
        }
        if (type == TYPE_DTM_CHECK) {
            if (!readDtms(design, dtms)) {
                return false;
            }
            // Object ids are stored, not list positions, so the position is found again in the
            // DTMs as they are now. A DTM that has since been deleted makes the load fail.
            const auto found = std::find_if(dtms.begin(), dtms.end(),
                                            [&](const DtmT& dtm) { return dtm.uniqueId == loaded.selectedObject; });
            if (found == dtms.end()) {
                return false;
            }
            dtmIndex = static_cast<unsigned short>(found - dtms.begin());
        } else {
            const ODM::DbFeatureRefC feature = ODM::DbFeatureExtentC(design, true).CreateRefForUniqueId(loaded.selectedObject);
            // The id may no longer exist or may belong to another kind of feature; building a
            // layer from either would make no sense.
            if (feature.IsNull() || feature->GetFeatureType() != FEATURE_LAYER) {
                return false;
            }
            layer = BuildLayerFromFeature(design, feature);
            if (layer == nullptr) {
                return false;
            }
            // For single-stringline types the stored middle line replaces whatever centreline the
            // roles gave, and has to do so before InitialiseStationing. If it no longer exists,
            // the check of all three lines below refuses the load.
            if (isIndividualStringline(type) && loaded.lines[LINE_MIDDLE] != 0) {
                StringlineC* middle = layer->GetStringlineById(loaded.lines[LINE_MIDDLE]);
                if (middle != nullptr) {
                    layer->SetCenterline(middle);
                }
            }
            (void)layer->InitialiseStationing();
            AdoptStringlines(*layer);
            // An id of 0 is a line that was never chosen and is accepted; any other id has to be
            // found in the rebuilt layer.
            for (unsigned long id : loaded.lines) {
                if (id != 0 && layer->GetStringlineById(id) == nullptr) {
                    return false;
                }
            }
        }
        // Nothing can refuse the load from here on: the model takes it.
        result->SetRoleName(GetTaskRoleName(type, GetCurrentTime()).c_str());
        // The role name has just been renewed with the current time. As role names sort by age, a
        // loaded task moves to the head of the list the next time LoadAllTasks reads it.
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, false);
        return false;
    }

    d->taskName = loaded.name;
    d->zigZag = loaded.zigZag;
    d->shiftHoriz = loaded.shiftHoriz;
    d->shiftVert = loaded.shiftVert;
    d->stakeMode = loaded.stakeMode;
    d->refHingeLine = loaded.refHingeLine;
    d->expandEndSlope = loaded.expandEndSlope;
    d->shiftVertDtm = loaded.shiftVertDtm;
    d->useMinMax = loaded.useMinMax;
    d->chainageMin = loaded.chainageMin;
    d->chainageMax = loaded.chainageMax;
    // Goes to the active road configuration and not to the model's data, so loading a task changes
    // a setting that other users of that configuration see.
    SetSlopeMethod(loaded.slopeMethod);
    d->railOverBatterCut = loaded.railOverBatterCut;
    d->railOverGroundCut = loaded.railOverGroundCut;
    d->railOverBatterFill = loaded.railOverBatterFill;
    d->railOverGroundFill = loaded.railOverGroundFill;
    d->refOffset = loaded.refOffset;
    d->travellerHeight = loaded.travellerHeight;
    d->chainageBeginHoriz = loaded.beginHoriz;
    d->chainageEndHoriz = loaded.endHoriz;
    d->shiftBeginHoriz = loaded.shiftBeginHoriz;
    d->shiftEndHoriz = loaded.shiftEndHoriz;
    d->beforeAfterHoriz = loaded.beforeAfterHoriz;
    d->chainageBeginVert = loaded.beginVert;
    d->chainageEndVert = loaded.endVert;
    d->shiftBeginVert = loaded.shiftBeginVert;
    d->shiftEndVert = loaded.shiftEndVert;
    d->beforeAfterVert = loaded.beforeAfterVert;
    // The flag is derived from the id, the reverse of how StoreTask writes 0 for an unset line.
    for (int k = 0; k < 3; ++k) {
        d->lineIds[k] = loaded.lines[k];
        d->lineSet[k] = loaded.lines[k] != 0;
    }
    // Any layers loaded earlier go, along with pointers to them. For a layer task the list then
    // holds just the task's own layer at index 0, and GetLayerFromDb will not add the others while
    // it is there.
    ClearLayerVector();
    if (type == TYPE_DTM_CHECK) {
        d->dtms = std::move(dtms);
        d->selectedDtm = dtmIndex;
    } else {
        d->layers.push_back(std::move(layer));
        d->selectedLayer = 0;
    }
    LoadTask(task.get());

    if (SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel()) {
        // The reset has to come first, because it would wipe the stored defaults if it ran after
        // them.
        setout->InitSetoutData(0);
        setout->SetChainage(SV_DEF_CHAINAGE, loaded.defSta);
        setout->SetDouble(SV_CHAINAGE_INC, DoubleC(loaded.defStaInc, true));
        setout->SetDouble(SV_STAKE_OFFSET, DoubleC(loaded.stakeOffset, true));
        setout->SetDouble(SV_STAKE_HDIFF, DoubleC(loaded.stakeHeightDiff, true));
        // Setting out begins at the task's default chainage, read back from the setout model after
        // it was set above.
        setout->SetChainage(SV_START_CHAINAGE, setout->GetChainage(SV_DEF_CHAINAGE));
        // Replaces each of the three values that the setout model does not regard as valid with 0,
        // so that later reads get a usable number.
        for (long id : {SV_CHAINAGE_INC, SV_STAKE_OFFSET, SV_STAKE_HDIFF}) {
            if (!setout->GetDouble(id).IsValid()) {
                setout->SetDouble(id, DoubleC(0.0, true));
            }
        }
    }
    LoadSetoutData(task.get());
    // From here on StoreSetoutData writes to this record.
    d->taskId = taskId;
    return true;
}

// Reads the tasks of the active setout type into the two lists. Without reload an earlier result
// is returned as it is, even if the setout type has changed or a task has been stored since, so
// callers must ask for a reload in those cases.
bool ObjectWizardModelC::LoadAllTasks(bool reload)
{
    ObjectWizardModelDataC* d = GetData();
    if (!reload && d->tasksLoaded) {
        return true;
    }
    // Emptied before the first check, so a failure leaves no outdated tasks behind, and the
    // cleared flag makes the next call try again.
    d->tasksByDatabase.clear();
    d->tasksByName.clear();
    d->tasksLoaded = false;
    ODM::DbDatabaseC* project = GetCurrentProjectDatabase();
    if (project == nullptr) {
        return false;
    }
    // Sets the application that the search pattern and the comparison in the loop need.
    if (!GetDbApplication(project)) {
        return false;
    }
    const std::string abbreviation = GetRoleNameAbbr(activeSetoutType());
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbPointResultC pattern;
        pattern.SetApplication(d->application);
        pattern.SetRoleName(abbreviation.c_str());
        ODM::DbPointResultExtentC results(project, true);
        ODM::DbPointResultSortCriterionC order(ODM::SO_Ascending, ODM::DbPointResultC::SC_ApplicationRoleSequence);
        ODM::DbPointResultIteratorC iterator;
        results.SetupIterator(&order, iterator);
        // The role names sort oldest first: the list takes them newest first.
        std::vector<TaskEntryT> found;
        // The bare prefix sorts before each longer name that starts with it, so a search for
        // greater entries leads to the first task of this type. An empty prefix would match every
        // role name, so it skips the search and the list stays empty, which still counts as
        // success.
        if (!abbreviation.empty() && results.Find(iterator, pattern, &order, ODM::CT_Greater, nullptr)) {
            ODM::DbPointResultRefC result;
            while (iterator.Next(result)) {
                const ODM::DbApplicationRefC application = result->GetApplication();
                // Records are sorted by application and then by role name, so those wanted lie
                // next to each other. The first one with a different application or prefix ends
                // the run, and the rest need not be read.
                if (application.IsNull() || application->GetUniqueId() != d->application->GetUniqueId()) {
                    break;
                }
                const std::string role = result->GetRoleName();
                if (role.compare(0, abbreviation.size(), abbreviation) != 0) {
                    break;
                }
                DbRoadTaskAccessorC task;
                task.AttachPointResult(result.operator->());
                TaskEntryT entry;
                task.GetTaskName(entry.name);
                entry.id = result->GetUniqueId();
                found.push_back(std::move(entry));
            }
        }
        transaction.Commit();
        // Copied in reverse, and only after the commit, so an error during reading leaves the list
        // empty.
        d->tasksByDatabase.assign(found.rbegin(), found.rend());
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    d->tasksByName = d->tasksByDatabase;
    // The stable sort keeps tasks with equal names in newest-first order. Compare is called with
    // the same setting as in GetDefaultTaskName, whose search depends on it.
    std::stable_sort(d->tasksByName.begin(), d->tasksByName.end(),
                     [](const TaskEntryT& a, const TaskEntryT& b) { return a.name.Compare(b.name, true) < 0; });
    d->tasksLoaded = true;
    return true;
}

unsigned short ObjectWizardModelC::GetTaskCount() const
{
    return static_cast<unsigned short>(GetData()->tasksByDatabase.size());
}

// The index refers to the newest-first list, not to the one sorted by name. Out of range clears
// both outputs, and the id of 0 is the value used for no task.
bool ObjectWizardModelC::GetTask(StringC& name, unsigned long& taskId, unsigned short index) const
{
    if (index >= GetTaskCount()) {
        name = StringC();
        taskId = 0;
        return false;
    }
    name = GetData()->tasksByDatabase[index].name;
    taskId = GetData()->tasksByDatabase[index].id;
    return true;
}

// Saves the current setout defaults into the record of the task, which must have been stored or
// loaded before. StoreTask does not write these values, so a task that never came through here has
// none of its own for LoadTask to restore.
bool ObjectWizardModelC::StoreSetoutData() const
{
    const ObjectWizardModelDataC* d = GetData();
    // There is no record to update for a temporary task, so this counts as success.
    if (d->temporary) {
        return true;
    }
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    ODM::DbDatabaseC* project = GetCurrentProjectDatabase();
    if (d->taskId == 0 || setout == nullptr || project == nullptr) {
        return false;
    }
    std::unique_ptr<DbRoadTaskAccessorC> task(CreateTaskAccessor());
    if (task == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        const ODM::DbPointResultRefC result = ODM::DbPointResultExtentC(project, true).CreateRefForUniqueId(d->taskId);
        // The record may have been removed since the task was stored or loaded; it is not created
        // again here.
        if (result.IsNull()) {
            return false;
        }
        task->AttachPointResult(result.operator->());
        // The four values are the ones LoadTask puts back into the setout model under the same
        // ids, so both places have to be changed together.
        task->SetDefSta(setout->GetChainage(SV_DEF_CHAINAGE));
        task->SetDefStaInc(setout->GetDouble(SV_CHAINAGE_INC).GetDbl());
        task->SetDefHosStkRef(setout->GetDouble(SV_STAKE_OFFSET).GetDbl());
        task->SetDefVosStkRef(setout->GetDouble(SV_STAKE_HDIFF).GetDbl());
        StoreSetoutData(task.get());
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(PROJECT_LOG_SOURCE, __LINE__, error);
        transaction.HandleError(error, false);
        return false;
    }
}

} // namespace WYM
