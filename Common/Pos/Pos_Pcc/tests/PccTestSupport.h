/*
 * Builds the environment a position calculation test runs in and takes it down again through
 * object lifetime. A CalcObjects made at the start of a test prepares the stores and engines and
 * publishes its members through the process-wide registry, so only one may exist at a time.
 * Recorder and settingsOf serve for observing what the calculation did.
 */
#pragma once
// Shared set-up of the position calculation tests: the flat interface's
// stores, both engine objects initialised, the process-wide objects of the
// calculation made and registered, and a recorder of subject events.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Pcc/POS_PCC_Calc.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace PccTest {

struct Recorder : BSS::TSK::ObserverC {
    // Attaching happens here, so events sent before the construction are missing from the list.
    explicit Recorder(BSS::TSK::SubjectC* subject) { attach(subject); }
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

// The calculation objects as the position calculation task makes them.
struct CalcObjects {
    // The member objects are constructed before this body runs. The registry gets plain pointers;
    // ownership stays with the unique_ptr members.
    CalcObjects()
    {
        POS::CTL::initControl();
        POS::CTL::initRequests();
        POS::ROV::init();
        POS::REF::init();
        POS::SAT::init();
        EXPECT_EQ(getCheckEngine()->position.init(nullptr), 0);
        EXPECT_EQ(getMainEngine()->position.init(nullptr), 0);
        POS::PCC::CalcObjectsT& o = POS::PCC::calcObjects();
        o.poCalc = calc.get();
        o.poNswCfg = cfg.get();
        o.poRovPreProc = rover.get();
        o.poRefPreProc = reference.get();
        o.pbAmbCheckActive = &ambCheckActive;
        o.storeEpoch = {};
        o.handOverEpoch = {};
    }
    ~CalcObjects()
    {
        // The registry is emptied first, while the objects it points to still exist; the members
        // are destroyed after this body.
        POS::PCC::calcObjects() = POS::PCC::CalcObjectsT{};
        getCheckEngine()->position.cleanup();
        getMainEngine()->position.cleanup();
    }
    // The registry holds the address of ambCheckActive inside this very object, which a copy or
    // move would not carry over.
    CalcObjects(const CalcObjects&) = delete;
    CalcObjects& operator=(const CalcObjects&) = delete;

    bool ambCheckActive = false;
    std::unique_ptr<POS_PCC_CCalc> calc = std::make_unique<POS_PCC_CCalc>();
    std::unique_ptr<POS_PCC_CNswCfg> cfg = std::make_unique<POS_PCC_CNswCfg>();
    std::unique_ptr<CPreProcessing> rover = std::make_unique<CPreProcessing>(getMainEngine(), 1, "POS_Rov");
    std::unique_ptr<CPreProcessing> reference = std::make_unique<CPreProcessing>(getMainEngine(), 2, "POS_Ref");
};

inline EngineSettingsT settingsOf(CCalEngine* engine)
{
    EngineSettingsT s;
    engine->general.getSettings(&s);
    return s;
}

} // namespace PccTest
