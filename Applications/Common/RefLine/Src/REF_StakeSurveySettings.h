#pragma once
// The settings record "RefLineApplSettings" (REF_DbApplSettingsAccessor.h)
// of an application record that a measuring or stake-out task makes in the
// job: the task, the reference (a stored line or arc by name, or its points
// with their coordinates and heights, length, azimuth and grade, or radius)
// and its offsets. Written in one transaction of its own (joining the
// task's when one is active); a height is written only in the kind its
// point has.
#include "Api/ODM_DbApplicationRef.h"

namespace REF {

class RefLineModelC;

// False, and nothing written, for a null application or model or a task
// outside 1 to 6; false after a job-database error (message 10010001).
[[nodiscard]] bool StoreRefLineSettings(const RefLineModelC* model, const ODM::DbApplicationRefC& application);

} // namespace REF
