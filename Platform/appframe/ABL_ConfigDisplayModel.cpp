/*
 * Carries the display values between a record's archive, the members and the toolkit's static
 * configuration.
 */
#include "appframe/ABL_ConfigDisplayModel.h"

#include "Cpi/CPI_Archive.h"
#include "uikit/GUI_Config.h"

namespace ABL {

// These repeat the member initialisers in the header; change both together.
void ConfigDisplayModelC::SetDefaults()
{
    m_decimalsDistance = 3;
    m_decimalsAngle = 4;
    m_gridOrder = 0;
    m_updateRate = 1000;
}

void ConfigDisplayModelC::Read(CPI::ArchiveC& archive)
{
    // Order and member types must match Write: three longs, then the short.
    archive >> m_decimalsDistance >> m_decimalsAngle >> m_gridOrder >> m_updateRate;
}

void ConfigDisplayModelC::Write(CPI::ArchiveC& archive) const
{
    archive << m_decimalsDistance << m_decimalsAngle << m_gridOrder << m_updateRate;
}

void ConfigDisplayModelC::ApplyToDisplay() const
{
    GUI::ConfigC::SetDecimalPlacesDistance(m_decimalsDistance);
    GUI::ConfigC::SetDecimalPlacesAngle(m_decimalsAngle);
    GUI::ConfigC::SetFormatGrid(m_gridOrder);
}

} // namespace ABL
