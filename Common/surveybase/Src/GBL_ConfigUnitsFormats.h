#pragma once
// The units page (controller 11) as the receiver needs it: the framework's
// page, whose magnetic declination also goes into the position item (2113)
// of the set being edited, where the NMEA course output takes it (magnetic
// course = true course - declination). The declination applies only with
// magnetic north chosen; with grid north the item's declination is 0.
#include "appframe/ABL_UnitsFormatsController.h"

namespace GBL {

class GblUnitsFormatsControllerC : public ABL::UnitsFormatsControllerC {
public:
    static constexpr long MAGNETIC_NORTH = 1;

    // The framework's store, then the declination into the position item;
    // false when the framework's store failed, the model is no units model
    // or the set did not take the item.
    [[nodiscard]] bool StoreConfigData() override;
};

} // namespace GBL
