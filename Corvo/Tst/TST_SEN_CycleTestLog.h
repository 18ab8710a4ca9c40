#pragma once
// The plain-text report of the production cycle test. Lines of a check
// start with the local time and end with a mark under "passed" or "failed"
// of the cycle header.
#include "Tst/TST_SEN_CycleTestState.h"

#include <cstdio>
#include <string>

namespace TST::SEN {

class CycleTestLogC {
public:
    static constexpr size_t MARK_COLUMN = 62;

    CycleTestLogC() = default;
    ~CycleTestLogC() { close(); }
    CycleTestLogC(const CycleTestLogC&) = delete;
    CycleTestLogC& operator=(const CycleTestLogC&) = delete;

    // False when the file cannot be opened ("wb" new, "ab" appending); its
    // directory is made first where it is missing.
    bool open(const std::string& path, bool append);
    void close();
    void flush();
    bool isOpen() const { return m_file != nullptr; }

    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "hh:mm:ss " of the local time.
    static std::string timePrefix();
    // The time prefix, `text` and the result mark.
    void check(const std::string& text, bool passed);

    // The two tables of sums over the temperature entries, five degrees a
    // column: cycle counts or minutes.
    void statisticTables(const CycleTestStateC& state, const char* rowTitle, bool minutes);
    // "Temperature Statistic" with its tested ranges and duration tables.
    void temperatureStatistic(const CycleTestStateC& state);

private:
    std::FILE* m_file = nullptr;
};

} // namespace TST::SEN
