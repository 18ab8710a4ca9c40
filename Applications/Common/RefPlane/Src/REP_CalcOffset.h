#pragma once
// The offset of a stored point from the plane in use (child 0 of the
// measuring screen, F4): a tabbed screen whose result page chooses the
// compare point and shows its signed perpendicular distance, height
// difference and coordinates. F1 stores them as a "REPMeasurePnts" record
// on a point result ("Compare point") of the measuring run and tells so
// (125); F4 closes with 1.
//
// Decisions:
// - A compare point whose position does not convert is refused (94) and
//   nothing is stored; the record's coordinates are those of a position
//   that mapped, never of an empty one.
// - On the map page a pick of a job point makes it the compare point; of
//   two picks the later stays.
#include "REP_MapView.h"
#include "REP_RefPlaneModel.h"
#include "REP_Survey.h"

#include "Api/ODM_DbApplicationRef.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

namespace ABL {
class DataManagementPointCtrlC;
}

namespace REP {

class CalcOffsetResultDialogC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    static constexpr long LINE_POINT = 1;

    explicit CalcOffsetResultDialogC(RefPlaneModelC* model);

    void OnInitDialog() override;
    ABL::DataManagementPointCtrlC* GetPointLine() const { return m_point; }
    const PlaneValueLinesC& GetValues() const { return m_values; }

private:
    void OnPlaneEvent(unsigned short event, unsigned long parameter);
    void OnPointChosen(unsigned short event, unsigned long parameter);
    void ShowComparePoint();

    RefPlaneModelC* m_model;
    OBS::ObserverC m_planeObserver;
    OBS::ObserverC m_pointObserver;
    ABL::DataManagementPointCtrlC* m_point;
    PlaneValueLinesC m_values;
};

class CalcOffsetResultControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_RESULT = 8;

    explicit CalcOffsetResultControllerC(RefPlaneModelC* model);
    bool CanRun(unsigned long flags) const override { return ((flags >> 1) & 1) != 0; }
    CalcOffsetResultDialogC* GetResultDialog() const { return m_dialog; }

private:
    CalcOffsetResultDialogC* m_dialog;
};

class CalcOffsetMapControllerC : public MapControllerC {
public:
    explicit CalcOffsetMapControllerC(RefPlaneModelC* model);

    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }
    void OnInitController() override;
    void OnTabActivated() override;
    void OnEventArrived(unsigned short event, unsigned long param) override;
    void OnMapSHF4Pressed() override;

private:
    void OnPlaneEvent(unsigned short event, unsigned long parameter);

    OBS::ObserverC m_planeObserver;
};

class CalcOffsetTabbedControllerC : public GUI::TabbedControllerC {
public:
    CalcOffsetTabbedControllerC(RefPlaneModelC* model, const ODM::DbApplicationRefC& application);

    CalcOffsetResultControllerC* GetResultPage() const { return m_result; }
    CalcOffsetMapControllerC* GetMapPage() const { return m_map; }
    void OnF1Pressed() override;
    void OnF4Pressed() override;

private:
    RefPlaneModelC* m_model;
    ODM::DbApplicationRefC m_application;
    CalcOffsetResultControllerC* m_result;
    CalcOffsetMapControllerC* m_map;
};

} // namespace REP
