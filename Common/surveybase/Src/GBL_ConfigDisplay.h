#pragma once
// The display page (controller 4) as the receiver needs it: the framework's
// page, whose update rate is the position rate of the set being edited
// (item 2113).
//
// The update rate is a 16-bit value; a position rate it cannot hold (above
// 65535 ms) shows cut to 16 bits. Storing keeps the set's position rate
// while the page's rate is still the one loaded from it, and otherwise
// takes the page's rate as an unsigned 16-bit number (40000 ms stays 40000
// ms, never a sign-widened value).
#include "appframe/ABL_ConfigDisplayController.h"

namespace GBL {

class GblConfigDisplayControllerC : public ABL::ConfigDisplayControllerC {
public:
    // The framework's load, then the update rate from the position rate
    // (also when the set has no display record yet); false when the
    // framework's load failed or the model is no display model.
    [[nodiscard]] bool LoadConfigData() override;
    // The framework's store, then the position rate from the update rate;
    // true when the set took the position item.
    [[nodiscard]] bool StoreConfigData() override;
};

} // namespace GBL
