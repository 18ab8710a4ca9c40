/*
 * Reads the stored satellite settings, flips their tracking mode and activates them; the menu
 * entry reads the same settings anew whenever its text is asked for.
 */
#include "GBL_ToggleMaxTrack.h"

#include "GBL_ConfigStoredItem.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_SatSettingsConfig.h"

namespace GBL {

namespace {

constexpr unsigned short TOK_TO_NORMAL = 5060;
constexpr unsigned short TOK_TO_MAXIMUM = 5061;

} // namespace

void ToggleMaxTrack()
{
    QCF::SatSettingsConfigC item;
    if (!ReadStoredItem(item, {}, __FILE__, __LINE__, "RC_OK == oSatSettings.get()")) {
        return; // the mode to switch from is unknown
    }
    // Works on the item just read, so the other settings in it are activated as they were.
    item.setTrackingMode(item.getTrackingMode() == QCF::SatSettingsConfigC::TRACKING_MAXIMUM
                             ? QCF::SatSettingsConfigC::TRACKING_NORMAL
                             : QCF::SatSettingsConfigC::TRACKING_MAXIMUM);
    (void)Expect(item.activate(true) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oSatSettings.activate(true)");
}

// A failed read counts as not maximum, so the menu then offers maximum tracking, 5061.
unsigned short ToggleMaxTrackC::GetMenuTok() const
{
    QCF::SatSettingsConfigC item;
    const bool maximum = ReadStoredItem(item, {}, __FILE__, __LINE__, "RC_OK == oSatSettings.get()") &&
                         item.getTrackingMode() == QCF::SatSettingsConfigC::TRACKING_MAXIMUM;
    return maximum ? TOK_TO_NORMAL : TOK_TO_MAXIMUM;
}

} // namespace GBL
