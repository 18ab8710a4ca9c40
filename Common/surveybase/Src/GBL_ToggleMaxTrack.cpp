#include "GBL_ToggleMaxTrack.h"

#include "GBL_Assert.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "appframe/ABL_SystemState.h"

namespace GBL {

namespace {

constexpr unsigned short TOK_TO_NORMAL = 5060;
constexpr unsigned short TOK_TO_MAXIMUM = 5061;

} // namespace

void ToggleMaxTrack()
{
    QCF::SatSettingsConfigC item;
    (void)Expect(item.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oSatSettings.get()");
    item.setTrackingMode(item.getTrackingMode() == QCF::SatSettingsConfigC::TRACKING_MAXIMUM
                             ? QCF::SatSettingsConfigC::TRACKING_NORMAL
                             : QCF::SatSettingsConfigC::TRACKING_MAXIMUM);
    (void)Expect(item.activate(true) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oSatSettings.activate(true)");
}

bool ToggleMaxTrackExecTesterC::CanExecute()
{
    if (ABL::SystemStateC::Instance()->IsMeasurementRunning()) {
        return RefuseWithMessage();
    }
    return ABL::DefaultExecuteTesterC::CanExecute();
}

unsigned short ToggleMaxTrackC::GetMenuTok() const
{
    QCF::SatSettingsConfigC item;
    (void)Expect(item.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oSatSettings.get()");
    return item.getTrackingMode() == QCF::SatSettingsConfigC::TRACKING_MAXIMUM ? TOK_TO_NORMAL : TOK_TO_MAXIMUM;
}

} // namespace GBL
