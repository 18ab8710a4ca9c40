#pragma once
// Turns the configuration of the flat interface (position control,
// reference station store, satellite data) into the parameters of the two
// engine objects, always the check engine first so that the two never
// disagree, and keeps the station layout: one station (the own receiver)
// or two (index 0 the reference, index 1 the own receiver). Runs on the
// position calculation task.
#include <cstdint>

struct POS_ANT_INFO;
struct POS_COORDS;
struct POS_CTL_CONFIG;
struct POS_REF_PARAMETERS;
struct POS_REF_RTIME_CFG;
struct POS_REF_VR_CORRECTION;

namespace POS::CAL {
struct AreaCorrectionT;
struct StationAntennaT;
} // namespace POS::CAL

class POS_PCC_CNswCfg {
public:
    // Receiver type code of position control or of the reference
    // parameters as the engine's station type.
    static int32_t engineReceiverType(uint8_t code);
    static void buildAntenna(const POS_ANT_INFO& antenna, POS::CAL::StationAntennaT* out);
    static void buildAreaCorrection(const POS_REF_VR_CORRECTION& correction, POS::CAL::AreaCorrectionT* out);

    void configureAll();
    void configureStation(int index);
    void applyRealtimeConfig(const POS_REF_RTIME_CFG& cfg);
    void applyReferenceParameters(const POS_REF_PARAMETERS& parameters);
    void applyVirtualRefCorrection(const POS_REF_VR_CORRECTION& correction);
    void applyRoverAntenna(const POS_ANT_INFO& antenna);
    void setReferencePosition(uint32_t id, const POS_COORDS& l1PhaseCentre);
    void clearReferencePosition(uint32_t id);
    void applyMinElevation(double radians);
    void applyControlConfig(const POS_CTL_CONFIG& cfg);
    void setOutputReferencePosition(const POS_COORDS& l1PhaseCentre);
    // -1 with one station, nothing changed; else 0.
    [[nodiscard]] int8_t setReference(uint32_t id);
    void dropReference(uint32_t id);
    int stationIndexOf(uint32_t id) const;
    int ownStationIndex() const { return m_cStations - 1; }
    uint8_t stationCount() const { return m_cStations; }
    void noteRoverFlags(uint8_t status);
    void noteRefFlags(uint8_t status2);
    void noteBadReferencePosition();
    void noteBadOutputPosition();
    void setOutputActive(bool active) { m_bOutputActive = active; }
    bool isOutputActive() const { return m_bOutputActive; }
    uint8_t outputPositionState() const { return m_cOutPosState; }
    uint8_t referencePositionState() const { return m_cRefPosState; }
    uint32_t referenceId() const { return m_ulRefId; }

private:
    void processingSetUp();
    void receiverTypeInBoth(int index, uint8_t code);
    void antennaInBoth(int index, const POS::CAL::StationAntennaT& antenna);
    void positionInBoth(int index, const POS_COORDS& l1PhaseCentre);
    void clearPositionInBoth(int index);
    void clearAreaInBoth();
    void resetReferencePreprocessor();

    uint8_t m_cStations = 0;
    int32_t m_bRefHeaderBit4 = 0;
    uint32_t m_ulRefId = 0;
    uint8_t m_cRefPosState = 0;
    uint8_t m_cOutPosState = 0;
    bool m_bCheckMode = false;
    bool m_bRoverFlagsClear = false;
    bool m_bOutputActive = false;
};

// The own station index of the instance of the position calculation task
// (0 before it exists), for the ambiguity solver.
int POS_PCC_OwnStationIndex();
