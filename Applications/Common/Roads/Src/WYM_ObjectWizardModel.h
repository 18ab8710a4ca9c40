#pragma once
// The task wizard model: the road task being defined or set out (its
// layer or DTM, stringlines, shifts, chainage limits, slope and rail
// settings, plot chainage), the road layers and DTMs read from the job,
// the list of stored tasks, and the storing and loading of tasks in the
// project database. Model 4 of the registry; the wizard pages write it,
// the set-out methods read it while measuring.
//
// Decisions:
// - The data live in a data object of their own (ObjectWizardModelDataC).
// - Reset by stages (Init): the stage is the id of the wizard page whose
//   data and all later pages' data return to their initial values; every
//   Init clears the task id.
// - A task is one point result of the project database with a "RoadTask"
//   block (WYM_DbRoadTask.h) whose role name is the set-out kind's three
//   letters and the time of its last store or load: the task list reads
//   them newest first. The time comes from GetCurrentTime (WYM_RoadFunctions.h).
// - LoadTask checks everything that can refuse a load (the record, the
//   job's creation time, the layer or DTM and the set lines) before it
//   changes anything: a refused load leaves the model, the set-out values
//   and the road configuration's slope method as they were. A load that
//   answers true always sets that task's id, so a later StoreSetoutData
//   writes into the loaded task and no other.
// - The job's creation times of a task and its job match within 1e-8 days.
// - Temporary tasks are never written; storing one marks the wizard
//   finished.
#include "WYM_RoadValues.h"

#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <memory>
#include <vector>

namespace OBS {
class SubjectC;
}
namespace ODM {
class DbDatabaseC;
class DbFeatureRefC;
} // namespace ODM

namespace WYM {

class DbRoadTaskAccessorC;
class LayerC;
class StringlineC;
struct ObjectWizardModelDataC;

using StakeModeT = long;
using ShiftT = long;
using BeforeAfterT = long;
using RefHingeLineT = long;

// A DTM of the DTM job: its feature id, the unique id of its terrain
// feature and its number of triangles.
struct DtmT {
    StringC name;
    unsigned long uniqueId = 0;
    unsigned long triangleCount = 0;
};

class ObjectWizardModelC : public GUI::ModelC {
public:
    enum LineT : long { LINE_LEFT = 0, LINE_MIDDLE = 1, LINE_RIGHT = 2 };
    // Where the task's lines are chosen: on the cross section or on the map.
    enum SelectViewT : long { VIEW_CROSS_SECTION = 0, VIEW_MAP = 1 };
    // The reset stages: the wizard's page ids.
    enum StageT : long {
        STAGE_START = 1,
        STAGE_VIEW = 2,
        STAGE_SELECT = 3,
        STAGE_MAP = 4,
        STAGE_DEFINE = 6,
        STAGE_SLOPE = 7,
        STAGE_HORIZ_SHIFT = 8,
        STAGE_VERT_SHIFT = 9,
    };
    using StakeModeT = WYM::StakeModeT;
    using DtmT = WYM::DtmT;

    ObjectWizardModelC();
    ~ObjectWizardModelC() override;
    ObjectWizardModelC(const ObjectWizardModelC&) = delete;
    ObjectWizardModelC& operator=(const ObjectWizardModelC&) = delete;

    // Hooks for a derived model, called after the task's fields are
    // written or read; nothing here.
    virtual void StoreTask(DbRoadTaskAccessorC* task);
    virtual void LoadTask(DbRoadTaskAccessorC* task);
    virtual void StoreSetoutData(DbRoadTaskAccessorC* task) const;
    // Runs one reset stage and names its successor (0: none).
    virtual void Init(long stage, long& next);
    virtual void LoadSetoutData(DbRoadTaskAccessorC* task) const;
    // "Stl", "Slp", ... of a set-out type, empty for another type.
    virtual const char* GetRoleNameAbbr(long setoutType) const;
    // A new accessor not yet attached to a record; the caller deletes it.
    virtual DbRoadTaskAccessorC* CreateTaskAccessor() const;
    // The text of the active set-out type's task kind.
    virtual StringC GetTaskTypeStr() const;

    // Runs the stages from `stage` on, then clears the task id.
    void Init(long stage);

