#pragma once
// The set-out model of the stringline methods (stake and check, of a
// stringline or an individual stringline): the centreline, coordinate,
// stringline, bull's-eye, error, second-DTM and manual-DTM tables, and the
// stringline records it writes (WYMStringlineHeader, WYMStringlinePoints).
#include "WYM_SetoutModel.h"

namespace WYM {

class StringlineModelC : public SetoutModelC {
public:
    StringlineModelC();

    [[nodiscard]] bool StorePointResult(const ODM::DbPointResultRefC& point) override;
    [[nodiscard]] bool StoreApplSettings() override;

protected:
    // "Stake" or "Check", "Stringline" or "Centreline" (a centreline task).
    void SetSetoutTypeText(DbHeaderAccessorC& header) const override;
};

} // namespace WYM
