#pragma once
// The receiver's hardware checks for production tests and remote commands:
// the LED test, the 1-Wire identification of a channel, and the serial and
// I/O line loop tests, which need test hardware this system does not have.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace BSS::HAL {
class HardwareControllerC;
}

namespace QSS::HAL {

class HardwareControllerC;

class CorvoTestC : public BSS::TSK::SysComponentContainerC {
public:
    // One instance: a second one is a broken invariant.
    CorvoTestC();
    ~CorvoTestC() override;
    static CorvoTestC* getInstance() { return c_poInstance; }

    // Null controllers are broken invariants.
    void connect(BSS::HAL::HardwareControllerC* commonHwController);
    void connect(HardwareControllerC* corvoHwController);
    void disconnect();

    // RC_NA when the power board cannot name the device on `channel`;
    // channels 1 to 3 take a battery (low byte of the type 0x26 or 0x23),
    // the others a test box (high byte 0xFE or 0xFD); else RC_NOTOK.
    [[nodiscard]] long checkOneWire(unsigned char channel);
    // No loop-back hardware here: each waits 100 ms when its ports were
    // obtained and fails.
    [[nodiscard]] long serialLoopTest(bool portObtained);
    [[nodiscard]] long ioLineTest(bool firstPortObtained, bool secondPortObtained);
    // Runs every LED colour off, on and flashing in turn (14 s) and gives the
    // LEDs back as they were. RC_NA without a receiver hardware controller.
    [[nodiscard]] long ledTest();

private:
    static CorvoTestC* c_poInstance;
    BSS::HAL::HardwareControllerC* m_commonHw = nullptr;
    HardwareControllerC* m_corvoHw = nullptr;
};

} // namespace QSS::HAL
