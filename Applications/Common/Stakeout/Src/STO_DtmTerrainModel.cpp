/*
 * Reads the terrain model from the current DTM layer within a transaction and returns it
 * reference-counted. Callers must expect null: there may be no layer, its geometry may be of
 * another type, or the database may have failed.
 */
#include "STO_DtmTerrainModel.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_TransactionManager.h"

namespace STO {

GMP::RefCountPtrC<GMP::TerrainModelC> ReadDtmTerrainModel()
{
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false); // joins the task's transaction when one is active
        const ODM::DbFeatureRefC feature = ABL::AppSystemInfoC::Instance()->GetDTMLayerFeatureRef();
        if (!feature.IsNull()) {
            terrain = dynamic_cast<GMP::TerrainModelC*>(feature->GetGeometry().Get());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ReportDbError(error, __FILE__, __LINE__, MSG_DB_TERRAIN_MODEL);
        transaction.HandleError(error, false);
        // Drops a model already read when a later step such as Commit throws.
        terrain = nullptr;
    }
    return terrain;
}

} // namespace STO
