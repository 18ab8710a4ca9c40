/*
 * Carries the units settings between the members, the stored record and the toolkit's static
 * settings. Read and Write have to name the fields in the same order, because a value is
 * recognised only by its place.
 */
#include "appframe/ABL_UnitsFormatsModel.h"

#include "Cpi/CPI_Archive.h"

namespace ABL {

void UnitsFormatsModelC::Read(CPI::ArchiveC& archive)
{
    // Read through a long because Write stores the enum as one.
    long grade = m_grade;
    archive >> m_distance >> m_angle >> grade >> m_time >> m_north >> m_declination;
    m_grade = static_cast<GUI::ConfigC::FormatGradeT>(grade);
}

void UnitsFormatsModelC::Write(CPI::ArchiveC& archive) const
{
    archive << m_distance << m_angle << static_cast<long>(m_grade) << m_time << m_north << m_declination;
}

void UnitsFormatsModelC::ApplyToDisplay() const
{
    GUI::ConfigC::SetUnitDistance(m_distance);
    GUI::ConfigC::SetFormatAngleHoriz(m_angle);
    GUI::ConfigC::SetFormatGrade(m_grade);
    GUI::ConfigC::SetFormatTime(m_time);
    GUI::SettingsC::SetNorthDirectionBase(m_north);
    GUI::ConfigC::SetDeclinationMagnetic(m_declination);
}

void UnitsFormatsModelC::SetDefaults()
{
    // These match the member initialisers in the class.
    m_distance = 0;
    m_angle = 0;
    m_grade = GUI::ConfigC::FG_Percent;
    m_time = 0;
    m_north = 0;
    m_declination = 0.0;
}

} // namespace ABL
