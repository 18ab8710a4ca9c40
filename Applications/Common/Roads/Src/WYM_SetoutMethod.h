#pragma once
// The interface of every set-out method (the calculation engine behind one
// way of staking or checking a road) and the container that owns the
// methods of a sub-application and knows which one is active.
//
// The interface carries the calculation steps every method shares:
// projecting the measured position onto the centreline, cutting the
// layer, the task's shifts, the DTM heights and reporting failed steps.
// - A method owns its info page configuration (its set-out type and name
//   token) and its extras menu configuration, and its set-out model through
//   the model handler (reference counted).
// - The road-model observer routes the road model's notifications to
//   OnRoadModelChanged; Activate attaches it (only when this method's type
//   is the active one and the road model is registered), Deactivate
//   detaches it.
// - A failed projection, cut or shift step resets the values it would have
//   produced (never the user's entries) and is reported once per run of
//   failures: each step has a latch, disarmed when its message is shown and
//   re-armed by the next success; before the road model has taken in its
//   first position every failure is reported.
// - Methods are not copied: the configurations and the observer are owned.
#include "WYM_InfoPageConfig.h"
#include "WYM_MenuConfig.h"
#include "WYM_RoadValues.h"

#include "GMP_Triangle.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Model.h"

#include <array>
#include <memory>

namespace GUI {
class ControllerC;
}

namespace WYM {

class SetoutModelC;
class BaseBeginControllerC;

// The set-out types: 1 to 500 stake, 501 to 1000 check.
enum SetoutTypeT : long {
    ST_STAKE_STRINGLINE = 1,
    ST_STAKE_SLOPE = 2,
    ST_STAKE_XSLOPE = 3,
    ST_STAKE_MANUAL_SLOPE = 4,
    ST_STAKE_CROWN = 5,
    ST_STAKE_LAYER = 6,
    ST_STAKE_INDIV_STRINGLINE = 7,
    ST_CHECK_STRINGLINE = 501,
    ST_CHECK_SLOPE = 502,
    ST_CHECK_XSLOPE = 503,
    ST_CHECK_MANUAL_SLOPE = 504,
    ST_CHECK_CROWN = 505,
    ST_CHECK_LAYER = 506,
    ST_CHECK_DTM = 507,
    ST_CHECK_INDIV_STRINGLINE = 508,
};

// Result codes of the set-out framework.
enum SetoutResultT : long {
    SR_OK = 0,
    SR_OUTSIDE_CORRIDOR = 14,
    SR_OUTSIDE_TASK_RANGE = 15,
    SR_NO_CUT_HEIGHT = 20,
    SR_DEF_CHAINAGE_INVALID = 23,
    SR_OBJECT_MISSING = 41,
    SR_NOT_OFFERED = 45,
};

class SetoutMethodI : public OBS::CommandC, public GUI::ModelHandlerC {
public:
    // Takes over both configurations (either may be null).
    SetoutMethodI(InfoPageConfigC* infoPage, MenuConfigC* extrasMenu);
    ~SetoutMethodI() override;
    SetoutMethodI(const SetoutMethodI&) = delete;
    SetoutMethodI& operator=(const SetoutMethodI&) = delete;

    SetoutModelC* GetSetoutModel() const;
    long GetSetoutType() const;
    InfoPageConfigC* GetInfoPageConfig() const { return m_infoPage.get(); }
    MenuConfigC* GetExtraMenuConfig() const { return m_extrasMenu.get(); }

    // The whole calculation for the current position; `designHeight`
    // (may be null) receives the current design height.
    virtual long CalculateLevel(DoubleC* designHeight);
    virtual long SetDefChainageToDefCoords() { return SR_NOT_OFFERED; }
    virtual bool SetFixedModelData() { return false; }
    // Creates the set-out model when there is none and clears the method's state.
    virtual void Init() {}
    virtual long SetDefCoordsToDefChainage() = 0;
    // A notification of the road model's subject: 5002 resets the values,
    // 5005 runs the calculation for the new position.
    virtual void OnRoadModelChanged(unsigned short event, unsigned long param);
    virtual bool Activate();
    virtual void Deactivate();
    virtual bool HandleProjToCtlResult(long code);
    // Cuts the layer's stringlines at the current chainage.
    virtual long CutLayer() = 0;
    virtual bool HandleCutLayerResult(long code);
    // The method's own set-out calculation.
    virtual void CalcSetoutValues() = 0;
    // The method's own lines of the plotted cross section.
    virtual void AddPlotLines() = 0;
    // The height, flow direction and ratio of the task's DTM `dtmIndex`
    // under `position`; `triangle` is the last one found and is replaced
    // when the position left it.
    virtual bool CalcHeightOnDtm(const GMP::Point3DC& position, GMP::TriangleC& triangle, DoubleC& height,
                                 DoubleC& flowDirection, GradeC& flowRatio, unsigned short dtmIndex);

    // The method's begin screen (2016) and the first page of its task
    // wizard; the caller owns them (null when memory runs out).
    virtual BaseBeginControllerC* CreateBeginController();
    virtual GUI::ControllerC* CreateWizardController();

    bool IncDefChainage();
    bool DecDefChainage();
    bool SetDefChainageToCurrent();
    void PlotCalculations();

protected:
    long CalcShifts(const DoubleC& chainage);
    bool HandleShiftResult(long code);
    long ProjectPointToCentreline();
    bool CalcHeightOnManualDtm(bool useMeasuredPosition, double* height);
    bool CalcHeightOn2ndDtm();

private:
    void RoadModelNotified(unsigned short event, unsigned long param) { OnRoadModelChanged(event, param); }
    // The latch rule: true when the failure is to be reported now.
    bool TakeLatch(bool& armed) const;
    // Resets the stringline, crown, layer, cross slope, slope and bull's-eye
    // tables and clears the bull's-eye and the plot.
    void ResetStepValues();

    std::unique_ptr<InfoPageConfigC> m_infoPage;
    std::unique_ptr<MenuConfigC> m_extrasMenu;
    OBS::ObserverC m_roadModelObserver;
    bool m_projectionArmed = true;
    bool m_cutArmed = true;
    bool m_shiftArmed = true;
};

class SetoutMethodContainerC {
public:
    static constexpr unsigned short SLOTS = 20;

    SetoutMethodContainerC() = default;
    virtual ~SetoutMethodContainerC() = default;
    SetoutMethodContainerC(const SetoutMethodContainerC&) = delete;
    SetoutMethodContainerC& operator=(const SetoutMethodContainerC&) = delete;

    unsigned short GetSetoutMethodCount() const;
    SetoutMethodI* GetSetoutMethodByIndex(unsigned short index) const;
    SetoutMethodI* GetSetoutMethodById(long setoutType) const;
    SetoutMethodI* GetActiveSetoutMethod() const { return GetSetoutMethodById(m_activeType); }
    long GetActiveSetoutType() const { return m_activeType; }
    // Deactivates the active method (when the type changes) and makes the
    // method of that type active without activating it; false, none active,
    // when no method has the type.
    bool SetActiveSetoutMethod(long setoutType);

protected:
    // Takes over the method; false (the caller keeps it) for null, for a
    // type already held and when all 20 slots are used.
    [[nodiscard]] bool AddSetoutMethod(SetoutMethodI* method);

private:
    std::array<std::unique_ptr<SetoutMethodI>, SLOTS> m_methods;
    long m_activeType = 0;
};

} // namespace WYM
