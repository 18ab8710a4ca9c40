#pragma once
// The engine's processing settings: defaults, receiver-dependent use of the
// observations, the processing steps (baselines) solved every epoch, the
// minimum satellite counts and the ionosphere set-up. The position task and
// the ambiguity task both reach them; readers take whole copies.
#include "Pos/Pos_Cal/POS_CAL_Troposphere.h"

#include <cstdint>

class CCalGeneral;

namespace BSS::TSK {
class MutexC;
}

constexpr int16_t PROC_WRONG_PARAMETER = 15249;
constexpr int PROC_MAX_STEPS = 6;

// Observation types of a processing step.
enum : int32_t {
    OBS_CODE = 3,
    OBS_CODE_DIFF = 4,
    OBS_CODE_DIFF_PHASE_COUNTS = 5,
    OBS_PHASE = 6,
    OBS_DOPPLER = 7,
    OBS_DOPPLER_DIFF = 8,
};

struct ProcStepT {
    int32_t lFilterMode;
    int32_t lObsType;
    int16_t sStationA;
    int16_t sStationB;
    int32_t lPosKind; // 1 absolute, 0 relative to station B
    int32_t lCombMode;
    double dOutInterval;
    double dMaxLenSq;
};

struct EngineSettingsT {
    int32_t m_alReceiverType[2];
    uint8_t m_abUsePhase[3];
    uint8_t m_abUseCode[3];
    uint8_t m_abUsePhaseAlso[3];
    uint8_t m_abUseCodeAlso[3];
    double m_adPhaseVar[3];
    double m_adCodeVar[3];
    int32_t m_lWeightModel;
    double m_dSmoothFactor;
    uint8_t m_bVariancesSet;
    double m_dLongBaseline;
    POS::CAL::TropoMeteoT m_meteo; // surface record; its model is the troposphere model
    int32_t m_lIonoModel;
    int32_t m_lIonoCopy;
    int16_t m_usMinPhaseSatsFixed[3];
    int16_t m_asMinPhaseSats[3];
    int16_t m_asMinCodeDiffSats[3];
    int16_t m_asMinCodeSats[3];
    int16_t m_asMinDopplerSats[3];
    double m_dMaskPhase;
    double m_dMaskFloor5;
    double m_dMask5;
    double m_dMaskDiff;
    double m_dMaskSingle;
    int32_t m_lDopKind;
    float m_fGdopLimit;
    uint8_t m_ucFreqEntries;
    int32_t m_lFrequencyUsed;
    int32_t m_lNoAreaCorrection;
    double m_dIonoScale59;
    uint8_t m_bIonoScale59Set;
    int32_t m_lProcMode;
    int32_t m_lVelocityMode;
    int16_t m_sStepCount;
    int16_t m_sStations;
    int32_t m_lCorrectionMode;
    int32_t m_alEnableMode[2];
    double m_dCorrVarWithRate;
    double m_dCorrVarNoRate;
    double m_adStationCodeVar[3];
    uint8_t m_abUseDoppler[3];
    uint8_t m_abUseDopplerAlso[3];
    double m_adDopplerDiffVar[3];
    double m_adDopplerVar[3];
    int32_t m_lNoHeightAiding;
    int32_t m_lSlipScan;
    uint8_t m_bHeightSmoother;
    uint16_t m_usFilterLength;
    int16_t m_sSmoothScales;
    double m_adSmoothScale[10];
    double m_adSmoothClass[10];
    double m_dMaxHeightDev;
    double m_dMaxHeightDevScale;
    uint8_t m_bAbsolutePosOutput;
    ProcStepT m_aSteps[PROC_MAX_STEPS];
    double m_dUpdateRate;
    double m_dKinInterval;
    double m_dStaticInterval;
    int32_t m_lSingleAmbMode;
    int32_t m_lSnrWeighting;
    double m_dStaticVarFactor;
    double m_dMaxSearchBaseline;
    double m_dIonoDistance;
    int16_t m_sMaxAmbSats;
    int16_t m_sClockModel;
    double m_dClockWalkVar;
    int32_t m_lIonoEstimation;
    int32_t m_lIonoStates;
    int32_t m_lIonoDegree;
    double m_dIonoInitVar;
    double m_dIonoEpochVar;
    double m_adIonoReserved[2]; // kept at their defaults; no reader yet
    double m_dStaticLimitSq;
    int32_t m_lResetMode;
    double m_dPhaseOutlierLimit;
    int32_t m_lPhaseCheck;
    int32_t m_lFloatOnly;
    int16_t m_sFirstSearchStd;
    int16_t m_sSearchCount;
    int16_t m_sFloatTimeLimit;
    uint8_t m_bFloatTimeLimitHeld;
    int16_t m_sAmbAfterRestart;
    int16_t m_sHoldAfterRestarts;
    int16_t m_sRestartReserved; // kept at its default; no reader yet
    double m_dRestartAlpha;
    double m_dMinAlpha;
    int16_t m_sSearchRepeat;
    int16_t m_sSearchRepeatFix;
    int32_t m_lSearchType;
    int32_t m_lSearchCombination;
    float m_fInflVar, m_fInflIonoVar, m_fInflElevVar;
    uint8_t m_bHalfWave;
    uint8_t m_bRestartAfterFix, m_bPpRestartAfterFix;
    int16_t m_sRestartAfterEpoch;
    int16_t m_sUseTotalDof;
    double m_dAprioriLimit;
    int32_t m_lAfterFixMode;
};

