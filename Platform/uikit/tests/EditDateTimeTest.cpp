// Dates and times typed into their inputs: the day, month and year of a
// date (the time of day kept), a time of day within its range.
#include "uikit/GUI_EditTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GUI::EditDateCtrlC;
using GUI::EditTimeCtrlC;

// MJDs from python3: (date(y, m, d) - date(1858, 11, 17)).days
constexpr double MJD_2031_03_04 = 62929.0;
constexpr double MJD_2024_02_29 = 60369.0;
constexpr double MJD_1999_12_31 = 51543.0;
constexpr double A_QUARTER_PAST_TEN = (10.0 * 3600 + 15 * 60) / 86400.0;

TEST(EditDateInput, TypedDatesKeepTheTimeOfDayAndRefuseDaysThatDoNotExist)
{
    struct CaseT {
        const char* typed;
        bool taken;
        double day; // when taken
    };
    const CaseT cases[] = {
        {"29.2.2024", true, MJD_2024_02_29},
        {"31.12.1999", true, MJD_1999_12_31},
        {"4.3.", true, MJD_2031_03_04},   // the year of the value
        {"04.03", true, MJD_2031_03_04},  // likewise
        {"29.2.2031", false, 0},          // not a leap year
        {"31.4.2031", false, 0},
        {"0.3.2031", false, 0},
        {"4.13.2031", false, 0},
        {"4", false, 0},
        {"4..2031", false, 0},
        {"4.3.2031.1", false, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.typed);
        EditDateCtrlC date;
        date.SetValue(MJD_2031_03_04 - 30 + A_QUARTER_PAST_TEN); // 2031-02-02 10:15
        const double held = date.GetValue();
        std::u16string typed;
        for (const char* p = c.typed; *p != '\0'; ++p) {
            typed.push_back(static_cast<char16_t>(*p));
        }
        EXPECT_EQ(date.AcceptText(StringC(typed)), c.taken);
        if (c.taken) {
            EXPECT_DOUBLE_EQ(date.GetValue(), c.day + A_QUARTER_PAST_TEN);
        } else {
            EXPECT_DOUBLE_EQ(date.GetValue(), held);
        }
    }
    EditDateCtrlC shown;
    shown.SetValue(MJD_2031_03_04 + A_QUARTER_PAST_TEN);
    EXPECT_EQ(shown.GetDisplayStr(), StringC(u"04.03.2031"));
    EXPECT_EQ(EditDateCtrlC::Date2String(MJD_2031_03_04, false), StringC(u"04.03."));
}

TEST(EditTimeInput, ASpanOutsideItsRangeIsRefused)
{
    EditTimeCtrlC span;
    span.SetRange(3.0 / 1440.0, 2.0);
    span.SetValue(0.0);
    EXPECT_FALSE(span.AcceptText(StringC(u"0.0259")));
    EXPECT_TRUE(span.AcceptText(StringC(u"0.03")));
    EXPECT_NEAR(span.GetValue(), 3.0 / 1440.0, 1e-12);
    EXPECT_TRUE(span.AcceptText(StringC(u"23.5959")));
    EXPECT_EQ(span.GetDisplayStr(), StringC(u"23:59:59"));
}

} // namespace
