/*
 * Settings reach the check and main engines through the small helpers ending in InBoth, which
 * convert codes and units on the way. configureAll reads the stored settings and rebuilds the
 * whole setup, station by station through configureStation; the apply, set and note methods then
 * change single settings. The station count fixes the index of the own receiver, so it has to be
 * set before any station is configured. The two position states run 0 none, 1 set, 2 reported bad,
 * so a bad position is notified once until a position is set again.
 */
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <algorithm>
#include <cstring>

using namespace CPI;

namespace {

// 180 / pi: positions and elevation limits arrive in radians, the engines take degrees.
constexpr double DEG_PER_RAD = 57.29577951308232;
constexpr int32_t FREQUENCY_ENTRIES = 2;
constexpr int32_t VELOCITY_MODE = 3;

// Every parameter goes into the check engine first, then the main engine.
template <typename F>
void bothEngines(F&& apply)
{
    apply(*getCheckEngine());
    apply(*getMainEngine());
}

// Lets other non-zero results pass, unlike panicOnError, which accepts 0 alone.
void panicOnWrongParameter(int16_t rc)
{
    if (rc == PROC_WRONG_PARAMETER) {
        SYS_PANIC("nNswErr != DESK_WRONG_PARAMETER_1:%lx, %lx", rc, 0);
    }
}

void panicOnError(int16_t rc)
{
    if (rc != 0) {
        SYS_PANIC("nNswErr == NO_ERR:%lx, %lx", rc, 0);
    }
}

// DOP-limit kinds 1 to 5 of the control configuration as the engine's 0 to 4.
int32_t engineDopKind(uint8_t paramMode)
{
    if (paramMode >= 1 && paramMode <= 5) {
        return paramMode - 1;
    }
    // If SYS_PANIC returns, the kind falls back to 1, the same as for mode 2.
    SYS_PANIC("unknown DOP-limit", paramMode, 0);
    return 1;
}

// Converts the two angles only; the third component is a height and passes unchanged.
void geodeticDegrees(const POS_COORDS& radians, double out[3])
{
    out[0] = radians.c[0] * DEG_PER_RAD;
    out[1] = radians.c[1] * DEG_PER_RAD;
    out[2] = radians.c[2];
}

} // namespace

// Codes up to 8 pass unchanged. Above that several codes share a type, so the numbers shift: 9, 10
// and 14 give 9, 11 gives 10, 15 gives 14, and both 17 and 20 give 16. Codes above 20 give 0, the
// type that configureStation also uses for a station without parameters.
int32_t POS_PCC_CNswCfg::engineReceiverType(uint8_t code)
{
    if (code <= 8) {
        return code;
    }
    switch (code) {
    case 9:
    case 10:
    case 14:
        return 9;
    case 11:
        return 10;
    case 12:
        return 11;
    case 13:
        return 12;
    case 15:
        return 14;
    case 16:
        return 15;
    case 17:
    case 20:
        return 16;
    case 18:
        return 17;
    case 19:
        return 18;
    default:
        return 0;
    }
}

