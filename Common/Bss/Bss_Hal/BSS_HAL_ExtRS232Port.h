#pragma once
// A port on a host serial device with its line settings. The port numbers'
// device names ("\\.\COM%d") are mapped to host device paths by a setting
// (setDevicePath); any other name is used as a host path as it stands.
#include "Bss/Bss_Hal/BSS_HAL_ExtSioPort.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OS {
class SerialDeviceC;
}

namespace BSS::HAL {

class ExtRS232PortC;

// Reads the owner's device and stores the bytes into its reader task's ring.
class Win32FileSioSimC : public SioSimDriverC {
public:
    static constexpr unsigned READ_SIZE = 8192;
    static constexpr long IDLE_WAIT_MS = 10;

    Win32FileSioSimC(unsigned char portNo, unsigned char taskId);
    Win32FileSioSimC(const char* name, unsigned char taskId);

    // A table whose only working entries are callbackInstall and rxTrigger.
    void getDummyExtSioFuncs(sys_sio_ext_drv_funcs* table);
    void setOwner(ExtRS232PortC* owner) { m_owner = owner; }
    // The owner's open device, or null.
    void setHandle(OS::SerialDeviceC* device);

protected:
    void main() override;
    void openClose(int open) override;

private:
    // Under the owner's handle mutex: the bytes waiting, at most READ_SIZE.
    [[nodiscard]] long portRead(unsigned char* buffer);

    ExtRS232PortC* m_owner = nullptr;
    OS::SerialDeviceC* m_device = nullptr;
    std::atomic<bool> m_inOpenClose{false};
};

class ExtRS232PortC : public ExtSioPortC {
public:
    enum GPIO_MODE : int32_t {};
    static constexpr unsigned char SERVER_TASK_ID = 13;
    static constexpr long WRITE_WAIT_MS = 500;

    // Device "\\.\COM%d" of `portNo`, read by the task of id 13.
    explicit ExtRS232PortC(unsigned char portNo);
    ExtRS232PortC(const char* name, unsigned char taskId);
    ~ExtRS232PortC() override;

    // The host device that the name "\\.\COM%d" of `portNo` stands for
    // (an empty path removes it).
    static void setDevicePath(unsigned char portNo, const std::string& path);
    // The host path of a device name; empty when a port number is not mapped.
    static std::string hostPathOf(const std::string& name);

    [[nodiscard]] long configure(unsigned long baud, unsigned char dataBits, unsigned char parity, unsigned char stopBits);
    [[nodiscard]] long resetOptions();
    [[nodiscard]] long setBaudRate(unsigned long baud);
    [[nodiscard]] long setOptDataBits(unsigned char dataBits);
    [[nodiscard]] long setOptParityEnabled(bool enabled);
    [[nodiscard]] long setOptParityOdd(bool odd);
    [[nodiscard]] long setOptTwoStopBits(bool two);
    [[nodiscard]] long setOptLocal(bool local);
    unsigned long getBaudRate() const { return m_baudRate; }
    // 0 none, 1 odd, 2 even.
    unsigned char getParity() const { return m_parity; }

    [[nodiscard]] long getRS232Validity(bool*) { return RC_PORT_STATE; }
    [[nodiscard]] long getCTS(bool*) { return RC_PORT_STATE; }
    [[nodiscard]] long getGPIO(bool*) { return RC_PORT_STATE; }
    [[nodiscard]] long getGPIOValidity(bool*) { return RC_PORT_STATE; }
    [[nodiscard]] long getPortWakeup(bool*) { return RC_PORT_STATE; }
    [[nodiscard]] long getPowerOut(bool*) { return RC_PORT_STATE; }
    [[nodiscard]] long setRTS(bool) { return RC_PORT_SETTING; }
    [[nodiscard]] long setDTR(bool) { return RC_PORT_SETTING; }
    [[nodiscard]] long setGPIO(bool) { return RC_PORT_SETTING; }
    [[nodiscard]] long setPortWakeup(bool) { return RC_PORT_SETTING; }
    [[nodiscard]] long setPowerOut(bool) { return RC_PORT_SETTING; }
    [[nodiscard]] long configGPIO(GPIO_MODE, bool) { return RC_PORT_SETTING; }

    OS::SerialDeviceC* getHandle() { return m_device.get(); }
    BSS::TSK::MutexC& getHandleMutex() { return m_handleMutex; }
    const std::string& getDeviceName() const { return m_name; }
    // Why the device last failed to open; empty after a successful open.
    std::string getDeviceError();

    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;

protected:
    friend class Win32FileSioSimC;
    [[nodiscard]] long openInternal() override;
    [[nodiscard]] long closeInternal() override;

private:
    void setUp();
    // Closes an open device, stores the setting and reopens it.
    template <class Store>
    [[nodiscard]] long changeSetting(Store store, long failure);
    void closeDevice();

    std::string m_name;
    std::unique_ptr<Win32FileSioSimC> m_driver;
    BSS::TSK::MutexC m_handleMutex;
    std::unique_ptr<OS::SerialDeviceC> m_device;
    std::string m_deviceError;
    unsigned long m_baudRate = 115200;
    unsigned char m_dataBits = 8;
    unsigned char m_parity = 0;
    unsigned char m_stopBits = 0;
    bool m_parityEnabled = false;
    bool m_modemLines = false;
};

} // namespace BSS::HAL
