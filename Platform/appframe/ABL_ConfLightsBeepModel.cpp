/*
 * Carries three on/off switches between a record's archive, the members and the toolkit's static
 * settings.
 */
#include "appframe/ABL_ConfLightsBeepModel.h"

#include "Cpi/CPI_Archive.h"
#include "uikit/GUI_Config.h"
#include "uikit/RSC_Beep.h"

namespace ABL {

void ConfLightsBeepModelC::SetDefaults()
{
    m_illumination = true;
    m_touchScreen = true;
    m_beep = true;
}

void ConfLightsBeepModelC::Read(CPI::ArchiveC& archive)
{
    // Must name the members in the order Write stores them, or one switch would load another's
    // value.
    archive >> m_illumination >> m_touchScreen >> m_beep;
}

void ConfLightsBeepModelC::Write(CPI::ArchiveC& archive) const
{
    archive << m_illumination << m_touchScreen << m_beep;
}

void ConfLightsBeepModelC::ApplyToDisplay() const
{
    GUI::SettingsC::SetScreenIlluminationOn(m_illumination);
    GUI::SettingsC::SetTouchScreenOn(m_touchScreen);
    RSC::SetBeepOn(m_beep);
}

} // namespace ABL
