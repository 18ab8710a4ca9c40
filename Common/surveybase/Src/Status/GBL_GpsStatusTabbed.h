#pragma once
// The satellite status screen: the framework's satellite screen filled from
// the firmware's satellite status, with the position engine's elevation
// mask and a summary of the satellites tracked and above the mask.
#include "appframe/ABL_GPSSatellite.h"

#include <cstdint>

namespace CSC {
struct SatelliteStatusT;
}

namespace GBL {

class SatModelC : public ABL::GPSSatModelC {
public:
    // The real-time flag and reference text of the first active correction
    // input entry of the current set.
    SatModelC();

    // The position engine's elevation mask.
    [[nodiscard]] bool GetElevationMask(double* radians) override;
    // "<6378>: <date>", an empty line, then the tracked satellites and those
    // above the mask, each behind its label padded to 15 characters.
    StringC GetSummaryText() override;

    // Copies the status controller's satellite status and the satellites
    // used by the last position (bit i for satellite i + 1).
    void Fill(const CSC::SatelliteStatusT& status, uint32_t usedL1, uint32_t usedL2);

    uint8_t GetRealTimeFlag() const { return m_realTime; }
    uint16_t GetReferenceToken() const { return m_referenceToken; }
};

class SatelliteControllerC : public ABL::GPSSatelliteControllerC {
public:
    SatelliteControllerC();

protected:
    [[nodiscard]] bool FillSatelliteStatus() override;
};

} // namespace GBL
