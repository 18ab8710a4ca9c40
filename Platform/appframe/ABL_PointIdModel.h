#pragma once
// The point id a screen is about to store under, with what the point-id
// line needs to show and edit it: the prompt of a running id, the cursor
// position, the id mode (0 running, 1 individual), whether ids are made of
// time and date, and whether the id may be edited. Measuring screens hold
// it as the base of their survey model; result pages use it alone beside
// their id generator.
//
// Decisions of this stand-in:
// - Observers of GetPointIdSubject hear NC_ON_VALUE_CHANGED (parameter 0)
//   once for each setter call that changes what the point-id line shows:
//   the id (SetPointId with notify true), the prompt, the mode, the
//   time-and-date view and the access mode. A set to the value held
//   notifies nobody. The cursor position is stored without notification:
//   the line reads it with the id when editing starts.
// - SetPointId(id, notify): notify false stores the id silently, for a
//   writer that refreshes its observers itself. Ids are taken as given;
//   the job refuses an id it cannot hold when the point is stored.
// - SetPointIdAccessMode(readOnly): true makes the id read-only, as
//   IsPointIdReadOnly answers.
// - Restore and DeleteBackups: the model keeps a backup of its point-id
//   values, taken at construction and again by each DeleteBackups.
//   Restore returns to the backup (notifying once when that changes
//   anything); so a screen that lets the user change the id can take the
//   change back.
// - GetFocusPointIdSubject is the point-id line's request channel: a
//   screen that wants the user to enter the id notifies it, the line takes
//   the focus. The model itself never notifies it.
// - Reference counted like every screen model (GUI_Model.h). A copy (for
//   derived models) copies the values and the backup and has subjects of
//   its own without observers; models are not assignable.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

namespace ABL {

class PointIdModelC : public GUI::ModelC {
public:
    static constexpr unsigned short NC_ON_VALUE_CHANGED = 1;
    // Point-id modes.
    static constexpr long MODE_RUNNING = 0;
    static constexpr long MODE_INDIVIDUAL = 1;

    PointIdModelC() = default;
    PointIdModelC& operator=(const PointIdModelC&) = delete;

    virtual StringC GetPointId() const { return m_values.id; }
    virtual void SetPointId(const StringC& id, bool notify);
    // The text token of the prompt shown for a running id; 0 for none.
    virtual unsigned short GetRunningPtIdPrompt() const { return m_values.prompt; }
    virtual void SetRunningPtIdPrompt(unsigned short token);
    virtual unsigned char GetPtIdCursorPos() const { return m_values.cursor; }
    virtual void SetPtIdCursorPos(unsigned char position) { m_values.cursor = position; }
    virtual long GetPointIdMode() const { return m_values.mode; }
    virtual void SetPointIdMode(long mode);
    virtual bool IsPointIdTimeAndDateView() const { return m_values.timeAndDate; }
    virtual void SetPointIdTimeAndDateView(bool on);
    virtual bool IsPointIdReadOnly() const { return m_values.readOnly; }
    virtual void SetPointIdAccessMode(bool readOnly);
    virtual OBS::SubjectC* GetPointIdSubject() { return &m_pointIdSubject; }
    virtual void Restore();
    virtual void DeleteBackups() { m_backup = m_values; }
    virtual OBS::SubjectC* GetFocusPointIdSubject() { return &m_focusSubject; }

protected:
    PointIdModelC(const PointIdModelC& other);

private:
    struct ValuesT {
        StringC id;
        unsigned short prompt = 0;
        unsigned char cursor = 0;
        long mode = MODE_RUNNING;
        bool timeAndDate = false;
        bool readOnly = false;
        bool operator==(const ValuesT&) const = default;
    };

    // Sets `field` to `value` and tells the point-id observers when it changed.
    template <class T>
    void change(T& field, const T& value);

    ValuesT m_values;
    ValuesT m_backup;
    OBS::SubjectC m_pointIdSubject;
    OBS::SubjectC m_focusSubject;
};

} // namespace ABL
