/*
 * Holds one structure of engine settings, changes parts of it on request and hands out whole
 * copies. setDefaults writes a complete starting set; derived values then follow a fixed chain:
 * the pair of receiver types gives a mode, the mode gives the observation use flags and search
 * timing, and the use flags give the minimum satellite counts. The list of processing steps is
 * rebuilt as a whole from the station count and two mode numbers, while ionosphere values can
 * follow a chosen degree or the baseline length. A mutex guards the structure once initSettings
 * has created it.
 */
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/POS_CAL_EngineFile.h"

#include <algorithm>
#include <cstring>

CProcControl::CProcControl() { std::memset(&m_settings, 0, sizeof m_settings); }

CProcControl::~CProcControl()
{
    COSShellPsi().deleteMutex(m_mutex);
    m_mutex = nullptr;
}

void CProcControl::lock()
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
}

void CProcControl::unlock()
{
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
}

int32_t CProcControl::initSettings(bool createMutex)
{
    std::memset(&m_settings, 0, sizeof m_settings);
    // An existing mutex is kept: a second call with true clears the settings again but returns 0
    // without creating another. setDefaults passes false, so it can be repeated without touching
    // the mutex.
    return createMutex && m_mutex == nullptr ? COSShellPsi().createMutex(&m_mutex) : 0;
}

int16_t CProcControl::getSettings(EngineSettingsT* destination)
{
    lock();
    *destination = m_settings;
    unlock();
    return 0;
}

bool CProcControl::usesTropoState(int step) const
{
    return m_settings.m_aSteps[step].lPosKind == 0 && m_settings.m_meteo.lModel == 5;
}

int16_t CProcControl::setElevationMask(int32_t type, double degrees)
{
    lock();
    int16_t rc = 0;
    switch (type) {
    case 0:
        m_settings.m_dMaskPhase = m_settings.m_dMaskDiff = m_settings.m_dMaskSingle = degrees;
        // This mask cannot go below its own floor. With the default floor of 11, a call with 8
        // degrees sets the other three masks to 8 and this one to 11, while 15 sets all four to
        // 15.
        m_settings.m_dMask5 = std::max(degrees, m_settings.m_dMaskFloor5);
        break;
    case OBS_CODE:
    case OBS_DOPPLER:
        m_settings.m_dMaskSingle = degrees;
        break;
    case OBS_CODE_DIFF:
    case OBS_CODE_DIFF_PHASE_COUNTS:
    case OBS_DOPPLER_DIFF:
        m_settings.m_dMaskDiff = degrees;
        break;
    case OBS_PHASE:
        m_settings.m_dMaskPhase = degrees;
        break;
    default:
        rc = PROC_WRONG_PARAMETER;
        break;
    }
    unlock();
    return rc;
}

int16_t CProcControl::setDopLimit(int32_t kind, float limit)
{
    lock();
    m_settings.m_lDopKind = kind;
    m_settings.m_fGdopLimit = limit;
    unlock();
    return 0;
}

void CProcControl::setIntervals(double seconds, bool raiseOnly)
{
    lock();
    // With raiseOnly an interval changes just when the new value is larger. From 2, 30 and 30000,
    // a call with 10 gives 10, 30 and 30000; without raiseOnly all three become 10.
    for (double* interval : {&m_settings.m_dUpdateRate, &m_settings.m_dStaticInterval, &m_settings.m_dKinInterval}) {
        if (!raiseOnly || seconds > *interval) {
            *interval = seconds;
        }
    }
    unlock();
}

void CProcControl::setFloatOnly(int32_t flag)
{
    m_settings.m_lFloatOnly = 1;
    m_settings.m_lResetMode = 2;
    // The flag selects a variant. With 1 the ionosphere estimation becomes 0, which makes
    // setBaselineLength skip its table and set the states to 0; with other values the estimation
    // stays as it was.
    if (flag == 1) {
        m_settings.m_lIonoEstimation = 0;
        m_settings.m_lSingleAmbMode = 1;
    } else {
        m_settings.m_lSingleAmbMode = 0;
    }
}

