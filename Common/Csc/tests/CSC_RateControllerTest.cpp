// The rate ladder: the fastest need of all users, rounded to 50, 100, 200,
// 500 or 1000 ms.
#include "Cdv/Cdv_Mec/tests/MeasEngDouble.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_RateController.h"

#include <gtest/gtest.h>

namespace {

// The position list alone sets the position rate, while the observation rate has to serve both
// lists. With 200 in one and 500 in the other, the position rate is 200, but observations must
// come every 100 ms to hit the multiples of both.
TEST(RateController, NeedsOfBothListsGiveTheLadderRates)
{
    struct CaseT {
        unsigned long position; // 0: no node
        unsigned long observation;
        unsigned long posRate;
        unsigned long obsRate;
    };
    // Rates that are not on the ladder go to the next faster step: 150 gives 100 and 999 gives
    // 500. 2000 is slower than the slowest step and stays at 1000.
    const CaseT cases[] = {
        {0, 0, 1000, 1000},   // the user node alone
        {200, 500, 200, 100}, // 500 and 200 together need 100
        {0, 50, 1000, 50},
        {0, 0, 1000, 1000},
        {2000, 0, 1000, 1000},
        {150, 0, 100, 100},
        {999, 0, 500, 500},
    };
    for (const CaseT& c : cases) {
        CSC::RateControllerC rates;
        CDV::MEC::TEST::MeasEngDoubleC engine;
        ASSERT_EQ(rates.attachMEController(&engine), CPI::RC_OK);
        // A node with rate 0 is attached all the same and must leave the rate at 1000. The engine
        // is attached first, so its rate below has to come from the list changes.
        BSS::UTI::RateNodeC pos(c.position), obs(c.observation);
        rates.getPosRateList()->attach(&pos);
        rates.getObsRateList()->attach(&obs);
        EXPECT_EQ(rates.getCurrPosRate(), c.posRate) << c.position << "/" << c.observation;
        EXPECT_EQ(rates.getCurrObsRate(), c.obsRate) << c.position << "/" << c.observation;
        // The engine is told the observation rate, not the position rate: 100 in the second case,
        // where positions run at 200.
        EXPECT_EQ(engine.obsRate, c.obsRate == 1000 ? 1000ul : c.obsRate);
        // The nodes are declared after the controller and die before it, so they leave its lists
        // while they still exist.
        rates.getPosRateList()->detach(&pos);
        rates.getObsRateList()->detach(&obs);
    }
}

// getUserPosRate() gives back the rate as it was set, here 2000, while getCurrPosRate() gives the
// ladder step made from it, here 1000.
TEST(RateController, UserRateOfZeroIsNoNeedAndSlowUserRatesStayOnTheLadder)
{
    CSC::RateControllerC rates;
    rates.setUserPosRate(0);
    EXPECT_EQ(rates.getCurrPosRate(), 1000u);
    rates.setUserPosRate(2000);
    EXPECT_EQ(rates.getUserPosRate(), 2000u);
    EXPECT_EQ(rates.getCurrPosRate(), 1000u);
    rates.setUserPosRate(100);
    EXPECT_EQ(rates.getCurrPosRate(), 100u);
}

TEST(RateController, MeasurementEngineAttachAndDetach)
{
    CSC::RateControllerC rates;
    CDV::MEC::TEST::MeasEngDoubleC engine, other;
    EXPECT_EQ(rates.attachMEController(nullptr), CPI::RC_NOTOK);
    ASSERT_EQ(rates.attachMEController(&engine), CPI::RC_OK);
    EXPECT_EQ(engine.obsRate, 1000u);
    // Detaching an engine that is not the attached one changes nothing, as the successful detach
    // on the next step shows.
    EXPECT_EQ(rates.detachMEController(&other), CPI::RC_NA);
    EXPECT_EQ(rates.detachMEController(&engine), CPI::RC_OK);
    BSS::UTI::RateNodeC fast(50);
    rates.getObsRateList()->attach(&fast);
    EXPECT_EQ(engine.obsRate, 1000u); // detached: no longer told
    rates.getObsRateList()->detach(&fast);
}

TEST(RateController, RateTheEngineRefusedIsAskedAgainAtTheNextChange)
{
    // Refused at a change of the lists, or at the attach while the lists
    // already needed 50 ms.
    for (const bool atAttach : {false, true}) {
        SCOPED_TRACE(atAttach ? "refused at the attach" : "refused at a change");
        CSC::RateControllerC rates;
        CDV::MEC::TEST::MeasEngDoubleC engine;
        BSS::UTI::RateNodeC fast(50);
        if (atAttach) {
            rates.getObsRateList()->attach(&fast);
            engine.refuseRate = true;
            // The attach succeeds even though the engine refuses the rate; only the rate stays
            // open.
            ASSERT_EQ(rates.attachMEController(&engine), CPI::RC_OK);
        } else {
            ASSERT_EQ(rates.attachMEController(&engine), CPI::RC_OK);
            engine.refuseRate = true;
            rates.getObsRateList()->attach(&fast);
            EXPECT_EQ(engine.obsRate, 1000u);
        }
        EXPECT_EQ(rates.getCurrObsRate(), 1000u); // what the engine runs

        engine.refuseRate = false;
        // 200 is a multiple of 50, so the combined need does not change. The 50 that arrives at
        // the engine can then only come from asking again.
        BSS::UTI::RateNodeC slow(200); // still needs 50 ms
        rates.getObsRateList()->attach(&slow);
        EXPECT_EQ(engine.obsRate, 50u);
        EXPECT_EQ(rates.getCurrObsRate(), 50u);
        rates.getObsRateList()->detach(&slow);
        rates.getObsRateList()->detach(&fast);
    }
}

} // namespace
