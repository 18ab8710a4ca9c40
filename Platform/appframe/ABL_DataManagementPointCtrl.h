#pragma once
// The point chooser line of the survey screens: a combo line whose choices
// are the points of a job that a point filter shows, stepped with cursor
// left and right.
//
// Decisions of this stand-in:
// - The line lists the job it is made on; made without one it lists the
//   system's data job (AppSystemInfoC::GetDataJobDatabase, none when no data
//   job is chosen). It copies the settings it is given; without them the
//   settings' defaults hold (every point, in the job's order).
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
//   subject as a key choice does (event 1, the line id) only in MoveToEnd
//   with notify set; the others leave the telling to the caller.
// - SetCoordinateType(0 WGS84 | 1 local) sets the filter's coordinate type
//   and reads the points again.
#include "appframe/ABL_DMSettings.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "uikit/GUI_ComboLine.h"

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class JobPointListIteratorC;

class DataManagementPointCtrlC : public GUI::ComboLineCtrlC {
public:
    DataManagementPointCtrlC();
    DataManagementPointCtrlC(ODM::DbDatabaseC* database, const DMSettingsC* settings);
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

    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    [[nodiscard]] const DMSettingsC& GetSettings() const { return m_settings; }

private:
    class PointBoxC;

    [[nodiscard]] JobPointListIteratorC* Points() const;

    ODM::DbDatabaseC* m_database;
    DMSettingsC m_settings;
    PointBoxC* m_box;
};

} // namespace ABL
