// Ambiguity slots of a satellite whose phases slip or drop out on one
// frequency: its two slots stay in one group, and a satellite that takes
// a free group starts with clean ambiguities in the float filter.
#include "AmbiguityEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

// One clock, the position, 24 ambiguity slots: state of slot k is 4 + k.
constexpr int FIRST = 4;
constexpr int STATES = FIRST + 24;
constexpr double AMB_INIT_VAR = 1e30;

enum ActionT { RESET_AMBIGUITY_L1, RESET_AMBIGUITY_L2, RELEASE_L1_SLOT };

struct BookkeepingCase {
    const char* name;
    std::vector<ActionT> actions; // on satellite 7 (group 1)
    int16_t group;                // satellite 7's group once both its phases are back
};

class SlotBookkeeping : public ::testing::TestWithParam<BookkeepingCase> {
protected:
    void SetUp() override
    {
        s = e.settings();
        s.m_abUsePhase[1] = 1;
        s.m_lSingleAmbMode = 0;
        s.m_lIonoStates = 0;
        const int8_t codes[2] = {0, 1};
        e.index->Initialise(2, codes);
        ASSERT_EQ(e.storage->Dimension(&f, STATES), 0);
        f.sClocks = 1;
        f.sPositions = 3;
        f.sAmbs = 24;
        POS::CAL::setBlockPointers(&f);
        for (int i = 0; i < STATES; ++i) {
            f.pdInitVar[i] = i >= FIRST ? AMB_INIT_VAR : 1e4;
        }
        correlateEverything();
        // satellites 3, 7 and 9 in groups 0, 1 and 2, observed for a while
        for (int8_t sat : {3, 7, 9}) {
            e.index->GetSlot(sat, 0, 30);
            e.index->GetSlot(sat, 1, 30);
        }
        for (int epoch = 0; epoch < 12; ++epoch) {
            observe({0, 1, 2, 3, 4, 5});
        }
        // satellite 3 is lost: group 0 becomes free
        observe({2, 3, 4, 5});
        ASSERT_EQ(e.checkReset->CheckReset(s, &f), 0);
        ASSERT_EQ(e.index->GetSatGroup(3), -1);
    }

    void observe(std::initializer_list<int16_t> slots)
    {
        uint8_t seen[25];
        for (int16_t k : slots) {
            e.index->MarkObserved(k, 160);
        }
        e.index->EndEpoch(seen);
    }

    // Every state somewhere between its neighbours: what a filter that has
    // worked for a while holds.
    void correlateEverything()
    {
        for (int i = 0; i < STATES; ++i) {
            f.pdState[i] = 2.0;
            f.pdUD[packedIndex(i, i)] = 1.0;
            for (int j = 0; j < i; ++j) {
                f.pdUD[packedIndex(j, i)] = 0.1;
            }
        }
    }

    double covariance(int i, int j)
    {
        double p[POS::CAL::FILTER_MAX_AREA];
        POS::CAL::udToCovariance(f.pdUD, f.sStates, p);
        return p[i <= j ? packedIndex(i, j) : packedIndex(j, i)];
    }

    void expectClean(int state)
    {
        EXPECT_EQ(f.pdState[state], 0.0) << state;
        EXPECT_NEAR(covariance(state, state), AMB_INIT_VAR, AMB_INIT_VAR * 1e-9) << state;
        for (int j = 0; j < STATES; ++j) {
            if (j != state) {
                EXPECT_NEAR(covariance(state, j), 0.0, 1e-6) << state << "," << j;
            }
        }
    }

    // Each slot with a satellite is the one its satellite's map names.
    void expectOneOwnerPerSlot()
    {
        for (int16_t k = 0; k < 24; ++k) {
            const int8_t sat = e.index->GetSat(k);
            if (sat > 0) {
                EXPECT_EQ(e.index->FindSlot(sat, e.index->GetFreq(k), 1), k) << "slot " << k << " sat " << int(sat);
            }
        }
    }

    AmbiguityEngine e;
    // The engine's own filter: the index array resets the states of a
    // group that a satellite takes in this one.
    KalmanFilterT& f = *e.task->GetFilter();
    EngineSettingsT s{};
};

