// Processing settings: step tables, masks, receiver types, ionosphere
// set-up and intervals.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/POS_CAL_EngineFile.h"
#include "Pos/Pos_Cal/CProcControl.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how the processing settings follow from the calls that configure them: step tables,
// observation flags, masks, receiver types, ionosphere handling, intervals and a configuration
// file. Each test creates its own engine object, loads the defaults, applies the calls under test
// to the engine's general part and reads the result with getSettings. That result is a snapshot,
// so it has to be fetched again after a further call before anything is compared. The step tables
// are driven by a list of cases that pairs the inputs with the rows expected from them.
struct StepCase {
    int16_t stations;
    uint8_t entries;
    int32_t procMode, velocityMode;
    std::vector<std::vector<double>> steps; // type, A, B, filter mode, kind, interval
};

TEST(ProcControl, ProcessingStepTables)
{
    // Steps of kind 1 come before those of kind 0. An empty list means that no step is built: mode
    // 2 needs a step between stations 0 and 1, which a single station cannot give, and the pair
    // 9/7 yields nothing either.
    const std::vector<StepCase> cases = {
        {2, 2, 5, 3,
         {{8, 0, 1, 1, 1, 0.05},
          {7, 1, 1, 2, 1, 0.05},
          {6, 0, 1, 0, 0, 0.05},
          {4, 0, 1, 0, 0, 0.05},
          {3, 1, 1, 2, 0, 0.05},
          {3, 0, 0, 1, 0, 10.0}}},
        {1, 2, 2, 0, {}},
        {1, 2, 1, 1, {{7, 0, 0, 2, 1, 0.05}, {3, 0, 0, 2, 0, 0.05}}},
        {2, 2, 2, 0, {{4, 0, 1, 0, 0, 0.05}}},
        {2, 2, 9, 7, {}},
    };
    for (const StepCase& c : cases) {
        // A fresh engine for each case, because the reset requests checked at the end belong to
        // the first set-up and would otherwise carry over from the case before.
        const auto engine = std::make_unique<CCalEngine>();
        CProcControl& control = engine->general;
        control.setDefaults(0);
        control.buildProcessingSteps(c.stations, c.entries, c.procMode, c.velocityMode);
        EngineSettingsT s;
        control.getSettings(&s);
        // A wrong count ends the test here, before the loop compares steps that were not built.
        ASSERT_EQ(s.m_sStepCount, static_cast<int16_t>(c.steps.size())) << c.procMode << "/" << c.velocityMode;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const ProcStepT& step = s.m_aSteps[i];
            const std::vector<double>& e = c.steps[i];
            EXPECT_EQ(step.lObsType, e[0]) << i;
            EXPECT_EQ(step.sStationA, e[1]) << i;
            EXPECT_EQ(step.sStationB, e[2]) << i;
            EXPECT_EQ(step.lFilterMode, e[3]) << i;
            EXPECT_EQ(step.lPosKind, e[4]) << i;
            EXPECT_DOUBLE_EQ(step.dOutInterval, e[5]) << i;
        }
        // The first set-up always asks for a position reset.
        EXPECT_TRUE(engine->general.isFlag4());
        // Another station layout than the defaults' resets the position
        // component, which asks for an ambiguity reset.
        EXPECT_EQ(engine->general.isAmbReset(), c.stations != 2 || c.entries != 2);
    }
}

TEST(ProcControl, EntriesClearTheConfiguredFlagsAboveThem)
{
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    // With one entry only index 0 keeps its flags; indices 1 and 2 are cleared for phase, code and
    // Doppler alike.
    control.buildProcessingSteps(2, 1, 2, 0);
    EngineSettingsT s;
    control.getSettings(&s);
    EXPECT_EQ(s.m_abUseCodeAlso[0], 1);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(s.m_abUsePhaseAlso[i], 0);
        EXPECT_EQ(s.m_abUseCodeAlso[i], 0);
        EXPECT_EQ(s.m_abUseDopplerAlso[i], 0);
    }
    // The call above cleared configured flags, so the defaults are loaded again before three
    // entries are tried; then no index lies above them and all three stay set.
    control.setDefaults(0);
    control.buildProcessingSteps(2, 3, 2, 0);
    control.getSettings(&s);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.m_abUseCodeAlso[i], 1);
    }
}

