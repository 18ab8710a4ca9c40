#pragma once
// A job's log written as plain entries, and the walk of it that the mixed
// log must give, worked out the plain way: the model the walk is checked
// against, whatever storage holds the log.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OdmTest {

using LogItemT = std::pair<int32_t, uint32_t>;  // kind (1 point, 2 free code, 3 feature), unique id

// One entry of a log as plain numbers.
struct LogEntryT {
    int32_t kind;
    double time;
    uint32_t application;  // unique id of its creator, 0 none
    bool deleted = false;  // a point deleted from the log
};

std::string describeLog(const std::vector<LogItemT>& items);

// What a walk must give: each kind's entries that pass (its application
// unless 0, points deleted from the log only on request) in time order
// (ties in creation order, a negative time as any other), reversed
// walking descending, merged by time with the kinds' order at equal
// times. `ids` are the entries' unique ids.
std::vector<LogItemT> expectedLog(const std::vector<LogEntryT>& log, const std::vector<uint32_t>& ids,
                                  uint32_t application, bool freeCodesLast, bool descending, bool withDeleted);

} // namespace OdmTest
