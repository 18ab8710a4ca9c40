/*
 * Formats and parses times and dates held as Modified Julian Dates, where the whole part is the
 * day and the fraction is the time of day. Text typed into either input goes through AcceptText,
 * which refuses bad text without touching the value and otherwise hands a new stamp to SetValue.
 * The time input replaces the fraction and keeps the day; the date input does the reverse. While
 * an input is empty, GetActualTime supplies the half that was not typed.
 */
#include "uikit/GUI_EditTime.h"

#include "uikit/GUI_Keys.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace GUI {

namespace {

constexpr double MJD_OF_1970 = 40587.0;
constexpr long SECONDS_PER_DAY = 86400;

StringC ascii(const char* text)
{
    std::u16string result;
    for (const char* c = text; *c != '\0'; ++c) {
        result.push_back(static_cast<unsigned char>(*c));
    }
    return StringC(std::move(result));
}

} // namespace

double EditTimeCtrlC::GetActualTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(now).count();
    // The system clock counts from 1970-01-01, so noon of that day, 43200 seconds, gives 40587.5.
    return MJD_OF_1970 + seconds / SECONDS_PER_DAY;
}

StringC EditTimeCtrlC::Time2String(double mjd, bool withSeconds)
{
    const double day = std::floor(mjd);
    // Rounds to the nearest second, since a fraction held in a double may fall just below the
    // exact one. 86399.6 seconds round to 86400, which the remainder turns into 0, so hours stay
    // within 0 to 23.
    long second = std::lround((mjd - day) * SECONDS_PER_DAY) % SECONDS_PER_DAY;
    const long hours = second / 3600, minutes = second / 60 % 60;
    second %= 60;
    char buffer[96];
    if (ConfigC::GetFormatTime() == 1) {
        // Hours 0 and 12 both show as 12: 00:05 becomes 12:05 am and 13:05 becomes 01:05 pm.
        const long twelve = hours % 12 == 0 ? 12 : hours % 12;
        const char* half = hours < 12 ? "am" : "pm";
        if (withSeconds) {
            std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld %s", twelve, minutes, second, half);
        } else {
            std::snprintf(buffer, sizeof buffer, "%02ld:%02ld %s", twelve, minutes, half);
        }
    } else if (withSeconds) {
        std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", hours, minutes, second);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02ld:%02ld", hours, minutes);
    }
    return ascii(buffer);
}

void EditTimeCtrlC::SetValue(double mjd)
{
    m_value = mjd;
    m_empty = false;
    Changed();
}

StringC EditTimeCtrlC::GetDisplayStr() const
{
    return m_empty ? StringC() : Time2String(m_value, true);
}

bool EditTimeCtrlC::IsTypingKey(char16_t key) const
{
    const char16_t c = TypedCharacter(key);
    return (c >= u'0' && c <= u'9') || c == u'.';
}

bool EditTimeCtrlC::AcceptText(const StringC& text)
{
    long hours = 0;
    std::u16string rest;
    bool point = false;
    for (char16_t c : text.View()) {
        if (c == u'.' && !point) {
            point = true;
        } else if (c < u'0' || c > u'9') {
            return false;
        } else if (point) {
            rest.push_back(c);
        } else {
            hours = hours * 10 + (c - u'0');
            // Checking after each digit also keeps a long run of digits from overflowing.
            if (hours > 23) {
                return false;
            }
        }
    }
    if (rest.size() > 4) {
        return false;
    }
    // Missing digits count as zeros on the right, so "7.3" gives "3000" and means 07:30:00, not
    // 07:03:00.
    rest.append(4 - rest.size(), u'0');
    const long minutes = (rest[0] - u'0') * 10 + (rest[1] - u'0');
    const long seconds = (rest[2] - u'0') * 10 + (rest[3] - u'0');
    if (minutes > 59 || seconds > 59) {
        return false;
    }
    const double day = m_empty ? std::floor(GetActualTime()) : std::floor(m_value);
    const double value = day + static_cast<double>(hours * 3600 + minutes * 60 + seconds) / SECONDS_PER_DAY;
    // The limits are compared with the whole stamp, day included, not with the time of day alone.
    if (value < m_min || value > m_max) {
        return false;
    }
    SetValue(value);
    return true;
}

// The limits bind typed text only: AcceptText tests them, while SetValue stores what it gets, and
// a value already held is not tested again.
void EditTimeCtrlC::SetRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

namespace {

struct CivilDateT {
    long long year, month, day;
};

// Civil date of an MJD (days since 1970-01-01 counted from the MJD).
CivilDateT civilDate(double mjd)
{
    // Counts days from 1 March of year 0, so that a leap day comes last in its year. MJD 40587
    // gives 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that year and month
    // index 10, which is 1 January 1970.
    long long z = static_cast<long long>(std::floor(mjd - MJD_OF_1970)) + 719468;
    // Integer division truncates towards zero, so negative counts are shifted first to land in the
    // era below.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long dayOfMonth = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, dayOfMonth};
}

// The MJD of the civil date's midnight.
double dayOf(const CivilDateT& date)
{
    const long long y = date.year - (date.month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = date.month > 2 ? date.month - 3 : date.month + 9;
    const long long doy = (153 * mp + 2) / 5 + date.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return MJD_OF_1970 + static_cast<double>(era * 146097 + doe - 719468);
}

} // namespace

StringC EditDateCtrlC::Date2String(double mjd, bool withYear)
{
    const CivilDateT date = civilDate(mjd);
    char buffer[96];
    if (withYear) {
        std::snprintf(buffer, sizeof buffer, "%02lld.%02lld.%04lld", date.day, date.month, date.year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld.%02lld.", date.day, date.month);
    }
    return ascii(buffer);
}

void EditDateCtrlC::SetValue(double mjd)
{
    m_value = mjd;
    m_empty = false;
    Changed();
}

StringC EditDateCtrlC::GetDisplayStr() const
{
    return m_empty ? StringC() : Date2String(m_value, true);
}

bool EditDateCtrlC::IsTypingKey(char16_t key) const
{
    const char16_t c = TypedCharacter(key);
    return (c >= u'0' && c <= u'9') || c == u'.';
}

bool EditDateCtrlC::AcceptText(const StringC& text)
{
    // Day, month and an optional year, each of 1 to 4 digits.
    const double base = m_empty ? EditTimeCtrlC::GetActualTime() : m_value;
    std::vector<long long> parts{0};
    std::vector<int> digits{0};
    for (char16_t c : text.View()) {
        if (c == u'.') {
            parts.push_back(0);
            digits.push_back(0);
        } else if (c >= u'0' && c <= u'9' && digits.back() < 4) {
            parts.back() = parts.back() * 10 + (c - u'0');
            ++digits.back();
        } else {
            return false;
        }
    }
    if (parts.size() == 3 && digits[2] == 0) {
        parts.pop_back(); // "DD.MM."
        digits.pop_back();
    }
    if (parts.size() < 2 || parts.size() > 3 || digits[0] == 0 || digits[1] == 0) {
        return false;
    }
    // A typed year is taken as it stands, so "26" is the year 26.
    const CivilDateT date{parts.size() == 3 ? parts[2] : civilDate(base).year, parts[1], parts[0]};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
        return false;
    }
    const double day = dayOf(date);
    // dayOf lets a day too many run into the next month: 31 April becomes 1 May, and 1 differs
    // from 31. This also catches 29 February outside leap years.
    if (civilDate(day).day != date.day) {
        return false; // the 31st of a 30-day month
    }
    SetValue(day + (base - std::floor(base)));
    return true;
}

} // namespace GUI
