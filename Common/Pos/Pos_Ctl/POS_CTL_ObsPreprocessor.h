#pragma once
// A stream of observation epochs run through the engine's preprocessing
// (code smoothing) for a subsystem of its own, such as raw-data logging.
#include "Pos/Pos_Ctl/POS_Records.h"

#include <memory>

namespace BSS::TSK {
class MutexC;
}

class POS_CTL_OBS_PREPROCESSOR {
public:
    // rc: 0, or RC_NOMEMORY when the internal record could not be had.
    POS_CTL_OBS_PREPROCESSOR(const char* name, long* rc);
    ~POS_CTL_OBS_PREPROCESSOR();
    POS_CTL_OBS_PREPROCESSOR(const POS_CTL_OBS_PREPROCESSOR&) = delete;
    POS_CTL_OBS_PREPROCESSOR& operator=(const POS_CTL_OBS_PREPROCESSOR&) = delete;

    [[nodiscard]] long NewObs(const POS_OBSERVATION& observation);
    [[nodiscard]] long GetObs(POS_OBSERVATION* observation);
    // 0 and 1 ms: the default window; 1 ms also switches smoothing off.
    [[nodiscard]] long SetSmoothingInterval(uint32_t milliseconds);

private:
    struct RecordT;
    std::unique_ptr<BSS::TSK::MutexC> m_mutex;
    RecordT* m_record = nullptr;
};
