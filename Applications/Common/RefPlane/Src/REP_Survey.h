#pragma once
// Measuring to a plane (slot 5 of the application): the receiver's
// occupations with, live, the signed perpendicular distance and the height
// difference of the current position from the plane in use and its
// coordinates (local plane or grid, by the plane's coordinate type). Each
// stored point carries a "REPMeasurePnts" record on its point result
// ("measured") under the run's application record "ApplRefPlane" (10036),
// made at every activation with the plane's "REPApplSettings" and
// "REPPlaneDefPnts".
//
// Keys: F1 occupy / stop / store, F4 the offset of a stored point (child 0),
// F5 edit the plane in use (closes with 1001), SHIFT F2 point averaging
// (child 3), SHIFT F3 the GSM connection, SHIFT F5 the point-id mode, SHIFT
// F6 quit (3). While a point is occupied or waits to be stored F4, F5 and
// SHIFT F2 are greyed. Quick coding (ABL_QuickCodeHandler.h) on the survey
// model: the job's table is read at each activation, and a digit key it
// takes is told on the dialog's quick-code subject, on which the controller
// stores with a point code as F1 does or opens a line or an area.
//
// Decisions:
// - The point, its point result and its "REPMeasurePnts" record are one
//   unit (REP_MeasuredPointStore.h): a store that failed leaves nothing and
//   F1 stores the point once again; averaging runs after the commit.
// - The measuring screen's dialog, reference page and map are one class
//   each; the map is the framework's map dialog as the third page, a plane
//   map (REP_MapView.h) with the current position's distances.
// - No log file is written when the screen closes: no format of it is
//   given for this application's records.
#include "REP_MapView.h"
#include "REP_RefPlaneModel.h"

#include "GBL_Measurement.h"
#include "appframe/ABL_MapController.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

namespace ABL {
class MapDialogC;
}

namespace GUI {
class ComboLineCtrlC;
}

namespace REP {

// The three coordinates and two distances of the measuring and offset
// pages.
class PlaneValueLinesC {
public:
    // Adds the lines to `dialog`: perpendicular distance, height
    // difference, an empty line, the three coordinates.
    void Add(GUI::StandardDialogC& dialog);
    void ShowDistances(const RefPlaneModelC::DistanceT& perpendicular, const RefPlaneModelC::DistanceT& height);
    // A local grid position, in grid coordinates (coordinate type not 0)
    // or in the local plane system of `plane`; empty lines for none.
    void ShowCoordinates(const SDI::PositionC* grid, long coordType, const PlaneC& plane);
    GUI::ComboLineCtrlC* GetLine(int index) const { return m_lines[index]; }

private:
    GUI::ComboLineCtrlC* m_lines[5] = {};
};

class ReferenceDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long PAGE_ID = 1;

    ReferenceDialogC(RefPlaneModelC* planeModel, GUI::ModelC* survey);

    void OnPlaneEvent(unsigned short event, unsigned long parameter);
    const PlaneValueLinesC& GetValues() const { return m_values; }

private:
    RefPlaneModelC* m_model;
    OBS::ObserverC m_planeObserver;
    PlaneValueLinesC m_values;
};

class SurveyDialogC : public OBS::CommandC, public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long PAGE_DISPLAY = 2;
    static constexpr long PAGE_MAP = 3;
    static constexpr unsigned long ARCHIVE_APPLICATION = 10035;
    static constexpr unsigned long ARCHIVE_PAGE = 3;

    SurveyDialogC(RefPlaneModelC* planeModel, ABL::SurveyModelC* survey, ABL::MapDialogC* map);
    ~SurveyDialogC() override;

    ReferenceDialogC* GetReferencePage() const { return m_reference; }
    OBS::SubjectC* GetQuickCodeSubject() { return &m_quickCodeSubject; }

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    bool OnKeyPress(char16_t key, bool pressed) override;
    // The shown page's widget id into the temporary archive (10035, 3); the
    // screen calls it when it closes, with the dialog still in it.
    void StorePage() const;

private:
    GUI::BaseDialogC* CreateDisplayPage();

    ReferenceDialogC* m_reference;
    ABL::MapDialogC* m_map;
    bool m_mapAdded = false;
    ABL::QuickCodeHandlerC m_quickCodes;
    OBS::SubjectC m_quickCodeSubject;
};

namespace GPS {

class SurveyControllerC : public REP::MapControllerC, public GBL::MeasurementC {
public:
    static constexpr long DLG_SURVEY = 6;
    static constexpr long SUB_OFFSET = 0;
    static constexpr long SUB_AVERAGING = 3;
    static constexpr unsigned long APPLICATION_RECORD = 10036;
    static constexpr long AVERAGING_NONE = 2;

    explicit SurveyControllerC(GPS::RefPlaneModelC* model);
    ~SurveyControllerC() override;

    RefPlaneModelC* GetPlaneModel() const { return m_model; }
    SurveyDialogC* GetSurveyDialog() const;
    // The run's application record.
    ODM::DbApplicationRefC GetDbApplication() const;

    void UpdateDisplay(GBL::SurveyStateT state) override;
    [[nodiscard]] bool Store() override;
    void OnMeasDataUpdate(unsigned short event, unsigned long param) override;
    void HandlePointAveraging() override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;
    bool ConfirmClose(bool ask) override;

    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF3Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override;
    void OnMapSHF4Pressed() override;
    // The distances of the current position on the map's labels.
    void ShowCurrentPosition();

private:
    void OnPositionChanged(unsigned short event, unsigned long parameter);
    void OnQuickCode(unsigned short event, unsigned long parameter);
    void OnIdGeneratorChanged(unsigned short event, unsigned long parameter);
    void SetKey(GUI::FncKeys key, unsigned short appId, unsigned short token, bool enabled);

    GPS::RefPlaneModelC* m_model;
    OBS::ObserverC m_positionObserver;
    OBS::ObserverC m_quickCodeObserver;
};

} // namespace GPS

} // namespace REP