// Writes at m_sStepCount and advances it, relying on the caller to stay within PROC_MAX_STEPS. The
// longest list, two stations with velocity mode 3 and processing mode 5, has 2 + 4 = 6 steps and
// fills the array exactly, so a further step needs a larger array.
void CProcControl::appendStep(int32_t type, int16_t a, int16_t b, int32_t filterMode, int32_t posKind,
                              double interval, double maxLenSq)
{
    ProcStepT& step = m_settings.m_aSteps[m_settings.m_sStepCount++];
    step.lFilterMode = filterMode;
    step.lObsType = type;
    step.sStationA = a;
    step.sStationB = b;
    step.lPosKind = posKind;
    step.lCombMode = m_settings.m_lFrequencyUsed;
    step.dOutInterval = interval;
    step.dMaxLenSq = maxLenSq;
}

int16_t CProcControl::buildProcessingSteps(int16_t stations, uint8_t entries, int32_t procMode, int32_t velocityMode)
{
    constexpr int32_t ABS = 1, REL = 0;
    CCalGeneral& general = *GetOwner();
    lock();
    // This comparison and the next need the values of the previous call, so they have to stay
    // ahead of the assignments that follow the step list; otherwise no change would be seen.
    if (stations != m_settings.m_sStations || entries != m_settings.m_ucFreqEntries) {
        (void)general.position()->reset(false); // makes no lock: cannot fail
    }
    if (procMode != m_settings.m_lProcMode || velocityMode != m_settings.m_lVelocityMode) {
        general.setFlag4();
    }
    // Rewinding the count discards the old list. Entries beyond the new count stay in the array,
    // so readers must go by m_sStepCount.
    m_settings.m_sStepCount = 0;
    if (stations == 1) {
        if (velocityMode >= 1 && velocityMode <= 3) {
            appendStep(OBS_DOPPLER, 0, 0, 2, ABS, 0.05, 1e8);
        }
        if (procMode == 1 || procMode == 4 || procMode == 5) {
            appendStep(OBS_CODE, 0, 0, 2, REL, 0.05, 1e4);
        }
    } else {
        if (velocityMode == 1) {
            appendStep(OBS_DOPPLER, 1, 1, 2, ABS, 0.05, 1e8);
        } else if (velocityMode == 2 || velocityMode == 3) {
            appendStep(OBS_DOPPLER_DIFF, 0, 1, 1, ABS, 0.05, 1e8);
            if (velocityMode == 3) {
                appendStep(OBS_DOPPLER, 1, 1, 2, ABS, 0.05, 1e8);
            }
        }
        if (procMode == 1) {
            appendStep(OBS_CODE, 1, 1, 2, REL, 0.05, 1e5);
        } else if (procMode == 2) {
            appendStep(OBS_CODE_DIFF, 0, 1, 0, REL, 0.05, 400.0);
        } else if (procMode == 3) {
            appendStep(OBS_PHASE, 0, 1, 2, REL, 0.05, 100.0);
        } else if (procMode == 4 || procMode == 5) {
            // Mode 5 is mode 4 with a phase step in front. Both go on from the differenced code
            // step to the single-station code steps, the last of which, for station 0, has an
            // output interval of 10.0 instead of 0.05.
            if (procMode == 5) {
                appendStep(OBS_PHASE, 0, 1, 0, REL, 0.05, 100.0);
            }
            appendStep(OBS_CODE_DIFF, 0, 1, 0, REL, 0.05, 400.0);
            appendStep(OBS_CODE, 1, 1, 2, REL, 0.05, 1e5);
            appendStep(OBS_CODE, 0, 0, 1, REL, 10.0, 1e5);
        }
    }
    m_settings.m_sStations = stations;
    m_settings.m_ucFreqEntries = entries;
    m_settings.m_lProcMode = procMode;
    m_settings.m_lVelocityMode = velocityMode;
    // Frequencies past the entry count lose their permission: 1 entry clears indexes 1 and 2, 2
    // entries clear index 2, and 3 clear none. The active use flags follow when
    // applyObservationUse next copies from these arrays.
    for (int i = entries; i <= 2; ++i) {
        m_settings.m_abUsePhaseAlso[i] = m_settings.m_abUseCodeAlso[i] = m_settings.m_abUseDopplerAlso[i] = 0;
    }
    unlock();
    return 0;
}