TEST(ProcControl, ElevationMasksByType)
{
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    // Type 0 sets the phase, difference and single masks together. m_dMask5 does not follow: it
    // reads 11.0 after this call and after the one for code differences.
    EXPECT_EQ(control.setElevationMask(0, 5.0), 0);
    EngineSettingsT s;
    control.getSettings(&s);
    EXPECT_EQ(s.m_dMask5, 11.0);
    EXPECT_EQ(s.m_dMaskPhase, 5.0);
    EXPECT_EQ(s.m_dMaskDiff, 5.0);
    EXPECT_EQ(s.m_dMaskSingle, 5.0);
    // An unknown type is refused without side effects, which the fresh snapshot confirms.
    EXPECT_EQ(control.setElevationMask(9, 1.0), PROC_WRONG_PARAMETER);
    control.getSettings(&s);
    EXPECT_EQ(s.m_dMaskPhase, 5.0);
    EXPECT_EQ(control.setElevationMask(OBS_CODE_DIFF_PHASE_COUNTS, 7.0), 0);
    control.getSettings(&s);
    EXPECT_EQ(s.m_dMaskDiff, 7.0);
    EXPECT_EQ(s.m_dMask5, 11.0);
}

TEST(ProcControl, ReceiverTypesCombineAndSelectTheObservations)
{
    struct Case {
        int32_t a, b, combined, mode;
    };
    // In these pairs the combined type is one of the two given, but neither simply the smaller nor
    // the first: (10, 3) gives 10, (2, 3) gives 2 and (0, 7) gives 7. The mode is then looked up
    // from the combined type, not from either receiver.
    for (const Case& c : {Case{10, 3, 10, 7}, Case{0, 7, 7, 7}, Case{0, 8, 0, 9}, Case{5, 6, 5, 9}, Case{2, 3, 2, 2},
                          Case{8, 9, 8, 8}, Case{1, 0, 1, 4}}) {
        EXPECT_EQ(CProcControl::combineReceiverTypes(c.a, c.b), c.combined) << c.a << "," << c.b;
        EXPECT_EQ(CProcControl::receiverMode(c.combined), c.mode) << c.a << "," << c.b;
    }
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    EngineSettingsT s;
    control.getSettings(&s);
    // Defaults before any receiver is set, as a base for the changes below; the code variance at
    // index 0 later falls from 6 to 3.
    EXPECT_EQ(s.m_adCodeVar[0], 6.0);
    EXPECT_EQ(s.m_sSearchCount, 2);
    EXPECT_EQ(s.m_dKinInterval, 2.0);
    EXPECT_EQ(s.m_asMinCodeDiffSats[0], 3);
    EXPECT_EQ(s.m_asMinCodeDiffSats[1], 0);
    EXPECT_EQ(s.m_usMinPhaseSatsFixed[0], 4);
    EXPECT_EQ(s.m_asMinPhaseSats[1], 5);

    // Types 10 and 3 combine to 10, which is mode 7. Phase is then off at all three indices, while
    // code stays on at index 0 and is off at index 1.
    EXPECT_EQ(control.setReceiverType(0, 10, 0), 0);
    EXPECT_EQ(control.setReceiverType(1, 3, 0), 0);
    control.getSettings(&s);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.m_abUsePhase[i], 0) << i;
    }
    EXPECT_EQ(s.m_abUseCode[1], 0);
    EXPECT_EQ(s.m_abUseCode[0], 1);
    EXPECT_EQ(s.m_lAfterFixMode, 2);
    // Stations 0 and 1 are accepted above; index 2 is refused.
    EXPECT_EQ(control.setReceiverType(2, 1, 0), PROC_WRONG_PARAMETER);

    // Both precise receivers: 3, 6, 3 m^2 unless the file gave variances.
    ASSERT_EQ(control.setReceiverType(0, 7, 0), 0);
    ASSERT_EQ(control.setReceiverType(1, 19, 0), 0);
    control.getSettings(&s);
    EXPECT_EQ(s.m_adCodeVar[0], 3.0);
    EXPECT_EQ(s.m_adCodeVar[1], 6.0);
    EXPECT_EQ(s.m_adCodeVar[2], 3.0);
}