TEST_P(SlotBookkeeping, SatelliteKeepsOneGroupAndANewOneStartsClean)
{
    const BookkeepingCase& c = GetParam();
    for (ActionT action : c.actions) {
        switch (action) {
        case RESET_AMBIGUITY_L1:
            e.update->ResetAmbiguity(7, 0, s, &f);
            break;
        case RESET_AMBIGUITY_L2:
            e.update->ResetAmbiguity(7, 1, s, &f);
            break;
        case RELEASE_L1_SLOT:
            e.index->ResetSlot(2, true);
            break;
        }
    }
    // the filter goes on working with whatever is still mapped
    correlateEverything();
    // a frequency still held is found first, as in the float update
    for (int8_t freq : {int8_t{1}, int8_t{0}}) {
        const int16_t slot = e.index->GetSlot(7, freq, 30);
        EXPECT_EQ(slot, c.group * 2 + freq) << "frequency " << int(freq);
    }
    EXPECT_EQ(e.index->GetSatGroup(7), c.group);
    expectOneOwnerPerSlot();

    // a new satellite takes the lowest free group, clean on both frequencies
    const int16_t l1 = e.index->GetSlot(12, 0, 30);
    ASSERT_GE(l1, 0);
    const int16_t group = e.index->GetSatGroup(12);
    EXPECT_NE(group, c.group);
    EXPECT_EQ(l1, group * 2);
    EXPECT_EQ(e.index->GetSlot(12, 1, 30), group * 2 + 1);
    for (int16_t k : {l1, static_cast<int16_t>(l1 + 1)}) {
        EXPECT_EQ(e.index->GetEpochs(k), 0) << k;
        EXPECT_EQ(e.index->slot(k).lUsedEpochs, 0) << k;
        expectClean(FIRST + k);
    }
    expectOneOwnerPerSlot();
    // the satellites that kept their groups kept their states
    EXPECT_EQ(f.pdState[FIRST + 4], 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotBookkeeping,
    ::testing::Values(BookkeepingCase{"SlipOnL1", {RESET_AMBIGUITY_L1}, 1},
                      BookkeepingCase{"SlipOnL2", {RESET_AMBIGUITY_L2}, 1},
                      // both released: the satellite starts afresh in the lowest free group
                      BookkeepingCase{"SlipOnBoth", {RESET_AMBIGUITY_L1, RESET_AMBIGUITY_L2}, 0},
                      BookkeepingCase{"L1ReturnsWhileL2IsHeld", {RELEASE_L1_SLOT}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlotBookkeeping, FullTableGivesNoSlotAndTakesNothingOver)
{
    for (int8_t sat = 10; sat < 30; ++sat) {
        e.index->GetSlot(sat, 0, 30);
    }
    // groups 0 and 3 to 11 taken by the newcomers: the table is full
    EXPECT_EQ(e.index->GetSlot(31, 0, 30), -2);
    EXPECT_EQ(e.index->GetSlot(31, 1, 30), -2);
    expectOneOwnerPerSlot();
}

} // namespace

// A known point constrains the position exactly (variance 0); a satellite
// taking a free group must not loosen it, nor change what the filter
// holds of the other states.
TEST_F(SlotBookkeeping, NewGroupLeavesAnExactlyKnownPositionExact)
{
    // as the float filter is set up for a known point: fresh, then the
    // position constrained, then code and phase rows of group 0 (left by
    // satellite 3) and of the groups still held
    ASSERT_EQ(POS::CAL::resetFilter(&f), 0);
    for (int axis = 1; axis <= 3; ++axis) {
        ASSERT_GT(POS::CAL::observeState(&f, axis, 0.0, 0.0, 9.0), 0.0) << axis;
    }
    for (int slot : {-1, 0, 2, 3, 4, 5}) {
        std::fill(f.pdRow, f.pdRow + STATES + 1, 0.0);
        f.pdRow[0] = 1.0;
        f.pdRow[1] = 0.3 + 0.1 * slot;
        f.pdRow[2] = -0.5;
        f.pdRow[3] = 0.7;
        if (slot >= 0) {
            f.pdRow[FIRST + slot] = 0.19;
        }
        f.pdRow[STATES] = 2.0 + slot;
        const double variance = slot < 0 ? 4.0 : 1e-4;
        double result = 0.0;
        POS::CAL::updateScalar(&f, &variance, &result, 1e6);
        ASSERT_GT(result, 0.0) << slot;
    }
    std::fill(f.pdRow, f.pdRow + STATES + 1, 0.0);
    double before[POS::CAL::FILTER_MAX_AREA];
    POS::CAL::udToCovariance(f.pdUD, f.sStates, before);
    const int16_t l1 = e.index->GetSlot(12, 0, 30);
    ASSERT_GE(l1, 0);
    ASSERT_EQ(e.index->GetSlot(12, 1, 30), l1 + 1);
    for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_NEAR(covariance(axis, axis), 0.0, 1e-12) << "position axis " << axis;
    }
    for (int j = 0; j < STATES; ++j) {
        for (int i = 0; i <= j; ++i) {
            if (i == FIRST + l1 || i == FIRST + l1 + 1 || j == FIRST + l1 || j == FIRST + l1 + 1) {
                continue;
            }
            const double expected = before[packedIndex(i, j)];
            EXPECT_NEAR(covariance(i, j), expected, std::abs(expected) * 1e-9 + 1e-9) << i << "," << j;
        }
    }
    expectClean(FIRST + l1);
    expectClean(FIRST + l1 + 1);
}