void POS_PCC_CNswCfg::buildAntenna(const POS_ANT_INFO& a, POS::CAL::StationAntennaT* out)
{
    using POS::CAL::EngineAntennaT;
    std::memset(out, 0, sizeof *out);
    EngineAntennaT& m = out->model;
    // Only the low six flag bits are taken over; the engine's own flag is added on top.
    m.ulFlags = (a.flags & 0x3Fu) | EngineAntennaT::NO_HORIZONTAL_OFFSETS;
    std::memcpy(out->acName, a.szAntName, 30);
    // The copy takes 30 bytes whether or not the name ends within them, so the terminator is set
    // here.
    out->acName[30] = '\0';
    if (a.flags & EngineAntennaT::OFFSETS) {
        // The engine gets L2 relative to L1, as station positions are already given for the L1
        // phase centre. With up offsets of 60 for L1 and 58 for L2 the entry is -2.
        m.afOffsets[1][0] = a.l2_pco_n - a.l1_pco_n;
        m.afOffsets[1][1] = a.l2_pco_e - a.l1_pco_e;
        m.afOffsets[1][2] = a.l2_pco_up - a.l1_pco_up;
    }
    // The grid wins when both table flags are set, and it also decides the scale and which
    // second-block flag counts. A raw value of 25 becomes 0.0025 as grid and 0.00025 as harmonics.
    const bool grid = a.flags & EngineAntennaT::GRID;
    if (grid || (a.flags & EngineAntennaT::HARMONICS)) {
        m.unAzimuths = a.pcv_rows;
        m.unZeniths = a.pcv_cols;
        const double scale = grid ? 0.0001 : 0.00001;
        const bool second = grid ? (a.flags & EngineAntennaT::GRID_SECOND_BLOCK) != 0
                                 : (a.flags & EngineAntennaT::HARMONICS_SECOND_BLOCK) != 0;
        // The tables hold 37 x 19 values per block; larger counts copy what fits.
        const int rows = std::min<int>(a.pcv_rows, EngineAntennaT::ROWS);
        const int cols = std::min<int>(a.pcv_cols, EngineAntennaT::COLUMNS);
        for (int b = 0; b < (second ? 2 : 1); ++b) {
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    m.afTable[b][r][c] = static_cast<float>(a.pcv[b][r][c] * scale);
                }
            }
        }
    }
}

void POS_PCC_CNswCfg::buildAreaCorrection(const POS_REF_VR_CORRECTION& v, POS::CAL::AreaCorrectionT* out)
{
    std::memset(out, 0, sizeof *out);
    // Kinds 0 and 1 pass through; a higher kind switches the correction off.
    out->lEnabled = v.kind <= 1 ? v.kind : 0;
    // Milliseconds to seconds: 1500 becomes 1.5.
    out->dRefTime = v.time.getMilliseconds() * 0.001;
    out->cPresent = v.valid;
    std::copy(v.xyz, v.xyz + 3, out->adOffset);
    out->usCount = v.count;
    // The count may exceed the entry array, so the loop stops at its size.
    const int n = std::min<int>(v.count, POS_STA_OBS_SATS);
    for (int k = 0; k < n; ++k) {
        POS::CAL::AreaEntryT& e = out->aEntry[k];
        e.cSat = v.entry[k].prn;
        e.cCheckIssue = v.entry[k].iod_check;
        e.cIssue = v.entry[k].iod;
        e.sNI = v.entry[k].corr[0];
        e.sEI = v.entry[k].corr[1];
        e.sN0 = v.entry[k].corr[2];
        e.sE0 = v.entry[k].corr[3];
    }
}

void POS_PCC_CNswCfg::processingSetUp()
{
    // One station always gives mode 1. Two stations give 4, or 5 when real-time input and RTK are
    // both on and the rover flags are clear. The result depends on three members, so this method
    // must run again after a change to one of them.
    const int32_t mode = m_cStations < 2 ? 1 : (m_bCheckMode && m_bRoverFlagsClear ? 5 : 4);
    bothEngines([&](CCalEngine& e) {
        e.general.buildProcessingSteps(m_cStations, FREQUENCY_ENTRIES, mode, VELOCITY_MODE);
    });
}

void POS_PCC_CNswCfg::receiverTypeInBoth(int index, uint8_t code)
{
    const int32_t type = engineReceiverType(code);
    bothEngines([&](CCalEngine& e) {
        panicOnWrongParameter(e.general.setReceiverType(index, type, e.general.getInitMode(1)));
    });
}

void POS_PCC_CNswCfg::antennaInBoth(int index, const POS::CAL::StationAntennaT& antenna)
{
    bothEngines([&](CCalEngine& e) { e.general.setAntenna(static_cast<uint8_t>(index), antenna); });
}

void POS_PCC_CNswCfg::positionInBoth(int index, const POS_COORDS& l1PhaseCentre)
{
    double geo[3];
    geodeticDegrees(l1PhaseCentre, geo);
    bothEngines([&](CCalEngine& e) {
        panicOnError(e.general.setStationPosition(static_cast<uint8_t>(index), geo, nullptr, nullptr));
    });
}

void POS_PCC_CNswCfg::clearPositionInBoth(int index)
{
    bothEngines([&](CCalEngine& e) { e.general.clearStationPosition(static_cast<uint8_t>(index)); });
}

