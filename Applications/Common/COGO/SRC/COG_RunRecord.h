#pragma once
// The application record "COGO" (domain kind 1) a calculation makes for
// each run, of the calculation's type, created and modified now, of the
// settings' record version; `settings` writes its generic result. Null
// when the job has none or a job error came (logged with `logSource`).
#include "Api/ODM_DbApplicationRef.h"

#include <functional>

namespace ODM {
class DbApplicationC;
}

namespace COG {

class ConfigModelC;

[[nodiscard]] ODM::DbApplicationRefC CreateRunRecord(unsigned long type, const ConfigModelC& config,
                                                     const std::function<void(ODM::DbApplicationC&)>& settings,
                                                     const char* logSource);

} // namespace COG