void CProcControl::setCorrectionMode(int32_t value)
{
    lock();
    m_settings.m_lCorrectionMode = value;
    unlock();
}

void CProcControl::setNoHeightAiding(int32_t value)
{
    lock();
    m_settings.m_lNoHeightAiding = value;
    unlock();
}

void CProcControl::setHeightSmoother(uint8_t value)
{
    lock();
    m_settings.m_bHeightSmoother = value;
    unlock();
}

void CProcControl::setIonoModel(int32_t value)
{
    lock();
    m_settings.m_lIonoModel = value;
    unlock();
}

void CProcControl::setIonoCopy(int32_t value)
{
    lock();
    m_settings.m_lIonoCopy = value;
    unlock();
}

void CProcControl::setEnableModes(int32_t relative, int32_t absolute)
{
    lock();
    m_settings.m_alEnableMode[0] = relative;
    m_settings.m_alEnableMode[1] = absolute;
    unlock();
}

void CProcControl::setIonoMode(int32_t degree)
{
    struct RowT {
        double init, epoch, alpha;
    };
    static constexpr RowT rows[4] = {{1e-4, 0.0, 0.0005}, {4e-4, 2.5e-7, 0.01}, {9e-4, 1e-6, 0.05}, {0.0016, 4e-6, 0.1}};
    m_settings.m_lIonoEstimation = m_settings.m_lIonoStates = 2;
    m_settings.m_lIonoDegree = degree;
    if (degree >= 1 && degree <= 4) {
        const RowT& row = rows[degree - 1];
        m_settings.m_dIonoInitVar = row.init;
        m_settings.m_dIonoEpochVar = row.epoch;
        m_settings.m_dRestartAlpha = m_settings.m_dMinAlpha = row.alpha;
    } else {
        // Degrees outside 1 to 4 leave the variances and alphas alone. Degree 5 switches
        // estimation and states off; the rest give 1, the value with which setBaselineLength picks
        // the states from the length.
        m_settings.m_lIonoEstimation = m_settings.m_lIonoStates = degree == 5 ? 0 : 1;
    }
}

void CProcControl::setBaselineLength(double length)
{
    lock();
    EngineSettingsT& s = m_settings;
    // With an estimation other than 1 the choice is already made, so the length is ignored and the
    // states just follow the estimation.
    if (s.m_lIonoEstimation != 1) {
        s.m_lIonoStates = s.m_lIonoEstimation;
        unlock();
        return;
    }
    struct RowT {
        int16_t floatLimit;
        double init, epoch, alpha;
    };
    const bool fiveKm = length > 5000.0 || s.m_lIonoCopy == 1;
    // The comparisons are strict and run from the longest down, so exactly 30000 m falls into the
    // row for lengths above 15000 m. The last row feeds the present variances back, which leaves
    // them unchanged for a short baseline.
    const RowT row = length > 80000.0 ? RowT{300, 0.002025, 6.25e-6, 0.1}
                     : length > 50000.0 ? RowT{300, 0.0016, 4e-6, 0.1}
                     : length > 30000.0 ? RowT{240, 9e-4, 1e-6, 0.05}
                     : length > 15000.0 ? RowT{120, 4e-4, 2.5e-7, 0.01}
                     : fiveKm         ? RowT{120, 1e-4, 0.0, 0.0005}
                                      : RowT{120, s.m_dIonoInitVar, s.m_dIonoEpochVar, 1e-4};
    if (s.m_bFloatTimeLimitHeld == 0) {
        s.m_sFloatTimeLimit = row.floatLimit;
    }
    s.m_dIonoInitVar = row.init;
    s.m_dIonoEpochVar = row.epoch;
    s.m_dRestartAlpha = s.m_dMinAlpha = row.alpha;
    s.m_lIonoStates = length > 5000.0 || s.m_lIonoCopy == 1 ? 2 : 0;
    unlock();
}