void POS_PCC_CNswCfg::clearAreaInBoth()
{
    bothEngines([&](CCalEngine& e) { panicOnError(e.general.clearAreaCorrection()); });
}

void POS_PCC_CNswCfg::resetReferencePreprocessor()
{
    // The pointer is null until the position calculation task has created the object; there is
    // nothing to reset then.
    if (CPreProcessing* pre = POS::PCC::calcObjects().poRefPreProc) {
        pre->reset();
    }
}

void POS_PCC_CNswCfg::configureAll()
{
    POS_REF_RTIME_CFG rt{};
    POS_CTL_CONFIG cfg{};
    double minElevation = 0.0;
    SYS_PANIC_UNLESS_OK(POS_REF_GetRealtimeCfg(&rt));
    SYS_PANIC_UNLESS_OK(POS_CTL_GetConfig(&cfg));
    SYS_PANIC_UNLESS_OK(POS_SAT_GetMinSatElev(&minElevation));

    // Both members must be set before processingSetUp and before ownStationIndex is used below.
    m_cStations = rt.rt_input ? 2 : 1;
    m_bCheckMode = rt.rt_input && rt.rtk_enabled;
    processingSetUp();

    bothEngines([](CCalEngine& e) { e.general.setCorrectionMode(1); });
    bothEngines([](CCalEngine& e) { e.general.setEnableModes(1, 1); });
    applyControlConfig(cfg);
    bothEngines([&](CCalEngine& e) {
        panicOnWrongParameter(e.general.setElevationMask(0, minElevation * DEG_PER_RAD));
    });
    // Passes on the remembered bit, because noteRefFlags calls the engines only when the bit
    // changes.
    bothEngines([&](CCalEngine& e) { e.general.setIonoCopy(m_bRefHeaderBit4); });

    // The check engine computes float solutions only, from a static start.
    CCalGeneral& check = getCheckEngine()->general;
    check.setFloatOnly(0);
    check.setLongBaseline(5000.0);
    check.setStationMode(static_cast<uint8_t>(ownStationIndex()), 3, &check);
    getMainEngine()->floatStage.SetKnownPointTimeLimit(200.5);

    for (int i = 0; i < m_cStations; ++i) {
        configureStation(i);
    }
    check.setIntervals(20.0, false);
}

// Index ownStationIndex() is this receiver; the other index is the reference, loaded by m_ulRefId.
// For the reference, RC_NA means that the store has no such data and the setting is emptied, while
// other failures panic.
void POS_PCC_CNswCfg::configureStation(int index)
{
    if (index == ownStationIndex()) {
        receiverTypeInBoth(index, POS::CTL::getReceiverType());
        // A read that fails is reported and leaves its setting undone.
        POS_ANT_INFO antenna{};
        const long arc = POS_CTL_GetAntennaInfo(&antenna);
        SYS_PANIC_UNLESS_OK(arc);
        if (arc == RC_OK) {
            POS::CAL::StationAntennaT record;
            buildAntenna(antenna, &record);
            antennaInBoth(index, record);
        }
        // Stays 0 unless output is active and the position can be read, which keeps
        // noteBadOutputPosition silent.
        m_cOutPosState = 0;
        if (m_bOutputActive) {
            POS_COORDS out{};
            const long orc = POS::REF::getOutPositionL1(&out);
            SYS_PANIC_UNLESS_OK(orc);
            if (orc == RC_OK) {
                positionInBoth(index, out);
                m_cOutPosState = 1;
            }
        }
        return;
    }
    // Id 0 means no reference: type, antenna, position and area correction are emptied so that
    // nothing of a former station remains in the engines.
    if (m_ulRefId == 0) {
        receiverTypeInBoth(index, 0);
        antennaInBoth(index, POS::CAL::StationAntennaT{});
        clearPositionInBoth(index);
        clearAreaInBoth();
        m_cRefPosState = 0;
        return;
    }
    POS_REF_PARAMETERS params{};
    const long prc = POS_REF_GetParameters(m_ulRefId, &params);
    if (prc == RC_OK) {
        receiverTypeInBoth(index, params.rcv_type);
        POS::CAL::StationAntennaT record;
        buildAntenna(params.antenna, &record);
        antennaInBoth(index, record);
    } else if (prc == RC_NA) {
        receiverTypeInBoth(index, 0);
        antennaInBoth(index, POS::CAL::StationAntennaT{});
    } else {
        SYS_PANIC("unexpected RcT", prc, 0);
    }

    POS_COORDS position{};
    uint32_t normalised = 0;
    // Looked up independently of the parameters above, so a reference with a position but no
    // parameters still gets its position.
    const long rc = POS::REF::getReferencePositionL1(m_ulRefId, &position, &normalised);
    if (rc == RC_OK) {
        positionInBoth(index, position);
        m_cRefPosState = 1;
    } else if (rc == RC_NA) {
        clearPositionInBoth(index);
        m_cRefPosState = 0;
    } else {
        SYS_PANIC("unexpected RcT", rc, 0);
    }

    POS_REF_VR_CORRECTION correction{};
    const long crc = POS::REF::getVirtualRefCorrection(m_ulRefId, &correction);
    if (crc == RC_OK) {
        POS::CAL::AreaCorrectionT area;
        buildAreaCorrection(correction, &area);
        bothEngines([&](CCalEngine& e) {
            panicOnError(e.general.setAreaCorrection(area));
        });
    } else if (crc == RC_NA) {
        // Removes a correction left by the previous reference.
        clearAreaInBoth();
    } else {
        SYS_PANIC("unexpected RcT", crc, 0);
    }
}

