#pragma once
// The GNSS survey screen (controller 114): the measuring screen of the
// survey application. F1 starts the occupation the survey modifier
// selects, stops it and stores the point under the job application
// "ApplSurvey" (10001); the screen's map shows the job's points.
//
// - The rover's page is the framework's survey page (dialog 4096); the
//   survey settings (controller 115) are lent by the running survey
//   application or, without one, loaded by a settings screen made here.
// - Keys by state (UpdateDisplay): F1 occupy / stop / store, F5 hidden
//   point, SHIFT+F2 averaging or settings (survey application only),
//   SHIFT+F4 initialisation while the receiver predicts RTK, SHIFT+F5 the
//   point-id mode, SHIFT+F6 quit while nothing is being measured.
// - A point whose results the job refuses is not stored: the job's error
//   is shown by the results, Store answers false and the screen stays in
//   SS_Stopped with the point, so that F1 tries again.
// - Auto points: while the settings make them available the rover's page
//   has the auto-points page of an engine of its own (GBL_AutoLogging.h),
//   which starts with the screen when the settings start it automatically
//   and stops when the screen closes or auto points are switched off.
// - A point id left empty when the screen opens makes the ids automatic:
//   the screen's generator proposes the first and, after each stored
//   point, the next one.
// - A reference receiver runs the reference occupation: F1 stops it and
//   closes the screen with code 3; archive 314 (system, owner 0) tells
//   whether a reference survey runs.
// - The rover's map tracks the antenna: object 4711 of the map's track
//   layer follows the model's position (bitmap 197), shown while the
//   receiver has a position; map SHIFT+F4 centres the map on it and map
//   SHIFT+F5 redraws its path once.
// - A quick code chosen on the survey page: a point code (use 2 or 3)
//   acts as F1; a line or an area code (4, 5) becomes the last line or
//   area code of the temporary code configuration, runs the framework's
//   command 39 or 40 and is cleared from the model.
// - A free code asked for on the code page is recorded in the measurement
//   job at once, under the screen's application record, and the message
//   line says so; a job-database error is shown (9997) and records nothing.
// - The screen shows the hourglass while it is activated, unless the
//   temporary archive (0, 300) asks a rover's screen to come up without.
// - SHIFT+F3 is the phone key of the real-time link: it connects or hangs
//   up the link's phone; the connection object shows or hides it.
#include "GBL_AutoLogging.h"
#include "ABL_ConfigScreenKeys.h"
#include "GBL_Measurement.h"
#include "GBL_SurveyConfig.h"
#include "GBL_SurveyModel.h"

#include "appframe/ABL_MapController.h"

#include <memory>

namespace GMP {
class Point3DC;
}

namespace GBL {

class SurveyControllerDataC;

class SurveyControllerC : public ABL::MapControllerC, public MeasurementC {
public:
    static constexpr long ID = 114;
    static constexpr long DLG_SURVEY = 4096;
    static constexpr long CTL_PointAveraging = 1;
    static constexpr long CTL_InitMenu = 2;
    static constexpr long CTL_SurveyConfig = 3;
    // A sub-controller closing with this id tells that the datum view changed.
    static constexpr long CTL_DatumView = 100;
    static constexpr unsigned long APPL_SURVEY = 10001;
    static constexpr unsigned long APPL_HIDDEN_POINT = 10060;
    static constexpr long APPL_SOURCE_SURVEY = 50;
    static constexpr long APPL_SOURCE_INSTANT = 51;
    // System archive (owner 0) telling whether a reference survey runs.
    static constexpr unsigned long ARCHIVE_REFERENCE_SURVEY = 314;
    // Temporary archive (owner 0): a negative first value opens a rover's
    // screen without the hourglass.
    static constexpr unsigned long ARCHIVE_NO_HOURGLASS = 300;
    // Texts and messages.
    static constexpr unsigned short TOK_TITLE = 6414;
    static constexpr unsigned short TOK_OCCUPY = 7414;
    static constexpr unsigned short TOK_STOP = 6616;
    static constexpr unsigned short TOK_STORE = 6497;
    static constexpr unsigned short TOK_HIDDEN_POINT = 7415;
    static constexpr unsigned short TOK_INIT = 7417;
    static constexpr unsigned short TOK_QUIT = ABL::TOK_QUIT;
    static constexpr unsigned short TOK_ID_MODE_1 = 6615;
    static constexpr unsigned short TOK_ID_MODE_OTHER = 6613;
    static constexpr unsigned short TOK_AVERAGE = 6128;
    static constexpr unsigned short TOK_AVERAGE_NONE = 6620;
    static constexpr unsigned short TOK_SETTINGS = 7032;
    static constexpr unsigned short TOK_RAW_DATA_OFF = 6052;
    static constexpr unsigned short TOK_RAW_DATA_STOP = 6051;
    static constexpr unsigned short TOK_OCCUPATION_LONG_ENOUGH = 6053;
    static constexpr unsigned long MSG_RAW_DATA_OFF = 1712;
    static constexpr unsigned long MSG_RAW_DATA_STOP = 1713;
    static constexpr unsigned long MSG_STORE_POINT = 1650;
    static constexpr unsigned long MSG_QUIT_SURVEY = 458;
    static constexpr unsigned long MSG_JOB_NAME = 7787;
    // The antenna's object on the map's track layer and its bitmap.
    static constexpr long TRACK_ANTENNA = 4711;
    static constexpr unsigned short BITMAP_ANTENNA = 197;

