#pragma once
// The point chooser line of the survey screens: a combo line whose choices
// are the points of a job that a point filter shows, stepped with cursor
// left and right.
//
// Decisions of this stand-in:
// - The line lists the job it is made on and is one of its users
//   (JobHelperC): a job of the system stays open while a line lists it.
//   Made for a usage of the system instead (JobHelperC::USAGE_MEAS_JOB or
//   USAGE_DATA_JOB), it lists the system's job of that usage as it is each
//   time the points are read, none when none is chosen: a line shown again
//   after another application chose another job, or closed the jobs, lists
//   the job chosen now and lets the one before go. Made without either, it
//   lists the system's data job so. It copies the settings it is given;
//   without them the settings' defaults hold (every point, in the job's
//   order).
// - The points are read when the line is first asked for them, and again
//   on RefreshList and SetCoordinateType; the point chosen before stays
//   chosen when it is still listed, otherwise the first point of its id,
//   or else the first choice. A job
//   database error while reading shows the database error box (9997) and
//   leaves the line without choices.
// - The line offers an empty choice first (no point: GetSelectedPoint is
//   null) unless its filter leaves out points without coordinates
//   (DMPointFilterSettingC::SetNoNonePoints(true)); such a line never
//   offers "no point" and chooses its first point.
// - Texts: a point is shown by its point id. GetSelectedPointStr(false)
//   answers that id, GetSelectedPointStr(true) the text that names the
//   point exactly (its unique id). SelectedPoint(text, exact) chooses the
//   first point of that id (false) or the point that text names (true);
//   both answer false and leave the choice when no point matches, and an
//   empty id with false chooses the empty choice when the line offers it.
// - MoveToEnd(notify, last) chooses the last choice (last true) or the
//   first (last false). Choices made through the calls notify the line's
//   subject as a key choice does (EV_CHANGED, the line id) only in MoveToEnd
//   with notify set; the others leave the telling to the caller.
// - SetCoordinateType(0 WGS84 | 1 local) sets the filter's coordinate type
//   and reads the points again.
// - SurveyOnF5(dialog, mode, offer, key) offers measuring a new point on F5
//   of `dialog` (the dialog the line is on): the key given, or without one
//   the framework's measure key (shared text 5289), receiving F5 on the
//   line. It is hidden on a reference receiver (MeasuringOffered), and
//   `offer` false takes it back. A dialog has one F5: F5 measures for the
//   line of the dialog that has the focus when that line offers measuring,
//   otherwise nothing happens. A call again changes the mode and the key.
// - F5 refuses with message 955 while another measuring application runs
//   (a command of type 64 in CommandListingC besides the line's own
//   application): two measuring screens do not share the receiver.
//   Otherwise it opens the measuring screen (controller 114), which must
//   have an ABL::SurveyModelC, as a child of the dialog's owner, under a
//   host of its own (child id SURVEY_CHILD_ID) that hears the screen close.
//   The screen shows its own keys alone: those of the owner and of the
//   screens above it are off the bar while it is up (ParentKeysT::Hidden).
//   The survey modifier gets SM_EndSurvey (the screen closes once a point
//   is stored) and, in survey mode 3, bit 0x1 (cleared in mode 2).
// - When the measuring screen closes with a code other than 2 (back) after
//   storing a point, the line reads its points again and chooses the
//   stored one; on every close the survey-closed subject is told
//   (EV_SURVEY_CLOSED, parameter the close code) after the choice. The line's own
//   subject is not told: its observers hear of a key choice only.
// - The dialog given outlives the line (it is the dialog that owns it): a
//   line going takes its F5 back, and a measuring screen still open
//   forgets it.
#include "appframe/ABL_DMSettings.h"
#include "appframe/ABL_JobHelper.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_FunctionKey.h"

#include <memory>

namespace GUI {
class BaseDialogC;
}
namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class JobPointListIteratorC;

// Whether the receiver may measure points: false only when command 955
// (the real-time mode check) is registered and answers 1 (a reference
// receiver). Screens hide their measure keys when it is false.
[[nodiscard]] bool MeasuringOffered();

class DataManagementPointCtrlC : public GUI::ComboLineCtrlC {
public:
    DataManagementPointCtrlC();
    DataManagementPointCtrlC(ODM::DbDatabaseC* database, const DMSettingsC* settings);
    DataManagementPointCtrlC(JobHelperC::UsageT usage, const DMSettingsC* settings);
    ~DataManagementPointCtrlC() override;

    // The chosen point; null when none is chosen or the line has no points.
    [[nodiscard]] ODM::DbTechnicalPointRefC GetSelectedPoint() const;
    [[nodiscard]] bool IsPointValid() const { return !GetSelectedPoint().IsNull(); }
    [[nodiscard]] bool SelectedPoint(const StringC& text, bool exact);
    [[nodiscard]] bool SelectedPointRef(const ODM::DbTechnicalPointRefC& point);
    [[nodiscard]] StringC GetSelectedPointStr(bool exact) const;
    void MoveToEnd(bool notify, bool last);
    void RefreshList();
    void SetCoordinateType(long type);

    // Measuring a new point on F5 (see above); survey mode 2 or 3.
    static constexpr long SURVEY_CONTROLLER = 114;
    static constexpr long SURVEY_CHILD_ID = 114;
    static constexpr unsigned short TOK_MEASURE = 5289;
    static constexpr unsigned long MSG_NOT_POSSIBLE = 955;
    void SurveyOnF5(GUI::BaseDialogC* dialog, int surveyMode, bool offer, const FKDef* key);
    [[nodiscard]] bool OffersSurvey() const { return m_survey != nullptr; }
    OBS::SubjectC* GetSurveyCloseSubject() { return &m_surveyCloseSubject; }
    static constexpr unsigned short EV_SURVEY_CLOSED = 0;

    // The job the line lists: for a usage line, the one it read last.
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_job.GetDatabase(); }
    [[nodiscard]] const DMSettingsC& GetSettings() const { return m_settings; }

private:
    class PointBoxC;
    class SurveyKeyC;
    class SurveyHostC;
    friend class SurveyHostC;

    void Survey(int surveyMode);
    void SurveyClosed(const ODM::DbTechnicalPointRefC& stored, long code);

    [[nodiscard]] JobPointListIteratorC* Points() const;
    // The job to read the points from (for a usage line the system's job now).
    ODM::DbDatabaseC* CurrentJob();

    JobHelperC m_job;
    // The usage the line follows; 0 for a line on the job it was made on.
    long m_usage = 0;
    DMSettingsC m_settings;
    PointBoxC* m_box;
    std::unique_ptr<SurveyKeyC> m_survey;
    SurveyHostC* m_host = nullptr;
    OBS::SubjectC m_surveyCloseSubject;
};

} // namespace ABL