// Ends with the time limit, alphas and states that setBaselineLength gives a short baseline, but
// without looking at m_lIonoEstimation or m_lIonoCopy, and it leaves both variances as they are.
void CProcControl::clearIonoStates()
{
    lock();
    if (m_settings.m_bFloatTimeLimitHeld == 0) {
        m_settings.m_sFloatTimeLimit = 120;
    }
    m_settings.m_dRestartAlpha = m_settings.m_dMinAlpha = 1e-4;
    m_settings.m_lIonoStates = 0;
    unlock();
}

// The first frequency in use gets the count of 3 and the others stay at 0: use flags {0, 1, 1}
// give {0, 3, 0}. With no frequency in use all counts are 0. The use flags must be final before
// the call.
void CProcControl::setMinCodeCounts()
{
    std::memset(m_settings.m_asMinCodeSats, 0, sizeof m_settings.m_asMinCodeSats);
    std::memset(m_settings.m_asMinCodeDiffSats, 0, sizeof m_settings.m_asMinCodeDiffSats);
    for (int i = 0; i < 3; ++i) {
        if (m_settings.m_abUseCode[i]) {
            m_settings.m_asMinCodeSats[i] = m_settings.m_asMinCodeDiffSats[i] = 3;
            break;
        }
    }
}

void CProcControl::setMinDopplerCounts()
{
    std::memset(m_settings.m_asMinDopplerSats, 0, sizeof m_settings.m_asMinDopplerSats);
    for (int i = 0; i < 3; ++i) {
        if (m_settings.m_abUseDoppler[i]) {
            m_settings.m_asMinDopplerSats[i] = 3;
            break;
        }
    }
}

// Modes 4 and 5 give one frequency a count of 4 in both arrays. The other modes put 4 in the fixed
// array and 5 in the second, where frequency 1 also gets 5 if it is in use. With flags {1, 1, 0},
// mode 4 gives {4, 0, 0} twice, and mode 3 gives {4, 0, 0} and {5, 5, 0}.
void CProcControl::setMinPhaseCounts(int32_t mode)
{
    int16_t* fixed = m_settings.m_usMinPhaseSatsFixed;
    int16_t* any = m_settings.m_asMinPhaseSats;
    std::memset(fixed, 0, sizeof m_settings.m_usMinPhaseSatsFixed);
    std::memset(any, 0, sizeof m_settings.m_asMinPhaseSats);
    const uint8_t* use = m_settings.m_abUsePhase;
    if (mode == 4 || mode == 5) {
        for (int entry : {0, 2, 1}) {
            if (use[entry]) {
                fixed[entry] = any[entry] = 4;
                return;
            }
        }
        return;
    }
    for (int entry : {0, 2}) {
        if (use[entry]) {
            fixed[entry] = 4;
            any[entry] = 5;
            if (use[1]) {
                any[1] = 5;
            }
            return;
        }
    }
    if (use[1]) {
        fixed[1] = 4;
        any[1] = 5;
    }
}

void CProcControl::useStaticCounts()
{
    setMinCodeCounts();
    setMinDopplerCounts();
    setMinPhaseCounts(3);
}

// setMinPhaseCounts separates just modes 4 and 5 from the rest, so this gives the same counts as
// useStaticCounts.
void CProcControl::useKinematicCounts()
{
    setMinCodeCounts();
    setMinDopplerCounts();
    setMinPhaseCounts(2);
}

void CProcControl::useKnownPointCounts()
{
    setMinCodeCounts();
    setMinDopplerCounts();
    setMinPhaseCounts(4);
}

