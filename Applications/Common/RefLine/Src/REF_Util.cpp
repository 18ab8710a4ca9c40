/*
 * Small lookups that turn job database references into plain values, and a terrain height query
 * handed on to the stake-out's helper. The database lookups share one pattern: null is answered
 * before a transaction begins, the reading happens inside it, and a database error is caught here
 * and turned into a fallback result.
 */
#include "REF_Util.h"

#include "STO_DbErrorReport.h"
#include "STO_TerrainHeight.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_TerrainModel.h"
#include "appframe/ABL_TransactionManager.h"

#include <memory>

namespace REF {

namespace {

// A mask for the lowest status bit: status 2 passes as usable, status 3 does not.
constexpr unsigned long STATUS_UNUSABLE = 0x1;
// The reference line application's message of a failed terrain-model query.
constexpr auto MSG_DB_TERRAIN_HEIGHT = static_cast<STO::DbMessageT>(10010002);

} // namespace

StringC GetFeatureIdText(const ODM::DbFeatureRefC& feature)
{
    StringC id;
    if (feature.IsNull()) {
        return id;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        id = StringC(feature->GetFeatureId());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        STO::ReportJobDbError(error, __FILE__, __LINE__);
        transaction.HandleError(error, false);
        // Clears an id that was already read when the commit failed, so an error gives the empty
        // text.
        id = StringC();
    }
    return id;
}

// The id and the answer are independent: a point whose status bit is set still fills in its id
// while the answer is false. Callers must not take a filled id as a sign of a usable point.
bool GetPointIdOfTechPoint(StringC& id, const ODM::DbTechnicalPointRefC& point)
{
    id = StringC();
    if (point.IsNull()) {
        return false;
    }
    bool usable = false;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        if (point.IsInDB()) {
            const ODM::DbAbstractPointRefC abstract = point->GetAbstractPoint();
            if (!abstract.IsNull()) {
                id = StringC(abstract->GetPointId());
            }
            usable = (point->GetStatus() & STATUS_UNUSABLE) == 0;
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false);
    }
    return usable;
}

std::unique_ptr<ODM::DbFeatureC> GetFeatureOfRef(const ODM::DbRefAnyC& reference)
{
    if (reference.IsNull()) {
        return nullptr;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbFeatureRefC feature(reference);
        // Copied while the transaction is open; the caller then owns an object of its own and
        // needs no transaction to keep it.
        auto copy = std::make_unique<ODM::DbFeatureC>(*feature.Ptr());
        transaction.Commit();
        return copy;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false);
        return nullptr;
    }
}

// Changes the position in place, also when it answers false, so a caller that needs the old height
// has to keep it beforehand.
bool DropPositionOnDtm(const GMP::RefCountPtrC<GMP::TerrainModelC>& terrain, SDI::PositionC& position)
{
    return STO::TerrainHeightC::Query(terrain.Get(), position, MSG_DB_TERRAIN_HEIGHT);
}

} // namespace REF
