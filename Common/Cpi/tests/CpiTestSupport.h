#pragma once
// The application interface over a test sensor and a configurator whose
// interface controller serves one serial port: a real serial port opened on
// a pseudo-terminal, which is also the terminal's port. Every write to a
// free port is noted.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Cpi/CPI_Sensor.h"
#include "../../Ccf/tests/CcfItemTestSupport.h"

#include "TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace CPI::TEST {

// Registers itself as the one sensor; answers nothing of its own.
class TestSensorImplC : public SensorImplC {
public:
    TestSensorImplC() { m_poSensor = this; }
    bool Activate() override { return true; }
    void Deactivate() override {}
    void* GetMeasSubject() override { return nullptr; }
    unsigned short GetMeasHandleLast() override { return 0xFFFF; }
    bool GetPosition(unsigned short, SDI::PositionC&) override { return false; }
};

class PtyInterfControllerC : public CCF::TEST::TestInterfControllerC {
public:
    static constexpr unsigned char SERIAL_PORT = 2;

    using TestInterfControllerC::TestInterfControllerC;

    BSS::HAL::ExtRS232PortC* getApplDbgWriterPort() override { return terminal ? &port : nullptr; }
    struct WriteT {
        unsigned char port;
        unsigned char kind;
        unsigned char mode;
        unsigned short length;
    };

    long writeToFreePort(unsigned char portNo, unsigned char kind, const unsigned char* data, unsigned short length,
                         unsigned char mode) override
    {
        writes.push_back({portNo, kind, mode, length});
        return portNo == SERIAL_PORT && kind == 0 ? port.write(data, length) : CPI::RC_OK;
    }

    BSS::HAL::ExtRS232PortC port{SERIAL_PORT};
    bool terminal = true;
    std::vector<WriteT> writes;
};

class PtyConfiguratorC : public CCF::TEST::TestConfiguratorC {
public:
    CCF::ITF::CommonInterfControllerC* getCommonInterfaceController() override { return &interfaces; }

    PtyInterfControllerC interfaces{getConfiguratorTask()};
};

class PtyBedT {
public:
    PtyBedT()
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::ExtRS232PortC::setDevicePath(PtyInterfControllerC::SERIAL_PORT, pty.slaveName());
        configurator = std::make_unique<PtyConfiguratorC>();
        EXPECT_EQ(CPI::RC_OK, configurator->interfaces.port.open()) << configurator->interfaces.port.getDeviceError();
        sensor->connect(*configurator);
    }
    ~PtyBedT()
    {
        sensor->disconnect(*configurator);
        sensor->Cleanup();
        configurator.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(PtyInterfControllerC::SERIAL_PORT, "");
    }
    PtyBedT(const PtyBedT&) = delete;
    PtyBedT& operator=(const PtyBedT&) = delete;

    PtyInterfControllerC& interfaces() { return configurator->interfaces; }

    CCF::TEST::TestRootT root;
    // The far end of the cable.
    TestSupport::PtyPair pty;
    TestSensorImplC* sensor = new TestSensorImplC;
    std::unique_ptr<PtyConfiguratorC> configurator;
};

inline std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

} // namespace CPI::TEST
