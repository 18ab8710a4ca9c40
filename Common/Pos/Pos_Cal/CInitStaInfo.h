#pragma once
// What the configuration and the ambiguity initialisation know about the
// engine's two stations: initialisation mode, known position with its
// covariance, antenna; and the reference station's area correction record.
// Every epoch the position component copies this set-up into its station
// records and learns whether a known position moved.
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <cstdint>

class CCalGeneral;
class CProcControl;

namespace BSS::TSK {
class MutexC;
}

constexpr int16_t STA_KNOWN_DISAGREES = 2881;
constexpr int16_t STA_KNOWN_MOVED = 2882;
constexpr int16_t STA_KNOWN_SHIFTED = 2883;
constexpr int16_t STA_ANTENNA_OFFSETS = 2896;
constexpr int16_t STA_ANTENNA_SHIFTED = 2897;
constexpr int16_t STA_ANTENNA_NAME = 2898;

struct StationInfoT {
    int32_t lInitMode; // 0 none, 1 known coordinates, 2 kinematic, 3 static, 4 known point, 5 taken over
    int32_t lKnownValid;
    uint8_t aucReserved[25];
    POS::CAL::StationAntennaT Antenna;
    uint32_t ulReserved;
    uint8_t cReserved;
    uint8_t aucStationData[18];
    double adKnownXyz[3];
    double adKnownGeo[3];
    double adKnownRot[8];
    int32_t lKnownKind; // 1 ECEF, 2 or 3 geodetic with local covariance
    double adKnownCov[6];
};

class CInitStaInfo {
public:
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CInitStaInfo();

    [[nodiscard]] int32_t initStations(bool createMutex);
    void releaseStations();
    int16_t clearAreaCorrection();
    int32_t getInitMode(uint8_t index) const { return m_stations[index].lInitMode; }
    int32_t getKnownFlag(uint8_t index) const { return m_stations[index].lKnownValid; }
    const double* getKnownEcef(uint8_t index) const { return m_stations[index].adKnownXyz; }
    const double* getKnownPosition(uint8_t index, int32_t kind) const;
    // The rover's mode change sets the process control's minimum counts.
    int16_t setStationMode(uint8_t index, int32_t mode, CProcControl* control);
    int16_t setKnownFlag(uint8_t index, int32_t value);
    int16_t setKnownPoint(uint8_t index, const double position[3], const double covariance[6], int32_t kind);
    void getKnownVariances(uint8_t index, int32_t frame, double out[3]) const;
    void getKnownCovariance(uint8_t index, int32_t frame, double out[6]) const;
    int16_t storeKnownPosition(uint8_t index, const double geo[3], const uint8_t* stationData16,
                               const uint16_t* stationValue);
    // The calls below reach the flags, the process control, the position
    // component and the computation information store of the engine object.
    int16_t setStationPosition(uint8_t index, const double geo[3], const uint8_t* stationData16,
                               const uint16_t* stationValue);
    void clearStationPosition(uint8_t index);
    // A new name or offsets moved by more than 5 mm (or switched) reset the
    // ambiguities and soft-reset the position component, 1 to 5 mm ask for
    // a re-check.
    int16_t setAntenna(uint8_t index, const POS::CAL::StationAntennaT& antenna);
    int16_t setAreaCorrection(const POS::CAL::AreaCorrectionT& record);
    // Always copies; answers STA_KNOWN_MOVED or STA_KNOWN_SHIFTED when a known
    // position (or a new area correction) differs from the copy it replaced.
    [[nodiscard]] int16_t copyStations(POS::CAL::EngineStationsT* stations);
    void copyAreaCorrection(POS::CAL::AreaCorrectionT* destination) const;
    int16_t checkKnownPosition(int records);

private:
    void lock();
    void unlock();
    int16_t checkAntennaOffsets(uint8_t index, const POS::CAL::StationAntennaT& antenna) const;

    BSS::TSK::MutexC* m_mutex = nullptr;
    StationInfoT m_stations[2]{};
    uint8_t m_cKnownStation = 255;
    POS::CAL::AreaCorrectionT m_area{};
    uint8_t m_bAreaCorrPresent = 0;
};