// With an unchanged station count only the processing steps are rebuilt. Otherwise the own
// receiver changes its index, from 0 to 1 when input is switched on, so the positions are reset
// and everything is configured anew. configureAll reads the settings from the store and not from
// cfg, so the store must already hold the new values.
void POS_PCC_CNswCfg::applyRealtimeConfig(const POS_REF_RTIME_CFG& cfg)
{
    const uint8_t stations = cfg.rt_input ? 2 : 1;
    m_bCheckMode = cfg.rt_input && cfg.rtk_enabled;
    if (stations == m_cStations) {
        processingSetUp();
        return;
    }
    m_cStations = stations;
    bothEngines([](CCalEngine& e) { (void)e.position.reset(false); }); // makes no lock: cannot fail
    configureAll();
}

void POS_PCC_CNswCfg::applyReferenceParameters(const POS_REF_PARAMETERS& parameters)
{
    // Parameters of a station other than the current reference are ignored.
    if (stationIndexOf(parameters.station_id) != 0) {
        return;
    }
    receiverTypeInBoth(0, parameters.rcv_type);
    POS::CAL::StationAntennaT record;
    buildAntenna(parameters.antenna, &record);
    antennaInBoth(0, record);
}

void POS_PCC_CNswCfg::applyVirtualRefCorrection(const POS_REF_VR_CORRECTION& correction)
{
    POS::CAL::AreaCorrectionT area;
    buildAreaCorrection(correction, &area);
    bothEngines([&](CCalEngine& e) { e.general.setAreaCorrection(area); });
}

void POS_PCC_CNswCfg::applyRoverAntenna(const POS_ANT_INFO& antenna)
{
    const int own = ownStationIndex();
    POS::CAL::StationAntennaT record;
    buildAntenna(antenna, &record);
    antennaInBoth(own, record);
    POS_COORDS out{};
    // The output position refers to the L1 phase centre, which depends on the antenna, so it is
    // read again after the antenna is set. The state is left alone: a position already reported
    // bad stays reported.
    if (m_cOutPosState != 0 && POS::REF::getOutPositionL1(&out) == RC_OK) {
        positionInBoth(own, out);
    }
}

void POS_PCC_CNswCfg::setReferencePosition(uint32_t id, const POS_COORDS& l1PhaseCentre)
{
    if (stationIndexOf(id) != 0) {
        return;
    }
    // State 1 also allows a new notification after an earlier bad position.
    m_cRefPosState = 1;
    positionInBoth(0, l1PhaseCentre);
}

void POS_PCC_CNswCfg::clearReferencePosition(uint32_t id)
{
    if (stationIndexOf(id) != 0) {
        return;
    }
    m_cRefPosState = 0;
    clearPositionInBoth(0);
}

