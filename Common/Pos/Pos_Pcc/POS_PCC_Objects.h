#pragma once
// The process-wide objects of the position calculation. The position
// calculation task creates them and sets these pointers; each is null
// until then. The epoch calculation, the synchronisation and the parameter
// configuration find one another here.
#include <cstdint>
#include <functional>

class CPreProcessing;
class POS_PCC_CCalc;
class POS_PCC_CNswCfg;

namespace POS::CTL {
struct ObsFrameT;
struct StationObsT;
} // namespace POS::CTL

namespace POS::PCC {

// Stream 1 rover, 2 reference.
using StoreEpochT = std::function<void(uint8_t stream, const POS::CTL::StationObsT&, const POS::CTL::ObsFrameT&)>;
using HandOverEpochT = std::function<void()>;

struct CalcObjectsT {
    POS_PCC_CCalc* poCalc = nullptr;
    POS_PCC_CNswCfg* poNswCfg = nullptr;
    CPreProcessing* poRovPreProc = nullptr;
    CPreProcessing* poRefPreProc = nullptr;
    // The task's flag: real-time input with RTK enabled; null counts as clear.
    const bool* pbAmbCheckActive = nullptr;
    // The ambiguity solver's store epoch and hand-over, both empty while
    // there is no solver: an epoch stored during an epoch step is handed
    // over when the step is done.
    StoreEpochT storeEpoch;
    HandOverEpochT handOverEpoch;
};

CalcObjectsT& calcObjects();

inline bool isAmbCheckActive()
{
    const bool* flag = calcObjects().pbAmbCheckActive;
    return flag != nullptr && *flag;
}

} // namespace POS::PCC
