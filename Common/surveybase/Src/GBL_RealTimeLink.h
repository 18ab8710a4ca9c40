#pragma once
// The real-time link of the current configuration as the link monitors and
// the status icon bar need it: the real-time mode, the data format and the
// port, read through the real-time mode model (its reference 1 for a
// reference receiver). One reading of the configuration per call.
namespace GBL {

struct RealTimeLinkT {
    // 0 rover (real-time input enabled), 1 reference (real-time output
    // enabled), 2 none.
    enum ModeT : int { RTM_ROVER = 0, RTM_REFERENCE = 1, RTM_NONE = 2 };
    // The one data format the monitors tell apart: corrections from SBAS.
    static constexpr int DATA_SBAS = 12;

    ModeT mode = RTM_NONE;
    // 12 for SBAS corrections, 0 for any other format.
    int data = 0;
    unsigned char port = 255;
};

// Reads the real-time link of the current user set; mode none without a
// running receiver.
RealTimeLinkT ReadRealTimeLink();

} // namespace GBL
