#pragma once
// The model of the units page: the distance unit, the formats of horizontal
// angles, grades and times the screens show, the north bearings refer to
// (the declination selector: 0 grid, 1 magnetic) and the magnetic
// declination (radians, east positive), kept as a record of the framework in
// a configuration set. Values are the toolkit's (GUI_Config.h).
//
// Decisions of this stand-in:
// - The record (ABL_FrameworkRecordModel.h): key RECORD_KEY, version
//   RECORD_VERSION, holding distance unit, angle format, grade format, time
//   format and declination selector as longs, then the declination as a
//   double, in this order.
// - The defaults: metre, gon, percent, 24-hour clock, grid north, no
//   declination.
#include "appframe/ABL_FrameworkRecordModel.h"
#include "uikit/GUI_Config.h"

namespace ABL {

class UnitsFormatsModelC : public FrameworkRecordModelC {
public:
    static constexpr unsigned long RECORD_KEY = 1;
    static constexpr unsigned long RECORD_VERSION = 1;

    explicit UnitsFormatsModelC(const CCF::ConfigSetProxyPtrT& proxy = {})
        : FrameworkRecordModelC(RECORD_KEY, RECORD_VERSION, proxy)
    {
    }

    long GetUnitDistance() const { return m_distance; }
    void SetUnitDistance(long unit) { m_distance = unit; }
    long GetFormatAngleHoriz() const { return m_angle; }
    void SetFormatAngleHoriz(long format) { m_angle = format; }
    GUI::ConfigC::FormatGradeT GetFormatGrade() const { return m_grade; }
    void SetFormatGrade(GUI::ConfigC::FormatGradeT format) { m_grade = format; }
    long GetFormatTime() const { return m_time; }
    void SetFormatTime(long format) { m_time = format; }
    long GetDeclinationSelector() const { return m_north; }
    void SetDeclinationSelector(long north) { m_north = north; }
    double GetDeclination() const { return m_declination; }
    void SetDeclination(double radians) { m_declination = radians; }

    void ApplyToDisplay() const override;

protected:
    void SetDefaults() override;
    void Read(CPI::ArchiveC& archive) override;
    void Write(CPI::ArchiveC& archive) const override;

private:

    long m_distance = 0;
    long m_angle = 0;
    GUI::ConfigC::FormatGradeT m_grade = GUI::ConfigC::FG_Percent;
    long m_time = 0;
    long m_north = 0;
    double m_declination = 0.0;
};

} // namespace ABL
