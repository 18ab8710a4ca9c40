#pragma once
// The survey page of measuring relative to a reference: the point id and
// antenna lines of the measuring screens, then where the current position
// lies relative to the reference (offset, station, height difference, the
// reference's height, for a line with heights along it the distances to and
// along it, the remaining distance and the distances to the start and the
// end). A value that is not computed leaves its line empty. With edit
// height yes the reference height is typed here: the height difference is
// then taken to it (the controller's height source 2) until the next
// stored point. A change of the height setting or of edit height builds the
// lines again.
//
// The reference height line's events 5 (being edited) and 6 (entered) are
// passed on to the page's reference height subject, which the controller
// observes: the line itself is made anew whenever the lines are built.
//
// The antenna line's EV_ENTERED (a height entered) is passed on to the page's
// antenna height subject once the line has put the height into the survey
// model: the measuring controller then relates its position again.
//
// While the page is shown a timer refreshes its values every 500 ms.
//
// While the lookup on the survey model's terrain model fails
// (ShowTerrainFailed) the page shows the stake-out's "outside the terrain
// model" text on the message line at once and again every 20 s, until the
// lookup works again.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_Timer.h"

namespace REF {

class SurveyModelC;

class SurveyPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Line ids apart from the page's own and the framework's lines.
    enum LineT : long {
        LINE_POINT_ID = 150,
        LINE_ANTENNA = 200,
        LINE_REFERENCE_HEIGHT_OF_POINT = 215,
        LINE_OFFSET = 11,
        LINE_STATION = 12,
        LINE_HEIGHT_DIFFERENCE = 13,
        LINE_REFERENCE_HEIGHT = 14,
        LINE_TO_REFERENCE = 15,
        LINE_ALONG = 16,
        LINE_REMAINING = 17,
        LINE_TO_START = 18,
        LINE_TO_END = 19
    };
    // The reference height subject tells its line's edit begun and ENTER
    // (GUI::ComboLineCtrlC), the antenna height subject its line's ENTER.

    // `model`: the GNSS survey model, also the reference line part.
    SurveyPageDialogC(unsigned short applicationId, GUI::ModelC* model);
    ~SurveyPageDialogC() override;

    void OnDialogActivated() override;
    void OnShown(bool shown) override;
    void RefreshControls() override;
    // A reference height typed (edit height yes): whether one was.
    [[nodiscard]] bool TakeReferenceHeight();
    OBS::SubjectC* GetReferenceHeightSubject() { return &m_referenceHeightSubject; }
    OBS::SubjectC* GetAntennaHeightSubject() { return &m_antennaHeightSubject; }
    // The terrain lookup started (true) or stopped (false) failing.
    void ShowTerrainFailed(bool failed);

protected:
    void OnConfigChanged(unsigned short event, unsigned long param);
    void OnReferenceHeightChanged(unsigned short event, unsigned long param);
    void OnAntennaHeightChanged(unsigned short event, unsigned long param);
    void OnTerrainMessageTimer(unsigned short event, unsigned long param);
    void OnRefreshTimer(unsigned short event, unsigned long param);

private:
    SurveyModelC* Part() const;
    void BuildLines();
    GUI::ComboLineCtrlC* AddValueLine(long id, unsigned short label);

    GUI::ComboLineCtrlC* m_offset = nullptr;
    GUI::ComboLineCtrlC* m_station = nullptr;
    GUI::ComboLineCtrlC* m_heightDifference = nullptr;
    GUI::ComboLineCtrlC* m_referenceHeight = nullptr; // the input of edit height yes
    GUI::ComboLineCtrlC* m_toReference = nullptr;
    GUI::ComboLineCtrlC* m_along = nullptr;
    GUI::ComboLineCtrlC* m_remaining = nullptr;
    GUI::ComboLineCtrlC* m_toStart = nullptr;
    GUI::ComboLineCtrlC* m_toEnd = nullptr;
    OBS::ObserverC m_configObserver;
    OBS::ObserverC m_referenceHeightObserver;
    OBS::SubjectC m_referenceHeightSubject;
    GUI::ComboLineCtrlC* m_antenna = nullptr;
    OBS::ObserverC m_antennaObserver;
    OBS::SubjectC m_antennaHeightSubject;
    GUI::TimerC m_terrainMessageTimer;
    OBS::ObserverC m_terrainMessageObserver;
    GUI::TimerC m_refreshTimer;
    OBS::ObserverC m_refreshObserver;
};

} // namespace REF
