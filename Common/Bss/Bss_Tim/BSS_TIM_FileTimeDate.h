#pragma once
// DOS file time and date: time bits 15-11 hour, 10-5 minute, 4-0 seconds / 2;
// date bits 15-9 year - 1980, 8-5 month, 4-0 day. Always local time.
#include <cstdint>

namespace BSS::TIM {

class YmdhmsC;
class ModJulC;

class FileTimeDateC {
public:
    static constexpr uint16_t YEAR_BASE = 1980;

    FileTimeDateC() = default;
    FileTimeDateC(unsigned short date, unsigned short time) : m_time(time), m_date(date) {}
    FileTimeDateC(const YmdhmsC& time);
    FileTimeDateC(const ModJulC& date);

    uint16_t getTime() const { return m_time; }
    uint16_t getDate() const { return m_date; }

private:
    uint16_t m_time = 0;
    uint16_t m_date = 0;
};

} // namespace BSS::TIM
