#include "uikit/GUI_EditTime.h"

#include "uikit/GUI_Keys.h"

#include <chrono>
#include <cmath>
#include <cstdio>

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
    return MJD_OF_1970 + seconds / SECONDS_PER_DAY;
}

StringC EditTimeCtrlC::Time2String(double mjd, bool withSeconds)
{
    const double day = std::floor(mjd);
    long second = std::lround((mjd - day) * SECONDS_PER_DAY) % SECONDS_PER_DAY;
    const long hours = second / 3600, minutes = second / 60 % 60;
    second %= 60;
    char buffer[96];
    if (ConfigC::GetFormatTime() == 1) {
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
            if (hours > 23) {
                return false;
            }
        }
    }
    if (rest.size() > 4) {
        return false;
    }
    rest.append(4 - rest.size(), u'0');
    const long minutes = (rest[0] - u'0') * 10 + (rest[1] - u'0');
    const long seconds = (rest[2] - u'0') * 10 + (rest[3] - u'0');
    if (minutes > 59 || seconds > 59) {
        return false;
    }
    const double day = m_empty ? std::floor(GetActualTime()) : std::floor(m_value);
    SetValue(day + static_cast<double>(hours * 3600 + minutes * 60 + seconds) / SECONDS_PER_DAY);
    return true;
}

StringC EditDateCtrlC::Date2String(double mjd, bool withYear)
{
    // Civil date from the day count (days since 1970-01-01).
    long long z = static_cast<long long>(std::floor(mjd - MJD_OF_1970)) + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long dayOfMonth = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[96];
    if (withYear) {
        std::snprintf(buffer, sizeof buffer, "%02lld.%02lld.%04lld", dayOfMonth, month, year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld.%02lld.", dayOfMonth, month);
    }
    return ascii(buffer);
}

} // namespace GUI
