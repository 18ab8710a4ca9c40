#pragma once
// The readings of the hidden-point device (a laser distance meter or
// binocular on a serial port) for the screen that shows them. While the
// configuration uses a device, every reading the receiver stores reaches
// the screen on the presentation task: the status line says that device
// data came in, the screen's handler takes what the reading holds, and the
// reading is cleared from the store, so that it is taken once.
//
// A screen takes readings only while it is shown, so that the page over it
// gets them, and only those of the configured port; readings of other
// sensors (meteo, tilt) are left to their own readers, neither taken nor
// cleared.
#include "GBL_HPntConfigModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <functional>

namespace GUI {
class BaseDialogC;
}
namespace QDV {
struct QDV_DATA;
}

namespace GBL {

class HPntDeviceDataC : public OBS::CommandC {
public:
    using HandlerT = std::function<void(const QDV::QDV_DATA&)>;
    static constexpr unsigned short TOK_DEVICE_DATA = 4787;

    // Readings for `screen`, handed to `handler`.
    HPntDeviceDataC(const GUI::BaseDialogC& screen, HandlerT handler);
    ~HPntDeviceDataC() override;
    HPntDeviceDataC(const HPntDeviceDataC&) = delete;
    HPntDeviceDataC& operator=(const HPntDeviceDataC&) = delete;

    // Listens while `config` uses a device (and the receiver runs), else
    // stops listening.
    void Follow(const HiddenPtConfigModelC& config);
    [[nodiscard]] bool IsListening() const { return m_observer.IsAttached(); }

    // The device's distance in metres (it sends 0.1 mm).
    static double Metres(const QDV::QDV_DATA& reading);
    // An azimuth brought into [0, 2π] by one step of ±2π.
    static double OneTurn(double azimuth);

private:
    void OnDeviceData(unsigned short key, unsigned long param);

    const GUI::BaseDialogC& m_screen;
    HandlerT m_handler;
    long m_port = 0; // the device's, while listening
    OBS::ObserverC m_observer;
};

} // namespace GBL
