#pragma once
// One reading of one external sensor on a serial port (hidden-point device,
// meteo or tilt sensor), copied by value between the sensor controllers, the
// device data store and the applications.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstdint>

namespace QDV {

struct QDV_DATA {
    enum KindT : uint8_t { KIND_NONE = 0, KIND_HIDDEN_POINT = 1, KIND_METEO = 2, KIND_TILT = 3 };

    uint8_t kind = KIND_NONE;
    uint8_t distanceValid = 0;
    uint8_t azimuthValid = 0;
    uint8_t inclinationValid = 0;
    uint8_t pressureValid = 0;
    uint8_t temperatureValid = 0;
    uint8_t humidityValid = 0;
    uint8_t tiltNValid = 0;
    uint8_t tiltEValid = 0;
    uint8_t textValid = 0;
    uint8_t valueValid = 0;
    uint8_t sensorIdValid = 0;
    uint8_t errorCodeValid = 0;
    uint8_t processingFailure = 0;
    int32_t distance = 0; // 0.1 mm
    double azimuth = 0.0;     // radians
    double inclination = 0.0; // radians
    double pressure = 0.0;    // mbar
    double temperature = 0.0; // degrees Celsius
    double humidity = 0.0;    // percent
    double tiltN = 0.0;       // radians
    double tiltE = 0.0;       // radians
    char text[256] = {};
    uint32_t value = 0;
    char sensorId[20] = {};
    uint32_t sensorValue = 0;
    uint32_t errorCode = 0;
    uint16_t key = 0; // the number of the port the device is on
    uint32_t updateCount = 0;
    BSS::TIM::GpsC time;
};

} // namespace QDV
