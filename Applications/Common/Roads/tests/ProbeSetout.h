/*
 * Building a ProbeMethodC also builds an AllTablesModelC and hands it over with SetModel, so code
 * that looks for a value table through the method finds one. Events from the road model are kept
 * in the order they arrive, and requests for the default coordinates are counted and answered with
 * a result the test picks. Level, layer cut, set-out values and plot lines are stubs, so nothing
 * here fills the tables.
 */
#pragma once
// A set-out model of every value table and a set-out method that records
// what the road model tells it, for the tests of the model's users.
#include "WYM_SetoutData.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace WymTest {

class AllTablesModelC : public WYM::SetoutModelC {
public:
    AllTablesModelC()
    {
        AddSetoutData(new WYM::SetoutCentrelineDataC());
        AddSetoutData(new WYM::SetoutCoordinateDataC());
        AddSetoutData(new WYM::SetoutStringlineDataC());
        AddSetoutData(new WYM::SetoutLayerDataC());
        AddSetoutData(new WYM::SetoutXSlopeDataC());
        AddSetoutData(new WYM::SetoutSlopeDataC());
        AddSetoutData(new WYM::SetoutBullseyeDataC());
        AddSetoutData(new WYM::SetoutErrorDataC());
        AddSetoutData(new WYM::Setout2ndDtmDataC());
        AddSetoutData(new WYM::SetoutManDtmDataC());
        AddSetoutData(new WYM::SetoutDtmDataC());
        AddSetoutData(new WYM::SetoutCrownDataC());
    }
    // Both store calls answer false, so a caller takes its path for a result that was not stored.
    bool StorePointResult(const ODM::DbPointResultRefC&) override { return false; }
    bool StoreApplSettings() override { return false; }
};

class ProbeMethodC : public WYM::SetoutMethodI {
public:
    // Without an info page or extras menu configuration of the test's, plain ones.
    explicit ProbeMethodC(long setoutType, WYM::InfoPageConfigC* infoPage = nullptr, WYM::MenuConfigC* extras = nullptr)
        : SetoutMethodI(infoPage != nullptr ? infoPage : new WYM::InfoPageConfigC(setoutType, 171),
                        extras != nullptr ? extras : new WYM::MenuConfigC())
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
        // cannot use it.
        EXPECT_TRUE(SetModel(new AllTablesModelC()));
    }
    long CalculateLevel(WYM::DoubleC*) override { return 0; }
    long SetDefCoordsToDefChainage() override
    {
        ++defCoordsCalls;
        return defCoordsResult;
    }
    // Keeps the event number only; the parameter is dropped.
    void OnRoadModelChanged(unsigned short event, unsigned long) override { events.push_back(event); }
    long CutLayer() override { return 0; }
    void CalcSetoutValues() override {}
    void AddPlotLines() override {}
    long Count(unsigned short event) const
    {
        long n = 0;
        for (unsigned short e : events) {
            n += e == event ? 1 : 0;
        }
        return n;
    }

    std::vector<unsigned short> events;
    // Set this before the call under test; until then the answer is 0.
    long defCoordsResult = 0;
    int defCoordsCalls = 0;
};

} // namespace WymTest
