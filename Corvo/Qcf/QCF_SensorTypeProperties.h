#pragma once
// What the receiver model, named by the sensor type code in the common
// NV-RAM, offers: its name, its real-time inputs and outputs, event ports,
// the receiver type of the position engine, the plug-in family and its
// built-in default configurations. Every query reads the code again.
#include "Ccf/CCF_SensorTypeProperties.h"

namespace QCF {

enum eSensorType : unsigned char {
    SENSOR_TYPE_UNKNOWN = 0,
    SENSOR_TYPE_ALDER = 1,
    SENSOR_TYPE_BIRCH = 2,
    SENSOR_TYPE_CEDAR = 3,
    SENSOR_TYPE_LARCH = 4,
    SENSOR_TYPE_ROWAN = 5,
    SENSOR_TYPE_ROWAN_PRO = 6,
    SENSOR_TYPE_MAPLE = 7,
};

class CorvoConfiguratorC;

class SensorTypePropertiesC : public CCF::SensorTypePropertiesC {
public:
    // Longest model name with its terminator.
    static constexpr unsigned NAME_SIZE = 20;

    // One row of the model table.
    struct ModelT;

    SensorTypePropertiesC();

    bool isProductionSensor() override;
    bool isEthernetAvail() override;
    bool hasSerialNet() override;
    unsigned long getDefConfigId() override;

    bool isL1OnlyReceiver();
    bool isReferenceSensor();
    bool isRTKInEnabled();
    bool isRTKOutEnabled();
    bool isDGPSInEnabled();
    bool isDGPSOutEnabled();
    bool isExternalOscillatorEnabled();
    // Every model of the table drives the measurement engine's pulse output
    // and has event inputs; a code outside the table has neither.
    bool isPPSEnabled();
    bool isEventEnabled();
    bool isRtmeInPanelHidden();
    unsigned char getNumberEventPorts();
    // Writes the model name with its terminator (NAME_SIZE bytes suffice).
    eSensorType getSensorType(char* name);
    eSensorType getSensorType();
    // A code outside the table is reported as a broken invariant.
    bool isValidGpsReceiver();

private:
    friend class CorvoConfiguratorC;
    unsigned char getPOSReceiverType();
    unsigned char getSensorFamily();

    // The row of the current code; the unknown model for a code outside the table.
    const ModelT& model();
};

} // namespace QCF
