#pragma once
// The stored-point choice of the stringline set-outs (extras 5010 and
// 5011): the framework's point list of the data job, points with local
// coordinates only, main points only. The chosen point's local grid
// position becomes the defined set-out position (values 56 and 57, with a
// design height entered, 5011, also 59 and 58) and the defined chainage is
// derived from it (not in the DTM check).
//
// Decisions:
// - The point list is made by the framework's screen when it opens, with
//   this screen's filter, in the transaction that reads it.
// - A point without a plane position (message 5031) or whose position does
//   not convert to the local grid (1694) cannot be chosen: the list stays.
// - A job error while the point is read is handled by the transaction
//   manager; the choice then changes nothing (463).
// - A position outside the working corridor is told (6615 with 553); the
//   defined position stays written.
#include "appframe/ABL_DataManagementController.h"

namespace SDI {
class PositionC;
}

namespace WYM {

class DataManagementControllerC : public ABL::DataManagementControllerC {
public:
    DataManagementControllerC();

    bool ConfirmClose(bool user) override;
    void OnControllerClosed(long code) override;

private:
    // The position of the list's current point; false without one or after
    // a job error.
    bool ReadCurrentPosition(SDI::PositionC& position) const;
};

} // namespace WYM
