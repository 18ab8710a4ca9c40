#pragma once
// Time and date inputs, and the formatters of time stamps.
//
// Decisions of this toolkit:
// - Times are Modified Julian Dates in days with a fraction, in UTC;
//   GetActualTime reads the computer's clock.
// - Time2String(mjd, withSeconds) gives "HH:MM:SS" (or "HH:MM") with the
//   24-hour format, "hh:mm:ss am" with the 12-hour one (ConfigC).
//   Date2String(mjd, withYear) gives "DD.MM.YYYY" (or "DD.MM.").
// - A time is typed as hours, a point, then minutes and seconds
//   ("7.3005" is 07:30:05); the date of the value stays. A range (days,
//   SetRange) refuses a typed time outside it; a time used as a span keeps
//   whole days in its value.
// - A date is typed as day, month and year with points ("17.12.2026"); a
//   date without its year ("17.12.") keeps the year of the value. The time
//   of day of the value stays.
#include "uikit/GUI_EditCtrl.h"

namespace GUI {

class EditTimeCtrlC : public EditCtrlC {
public:
    static double GetActualTime();
    static StringC Time2String(double mjd, bool withSeconds = true);

    void SetValue(double mjd);
    double GetValue() const { return m_value; }
    void SetRange(double minimum, double maximum);

    StringC GetDisplayStr() const override;
    bool IsEmpty() const override { return m_empty; }
    void SetEmpty() override { m_empty = true; }
    bool IsTypingKey(char16_t key) const override;
    [[nodiscard]] bool AcceptText(const StringC& text) override;

private:
    double m_value = 0.0;
    bool m_empty = true;
    double m_min = -1.0e300;
    double m_max = 1.0e300;
};

class EditDateCtrlC : public EditCtrlC {
public:
    static StringC Date2String(double mjd, bool withYear = true);

    void SetValue(double mjd);
    double GetValue() const { return m_value; }

    StringC GetDisplayStr() const override;
    bool IsEmpty() const override { return m_empty; }
    void SetEmpty() override { m_empty = true; }
    bool IsTypingKey(char16_t key) const override;
    [[nodiscard]] bool AcceptText(const StringC& text) override;

private:
    double m_value = 0.0;
    bool m_empty = true;
};

} // namespace GUI
