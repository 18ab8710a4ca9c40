/*
 * Builds a sample application log and works out in plain code the sequence of records a walk over
 * it must give. The expected walk sorts each kind by time, merges the four streams, and puts
 * before a measurement the instrument, set-up, calibration and correction that changed since the
 * last one. Its result names items by index + 1, and walkByUniqueId turns those into stored ids
 * for comparison. Item types run from 1 to 8: instrument, set-up, calibration, correction,
 * measurement, point result, free code, feature result.
 */
#include "ODM_ApplicationLogWalk.h"

#include <algorithm>

namespace OdmTest {

ApplicationLogT mixedApplicationLog()
{
    ApplicationLogT log;
    log.instruments = 3;
    log.setupInstruments = {1, 2};
    log.calibrationInstruments = {1, 3};
    log.corrections = 2;
    log.applicationInstrument = 1;
    log.applicationSetup = 1;
    log.measurements = {
        {20.0, 1, 1, 1},  // calibration new, set-up as the application's
        {10.0, 1, 1, 0},  // the first of all: the calibration comes with it
        {30.0, 2, 2, 1},  // calibration and set-up change, instruments 3 then 2
        {30.0, 2, 2, 2},  // only the correction changes
        {50.0, 1, 2, 2},  // the set-up goes back, the calibration stays
        {60.0, 0, 0, 0},  // nothing it needs
    };
    // The third entry belongs to another application but keeps its place in the list, so the
    // result at 60.0 is still item 4.
    log.pointResults = {{10.0}, {35.0}, {25.0, true}, {60.0}};
    log.freeCodes = {{35.0}, {5.0}, {40.0, true}, {50.0}};
    log.featureResults = {{35.0}, {1.0}, {50.0}, {2.0, true}};
    return log;
}

std::vector<WalkItemT> walkByUniqueId(const std::vector<WalkItemT>& items, const StoredLogIdsT& ids)
{
    std::vector<WalkItemT> named;
    for (const auto& [type, index] : items) {
        // Indexes count from 1, so item (6, 2) reads ids[6][1]. An index of 0 or one past the list
        // makes at() throw.
        named.emplace_back(type, ids.at(type).at(index - 1));
    }
    return named;
}

std::string describeWalk(const std::vector<WalkItemT>& items)
{
    std::string text;
    for (const auto& [type, uniqueId] : items) {
        text += std::to_string(type) + ":" + std::to_string(uniqueId) + " ";
    }
    return text;
}

std::vector<WalkItemT> expectedWalk(const ApplicationLogT& log, uint32_t mask)
{
    // Type 1 is bit 0, so mask 0x10 excludes type 5, the measurements.
    const auto excluded = [mask](int type) { return (mask & (1u << (type - 1))) != 0; };
    std::vector<WalkItemT> out;
    // These four hold what was last in force. Starting from the application's own instrument and
    // set-up keeps the first measurement from repeating them.
    int instrument = log.applicationInstrument;
    int setup = log.applicationSetup;
    int calibration = 0;
    int correction = 0;
    if (!excluded(1) && instrument != 0) {
        out.emplace_back(1, instrument);
    }
    if (!excluded(2) && setup != 0) {
        out.emplace_back(2, setup);
    }
    // Each kind's stream: (time, index), in time order.
    std::array<std::vector<std::pair<double, int>>, 4> streams;
    const auto streamOf = [](const auto& items, auto timeOf, auto ownOf) {
        std::vector<std::pair<double, int>> stream;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (ownOf(items[i])) {
                stream.emplace_back(timeOf(items[i]), static_cast<int>(i));
            }
        }
        // The sort must be stable: measurements 3 and 4 are both at 30.0 and have to stay in list
        // order.
        std::stable_sort(stream.begin(), stream.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return stream;
    };
    streams[0] = streamOf(log.measurements, [](const LoggedMeasurementT& m) { return m.time; },
                          [](const LoggedMeasurementT&) { return true; });
    const auto timed = [](const LoggedTimedT& t) { return t.time; };
    const auto own = [](const LoggedTimedT& t) { return !t.otherApplication; };
    streams[1] = streamOf(log.pointResults, timed, own);
    streams[2] = streamOf(log.freeCodes, timed, own);
    streams[3] = streamOf(log.featureResults, timed, own);
    // The loop starts at 1 because measurements must stay even when excluded: they still bring in
    // instruments, set-ups, calibrations and corrections.
    for (int kind = 1; kind < 4; ++kind) {
        if (excluded(5 + kind)) {
            streams[kind].clear();
        }
    }
    std::array<std::size_t, 4> next{};
    for (;;) {
        int chosen = -1;
        for (int kind = 0; kind < 4; ++kind) {
            // The strict comparison leaves a tie with the lower kind: at 35.0 the point result
            // comes first, then the free code, then the feature result.
            if (next[kind] < streams[kind].size()
                && (chosen < 0 || streams[kind][next[kind]].first < streams[chosen][next[chosen]].first)) {
                chosen = kind;
            }
        }
        if (chosen < 0) {
            return out;
        }
        const int index = streams[chosen][next[chosen]++].second;
        if (chosen > 0) {
            out.emplace_back(5 + chosen, index + 1);
            continue;
        }
        const LoggedMeasurementT& m = log.measurements[index];
        // A 0 means the measurement names no calibration, and the one in force stays.
        const bool newCalibration = m.calibration != 0 && m.calibration != calibration;
        if (newCalibration) {
            calibration = m.calibration;
            const int own = log.calibrationInstruments[calibration - 1];
            if (!excluded(1) && own != 0 && own != instrument) {
                instrument = own;
                out.emplace_back(1, instrument);
            }
        }
        // The calibration's instrument was handled first, so measurement 3 gives instrument 3
        // (calibration 2), then instrument 2 and set-up 2.
        if (m.setup != 0 && m.setup != setup) {
            setup = m.setup;
            const int own = log.setupInstruments[setup - 1];
            if (!excluded(1) && own != 0 && own != instrument) {
                instrument = own;
                out.emplace_back(1, instrument);
            }
            if (!excluded(2)) {
                out.emplace_back(2, setup);
            }
        }
        // The calibration was detected first but is listed only after the instruments and the
        // set-up.
        if (newCalibration && !excluded(3)) {
            out.emplace_back(3, calibration);
        }
        if (!excluded(4) && m.correction != 0 && m.correction != correction) {
            correction = m.correction;
            out.emplace_back(4, correction);
        }
        if (!excluded(5)) {
            out.emplace_back(5, index + 1);
        }
    }
}

} // namespace OdmTest
