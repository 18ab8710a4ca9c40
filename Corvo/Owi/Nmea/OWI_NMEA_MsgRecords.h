#pragma once
// What each NMEA sentence class collects for one sentence, printed by the
// sentence formats (OWI_NMEA_Format.h). Angles in radians, heights in
// metres, times UTC. A dilution of precision or a value without its valid
// flag prints as an empty field.
#include <array>
#include <cstdint>

namespace OWI::NMEA {

struct TimeOfDayT {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t hundredths = 0;
};

struct DateT {
    uint8_t day = 0;
    uint8_t month = 0;
    uint8_t year = 0; // of the century
};

struct GgaRecordT {
    static constexpr uint8_t POSITION = 0x01;
    static constexpr uint8_t SEPARATION = 0x02;
    static constexpr uint8_t QUALITY = 0x04;
    static constexpr uint8_t SATELLITES = 0x08;
    static constexpr uint8_t HDOP = 0x10;
    static constexpr uint8_t STATION = 0x20;
    static constexpr uint8_t AGE = 0x40;

    uint8_t flags = 0;
    TimeOfDayT time;
    double latitude = 0.0;
    double longitude = 0.0;
    uint32_t quality = 0;
    uint8_t satellites = 0;
    double hdop = 0.0;
    double height = 0.0;
    float separation = 0.0f;
    float age = 0.0f; // seconds
    uint16_t stationId = 0;
};

// GGQ and GGK carry latitude and longitude, LLQ and LLK easting and
// northing. The value after the satellites is the three-dimensional
// coordinate quality (GGQ, LLQ) or a dilution of precision (GGK, LLK).
struct SurveyRecordT {
    TimeOfDayT time;
    DateT date;
    double first = 0.0;
    double second = 0.0;
    uint32_t quality = 0;
    uint8_t satellites = 0;
    double dopOrQuality = 0.0;
    bool dopOrQualityValid = false;
    double height = 0.0;
    bool valid = false;
};

struct GllRecordT {
    TimeOfDayT time;
    double latitude = 0.0;
    double longitude = 0.0;
    bool valid = false;
    char mode = 'N';
    char status = 'V';
};

struct GnsRecordT {
    TimeOfDayT time;
    double latitude = 0.0;
    double longitude = 0.0;
    char mode = 'N';
    uint8_t satellites = 0;
    float hdop = 0.0f;
    bool hdopValid = false;
    double height = 0.0;
    float separation = 0.0f;
    bool separationValid = false;
    float age = 0.0f;
    bool ageValid = false;
    uint16_t stationId = 0;
    bool stationValid = false;
};

struct VtgRecordT {
    float trueCourse = 0.0f; // degrees
    float magneticCourse = 0.0f;
    float knots = 0.0f;
    float kmh = 0.0f;
    char mode = 'N';
};

struct ZdaRecordT {
    TimeOfDayT time;
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    bool valid = false;
    bool zoneNotPositive = false; // the time zone's shift is 0 or west of UTC
    uint8_t zoneHours = 0;
    uint8_t zoneMinutes = 0;
};

struct GsaRecordT {
    static constexpr unsigned SATELLITES = 12;

    char mode = 'A';
    uint8_t fix = 1; // dimensions
    std::array<uint16_t, SATELLITES> satellites{};
    uint8_t count = 0;
    // Each one not known is below 0.
    float pdop = -1.0f;
    float hdop = -1.0f;
    float vdop = -1.0f;
    bool valid = false;
};

// Every satellite in view, four to a sentence.
struct GsvRecordT {
    static constexpr unsigned MAX_SATELLITES = 32;
    static constexpr unsigned PER_SENTENCE = 4;

    struct EntryT {
        uint16_t number = 0;
        uint8_t elevation = 0; // degrees
        uint16_t azimuth = 0;
        uint8_t signal = 0; // dB-Hz
        bool signalValid = false;
    };

    uint8_t sentences() const { return static_cast<uint8_t>(count == 0 ? 1 : (count + PER_SENTENCE - 1) / PER_SENTENCE); }

    std::array<EntryT, MAX_SATELLITES> entries{};
    uint8_t count = 0;
};

} // namespace OWI::NMEA
