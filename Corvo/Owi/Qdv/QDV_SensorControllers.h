#pragma once
// The controllers of the external sensors on the receiver's serial ports, as
// the receiver's device proxies drive them, and the maker through which the
// proxies create them. The firmware installs its maker once at start-up;
// until then no sensor controller can be made and every make answers null.
#include "Cdv/Cdv_Com/CDV_COM_CTDeviceBase.h"
#include "Owi/Qdv/QDV_Data.h"

#include <memory>
#include <span>

namespace BSS::BIO {
class ReadConsumerC;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace CDV::COM {
class InBetweenPortC;
}

namespace QDV {

class DeviceDataControllerC;
class ReadingSinkC;

namespace HPT {

// A laser range finder or binocular on a port; the kind selects the
// protocol its output is read with: 0 the distance meter's data words
// (which alone can be asked for a measurement), 1 the binocular's records,
// 2 to 4 text sentences, above 4 none. The processor sits on the port from
// construction to destruction and hands each measurement to the store.
class HiddenPointControllerC : public CDV::COM::RS232ControllerC {
public:
    HiddenPointControllerC(CDV::COM::InBetweenPortC* port, short portNumber, unsigned short kind,
                           DeviceDataControllerC* store);
    ~HiddenPointControllerC() override;

    virtual long getType(unsigned short& kind);
    // Kind 0: asks the device for a measurement and waits up to 500 ms for
    // its acknowledgement (RC_TIME_OUT without one, RC_NOTOK on an error
    // answer); the measurement comes later as data. RC_OK at once for the
    // other kinds.
    [[nodiscard]] virtual long initMeasurement();

private:
    CDV::COM::InBetweenPortC* m_port;
    unsigned short m_kind;
    std::unique_ptr<BSS::BIO::ReadConsumerC> m_processor;
};

} // namespace HPT

// What reads a sensor's output on its port and where the readings go.
class SensorProcC {
public:
    virtual ~SensorProcC() = default;
    virtual BSS::BIO::ReadConsumerC& getReadConsumer() = 0;
    virtual ReadingSinkC& getSink() = 0;
};

// Asks a sensor its serial number: takes lines from the port until one
// holds the answer.
class SerialNoCatcherC;

// A meteo or tilt sensor, polled at an interval on its own control task.
// What the two kinds send and how they answer is their protocol.
class SensorControllerC : public CDV::COM::CTDeviceBaseC {
public:
    static constexpr long SERIAL_NO_TIMEOUT_MS = 700;
    static constexpr unsigned short SERIAL_NO_SIZE = 48;

    // What the controller sends: the set-up commands in order, the poll and
    // the serial-number query, and the catcher of the query's answer.
    struct ProtocolT {
        std::span<const char* const> setUp;
        const char* poll;
        const char* serialQuery;
        std::unique_ptr<SerialNoCatcherC> (*makeCatcher)();
    };


    ~SensorControllerC() override;

    // Sends the set-up commands, then starts the control task.
    void start(BSS::TSK::StartModeT mode) override;
    // Asks the sensor and waits up to 700 ms: RC_OK with at most
    // min(size, 48) - 1 characters and the terminator; the write's error or
    // RC_TIME_OUT with the buffer untouched.
    virtual long getSerialNo(char* buffer, unsigned short size);
    // The latest reading; false before the first.
    virtual bool getLastData(QDV_DATA& data);
    // A rate other than 0xFFFFFFFF sends the set-up commands again; the rate
    // (ms) becomes the polling interval (0xFFFFFFFF: no polling).
    virtual void setRate(unsigned long rate);
    // Polls the sensor (on the control task).
    void handleCommandQueueTimeout() override;

protected:
    // The processor is attached to the port (when there is one) until the
    // controller goes; polling is off until a rate is set.
    SensorControllerC(CDV::COM::InBetweenPortC* port, short portNumber, const ProtocolT& protocol,
                      std::unique_ptr<SensorProcC> processor);

private:
    long send(const char* command);
    void sendSetUp();