void CProcControl::setInitMode(int32_t mode)
{
    // The helpers zero the arrays before refilling them, and the lock keeps getSettings from
    // copying the state in between. Modes outside 2 to 5 change nothing.
    lock();
    if (mode == 2) {
        useKinematicCounts();
    } else if (mode == 3) {
        useStaticCounts();
    } else if (mode == 4 || mode == 5) {
        useKnownPointCounts();
    }
    unlock();
}

// The first code in the order below that either receiver has wins, so the argument order does not
// matter. For example 2 and 7 give 7, and 7 and 0 give 7, but 8 and 0 give 0 because 0 ranks
// before 8. Codes 5 and 6 both come back as 5, and a pair of unlisted codes gives 0.
int32_t CProcControl::combineReceiverTypes(int32_t a, int32_t b)
{
    const auto either = [a, b](int32_t code) { return a == code || b == code; };
    for (int32_t code : {10, 13, 19, 7, 14, 1, 4}) {
        if (either(code)) {
            return code;
        }
    }
    if (either(0)) {
        return 0;
    }
    for (int32_t code : {8, 15, 2, 3}) {
        if (either(code)) {
            return code;
        }
    }
    if (either(5) || either(6)) {
        return 5;
    }
    for (int32_t code : {9, 16, 17, 18, 11, 12}) {
        if (either(code)) {
            return code;
        }
    }
    return 0;
}

// Folds the combined code into the five modes 2, 4, 7, 8 and 9. The pair 1 and 2 combines to 1 and
// so gives mode 4; code 0 gives 9.
int32_t CProcControl::receiverMode(int32_t combined)
{
    switch (combined) {
    case 1:
    case 4:
        return 4;
    case 2:
        return 2;
    case 7:
    case 10:
    case 13:
    case 14:
    case 19:
        return 7;
    case 8:
    case 15:
        return 8;
    default:
        return 9;
    }
}

void CProcControl::setCodeVariances(int32_t a, int32_t b)
{
    const auto precise = [](int32_t code) { return (code >= 7 && code <= 13) || code == 19; };
    if (precise(a) && precise(b)) {
        m_settings.m_adCodeVar[0] = 3.0;
        m_settings.m_adCodeVar[1] = 6.0;
        m_settings.m_adCodeVar[2] = 3.0;
    } else {
        m_settings.m_adCodeVar[0] = m_settings.m_adCodeVar[1] = m_settings.m_adCodeVar[2] = 6.0;
    }
}

// Rebuilds the active flags from the permission arrays, which stay unchanged here, so a frequency
// dropped for one receiver pair can return with the next.
void CProcControl::applyObservationUse(int32_t k)
{
    EngineSettingsT& s = m_settings;
    for (int i = 0; i < 3; ++i) {
        switch (k) {
        case 2:
        case 9:
        case 11:
        case 12:
        case 16:
        case 17:
        case 18:
            s.m_abUsePhase[i] = s.m_abUsePhaseAlso[i];
            s.m_abUseCode[i] = s.m_abUseCodeAlso[i];
            s.m_abUseDoppler[i] = s.m_abUseDopplerAlso[i];
            break;
        case 4:
            s.m_abUsePhase[i] = i == 1 ? 0 : s.m_abUsePhaseAlso[i];
            s.m_abUseCode[i] = i == 1 ? 0 : s.m_abUseCodeAlso[i];
            s.m_abUseDoppler[i] = i == 1 ? 0 : s.m_abUseDopplerAlso[i];
            break;
        case 7:
        case 10:
        case 13:
        case 14:
            s.m_abUsePhase[i] = 0;
            s.m_abUseCode[i] = i == 1 ? 0 : s.m_abUseCodeAlso[i];
            s.m_abUseDoppler[i] = i == 1 ? 0 : s.m_abUseDopplerAlso[i];
            break;
        case 8:
        case 15:
            s.m_abUsePhase[i] = 0;
            s.m_abUseCode[i] = s.m_abUseCodeAlso[0];
            s.m_abUseDoppler[i] = s.m_abUseDopplerAlso[0];
            break;
        default:
            return;
        }
    }
}

