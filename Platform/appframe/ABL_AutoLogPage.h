#pragma once
// The auto-points page of a measuring screen's tabbed dialog: the point id
// the next automatic point takes, the number of points stored since the
// start, and the keys that start and stop the engine.
//
// Decisions of this stand-in:
// - Lines: the point id of the auto-log model's point-description model
//   (6970, at most 16 characters; typed while the engine is idle and the
//   model lets the id be edited, ENTER hands it to the model), the points
//   stored (7825, shown only).
// - Keys while the page is shown: F1 START (5246) when idle, STOP (6616)
//   while running; F3 STORE (6497, the next position becomes a point) only
//   while running. F1 starts and stops the engine as the user's action; a
//   refused start shows message line 955.
// - The page follows the auto-log model's running flag and the point
//   model's id, count and access restriction; it holds the models it is
//   given (the survey model is kept for the owner's use).
#include "appframe/ABL_AutoLogModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class AutoLogEngineC;

class AutoLogPageC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    static constexpr unsigned short TOK_TAB = 4980;
    static constexpr unsigned short TOK_POINT_ID = 6970;
    static constexpr unsigned short TOK_STORED = 7825;
    static constexpr unsigned short TOK_START = 5246;
    static constexpr unsigned short TOK_STOP = 6616;
    static constexpr unsigned short TOK_STORE = 6497;
    static constexpr unsigned short TOK_NOT_STARTED = 955;
    static constexpr long LINE_POINT_ID = 1;
    static constexpr long LINE_STORED = 2;

    AutoLogPageC(AutoLogEngineC* engine, AutoLogModelC* model, SurveyModelC* surveyModel);
    ~AutoLogPageC() override;

    [[nodiscard]] AutoLogEngineC* GetEngine() const { return m_engine; }
    [[nodiscard]] SurveyModelC* GetSurveyModel() const { return m_surveyModel; }
    [[nodiscard]] GUI::ComboLineCtrlC* GetPointIdLine() const { return m_pointId; }
    [[nodiscard]] GUI::ComboLineCtrlC* GetStoredLine() const { return m_stored; }

    void RefreshControls() override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;

private:
    [[nodiscard]] SurveyModelC* pointModel() const;
    void OnModelChanged(unsigned short event, unsigned long param);
    void OnPointIdTyped(unsigned short event, unsigned long param);

    AutoLogEngineC* m_engine;
    AutoLogModelC* m_model;
    SurveyModelC* m_surveyModel;
    GUI::ComboLineCtrlC* m_pointId;
    GUI::ComboLineCtrlC* m_stored;
    OBS::ObserverC m_runningObserver;
    OBS::ObserverC m_pointIdObserver;
    OBS::ObserverC m_countObserver;
    OBS::ObserverC m_restrictionObserver;
    OBS::ObserverC m_typedObserver;
};

} // namespace ABL
