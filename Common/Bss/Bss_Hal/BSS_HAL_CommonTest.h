/*
 * Declares a self-test component that reaches memory devices through a hardware controller it does
 * not own. connect has to come before the memory tests, which otherwise answer RC_NA.
 */
#pragma once
// The hardware self-test: size and write/read-back test of a memory device
// and the card interface's register test.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace BSS::HAL {

class HardwareControllerC;

enum CFCARD_TESTMODE : int32_t {};

class CommonTestC : public BSS::TSK::SysComponentContainerC {
public:
    // In bytes; the test file takes 131136 of them.
    static constexpr unsigned long MIN_TEST_SPACE = 300000;

    CommonTestC();
    ~CommonTestC() override;

    // Null before the first construction and after the registered object is gone.
    static CommonTestC* getInstance() { return c_poInstance; }
    void connect(HardwareControllerC& hwController);
    HardwareControllerC* getHwController() const { return m_hwController; }

    [[nodiscard]] long checkMemoryDevice(MemDeviceType device, unsigned long expectedMB);
    [[nodiscard]] long testMemoryDevice(MemDeviceType device);
    [[nodiscard]] long testSycard(MemDeviceType device, unsigned short& errorCode);
    [[nodiscard]] long testCFCard(CFCARD_TESTMODE mode);

private:
    MemDeviceControllerC* devices() const;

    // Borrowed, so the controller must outlive the tests.
    HardwareControllerC* m_hwController = nullptr;
    static CommonTestC* c_poInstance;
};

} // namespace BSS::HAL
