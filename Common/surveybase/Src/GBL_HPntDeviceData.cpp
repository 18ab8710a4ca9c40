/*
 * Passes readings of the configured hidden-point device to a screen's handler. Follow attaches to
 * or detaches from the receiver's data subject according to the configuration, so it has to be
 * called again when the settings change. Each notification is checked against screen, port and
 * kind before the handler runs.
 */
#include "GBL_HPntDeviceData.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"

#include <numbers>
#include <utility>

namespace GBL {

namespace {

constexpr double METRES_PER_UNIT = 0.0001;
constexpr double FULL_TURN = 2.0 * std::numbers::pi;

} // namespace

HPntDeviceDataC::HPntDeviceDataC(const GUI::BaseDialogC& screen, HandlerT handler)
    : m_screen(screen), m_handler(std::move(handler)), m_observer(&HPntDeviceDataC::OnDeviceData, this)
{
}

HPntDeviceDataC::~HPntDeviceDataC()
{
    m_observer.Detach();
}

void HPntDeviceDataC::Follow(const HiddenPtConfigModelC& config)
{
    QSC::STA::CorvoStatusControllerC* status = config.IsUseDevice() ? CorvoStatusController() : nullptr;
    if (status == nullptr) {
        m_observer.Detach();
        return;
    }
    // Stored before attaching, so that the first notification is already compared with the right
    // port.
    m_port = config.GetPort();
    m_observer.AttachHandle(status->getDataDeviceSubject()); // null while no store is connected: detached
}

double HPntDeviceDataC::Metres(const QDV::QDV_DATA& reading)
{
    // A raw distance of 12345 gives 1.2345 m.
    return reading.distance * METRES_PER_UNIT;
}

double HPntDeviceDataC::OneTurn(double azimuth)
{
    // One step is enough for input less than a turn outside the range: -0.5 becomes about 5.78,
    // while 13.0 would still be about 6.72.
    if (azimuth < 0.0) {
        return azimuth + FULL_TURN;
    }
    return azimuth > FULL_TURN ? azimuth - FULL_TURN : azimuth;
}

void HPntDeviceDataC::OnDeviceData(unsigned short key, unsigned long)
{
    QSC::STA::CorvoStatusControllerC* status = CorvoStatusController();
    QDV::QDV_DATA reading;
    // A record cleared after its last reading has no kind until the next.
    if (!m_screen.IsShown() || key != m_port || status == nullptr ||
        status->getDeviceData(key, reading) != CPI::RC_OK ||
        (reading.kind != QDV::QDV_DATA::KIND_HIDDEN_POINT && reading.kind != QDV::QDV_DATA::KIND_NONE)) {
        return; // not this screen's to take
    }
    GUI::DesktopC::Instance()->MessageShow(TOK_DEVICE_DATA);
    // The handler runs before the reset, which clears the stored record.
    m_handler(reading);
    (void)Expect(status->resetDeviceData(key) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == poStatusController->resetDeviceData( usId )");
}

} // namespace GBL
