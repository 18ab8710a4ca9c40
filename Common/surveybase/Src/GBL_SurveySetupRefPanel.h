#pragma once
// The reference set-up panel (controller 116): before a reference receiver
// surveys, the user picks the job point the reference antenna stands on,
// sees its coordinates and the configured antenna height, and continues
// with CONT. The panel puts the point into the survey model it was given,
// from which the survey screen starts the reference occupation.
//
// The last reference point is remembered outside the job, in the system
// archive (0, 166): point id, unique id, WGS 84 cartesian X, Y, Z and the
// datum, system and height kinds of that position. When the panel opens
// in a job that lacks that point (or holds it under another id), F3
// re-creates it there (class 15, sub-class 10); when the job's point of
// that id has moved by more than a millimetre in any cartesian coordinate,
// the user is asked (1656) whether the job's coordinates stay; no rewrites
// the point from the archive. F4 makes a new point at the receiver's
// current position, lowered by what the configured antenna height exceeds
// the height the receiver measured with.
//
// While the reference occupation runs, the survey screen shows the
// reference survey page (SurveyRefDlgC) in place of the rover's page: the
// point, the static antenna height, the time at the point, the static
// observations and the GDOP, read only, every label whole.
//
// A receiver without real-time output needs no set-up: the panel closes
// with CONT before it shows anything. Job-database errors show the database
// error box and leave the panel open; conversion errors show 1695, 1697,
// 1696 or 1654 by their kind.
#include "appframe/ABL_CodesControllerConfig.h"
#include "GBL_SurveyModel.h"

#include "SDI_Position.h"
#include "appframe/ABL_EditCoordinateCtrl.h"
#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

#include <memory>

namespace ABL {
class DataManagementPointCtrlC;
}
namespace ODM {
class DbDatabaseC;
class DbTechnicalPointC;
}

namespace GBL {

class AntennaHtStatCtrlC;
class GDOPCtrlC;
class GPSSetupRefPanelControllerC;
class StaticObsCtrlC;
class TimeAtPtCtrlC;

// The last reference point, as the system archive keeps it.
class SetupRefPanelControllerDataC {
public:
    unsigned long uniqueId = 0;
    StringC pointId;
    SDI::CoordinatePointC coordinates; // WGS 84 cartesian, metres
    SDI::CoordinateReferenceSystemC crs;
};

class SetupRefPanelDialogC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    static constexpr long LINE_POINT = 11;

    SetupRefPanelDialogC(GPSSetupRefPanelControllerC* panel, ODM::DbDatabaseC* database);
    ~SetupRefPanelDialogC() override;

    ABL::DataManagementPointCtrlC* GetPointList() const { return m_points; }
    // The chosen point's position in the coordinate lines (empty without
    // one), read in a transaction of its own.
    void ShowSelectedPoint();
    void OnDialogActivated() override;

private:
    void OnPointChanged(unsigned short event, unsigned long param);

    ABL::DataManagementPointCtrlC* m_points;
    AntennaHtStatCtrlC* m_antennaHeight;
    ABL::EditCoordinateCtrlC m_coordinates;
    GPSSetupRefPanelControllerC* m_panel;
    // Feeds the antenna height line only.
    SurveyModelC* m_heightModel;
    OBS::ObserverC m_pointObserver;
};

// The coordinates page of a new reference point: its id and where it is.
class NewRefPointDialogC : public GUI::StandardDialogC {
public:
    static constexpr long LINE_POINT_ID = 11;
    static constexpr unsigned POINT_ID_LENGTH = 16;

    explicit NewRefPointDialogC(const SDI::PositionC& position);

    StringC GetPointId() const;
    // Refuses an empty id (message 66) and one the job holds already.
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;
    void OnDialogActivated() override;

private:
    GUI::ComboLineCtrlC* m_pointId;
    ABL::EditCoordinateCtrlC m_coordinates;
    SDI::PositionC m_position;
};

// The survey screen's page while a reference occupation runs.
class SurveyRefDlgC : public GUI::StandardDialogC {
public:
    static constexpr long LINE_POINT_ID = 11;

    explicit SurveyRefDlgC(SurveyModelC* model);
    ~SurveyRefDlgC() override;
    SurveyRefDlgC(const SurveyRefDlgC&) = delete;
    SurveyRefDlgC& operator=(const SurveyRefDlgC&) = delete;

    void OnDialogActivated() override;

private:
    SurveyModelC* m_model;
    GUI::ComboLineCtrlC* m_pointId;
    AntennaHtStatCtrlC* m_antennaHeight;
    TimeAtPtCtrlC* m_timeAtPoint;
    StaticObsCtrlC* m_staticObservations;
    GDOPCtrlC* m_gdop;
};

class HereCoordContollerC : public GUI::ControllerC {
public:
    static constexpr long DLG_COORDINATES = 1;

    explicit HereCoordContollerC(const SDI::PositionC& position);
    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }
    NewRefPointDialogC* GetPage() const;
};

// The new reference point: its coordinates page; F1 stores the point
// (class 40) and closes with CONT, handing its id to the panel.
class NewRefPointContollerC : public GUI::TabbedControllerC {
public:
    // The code page follows the coordinates page.
    static constexpr unsigned short TOK_CODE_PAGE = 5162;
    static constexpr int PAGE_CODES = 1;

    explicit NewRefPointContollerC(const SDI::PositionC& position);

    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }
    void OnF1Pressed() override;
    const StringC& GetStoredPointId() const { return m_storedId; }

private:
    HereCoordContollerC* m_coordinates;
    SDI::PositionC m_position;
    StringC m_storedId;
    ABL::CodesControllerConfigC m_codes;
};

class GPSSetupRefPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 116;
    static constexpr long DLG_PANEL = 0;
    static constexpr long NEW_POINT = 0;
    static constexpr unsigned long ARCHIVE_APPLICATION = 0;
    static constexpr unsigned long ARCHIVE_ID = 166;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    // Metres a stored coordinate may differ from the job's point.
    static constexpr double SAME_POINT = 0.001;

    GPSSetupRefPanelControllerC();
    ~GPSSetupRefPanelControllerC() override;

    void OnActiveControllerClosed(long id, long code) override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    bool Activate() { return false; }
    SetupRefPanelControllerDataC& GetData() { return *m_data; }
    ODM::DbDatabaseC* GetDatabase() const { return m_database; }

private:
    SetupRefPanelDialogC* Panel() const;
    // Compares the job's point of the stored id with the archive; F3 when
    // the job lacks it.
    void CheckStoredPoint();
    // The archive's point into the job as a reference point of class 15;
    // `point` the job's point of that id (may be null). False after an
    // error (shown).
    [[nodiscard]] bool WriteStoredPoint();
    void SelectPoint(const StringC& id);
    void ShowKeys(bool withRecreate);

    std::unique_ptr<SetupRefPanelControllerDataC> m_data;
    ABL::JobHelperC m_job;
    ODM::DbDatabaseC* m_database = nullptr;
    bool m_recreateShown = false;
};

} // namespace GBL
