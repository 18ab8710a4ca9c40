#pragma once
// A point in time as a modified Julian date, for the applications.
#include <cstdint>

namespace CPI {

class ModjulC {
public:
    struct YmdhmsT {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint8_t hour;
        uint8_t minute;
        uint8_t second;
        uint8_t hundredths;
        uint8_t dayOfWeek; // 1 Sunday to 7 Saturday
    };

    void SetFromLocalTime();
    void SetFromUTCTime();
    double GetMjd() const { return m_dMjd; }
    void GetYmdhms(YmdhmsT& time) const;

private:
    double m_dMjd = 0.0;
};

} // namespace CPI