void POS_PCC_CNswCfg::applyMinElevation(double radians)
{
    // For example 0.1745 rad gives a mask of about 10 degrees.
    bothEngines([&](CCalEngine& e) {
        if (e.general.setElevationMask(0, radians * DEG_PER_RAD) == PROC_WRONG_PARAMETER) {
            SYS_PANIC("nNswErr != DESK_WRONG_PARAMETER_1", 0, 0);
        }
    });
}

void POS_PCC_CNswCfg::applyControlConfig(const POS_CTL_CONFIG& cfg)
{
    bothEngines([&](CCalEngine& e) { e.general.setNoHeightAiding(cfg.pos_option == 0 ? 1 : 0); });
    // Converted outside the lambda, so an unknown mode panics once and not once per engine.
    const int32_t dopKind = engineDopKind(cfg.param_mode);
    bothEngines([&](CCalEngine& e) { panicOnError(e.general.setDopLimit(dopKind, cfg.param_value)); });
    bothEngines([&](CCalEngine& e) { e.general.setHeightSmoother(cfg.rt_option1); });
}

void POS_PCC_CNswCfg::setOutputReferencePosition(const POS_COORDS& l1PhaseCentre)
{
    positionInBoth(ownStationIndex(), l1PhaseCentre);
    m_cOutPosState = 1;
}

// The id is stored first because configureStation(0) loads the station by it. Setting the same id
// again repeats the full reload.
int8_t POS_PCC_CNswCfg::setReference(uint32_t id)
{
    if (m_cStations < 2) {
        return -1;
    }
    m_ulRefId = id;
    resetReferencePreprocessor();
    configureStation(0);
    return 0;
}

void POS_PCC_CNswCfg::dropReference(uint32_t id)
{
    // The index must be found before the id is cleared, since stationIndexOf compares with it. The
    // cleared id then sends configureStation into its branch for no reference.
    const int index = stationIndexOf(id);
    if (index < 0) {
        return;
    }
    m_ulRefId = 0;
    resetReferencePreprocessor();
    configureStation(index);
}

// Finds the reference only, at index 0; the own receiver has no id here. Id 0 never matches, even
// while no reference is set.
int POS_PCC_CNswCfg::stationIndexOf(uint32_t id) const
{
    return m_cStations == 2 && m_ulRefId != 0 && id == m_ulRefId ? 0 : -1;
}

void POS_PCC_CNswCfg::noteRoverFlags(uint8_t status)
{
    // Status 0x1F counts as clear, 0x20 or 0x40 does not.
    const bool clear = (status & 0x60) == 0;
    if (clear == m_bRoverFlagsClear) {
        return;
    }
    // Remembered outside check mode too, so that a later processingSetUp chooses the right mode;
    // the steps are rebuilt at once only where the flag affects them.
    m_bRoverFlagsClear = clear;
    if (m_bCheckMode) {
        processingSetUp();
    }
}

void POS_PCC_CNswCfg::noteRefFlags(uint8_t status2)
{
    // Status 0x10 gives 1, 0x2F gives 0.
    const int32_t bit4 = (status2 >> 4) & 1;
    if (bit4 == m_bRefHeaderBit4) {
        return;
    }
    m_bRefHeaderBit4 = bit4;
    bothEngines([&](CCalEngine& e) { e.general.setIonoCopy(bit4); });
}

void POS_PCC_CNswCfg::noteBadReferencePosition()
{
    // Only a position in state 1 is reported; moving to 2 suppresses repeats until it is set
    // again.
    if (m_cRefPosState == 1) {
        POS::CTL::getBadRefPosSubject()->notify(0, 0);
        m_cRefPosState = 2;
    }
}

void POS_PCC_CNswCfg::noteBadOutputPosition()
{
    if (m_cOutPosState == 1) {
        POS::CTL::getBadRefOutPosSubject()->notify(0, 0);
        m_cOutPosState = 2;
    }
}

int POS_PCC_OwnStationIndex()
{
    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    return cfg != nullptr ? cfg->ownStationIndex() : 0;
}
