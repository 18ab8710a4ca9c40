#pragma once
// Decides, position by position, whether the receiver's position is taken
// as an auto point: by time, horizontal distance, height difference, either
// of the two, stop and go, or the first point only, each against the last
// auto point; and whether a point's 3D coordinate quality is good enough.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"

#include <memory>

namespace CVT {
class ConverterImplC;
}

namespace DAT::MDB {

class MdbConfigRecorderC;

class MdbAutoLoggerC : public BSS::TSK::SysComponentContainerC {
public:
    enum CriterionT : uint8_t {
        CRITERION_TIME = 0,
        CRITERION_DISTANCE = 1,
        CRITERION_HEIGHT = 2,
        CRITERION_DISTANCE_OR_HEIGHT = 3,
        CRITERION_STOP_AND_GO = 4,
        CRITERION_FIRST_POINT = 5,
    };

    explicit MdbAutoLoggerC(const MdbConfigRecorderC& settings);
    ~MdbAutoLoggerC() override;
    MdbAutoLoggerC(const MdbAutoLoggerC&) = delete;
    MdbAutoLoggerC& operator=(const MdbAutoLoggerC&) = delete;

    void updateSettings(const MdbConfigRecorderC& settings);
    bool decide(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas);
    void setLastPoint(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas);
    bool isQualityOk(const ODM::PositionC& position) const;

private:
    void copySettings(const MdbConfigRecorderC& settings);
    // Horizontal distance and height difference between two positions, in
    // the local grid, else from the engine's offsets; 0 when neither works.
    void offsets(const ODM::PositionC& from, const ODM::PositionC& to, double& horizontal, double& height);
    bool stopAndGo(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas);

    BSS::TSK::MutexC m_lock;
    uint8_t m_criterion = CRITERION_TIME;
    BSS::TIM::GpsC m_criterionTime;
    float m_distance = 0.0f;
    float m_heightDiff = 0.0f;
    float m_stopRadius = 0.0f;
    BSS::TIM::GpsC m_stopTime;
    uint8_t m_pointStorageType = 0;
    bool m_qualityCheckOn = false;
    float m_qualityLimit = 0.0f;
    uint8_t m_beepCriterion = 0;
    ODM::PositionC m_lastPosition;
    SDI::GPSMeasDataImplC m_lastMeas;
    std::unique_ptr<CVT::ConverterImplC> m_converter;
    BSS::TIM::RateC m_rate;
    BSS::TIM::GpsC m_stopStart;
    ODM::PositionC m_stopPosition;
    bool m_firstPoint = true;
    bool m_storedInStop = false;
};

} // namespace DAT::MDB