class CProcControl {
public:
    CProcControl();
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CProcControl();

    [[nodiscard]] int32_t initSettings(bool createMutex);
    int16_t getSettings(EngineSettingsT* destination);
    bool usesTropoState(int step) const;
    [[nodiscard]] int16_t setElevationMask(int32_t type, double degrees);
    int16_t setDopLimit(int32_t kind, float limit);
    void setIntervals(double seconds, bool raiseOnly);
    void setFloatOnly(int32_t flag);
    void setSingleAmbMode(const int32_t* value) { m_settings.m_lSingleAmbMode = *value; }
    int32_t* singleAmbModeField() { return &m_settings.m_lSingleAmbMode; }
    // A change of stations or frequency entries resets the position
    // component of the engine object, a change of the modes asks it for a
    // position reset.
    int16_t buildProcessingSteps(int16_t stations, uint8_t entries, int32_t procMode, int32_t velocityMode);
    void setCorrectionMode(int32_t value);
    void setNoHeightAiding(int32_t value);
    void setHeightSmoother(uint8_t value);
    void setIonoModel(int32_t value);
    void setIonoCopy(int32_t value);
    void setEnableModes(int32_t relative, int32_t absolute);
    void setLongBaseline(double metres) { m_settings.m_dLongBaseline = metres; }
    void setIonoMode(int32_t degree);
    void setBaselineLength(double metres);
    void clearIonoStates();
    // rover initialisation mode 3 (static) selects the static counts
    void setInitMode(int32_t mode);
    void useStaticCounts();
    void useKinematicCounts();
    void useKnownPointCounts();
    [[nodiscard]] int16_t setReceiverType(int station, int32_t type, int32_t roverInitMode);
    // The engine debug configuration (or a file it names) over the settings;
    // 10 when the file cannot be opened, the settings unchanged.
    [[nodiscard]] int16_t readConfigFile(const char* name);
    void resetIonoScale59();
    void setPhaseOutlierLimit();
    int16_t setDefaults(int32_t roverInitMode);

    static int32_t combineReceiverTypes(int32_t a, int32_t b);
    static int32_t receiverMode(int32_t combined);

private:
    void lock();
    void unlock();
    void applyReceiverTypes(int32_t roverInitMode);
    void setCodeVariances(int32_t a, int32_t b);
    void applyObservationUse(int32_t mode);
    void applySearchDefaults(int32_t mode);
    void setMinCodeCounts();
    void setMinDopplerCounts();
    void setMinPhaseCounts(int32_t mode);
    void appendStep(int32_t type, int16_t a, int16_t b, int32_t filterMode, int32_t posKind, double interval,
                    double maxLenSq);

    EngineSettingsT m_settings;
    BSS::TSK::MutexC* m_mutex = nullptr;
};
