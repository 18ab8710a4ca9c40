#pragma once
// The receiver's status controller: the common status controller with the
// receiver's status LEDs.
#include "Csc/CSC_CommonStatusController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Csc/CSC_LedI.h"

namespace BSS::TSK {
class SubjectC;
}
namespace QDV {
class DeviceDataControllerC;
struct QDV_DATA;
} // namespace QDV
namespace QSS::HAL {
class HardwareControllerC;
}

namespace QSC::STA {

class CorvoStatusControllerC;

// Turns position and memory status into LED states. LED 1 shows the
// position (on: position computed, flashing: satellites tracked), LED 2
// the memory (on: more than a quarter free, flashing: less, off: full or
// unknown; its second colour lights when the known memory is full). The
// states drive the hardware LEDs while a hardware controller is connected.
class CorvoLedC : public CSC::LedIC {
public:
    explicit CorvoLedC(CorvoStatusControllerC& status) : m_status(status) {}

    enum LedStateT : unsigned char { LED_OFF = 0, LED_ON = 1, LED_FLASHING = 2 };
    struct LedT {
        LedStateT colour0 = LED_OFF;
        LedStateT colour1 = LED_OFF;
    };

    void setPositionLED(signed char state, signed char trackedL1, signed char trackedL2) override;
    void setMemoryLED(bool sizeKnown, unsigned long available, unsigned long total) override;

    LedT getPositionLed() const { return m_position; }
    LedT getMemoryLed() const { return m_memory; }

private:
    void show(unsigned led, const LedT& states);

    CorvoStatusControllerC& m_status;
    LedT m_position;
    LedT m_memory;
};

class CorvoStatusControllerC : public CSC::CommonStatusControllerC {
public:
    explicit CorvoStatusControllerC(BSS::TSK::CommandTaskC& task);

    // The LED model is active between start and stop.
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    CorvoLedC& getLed() { return m_led; }

    void connect(QSS::HAL::HardwareControllerC& hardware);
    void disconnect(QSS::HAL::HardwareControllerC& hardware);
    // Null while none is connected.
    QSS::HAL::HardwareControllerC* getCorvoHardwareController();

    // The external sensors' store.
    void connect(QDV::DeviceDataControllerC& store);
    void disconnect(QDV::DeviceDataControllerC& store);
    // The store's operations; RC_NA (the subject: null) while no store is
    // connected.
    [[nodiscard]] long getDeviceData(unsigned short key, QDV::QDV_DATA& out);
    [[nodiscard]] long resetDeviceData(unsigned short key);
    [[nodiscard]] long addDataInterface(unsigned short key, unsigned char deviceType);
    [[nodiscard]] long removeDataInterfaceByType(unsigned char deviceType);
    [[nodiscard]] long removeDataInterface(unsigned short key);
    BSS::TSK::SubjectC* getDataDeviceSubject();

private:
    // The store while connected, under the lock.
    QDV::DeviceDataControllerC* getStore();

    BSS::TSK::MutexC m_lock;
    QSS::HAL::HardwareControllerC* m_poHardware = nullptr;
    QDV::DeviceDataControllerC* m_poDeviceData = nullptr;
    CorvoLedC m_led{*this};
};

} // namespace QSC::STA