TEST(ProcControl, IonosphereByBaselineLengthIsStrict)
{
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    // At 15 km ionosphere states are in use; at 1 km, further down, their number falls to 0 while
    // the initial variance stays at 1e-4.
    control.setBaselineLength(15000.0);
    EngineSettingsT s;
    control.getSettings(&s);
    EXPECT_EQ(s.m_dIonoInitVar, 1e-4);
    EXPECT_EQ(s.m_dIonoEpochVar, 0.0);
    EXPECT_EQ(s.m_dRestartAlpha, 0.0005);
    EXPECT_EQ(s.m_lIonoStates, 2);
    EXPECT_EQ(s.m_sFloatTimeLimit, 120);

    control.setBaselineLength(1000.0);
    control.getSettings(&s);
    EXPECT_EQ(s.m_lIonoStates, 0);
    EXPECT_EQ(s.m_dMinAlpha, 1e-4);
    EXPECT_EQ(s.m_dIonoInitVar, 1e-4);

    // Choosing the mode raises the initial variance from 1e-4 to 4e-4 even on the short baseline.
    control.setIonoMode(2);
    control.getSettings(&s);
    EXPECT_EQ(s.m_lIonoEstimation, 2);
    EXPECT_EQ(s.m_dIonoInitVar, 4e-4);
    // The longer baseline brings the two states back but must not undo the variance that came with
    // the mode.
    control.setBaselineLength(90000.0);
    control.getSettings(&s);
    EXPECT_EQ(s.m_lIonoStates, 2);
    EXPECT_EQ(s.m_dIonoInitVar, 4e-4);
}

TEST(ProcControl, IntervalsRaisedOnlyWhenAsked)
{
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    control.setIntervals(1.0, false);
    // With true an interval can only grow: 1 becomes 20 here, and the later 5 leaves it at 20.
    // With false the value is taken as given, so the last call brings it down to 5.
    control.setIntervals(20.0, true);
    EngineSettingsT s;
    control.getSettings(&s);
    EXPECT_EQ(s.m_dUpdateRate, 20.0);
    control.setIntervals(5.0, true);
    control.getSettings(&s);
    EXPECT_EQ(s.m_dStaticInterval, 20.0);
    control.setIntervals(5.0, false);
    control.getSettings(&s);
    EXPECT_EQ(s.m_dKinInterval, 5.0);
}

TEST(ProcControl, DebugConfigurationFileOverridesTheDefaults)
{
    const TestSupport::TempDir card("proc_control");
    std::filesystem::create_directories(card / "DBG/NSW");
    // The card path is set for the whole process, not for this engine, so it is put back at the
    // end of the test. The checks in between do not abort, so that line is reached even when one
    // fails.
    BSS::HAL::PathMapC::setCFCardPath(card.slashed().c_str());
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    // The directory exists but the file does not yet, which gives 10 instead of 0.
    EXPECT_EQ(control.readConfigFile(POS::CAL::ENGINE_CONFIG_NAME), 10);
    // The unnamed stream closes at the end of the statement, so the text is in the file before it
    // is read. The later write replaces the content instead of adding to it.
    std::ofstream(card / "DBG/RIZ_UZIV.DEF") << "tropospheric modelling : saastamoinen\n";
    EXPECT_EQ(control.readConfigFile(POS::CAL::ENGINE_CONFIG_NAME), 0);
    EngineSettingsT s;
    control.getSettings(&s);
    EXPECT_EQ(s.m_meteo.lModel, 2);
    // A name without a supported model leaves the model in use.
    std::ofstream(card / "DBG/RIZ_UZIV.DEF") << "tropospheric modelling : xyz\n";
    // The result is 0 here too, so the return code does not tell an unknown model from a supported
    // one; only the unchanged setting does.
    EXPECT_EQ(control.readConfigFile(POS::CAL::ENGINE_CONFIG_NAME), 0);
    control.getSettings(&s);
    EXPECT_EQ(s.m_meteo.lModel, 2);
    BSS::HAL::PathMapC::setCFCardPath(nullptr);
}

} // namespace
