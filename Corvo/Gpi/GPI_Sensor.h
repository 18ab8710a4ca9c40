#pragma once
// The receiver's sensor behind the application interface: activation and
// deactivation of surveys, the user position subject and the positions and
// measurements of the status controller by handle, and the properties of the
// receiver's sensor type. One process-wide implementation, made on the first
// request and ended by its Cleanup.
#include "Cpi/CPI_Sensor.h"

namespace QCF {
class SensorTypePropertiesC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace SDI {
class GPSMeasDataC;
}

namespace GPI {

class SensorTypePropertiesImplC : public API::ImplObjectC {
public:
    SensorTypePropertiesImplC() = default;
    SensorTypePropertiesImplC(const SensorTypePropertiesImplC& other) = default;
    SensorTypePropertiesImplC& operator=(const SensorTypePropertiesImplC& other) = default;

    API::BaseC* GetApiBase() const override;
    void Cleanup() { m_poSensorTypeProperties = nullptr; }

    // A null argument is a broken invariant.
    void connect(QCF::SensorTypePropertiesC* properties);
    // The connected properties; null (after the panic report) when none.
    QCF::SensorTypePropertiesC* properties() const;

private:
    QCF::SensorTypePropertiesC* m_poSensorTypeProperties = nullptr;
};

class SensorTypePropertiesC : public API::HandleT<SensorTypePropertiesC, SensorTypePropertiesImplC> {
public:
    using HandleT::HandleT;

    // False (after the panic report) when no properties are connected.
    bool isL1OnlyReceiver() const;
};

class SensorImplC : public CPI::SensorImplC {
public:
    // The one implementation, made when there is none.
    static SensorImplC* Instance();

    API::BaseC* GetApiBase() const override;

    // Each answers from the system controller; without one the panic report
    // is printed and the call answers false, 0xFFFF or null.
    bool Activate() override;
    void Deactivate() override;
    void* GetMeasSubject() override;
    unsigned short GetMeasHandleLast() override;
    bool GetPosition(unsigned short handle, SDI::PositionC& position) override;
    virtual bool GetMeasurement(unsigned short handle, SDI::GPSMeasDataC& data);

    // Forgets the sensor type properties and ends the implementation.
    void Cleanup() override;

    void setSystemController(QSC::CorvoSystemControllerC* controller) { m_poSystemController = controller; }
    SensorTypePropertiesImplC& getSensorTypeProperties() { return m_oProperties; }

private:
    SensorImplC() = default;
    // The system controller, or null after the panic report.
    QSC::CorvoSystemControllerC* systemController() const;

    QSC::CorvoSystemControllerC* m_poSystemController = nullptr;
    SensorTypePropertiesImplC m_oProperties;
};

class SensorC : public CPI::SensorC {
public:
    using CPI::SensorC::SensorC;

    // The handle of the one implementation, made when there is none.
    static SensorC* Instance();

    bool GetMeasurement(unsigned short handle, SDI::GPSMeasDataC& data);
    SensorTypePropertiesC* GetSensorTypeProperties();

private:
    SensorImplC* impl() const;
};

SensorC* Sensor();

} // namespace GPI
