/*
 * Writes the cycle test's report to a file: single lines, checks with a result mark, and the
 * statistic tables computed from a CycleTestStateC. All text goes through write(), which does
 * nothing while no file is open, so callers may log without checking whether open() succeeded. The
 * file is opened in binary mode, hence the explicit "\r\n" in the texts.
 */
#include "Tst/TST_SEN_CycleTestLog.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

#include <cstdarg>

namespace TST::SEN {

namespace {

constexpr const char* DEGREES = "\xB0"; // the report is 8-bit text
constexpr int COLUMNS = 15;

// The temperature range of column `column` of table `table`: the first
// table runs from -75 (its first column -75 to -70) to 0, the second from
// +1 to +75.
void columnRange(int table, int column, int& from, int& to)
{
    // Column 0 of the first table spans six degrees, the others five: column 1 is -69 to -65 and
    // column 14 is -4 to 0. The second table ends with 71 to 75, so each of the 151 entries falls
    // into exactly one column.
    if (table == 0) {
        from = column == 0 ? -75 : -74 + 5 * column;
        to = -70 + 5 * column;
    } else {
        from = 1 + 5 * column;
        to = 5 + 5 * column;
    }
}

} // namespace

bool CycleTestLogC::open(const std::string& path, bool append)
{
    close();
    // Without a '/' in the path, rfind() gives npos, npos + 1 wraps to 0 and the directory is
    // empty.
    BSS::HAL::PathMapC::makeDirStructure(path.substr(0, path.rfind('/') + 1).c_str());
    m_file = std::fopen(path.c_str(), append ? "ab" : "wb");
    return m_file != nullptr;
}

void CycleTestLogC::close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CycleTestLogC::flush()
{
    if (m_file != nullptr) {
        std::fflush(m_file);
    }
}

void CycleTestLogC::write(const char* format, ...)
{
    if (m_file == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(m_file, format, args);
    va_end(args);
    std::fflush(m_file); // a switch-off may come at any time
}

std::string CycleTestLogC::timePrefix()
{
    BSS::TIM::YmdhmsC now;
    now.setFromLocalTime();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d ", now.hour, now.minute, now.second);
    return text;
}

void CycleTestLogC::check(const std::string& text, bool passed)
{
    std::string line = timePrefix() + text;
    // The time prefix takes 9 characters, so a text of up to 53 stays on one line. A longer one
    // gets a second line of blanks, which keeps the mark in its column.
    if (line.size() > MARK_COLUMN) {
        line += "\r\n";
        line += std::string(MARK_COLUMN, ' ');
    } else {
        line.resize(MARK_COLUMN, ' ');
    }
    write("%s%s", line.c_str(), passed ? "   X\r\n" : "            X\r\n");
}

void CycleTestLogC::statisticTables(const CycleTestStateC& state, const char* rowTitle, bool minutes)
{
    static const char* const HEADINGS[2] = {
        "  Temp.   [%s] -75 -70 -65 -60 -55 -50 -45 -40 -35 -30 -25 -20 -15 -10 -05 +00\r\n",
        "  Temp.   [%s] +00 +05 +10 +15 +20 +25 +30 +35 +40 +45 +50 +55 +60 +65 +70 +75\r\n",
    };
    for (int table = 0; table < 2; ++table) {
        std::string unit = std::string(DEGREES) + "C";
        write(HEADINGS[table], unit.c_str());
        write("  --------------+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+-->\r\n");
        write("%s", rowTitle);
        for (int column = 0; column < COLUMNS; ++column) {
            int from = 0;
            int to = 0;
            columnRange(table, column, from, to);
            int sum = 0;
            for (int t = from; t <= to; ++t) {
                // Entry 0 belongs to -75 degrees, so the index is t + 75.
                const auto& entry = state.temperatures[static_cast<size_t>(t - CycleTestStateC::MIN_TEMPERATURE)];
                sum += minutes ? entry.minutes : entry.cycles;
            }
            // Both forms print four characters, the width of a "+---" column.
            if (sum == 0) {
                write("  0 ");
            } else {
                write(" %3d", sum);
            }
        }
        write(table == 0 ? "\r\n\r\n" : "\r\n");
    }
}

void CycleTestLogC::temperatureStatistic(const CycleTestStateC& state)
{
    write("\r\n\r\nTemperature Statistic\r\n---------------------\r\n  Tested ranges:  ");
    auto minutesAt = [&](int t) {
        return state.temperatures[static_cast<size_t>(t - CycleTestStateC::MIN_TEMPERATURE)].minutes;
    };
    bool anyRange = false;
    for (int t = CycleTestStateC::MIN_TEMPERATURE + 1; t <= CycleTestStateC::MAX_TEMPERATURE; ++t) {
        const bool here = minutesAt(t) != 0;
        const bool below = minutesAt(t - 1) != 0;
        // A range opens where minutes follow a degree without any, and closes one degree after its
        // last. With minutes at 20, 21 and 22, t = 20 writes the start and t = 23 writes 22 as the
        // end.
        if (here && (!below || t == CycleTestStateC::MIN_TEMPERATURE + 1)) {
            write("%+02d%sC to ", t, DEGREES);
            anyRange = true;
        } else if (below && (!here || t == CycleTestStateC::MAX_TEMPERATURE)) {
            write("%+02d%sC\r\n                  ", t - 1, DEGREES);
        }
    }
    if (anyRange) {
        write("\r\n\r\n");
        statisticTables(state, "  Duration[min] ", true);
    } else {
        write("Statistic not available!");
    }
    write("\r\n");
}

} // namespace TST::SEN