void CProcControl::applySearchDefaults(int32_t k)
{
    EngineSettingsT& s = m_settings;
    if (k == 2 || k == 4) {
        s.m_dKinInterval = 30000.0;
        s.m_dStaticInterval = 30.0;
        s.m_sSearchCount = 180;
        s.m_sSearchRepeat = 60;
        s.m_sSearchRepeatFix = 60;
    } else {
        // Needs m_dUpdateRate and m_sFirstSearchStd to be set beforehand; with their defaults both
        // intervals become 2.0 and the search count 2.
        s.m_dKinInterval = s.m_dStaticInterval = s.m_dUpdateRate;
        s.m_sSearchCount = s.m_sFirstSearchStd;
        s.m_sSearchRepeat = 4;
        s.m_sSearchRepeatFix = 10;
    }
}

// The steps must keep this order, since the counts chosen at the end read the use flags that
// applyObservationUse writes.
void CProcControl::applyReceiverTypes(int32_t roverInitMode)
{
    const int32_t a = m_settings.m_alReceiverType[0], b = m_settings.m_alReceiverType[1];
    if (m_settings.m_bVariancesSet == 0) {
        setCodeVariances(a, b);
    }
    const int32_t mode = receiverMode(combineReceiverTypes(a, b));
    applyObservationUse(mode);
    applySearchDefaults(mode);
    if (mode == 2) {
        m_settings.m_bHalfWave = 1;
        m_settings.m_lAfterFixMode = 1;
    } else if (mode == 4) {
        m_settings.m_bHalfWave = 0;
        m_settings.m_lAfterFixMode = 1;
    } else if (mode == 7 || mode == 8) {
        m_settings.m_lAfterFixMode = 2;
    } else if (mode == 9) {
        m_settings.m_bHalfWave = 0;
        m_settings.m_lAfterFixMode = 0;
    }
    if (roverInitMode == 3) {
        useStaticCounts();
    } else {
        useKinematicCounts();
    }
}

int16_t CProcControl::setReceiverType(int station, int32_t type, int32_t roverInitMode)
{
    if (station != 0 && station != 1) {
        return PROC_WRONG_PARAMETER;
    }
    lock();
    m_settings.m_alReceiverType[station] = type;
    // Everything is derived again from both types, because the mode belongs to the pair: setting 7
    // next to a 0 gives mode 7.
    applyReceiverTypes(roverInitMode);
    unlock();
    return 0;
}

int16_t CProcControl::readConfigFile(const char* name)
{
    std::FILE* file = nullptr;
    if (POS::CAL::openEngineFile(name, "r", &file) != 0 || file == nullptr) {
        return 10;
    }
    lock();
    GetOwner()->ReadSettingsFile(file, &m_settings);
    unlock();
    std::fclose(file);
    return 0;
}

void CProcControl::resetIonoScale59()
{
    lock();
    // Just the value 1 protects the scale. The default 0xFF is not 1, so after setDefaults the
    // reset still applies.
    if (m_settings.m_bIonoScale59Set != 1) {
        m_settings.m_dIonoScale59 = 0.5;
    }
    unlock();
}

void CProcControl::setPhaseOutlierLimit()
{
    lock();
    // The phase check takes precedence: with m_lPhaseCheck at 2 the limit is 10000.0 even when
    // m_lSingleAmbMode is 1. The limit is worked out once, so a later change of either field needs
    // another call.
    m_settings.m_dPhaseOutlierLimit = m_settings.m_lPhaseCheck == 2       ? 10000.0
                                      : m_settings.m_lSingleAmbMode == 1 ? 1.0
                                                                          : 9.0;
    unlock();
}

