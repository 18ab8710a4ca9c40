/*
 * Stores the units page and then copies its magnetic declination into the position item of the
 * same set, but only after the framework's own store succeeded.
 */
#include "GBL_ConfigUnitsFormats.h"

#include "GBL_Assert.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_PositionConfig.h"

namespace GBL {

bool GblUnitsFormatsControllerC::StoreConfigData()
{
    if (!ABL::UnitsFormatsControllerC::StoreConfigData()) {
        return false;
    }
    const auto* model = dynamic_cast<const ABL::UnitsFormatsModelC*>(GetConfigModelC());
    if (model == nullptr) {
        return false;
    }
    QCF::PositionConfigC position;
    (void)Expect(position.get(model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oPositionConfig.get( poModel->GetConfigSetProxy() )");
    // With another north chosen the declination is written as 0, so an earlier value doesn't
    // linger.
    position.setValue(model->GetDeclinationSelector() == MAGNETIC_NORTH ? model->GetDeclination() : 0.0);
    return position.activate(model->GetConfigSetProxy(), true) == CPI::RC_OK;
}

} // namespace GBL