    CDV::COM::InBetweenPortC* m_port;
    const ProtocolT& m_protocol;
    std::unique_ptr<SensorProcC> m_processor;
};

namespace MET {

class MeteoControllerC : public SensorControllerC {
protected:
    using SensorControllerC::SensorControllerC;
};

// A MET3 sensor: pressure, temperature and humidity.
class Met3ControllerC : public MeteoControllerC {
public:
    Met3ControllerC(CDV::COM::InBetweenPortC* port, short portNumber, DeviceDataControllerC* store);
};

} // namespace MET

namespace TLT {

class TiltControllerC : public SensorControllerC {
protected:
    // Both tilt sensors speak one protocol; `deviceType` tells them apart.
    TiltControllerC(CDV::COM::InBetweenPortC* port, short portNumber, unsigned short deviceType,
                    DeviceDataControllerC* store);
};

class MD900TControllerC : public TiltControllerC {
public:
    static constexpr unsigned short DEVICE_TYPE = 1016;
    MD900TControllerC(CDV::COM::InBetweenPortC* port, short portNumber, DeviceDataControllerC* store)
        : TiltControllerC(port, portNumber, DEVICE_TYPE, store)
    {
    }
};

class DMCSXControllerC : public TiltControllerC {
public:
    static constexpr unsigned short DEVICE_TYPE = 1017;
    DMCSXControllerC(CDV::COM::InBetweenPortC* port, short portNumber, DeviceDataControllerC* store)
        : TiltControllerC(port, portNumber, DEVICE_TYPE, store)
    {
    }
};

} // namespace TLT

class SensorControllerMakerI {
public:
    // The maker in use (null for none); not owned.
    static void install(SensorControllerMakerI* maker);
    static SensorControllerMakerI* get();

    // `deviceData` is the interface controller's device data controller,
    // where the readings go when it is the external sensors' store (may be
    // null).
    virtual HPT::HiddenPointControllerC* makeHiddenPoint(CDV::COM::InBetweenPortC* port, short portNumber,
                                                         unsigned short kind,
                                                         CDV::DeviceDataControllerC* deviceData) = 0;
    virtual MET::Met3ControllerC* makeMet3(CDV::COM::InBetweenPortC* port, short portNumber,
                                           CDV::DeviceDataControllerC* deviceData) = 0;
    virtual TLT::MD900TControllerC* makeMD900T(CDV::COM::InBetweenPortC* port, short portNumber,
                                               CDV::DeviceDataControllerC* deviceData) = 0;
    virtual TLT::DMCSXControllerC* makeDMCSX(CDV::COM::InBetweenPortC* port, short portNumber,
                                             CDV::DeviceDataControllerC* deviceData) = 0;

protected:
    ~SensorControllerMakerI() = default;
};

// The maker of the running firmware: makes every sensor controller and
// installs itself for its lifetime (unless another maker took the place).
class SystemSensorControllerMakerC final : public SensorControllerMakerI {
public:
    SystemSensorControllerMakerC();
    ~SystemSensorControllerMakerC();
    SystemSensorControllerMakerC(const SystemSensorControllerMakerC&) = delete;
    SystemSensorControllerMakerC& operator=(const SystemSensorControllerMakerC&) = delete;

    HPT::HiddenPointControllerC* makeHiddenPoint(CDV::COM::InBetweenPortC* port, short portNumber,
                                                 unsigned short kind, CDV::DeviceDataControllerC* deviceData) override;
    MET::Met3ControllerC* makeMet3(CDV::COM::InBetweenPortC* port, short portNumber,
                                   CDV::DeviceDataControllerC* deviceData) override;
    TLT::MD900TControllerC* makeMD900T(CDV::COM::InBetweenPortC* port, short portNumber,
                                       CDV::DeviceDataControllerC* deviceData) override;
    TLT::DMCSXControllerC* makeDMCSX(CDV::COM::InBetweenPortC* port, short portNumber,
                                     CDV::DeviceDataControllerC* deviceData) override;
};

} // namespace QDV
