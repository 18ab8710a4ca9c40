// CTest runs each suite of this executable in a process of its own; run
// whole, the suites share one process. The position engine's satellite,
// rover and reference stores belong to the whole process, and most suites
// that run the receiver or feed its engine leave them filled: a later suite
// would find another suite's ephemerides (an issue of data the store
// already holds is not taken again) or a rover epoch it never gave. After
// every suite the stores are put back as an engine start leaves them, so
// that each suite finds the process as it would alone.
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

namespace {

class EngineStoresRestorerC : public ::testing::EmptyTestEventListener {
    void OnTestSuiteEnd(const ::testing::TestSuite&) override
    {
        POS::SAT::init();
        POS::ROV::init();
        POS::REF::init();
    }
};

const bool engineStoresRestorerAppended = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineStoresRestorerC);
    return true;
}();

} // namespace
