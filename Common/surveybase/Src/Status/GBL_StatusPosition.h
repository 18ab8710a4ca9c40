#pragma once
// The position status screen (command 411, the desktop's position icon):
// the framework's position page (ABL_GPSStatusPosition.h) filled from the
// receiver. Each user position of the firmware is taken at the screen's
// display rate: its local time, the position, and, on a real-time rover,
// the reference position and the height of the antenna's phase centre
// over the rover's mark.
#include "appframe/ABL_GPSStatusPosition.h"

namespace CDT::FIL {
struct AntennaT;
}

namespace GBL {

class StatusPositionControllerC : public ABL::GPSStatusPositionControllerC {
public:
    // The offsets of the antenna record's two heights above its mark: the
    // vertical offset of the reference point and the first frequency's
    // phase centre over it (metres).
    static constexpr std::size_t ANTENNA_VERTICAL_OFFSET_AT = 132;
    static constexpr std::size_t ANTENNA_PHASE_CENTRE_AT = 144;

    StatusPositionControllerC() = default;

    void OnControllerActivated() override;

    // The phase-centre height over a mark at `markHeight` with `antenna`
    // set up `antennaHeight` above it.
    static double PhaseCentreHeight(double markHeight, const CDT::FIL::AntennaT& antenna, float antennaHeight);

protected:
    // Event: the position's handle; parameter 0 a new position, else the
    // position was lost.
    void OnRefreshDialog(unsigned short event, unsigned long param) override;

private:
    void TakePosition(unsigned short handle);
};

} // namespace GBL