    unsigned long GetTaskId() const;
    const StringC& GetTaskName() const;
    void SetTaskName(const StringC& name);
    bool IsZigZagUsed() const;
    void SetUseZigZag(bool used);
    ShiftT GetShiftHoriz() const;
    void SetShiftHoriz(ShiftT shift);
    ShiftT GetShiftVert() const;
    void SetShiftVert(ShiftT shift);
    SelectViewT GetSelectView() const;
    void SetSelectView(SelectViewT view);
    double GetPlotStep() const;
    void SetPlotStep(double step);
    StakeModeT GetStakeMode() const;
    void SetStakeMode(StakeModeT mode);
    RefHingeLineT GetRefHingeLine() const;
    void SetRefHingeLine(RefHingeLineT line);
    bool IsEndSlopeExpanded() const;
    void SetExpandEndSlope(bool expanded);
    double GetShiftVertDTM() const;
    void SetShiftVertDTM(double shift);
    bool IsMinMaxUsed() const;
    void SetUseMinMax(bool used);
    double GetRailOverBatterCut() const;
    void SetRailOverBatterCut(double value);
    double GetRailOverGroundCut() const;
    void SetRailOverGroundCut(double value);
    double GetRailOverBatterFill() const;
    void SetRailOverBatterFill(double value);
    double GetRailOverGroundFill() const;
    void SetRailOverGroundFill(double value);
    double GetRefOffset() const;
    void SetRefOffset(double value);
    double GetTravellerHeight() const;
    void SetTravellerHeight(double value);
    double GetShiftBeginHoriz() const;
    void SetShiftBeginHoriz(double value);
    double GetShiftEndHoriz() const;
    void SetShiftEndHoriz(double value);
    double GetShiftBeginVert() const;
    void SetShiftBeginVert(double value);
    double GetShiftEndVert() const;
    void SetShiftEndVert(double value);
    BeforeAfterT GetBeforeAfterHoriz() const;
    void SetBeforeAfterHoriz(BeforeAfterT rule);
    BeforeAfterT GetBeforeAfterVert() const;
    void SetBeforeAfterVert(BeforeAfterT rule);
    bool IsCentrelineTask() const;
    void SetCentrelineTask(bool centreline);
    bool IsTaskTemporary() const;
    void SetTaskTemporary(bool temporary);
    bool GetMapDatumChanged() const;
    void SetMapDatumChanged(bool changed);
    // The task was stored (a temporary one: the wizard reached its end).
    bool IsFinished() const;

    // The task's chainages, changed in place by the pages.
    ChainageC* GetPlotChainage() const;
    ChainageC* GetChainageMin() const;
    ChainageC* GetChainageMax() const;
    ChainageC* GetChainageBeginHoriz() const;
    ChainageC* GetChainageEndHoriz() const;
    ChainageC* GetChainageBeginVert() const;
    ChainageC* GetChainageEndVert() const;

    // The active road configuration's slope method (0 without one).
    long GetSlopeMethod() const;
    void SetSlopeMethod(long method) const;
    // The project configuration's chainage format (0 without one).
    long GetChainFormat() const;
    OBS::SubjectC* GetSubject();

    // The road layers and DTMs of the jobs (read once until stage 1).
    [[nodiscard]] bool GetLayerFromDb();
    [[nodiscard]] bool GetDTMFromDb();
    void ClearLayerVector();
    // Takes over a layer the caller built, at the end of the list.
    void AppendLayer(std::unique_ptr<LayerC> layer);
    void SetDTMs(std::vector<DtmT> dtms);
    unsigned short GetLayerCount() const;
    unsigned short GetDTMCount() const;
    [[nodiscard]] bool SetSelectedLayer(unsigned short index);
    [[nodiscard]] bool SetSelectedDTM(unsigned short index);
    unsigned short GetSelectedLayerIndex() const;
    unsigned short GetSelectedDTMIndex() const;
    LayerC* GetSelectedLayer() const;
    const DtmT* GetSelectedDTM() const;
    const DtmT* GetDTM(unsigned short index) const;
    bool GetLayerName(StringC& name, unsigned short index) const;
    bool GetDTMName(StringC& name, unsigned short index) const;
    unsigned long GetTriangleCount(unsigned short index) const;
    bool IsCenterlineValid(unsigned short index) const;
    bool AreCenterlinesValid() const;
    bool GetChainageBegin(double& begin, unsigned short index) const;
    bool GetChainageMinMax(double& min, double& max, unsigned short index) const;

    // The task's lines: stringlines of the selected layer by unique id.
    [[nodiscard]] bool SetSelectedLine(unsigned long uniqueId, long line);
    StringlineC* GetSelectedLine(long line) const;
    StringlineC* GetLeftStringline() const { return GetSelectedLine(LINE_LEFT); }
    StringlineC* GetMiddleStringline() const { return GetSelectedLine(LINE_MIDDLE); }
    StringlineC* GetRightStringline() const { return GetSelectedLine(LINE_RIGHT); }
    // The set-out (hinge) line: the left one for reference hinge line 0,
    // else the right one; `isLeft` (may be null) tells which.
    StringlineC* GetSetoutStringline(bool* isLeft) const;
    StringlineC* GetSecondStringline() const;

    // The proposed name of a new task (cached until stage 1).
    const StringC& GetDefaultTaskName();

    // Task persistence in the project database.
    [[nodiscard]] bool StoreTask();
    [[nodiscard]] bool LoadTask(unsigned long taskId);
    [[nodiscard]] bool LoadAllTasks(bool reload);
    unsigned short GetTaskCount() const;
    [[nodiscard]] bool GetTask(StringC& name, unsigned long& taskId, unsigned short index) const;
    [[nodiscard]] bool StoreSetoutData() const;

private:
    ObjectWizardModelDataC* GetData() const { return m_data.get(); }
    // The roads application record of the project database, found or made.
    [[nodiscard]] bool GetDbApplication(ODM::DbDatabaseC* project);
    // The design job (the DTM job for the DTM check).
    ODM::DbDatabaseC* GetDesignDatabase() const;

    std::unique_ptr<ObjectWizardModelDataC> m_data;
};

// The task's layer built from its layer feature of the design job, as the
// wizard reads layers and a task load rebuilds one; null when a stringline
// has no road stationing record.
std::unique_ptr<LayerC> BuildLayerFromFeature(ODM::DbDatabaseC* job, const ODM::DbFeatureRefC& feature);
// Every stringline of the layer, the centreline too, belongs to the layer.
void AdoptStringlines(LayerC& layer);

} // namespace WYM
