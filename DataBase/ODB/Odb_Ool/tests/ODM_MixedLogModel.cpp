/*
 * Builds the expected walk in two stages: the entries that pass are split by kind and sorted, then
 * the streams are merged one item at a time. The result comes from the plain entries alone,
 * without calling the object layer, and becomes text for comparison.
 */
#include "ODM_MixedLogModel.h"

#include <algorithm>
#include <array>

namespace OdmTest {

std::string describeLog(const std::vector<LogItemT>& items)
{
    std::string text;
    for (const auto& [kind, uniqueId] : items) {
        text += std::to_string(kind) + ":" + std::to_string(uniqueId) + " ";
    }
    return text;
}

std::vector<LogItemT> expectedLog(const std::vector<LogEntryT>& log, const std::vector<uint32_t>& ids,
                               uint32_t application, bool freeCodesLast, bool descending, bool withDeleted)
{
    // Indexed by kind, so slot 0 stays empty and kinds must lie in 1 to 3.
    std::array<std::vector<std::pair<double, uint32_t>>, 4> streams;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const LogEntryT& entry = log[i];
        if ((application == 0 || entry.application == application) && (withDeleted || !entry.deleted)) {
            streams[entry.kind].emplace_back(entry.time, ids[i]);
        }
    }
    for (auto& stream : streams) {
        std::stable_sort(stream.begin(), stream.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Reversing a stable ascending sort also reverses ties, making the descending walk an
        // exact mirror.
        if (descending) {
            std::reverse(stream.begin(), stream.end());
        }
    }
    // The kinds in the order that wins at equal times, walking ascending.
    std::vector<int32_t> ranks = freeCodesLast ? std::vector<int32_t>{1, 3, 2} : std::vector<int32_t>{2, 1, 3};
    if (descending) {
        std::reverse(ranks.begin(), ranks.end());
    }
    std::vector<LogItemT> out;
    std::array<std::size_t, 4> next{};
    for (;;) {
        int32_t chosen = 0;
        for (int32_t kind : ranks) {
            if (next[kind] >= streams[kind].size()) {
                continue;
            }
            const double time = streams[kind][next[kind]].first;
            // Strict comparison keeps the earlier rank at equal times: free code, point, feature
            // by default, and feature, point, free code when descending.
            if (chosen == 0 || (descending ? time > streams[chosen][next[chosen]].first
                                           : time < streams[chosen][next[chosen]].first)) {
                chosen = kind;
            }
        }
        if (chosen == 0) {
            return out;
        }
        out.emplace_back(chosen, streams[chosen][next[chosen]++].second);
    }
}

} // namespace OdmTest
