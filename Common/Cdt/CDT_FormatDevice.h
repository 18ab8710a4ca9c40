#pragma once
// Formats a memory device through the hardware controller's memory-device
// controller and lays its default directories and files out again.
namespace BSS::HAL {
class HardwareControllerC;
}

namespace CDT {

// Memory devices, numbered as the hardware layer's.
enum DeviceType : unsigned char {
    DEVICE_INTERNAL_MEMORY = 0,
    DEVICE_CF_CARD = 1,
    DEVICE_RAM_DISK = 2,
    DEVICE_FLASH = 3,
    DEVICE_NONE = 255,
};

class FormatDeviceC {
public:
    FormatDeviceC() = default;

    void connect(BSS::HAL::HardwareControllerC* hardware) { m_hardware = hardware; }
    // `quick` goes to the memory-device controller; when the format has to
    // wait for a switch-off, `reboot` asks for a reboot, else a shutdown.
    [[nodiscard]] long formatDevice(DeviceType device, bool quick, bool reboot);

private:
    BSS::HAL::HardwareControllerC* m_hardware = nullptr;
};

} // namespace CDT
