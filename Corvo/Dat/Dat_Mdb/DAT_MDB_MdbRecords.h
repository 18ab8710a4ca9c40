#pragma once
// What the raw-data writer is given besides the engine's own records: the
// event time of an external event, the equipment and device status of the
// header block, an event input's description and an external sensor's data.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <cstdint>

namespace QDV {
struct QDV_DATA;
}

namespace DAT::MDB {

// Record kinds of a raw-data file.
enum MdbRecordKindT : uint8_t {
    MDB_FILE_HEADER = 101,
    MDB_SURVEY_INFO = 102,
    MDB_EQUIPMENT = 104,
    MDB_DEVICE_STATUS = 105,
    MDB_ANTENNA = 108,
    MDB_ANTENNA_HEIGHT = 109,
    MDB_APPROX_POSITION = 110,
    MDB_REF_STATION = 111,
    MDB_AMB_INIT = 112,
    MDB_POINT = 113,
    MDB_EXT_SENSOR = 114,
    MDB_EPHEMERIS = 115,
    MDB_EVENT_DESCRIPTIONS = 116,
    MDB_OBSERVATION = 120,
    MDB_ALMANAC = 121,
    MDB_IONO_UTC = 122,
    MDB_ALMANAC_PAGE22 = 123,
    MDB_ALMANAC_PAGE24 = 124,
    MDB_TIME_ZONE = 125,
    MDB_CANCELED_POINT = 127,
    MDB_LOGGING_RATES = 128,
    MDB_TIME_TAG = 130,
    MDB_OBS_STATE = 131,
};

// Additional-data kinds of a point record.
enum MdbPointKindT : uint8_t { POINT_STATE_CHANGE = 1, POINT_EXT_EVENT = 2, POINT_AUTO = 4, POINT_NO_POSITION = 5 };

// Time of an external event; only points of kind 2 use it.
struct MdbEventTimeT {
    uint8_t eventKind = 0;
    BSS::TIM::GpsC time;
    double positionTime = 0.0; // seconds of week; negative without a computed position
    uint32_t subMillisecond = 0; // nanoseconds within the millisecond
    uint8_t inputNumber = 0;
};

// Besides the locator fields of the job database's record, a point carries
// a status byte (bit 0: not to be used) and its kind.
struct MdbPointExtraT {
    uint8_t status = 0;
    uint8_t kind = 0;
};

struct MdbEquipmentT {
    struct VersionT {
        uint16_t release = 0;
        uint16_t version = 0;
    };
    VersionT firmware;     // written twice
    VersionT firmwareBoot; // the first element of the version set
    VersionT measurementEngine;
    char16_t instrumentId[5] = {u'0'};
    char equipmentNo[19] = {};
    uint32_t serialNo = 0;
    uint8_t receiverTypeCode = 0;
    uint32_t buildNo = 0;
};

struct MdbDeviceStatusT {
    static constexpr int16_t NO_TEMPERATURE = static_cast<int16_t>(0x8000);
    int8_t battery[4] = {-1, -1, -1, -1}; // power-board batteries 3, 4, 1, 2; -1 (255) unknown
    int8_t backupBattery = -1;
    int16_t temperature = NO_TEMPERATURE;
    uint32_t usedSpace = 0;
    uint32_t freeSpace = 0;
};

struct MdbEventDescriptionT {
    uint8_t input = 0; // 1 or 2
    QSC::EVT::ExtEventDescriptionT description;
};

// One external sensor reading (meteo or tilt device) as the device data
// controller keeps it: presence bytes, values, the device's text and time.
struct MdbExtSensorDataT {
    static constexpr unsigned TEXT_SIZE = 21;
    uint8_t meteoPresent = 0;  // bits 0..3: which meteo values are present
    uint8_t tiltPresent = 0;   // bits 0..3: which tilt values are present
    double meteo[3] = {};      // temperature, pressure, humidity
    double tilt[2] = {};       // the two tilt angles
    char deviceText[TEXT_SIZE] = {};
    BSS::TIM::GpsC time;

    // A sensor's record from the device data store: its temperature,
    // pressure and humidity (bits 0..2), its two tilt angles (bits 0..1),
    // its identification as the device text and its time.
    static MdbExtSensorDataT fromDeviceData(const QDV::QDV_DATA& record);
};

// What the survey log writes into its files' survey information, and where.
struct SurveyInfoDataT {
    char mdbName[256] = "DefaultMdbName";
    char jobName[97] = "DefaultJobName";
    char description[193] = "DefaultUserDiscription";
    char creator[97] = "DefaultNameOfCreator";
    char agency[97] = "DefaultNameOfAgency";
    BSS::HAL::MemDeviceType medium = BSS::HAL::MEM_INTERNAL;
};

// Receiver type code of the equipment and reference-station records from
// the NV-RAM sensor type.
uint8_t receiverTypeCode(unsigned short sensorType);

} // namespace DAT::MDB