    SurveyControllerC();
    ~SurveyControllerC() override;

    // The handled model; null when it is of another kind.
    [[nodiscard]] SurveyModelC* GetModel() const;
    void ShowConfigPanel();
    // The auto-points engine; null while auto points are not available.
    [[nodiscard]] AutoLogEngineC* GetAutoLogEngine() const;
    // Whether the point ids are the generator's (the id was empty at start).
    [[nodiscard]] bool HasAutomaticPointIds() const;

    // The measuring layer's hooks.
    void UpdateDisplay(SurveyStateT state) override;
    [[nodiscard]] bool Store() override;
    void ShowMsgLine(unsigned short token) override;
    void OnMeasDataUpdate(unsigned short event, unsigned long param) override;
    void OnPosStateChanged(bool available) override;
    void HandlePointAveraging() override;

    // The controller.
    void OnActiveControllerClosed(long id, long code) override;
    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    bool ConfirmClose(bool ask) override;

    // The keys.
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF3Pressed() override;
    void OnSHF4Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override;
    void OnMapSHF4Pressed() override;
    void OnMapSHF5Pressed() override;
    void OnValidQuickCode(unsigned short event, unsigned long param);
    void OnFreeCode(unsigned short event, unsigned long param);

    // Auto-points settings changed (also called at activation, silently).
    void OnAutoPntsConfigChanged(unsigned short event, unsigned long silent);
    // The id template changed; flag 0x4 (the point-id mode) redraws the keys.
    void OnTemplateChanged(unsigned short flags, unsigned long category);

protected:
    void OnMeasPosChanged(unsigned short event, unsigned long param);
    // The averaging page on the measurement job as child CTL_PointAveraging.
    void ShowPointAveragingPanel();

private:
    friend class SurveyControllerDataC; // binds the observers to the protected handlers

    // The key of a state's column; nothing when the state changes no key.
    void SetStateKeys(SurveyStateT state, unsigned short averagingLabel, bool predicting);
    void SetKey(GUI::FncKeys key, unsigned short token);
    [[nodiscard]] unsigned short PointIdModeToken() const;
    void StoreReferenceSurveyFlag(bool running);
    [[nodiscard]] StringC JobName() const;
    void TakeConfigModel();
    // The auto-points page and engine go.
    void RemoveAutoLogEngine();
    // The auto-points page of the rover's page, when it has one.
    void SelectAutoLogPage();
    // The model's position as a point of the map's geographic frame;
    // false when it has no coordinate system the map can place.
    [[nodiscard]] bool AntennaOnMap(GMP::RefCountPtrC<GMP::Point3DC>& point) const;
    void CentreMapOn(const GMP::Point3DC& point);

    std::unique_ptr<SurveyControllerDataC> m_data;
};

} // namespace GBL
