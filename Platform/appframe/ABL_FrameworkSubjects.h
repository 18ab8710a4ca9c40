#pragma once
// The framework's own subjects.
//
// Decisions of this stand-in:
// - Both are made on first use and never destroyed.
// - GetSystemStartSubject is notified by the survey application base at
//   the end of its application task's start (EV_SYSTEM_STARTED, 0); the
//   framework only holds it.
// - GetConfigSubject carries the firmware's configuration changes to the
//   screens while the framework's application task runs (ConfigRelayC):
//   a changed configuration item as (item id, item id), a new or newly
//   activated set as (CCF::WHOLE_CONFIG_EVENT, CCF::WHOLE_CONFIG_EVENT), a
//   stored archive record of the active set as (archive key, 0) (167: the
//   seismic-record switch).
//   Observers read the item id from the parameter.
// - Notified from a firmware thread, the screens hear it on the
//   presentation task (OBS::SubjectC).
namespace OBS {
class SubjectC;
}

namespace ABL {

OBS::SubjectC* GetSystemStartSubject();
constexpr unsigned short EV_SYSTEM_STARTED = 0;
OBS::SubjectC* GetConfigSubject();

} // namespace ABL
