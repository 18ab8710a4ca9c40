#pragma once
// The production cycle test's progress, kept across power cycles in the
// state file "CycleTst.ses" in the RAM disk's "Data" directory (4640 bytes,
// written whole, little-endian).
#include <array>
#include <cstdint>
#include <string>

namespace TST::SEN {

struct CycleTestStateC {
    static constexpr size_t SIZE = 4640;
    static constexpr int MIN_TEMPERATURE = -75;
    static constexpr int MAX_TEMPERATURE = 75;
    static constexpr size_t TEMPERATURES = MAX_TEMPERATURE - MIN_TEMPERATURE + 1;
    static constexpr size_t MAX_CYCLE_ENTRIES = 1000;

    struct TemperatureEntryT {
        uint16_t minutes = 0;
        uint16_t cycles = 0;
    };
    struct CycleEntryT {
        uint8_t used = 0;
        uint8_t passed = 0;
        int16_t temperature = 0; // at the cycle's start
    };

    double testStart = 0.0;      // modified Julian date, local time
    double lastCycleEvent = 0.0; // start or stop of the last cycle
    bool testFailed = false;
    bool someCycleFailed = false;
    uint32_t cyclesExecuted = 0;
    std::array<TemperatureEntryT, TEMPERATURES> temperatures{};
    std::array<CycleEntryT, MAX_CYCLE_ENTRIES> cycles{};
    uint16_t totalTestTime = 0; // minutes
    uint16_t numberOfCycles = 0;
    uint8_t firstOnTime = 0; // minutes
    uint8_t onTime = 0;
    uint8_t offTime = 0;
    uint32_t logDevice = 0;

    TemperatureEntryT& temperature(int celsius) { return temperatures[static_cast<size_t>(celsius - MIN_TEMPERATURE)]; }
    void clearStatistics();

    static std::string getFilePath();
    // RC_OK; RC_NA without a file, RC_NOTOK for a file that cannot be read whole.
    long read();
    // RC_NOTOK when the file cannot be written.
    long write() const;
};

} // namespace TST::SEN