int16_t CProcControl::setDefaults(int32_t roverInitMode)
{
    (void)initSettings(false); // makes no lock: cannot fail
    // All fields are zero at this point, so a field without an assignment below starts at 0. That
    // includes both receiver types, which have to be set again afterwards.
    EngineSettingsT& s = m_settings;
    for (int i = 0; i < 3; ++i) {
        s.m_abUsePhase[i] = s.m_abUseCode[i] = s.m_abUseDoppler[i] = 1;
        s.m_abUsePhaseAlso[i] = s.m_abUseCodeAlso[i] = s.m_abUseDopplerAlso[i] = 1;
        s.m_adPhaseVar[i] = 1e-4;
        s.m_adCodeVar[i] = i == 1 ? 6.0 : 3.0;
        s.m_adStationCodeVar[i] = 3600.0;
        s.m_adDopplerDiffVar[i] = 1e-4;
        s.m_adDopplerVar[i] = 0.64;
    }
    applySearchDefaults(0);
    s.m_dSmoothFactor = 0.8;
    s.m_dLongBaseline = 15000.0;
    s.m_meteo = {18.0, 1013.25, 0.5, 0.0, 0.0, 0};
    s.m_lIonoModel = 4;
    s.m_dMaskPhase = 10.0;
    s.m_dMaskFloor5 = 11.0;
    s.m_dMask5 = 11.0;
    s.m_dMaskDiff = 10.0;
    s.m_dMaskSingle = 10.0;
    s.m_lDopKind = 1;
    s.m_fGdopLimit = 20.0f;
    s.m_ucFreqEntries = 2;
    s.m_dIonoScale59 = 0.5;
    s.m_bIonoScale59Set = 0xFF;
    s.m_sStations = 2;
    s.m_lCorrectionMode = 1;
    s.m_alEnableMode[0] = s.m_alEnableMode[1] = 2;
    s.m_dCorrVarWithRate = 2e-6;
    s.m_dCorrVarNoRate = 1e-5;
    s.m_lSlipScan = 3;
    s.m_usFilterLength = 10;
    s.m_sSmoothScales = 6;
    const double scales[6] = {1e-5, 0.001, 0.5, 5.0, 10.0, 0.001};
    const double classes[6] = {0.5, 1.0, 2.0, 4.0, 8.0, 9000000.0};
    std::copy(scales, scales + 6, s.m_adSmoothScale);
    std::copy(classes, classes + 6, s.m_adSmoothClass);
    s.m_dMaxHeightDev = 0.02;
    s.m_dMaxHeightDevScale = 100.0;
    s.m_dUpdateRate = 2.0;
    s.m_dStaticVarFactor = 10000.0;
    s.m_dMaxSearchBaseline = 80000.0;
    s.m_dIonoDistance = 5000.0;
    s.m_sMaxAmbSats = 12;
    s.m_sClockModel = 3;
    s.m_dClockWalkVar = 1e-5;
    s.m_lIonoEstimation = 1;
    s.m_dIonoInitVar = 4e-4;
    s.m_dIonoEpochVar = 1e-6;
    s.m_adIonoReserved[0] = 0.001;
    s.m_adIonoReserved[1] = 0.0025;
    s.m_dStaticLimitSq = 1.0;
    s.m_lResetMode = 1;
    s.m_dPhaseOutlierLimit = 9.0;
    s.m_sFirstSearchStd = 2;
    s.m_sAmbAfterRestart = 1;
    s.m_sHoldAfterRestarts = 5;
    s.m_sRestartReserved = 1;
    s.m_dRestartAlpha = 1e-4;
    s.m_dMinAlpha = 0.01;
    s.m_sSearchRepeat = 4;
    s.m_sSearchRepeatFix = 10;
    s.m_lSearchType = 2;
    s.m_lSearchCombination = 2;
    s.m_fInflVar = 1e-4f;
    s.m_fInflElevVar = 2.5e-5f;
    s.m_sUseTotalDof = 1;
    s.m_dAprioriLimit = 0.01;
    // Has to come last, because it reads the update rate, the first search count and the
    // permission flags. Both receiver types are 0 here, which gives mode 9: all code variances
    // become 6.0, both intervals 2.0 and the search count 2.
    applyReceiverTypes(roverInitMode);
    return 0;
}
