#include "GBL_ConfigDisplay.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_PositionConfig.h"

#include <cstdint>

namespace GBL {

namespace {

// The update rate the display model keeps for a position rate.
short updateRateOf(uint32_t positionRate) { return static_cast<short>(static_cast<uint16_t>(positionRate)); }

} // namespace

bool GblConfigDisplayControllerC::LoadConfigData()
{
    const bool loaded = ABL::ConfigDisplayControllerC::LoadConfigData();
    auto* model = dynamic_cast<ABL::ConfigDisplayModelC*>(GetConfigModelC());
    if (model == nullptr) {
        return false;
    }
    // Also when the set has no display record yet: its defaults must not
    // pass for the receiver's rate when the page is stored.
    QCF::PositionConfigC position;
    (void)position.get(model->GetConfigSetProxy()); // unread: the item's default rate
    model->SetUpdateRate(updateRateOf(position.getPositionRate()));
    return loaded;
}

bool GblConfigDisplayControllerC::StoreConfigData()
{
    if (!ABL::ConfigDisplayControllerC::StoreConfigData()) {
        return false;
    }
    auto* model = dynamic_cast<ABL::ConfigDisplayModelC*>(GetConfigModelC());
    if (model == nullptr) {
        return false;
    }
    QCF::PositionConfigC position;
    (void)position.get(model->GetConfigSetProxy()); // unread: the item's defaults
    if (model->GetUpdateRate() != updateRateOf(position.getPositionRate())) {
        position.setPositionRate(static_cast<uint16_t>(model->GetUpdateRate()));
    }
    return position.activate(model->GetConfigSetProxy(), true) == CPI::RC_OK;
}

} // namespace GBL
