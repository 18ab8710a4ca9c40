#pragma once
// An application's log written as plain numbers, and the walk of it that
// the all-records iterator must give, worked out the plain way: the model
// the walk is checked against, whatever storage holds the log.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OdmTest {

// Objects of a log are named by their index in their list (0 none, else
// index + 1).
struct LoggedMeasurementT {
    double time;
    int setup;
    int calibration;
    int correction;
};

struct LoggedTimedT {
    double time;
    bool otherApplication = false;
};

struct ApplicationLogT {
    int instruments = 0;
    std::vector<int> setupInstruments;       // of each set-up
    std::vector<int> calibrationInstruments; // of each calibration
    int corrections = 0;
    int applicationInstrument = 0;
    int applicationSetup = 0;
    std::vector<LoggedMeasurementT> measurements;
    std::vector<LoggedTimedT> pointResults;
    std::vector<LoggedTimedT> freeCodes;
    std::vector<LoggedTimedT> featureResults;
};

using WalkItemT = std::pair<int32_t, uint32_t>;  // item type, unique id or index + 1
// The unique ids of a stored log's objects by item type, in list order.
using StoredLogIdsT = std::array<std::vector<uint32_t>, 9>;

// Three instruments; set-ups 1 (instrument 1) and 2 (instrument 2), the
// application's instrument 1 and set-up 1; calibrations 1 (instrument 1)
// and 2 (instrument 3); two corrections. Measurements share and change
// set-ups, calibrations and corrections; times tie across every pair of
// kinds; another application's items lie in between.
ApplicationLogT mixedApplicationLog();

// The items named by index + 1 named by unique id.
std::vector<WalkItemT> walkByUniqueId(const std::vector<WalkItemT>& items, const StoredLogIdsT& ids);
std::string describeWalk(const std::vector<WalkItemT>& items);

// What the walk under `mask` must give: every kind's items of the
// application in time order (ties in creation order, a negative time as
// any other), merged by time with the kinds' order breaking ties; before
// each measurement what it needs that differs from the last ones, as the
// exclude mask lets through. Items are named by index + 1.
std::vector<WalkItemT> expectedWalk(const ApplicationLogT& log, uint32_t mask);

} // namespace OdmTest
