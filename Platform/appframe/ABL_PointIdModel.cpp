/*
 * Holds the point-id values and a backup, and notifies the point-id subject on real changes. Apart
 * from a silent SetPointId, the writers here go through change, which compares first.
 */
#include "appframe/ABL_PointIdModel.h"

namespace ABL {

PointIdModelC::PointIdModelC(const PointIdModelC& other)
    : GUI::ModelC(other), m_values(other.m_values), m_backup(other.m_backup)
{
}

template <class T>
void PointIdModelC::change(T& field, const T& value)
{
    if (field == value) {
        return;
    }
    // Stored before notifying, so an observer that reads the model back gets the new value.
    field = value;
    m_pointIdSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

void PointIdModelC::SetPointId(const StringC& id, bool notify)
{
    if (notify) {
        change(m_values.id, id);
    } else {
        m_values.id = id;
    }
}

void PointIdModelC::SetRunningPtIdPrompt(unsigned short token) { change(m_values.prompt, token); }

void PointIdModelC::SetPointIdMode(long mode) { change(m_values.mode, mode); }

void PointIdModelC::SetPointIdTimeAndDateView(bool on) { change(m_values.timeAndDate, on); }

void PointIdModelC::SetPointIdAccessMode(bool readOnly) { change(m_values.readOnly, readOnly); }

// Compares whole structs: several differing fields give one notification, and so does a differing
// cursor alone.
void PointIdModelC::Restore() { change(m_values, m_backup); }

} // namespace ABL
