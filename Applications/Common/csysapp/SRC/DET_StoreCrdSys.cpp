// UtilitiesC::StoreCrdSys: the determined coordinate system written to the
// coordinate-system database and made the current one.
//
// The names of transformations and projections are unique, and the new
// parts take the names the old system's parts hold. The store is one unit
// of work, whole or absent in the transformation sets' file after a kill or
// a failed write, and it leaves nothing behind:
//   - a record holding a name a new part takes (a transformation, or the
//     "~Map" projection) that no other system names is the new part: it
//     is written over in place, its pairs removed. Nothing has to give up a
//     name, so nothing is left to sweep afterwards;
//   - one that another system names stays that system's: it is renamed to
//     its parked name, "~" and its unique id (a name of that form is
//     refused for a system or transformation and left out of the lists of
//     parts), and a new record takes the name. The storage writes the
//     rename before the unit's new records, so the new record can take it;
//   - ellipsoid, projection, geoid and TESSEL models found by name are
//     taken as stored, the others created; every pair is a new record;
//   - the set of the system's name, created or updated, names the parts;
//   - a parked record neither another system nor the new set names (its
//     system stored again since, or dropped) is removed in the same unit.
//     Which ones is decided once the parts are chosen: a datum or a
//     projection the system picked by name can be its own part parked for
//     another system's store (a two-step system's datum whose name a
//     classic system's transformation took, a "~Map" projection another
//     system picked). That part stays the system's, under its parked name:
//     its old name is the other system's now, and a copy under a new name
//     would leave the parked one behind.
// Why in place rather than a new record for each part: a unit removes its
// records last, once nothing names them, so an old part removed in the
// unit would still hold its name when the new part takes it; writing over
// the old part needs no second unit, and a kill between two units would
// leave renamed records behind. Parking stays only where writing over
// would change another system.
// Killed or failing anywhere, the database holds the old system whole, its
// parts under their names, or the new one whole, and no parked record that
// no system names; then the system is made current. Inside an active
// transaction the store refuses (20048): its unit could not be its own.
#include "DET_Utilities.h"

#include "DET_DetCrdSysModel.h"
#include "DET_Kinds.h"
#include "DET_Messages.h"
#include "DET_Texts.h"

#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbControlPointPairIterator.h"
#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"

#include <memory>
#include <set>
#include <vector>

namespace DET {

namespace {

constexpr std::uint8_t STATUS_DETERMINED = 1;
constexpr std::uint8_t STATUS_MAP = 2;
constexpr int TRANSFORMATION_HYBRID_3D = 5;
constexpr unsigned long ERROR_ACTIVE_TRANSACTION = 20048;
constexpr unsigned long ERROR_NOT_FOUND = 20014;
constexpr int PROCEDURE_LOCALISATION = 1;
constexpr unsigned short STORE_NAME_INSERT = 7204;
constexpr double WGS84_A = 6378137;
constexpr double WGS84_F = 1 / 298.257223563;

double now() { return GUI::EditTimeCtrlC::GetActualTime(); }

// The record holding the name, when no other system names it: the new part
// is written over it. One that another system names is parked, and the
// new part is a new record (null returned).
template <class Kind>
typename Kind::Ref reusable(const ODM::DbDatabaseC* database, const StringC& name,
                            const std::set<unsigned long>& elsewhere)
{
    const typename Kind::Ref found = ABL::FindRecordByName<Kind>(database, name.c_str());
    if (found.IsNull() || elsewhere.count(found->GetUniqueId()) == 0) {
        return found;
    }
    found->SetName(ABL::ParkedName(found->GetUniqueId()).c_str());
    found->mark_modified();
    return typename Kind::Ref();
}

// Every parked record of the kind.
template <class Kind>
std::vector<typename Kind::Ref> parkedRecords(const ODM::DbDatabaseC* database)
{
    std::vector<typename Kind::Ref> found;
    typename Kind::Extent extent(database, true);
    typename Kind::Iterator iterator;
    extent.SetupIterator(nullptr, iterator);
    for (; iterator.Not_done(); iterator.Advance()) {
        typename Kind::Ref record = iterator.GetElement();
        if (ABL::IsParkedRecord(record->GetName(), record->GetUniqueId())) {
            found.push_back(record);
        }
    }
    return found;
}

// The record of that name, or one made from `source` (stamped by `stamp`).
template <class Kind, class Create, class Stamp>
typename Kind::Ref foundOrCreated(ODM::DbDatabaseC* database, typename Kind::Record* source, Create create,
                                  Stamp stamp)
{
    typename Kind::Ref found = ABL::FindRecordByName<Kind>(database, source->GetName());
    if (!found.IsNull()) {
        return found;
    }
    typename Kind::Record* made = create(database, source);
    stamp(*made);
    return typename Kind::Ref(made);
}

void storePairs(ODM::DbDatabaseC* database, const DetCrdSysModelC& model, const ODM::DbTransformationRefC& owner)
{
    const UtilitiesC utilities;
    for (const CVT::ControlPointPairC& pair : model.GetCtrlPntPairs()) {
        const std::unique_ptr<ODM::DbControlPointPairC> record(utilities.MakeDbPair(pair));
        ODM::DbControlPointPairC* stored = ODM::DbControlPointPairC::CreateControlPointPair(database, record.get());
        stored->SetTransformation(owner);
    }
}

// The unique ids of the parts the sets of other names name.
struct NamedPartsT {
    std::set<unsigned long> transformations;
    std::set<unsigned long> projections;
};

NamedPartsT partsOfOtherSystems(const ODM::DbDatabaseC* database, const StringC& name)
{
    NamedPartsT named;
    const auto add = [](std::set<unsigned long>& ids, const auto& reference) {
        if (!reference.IsNull() && reference.Ptr() != nullptr) {
            ids.insert(reference->GetUniqueId());
        }
    };
    ODM::DbTransformationSetExtentC extent(database, true);
    ODM::DbTransformationSetIteratorC iterator;
    extent.SetupIterator(nullptr, iterator);
    for (; iterator.Not_done(); iterator.Advance()) {
        const ODM::DbTransformationSetRefC set = iterator.GetElement();
        if (StringC(set->GetName()) == name) {
            continue;
        }
        add(named.projections, set->GetProjection());
        for (const ODM::DbTransformationRefC& transformation :
             {set->GetDatumTransformation(), set->GetLocalTransformation(), set->GetProjectedTransformation()}) {
            add(named.transformations, transformation);
            if (transformation.IsNull() || transformation.Ptr() == nullptr) {
                continue;
            }
            if (const auto* hybrid =
                    dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(transformation->GetTransformationParameters())) {
                add(named.transformations, hybrid->GetLocationTransformation());
                add(named.transformations, hybrid->GetHeightTransformation());
            }
        }
    }
    return named;
}

void deletePairs(const ODM::DbTransformationRefC& transformation)
{
    std::vector<ODM::DbControlPointPairRefC> pairs;
    if (const ODM::DbControlPointPairSetC* stored = transformation->GetControlPointPairSet()) {
        ODM::DbControlPointPairIteratorC iterator;
        stored->SetupIterator(nullptr, iterator);
        ODM::DbControlPointPairRefC pair;
        while (iterator.Next(pair)) {
            pairs.push_back(pair);
        }
    }
    for (const ODM::DbControlPointPairRefC& pair : pairs) {
        ODM::DbObjectC::DeleteObject(pair.operator->());
    }
}

// The parked records no set names, `named` being the parts of the other
// systems and of the new set: removed with the unit.
void removeStrayParked(const ODM::DbDatabaseC* database, const NamedPartsT& named)
{
    for (const ODM::DbTransformationRefC& record : parkedRecords<ODM::DbTransformationKindT>(database)) {
        if (named.transformations.count(record->GetUniqueId()) == 0) {
            deletePairs(record);
            ODM::DbObjectC::DeleteObject(record.operator->());
        }
    }
    for (const ODM::DbProjectionRefC& record : parkedRecords<ODM::DbProjectionKindT>(database)) {
        if (named.projections.count(record->GetUniqueId()) == 0) {
            ODM::DbObjectC::DeleteObject(record.operator->());
        }
    }
}

// The transformation of the model's name: the record holding it written
// over (its pairs removed), or a new one. `block` (or the model's own
// when null) becomes its parameters; the model's status bits and `status`
// are added.
ODM::DbTransformationRefC storedTransformation(ODM::DbDatabaseC* database, ODM::DbTransformationC& model,
                                               std::uint8_t status, const ODM::DbTransformationParamC* block,
                                               const NamedPartsT& elsewhere)
{
    ODM::DbTransformationRefC record =
        reusable<ODM::DbTransformationKindT>(database, StringC(model.GetName()), elsewhere.transformations);
    if (record.IsNull()) {
        record = ODM::DbTransformationRefC(ODM::DbTransformationC::CreateTransformation(database, &model));
    } else {
        deletePairs(record);
    }
    record->SetTransformationParameters(block != nullptr ? block : model.GetTransformationParameters());
    record->ModifyStatus(static_cast<std::uint8_t>(model.GetStatus() | status), 0);
    record->SetModificationTime(now());
    record->mark_modified();
    return record;
}

// The parts, for the set.
struct NewPartsT {
    ODM::DbEllipsoidRefC ellipsoid;
    ODM::DbProjectionRefC projection;
    ODM::DbTransformationRefC datum;
    ODM::DbTransformationRefC projected;
    ODM::DbGeoidModelRefC geoid;
    ODM::DbTESSELModelRefC tessel;
};

} // namespace

bool UtilitiesC::StoreCrdSys(unsigned long textAppId, DetCrdSysModelC* model) const
{
    ABL::AppSystemInfoC* system = ABL::AppSystemInfoC::Instance();
    ODM::DbDatabaseC* database = system->GetCoordSysDatabase();
    ODM::DbTransformationSetC* modelSet = model->GetTrafoSet();
    const StringC name = modelSet != nullptr ? StringC(modelSet->GetName()) : StringC();
    if (name.IsEmpty()) {
        ShowNameMessage(ABL::MSG_NO_VALUE, StringC(static_cast<unsigned short>(textAppId), STORE_NAME_INSERT));
        return false;
    }
    const int kind = model->GetKind();
    if (kind != KIND_CLASSIC && kind != KIND_ONE_STEP && kind != KIND_TWO_STEP) {
        ShowDbError(ODM::DbErrorC(ERROR_NOT_FOUND)); // nothing determined to store
        return false;
    }
    ODM::DbTransformationC* transformation = model->GetTransformation();
    ODM::DbTransformationC* location = model->GetLocationTransformation();
    ODM::DbTransformationC* height = model->GetHeightTransformation();
    const bool hybrid = kind != KIND_CLASSIC;
    if (database == nullptr || transformation == nullptr ||
        (hybrid && (location == nullptr || height == nullptr))) {
        ShowDbError(ODM::DbErrorC(ERROR_NOT_FOUND)); // a part of the system is missing
        return false;
    }
    // The names the store parks old parts under are not the user's.
    for (const StringC& taken : {name, hybrid ? name : StringC(transformation->GetName())}) {
        if (ABL::IsParkedName(taken.c_str())) {
            ShowNameMessage(ABL::MSG_NAME_USED, taken);
            return false;
        }
    }
    if (const ODM::DbTransactionC* active = ODM::DbTransactionC::Current(); active != nullptr && active->Is_active()) {
        ShowDbError(ODM::DbErrorC(ERROR_ACTIVE_TRANSACTION));
        return false;
    }
    try {
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            const bool exists = !ABL::FindRecordByName<ODM::DbTransformationSetKindT>(database, name.c_str()).IsNull();
            transaction.Commit();
            if (exists && !model->IsExistingCrdSys() &&
                ShowDetMessage(MSG_OVERWRITE_SYSTEM, textAppId) == ANSWER_NO) {
                return false;
            }
        }

        // The names the parts take.
        StringC mapProjection;
        if (kind == KIND_ONE_STEP && model->GetProjection() != nullptr) {
            mapProjection = name + StringC(u"~Map");
            model->GetProjection()->SetName(mapProjection.c_str());
            model->GetProjection()->ModifyStatus(STATUS_MAP, 0);
        }
        if (hybrid) {
            transformation->SetName(name.c_str());
            location->SetName((name + StringC(u"~2d")).c_str());
            height->SetName((name + StringC(u"~1d")).c_str());
        }

        // The store's one unit of work.
        std::unique_ptr<ODM::DbTransformationSetC> current;
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const NamedPartsT elsewhere = partsOfOtherSystems(database, name);

        NewPartsT parts;
        {
            // A one-step system's grid is on WGS84: without an ellipsoid of
            // its own it is stored with that one, which its conversions need.
            ODM::DbEllipsoidC wgs84;
            ODM::DbEllipsoidC* ellipsoid = model->GetEllipsoid();
            if (ellipsoid == nullptr && kind == KIND_ONE_STEP) {
                wgs84.SetName(u"WGS");
                wgs84.SetSemiMajorAxis(WGS84_A);
                wgs84.SetFlattening(WGS84_F);
                ellipsoid = &wgs84;
            }
            if (ellipsoid != nullptr) {
                parts.ellipsoid = foundOrCreated<ODM::DbEllipsoidKindT>(
                    database, ellipsoid,
                    [](ODM::DbDatabaseC* d, ODM::DbEllipsoidC* s) { return ODM::DbEllipsoidC::CreateEllipsoid(d, s); },
                    [](ODM::DbEllipsoidC& e) { e.SetLastModified(now()); });
            }
            if (ODM::DbProjectionC* projection = model->GetProjection()) {
                if (!mapProjection.IsEmpty()) {
                    parts.projection =
                        reusable<ODM::DbProjectionKindT>(database, mapProjection, elsewhere.projections);
                    if (parts.projection.IsNull()) {
                        parts.projection = ODM::DbProjectionRefC(ODM::DbProjectionC::CreateProjection(database, projection));
                    } else {
                        *parts.projection.Ptr() = *projection; // marks it modified
                    }
                    parts.projection->SetModificationTime(now());
                } else {
                    parts.projection = foundOrCreated<ODM::DbProjectionKindT>(
                        database, projection,
                        [](ODM::DbDatabaseC* d, ODM::DbProjectionC* s) {
                            return ODM::DbProjectionC::CreateProjection(d, s);
                        },
                        [](ODM::DbProjectionC& p) { p.SetModificationTime(now()); });
                }
            }
            if (ODM::DbGeoidModelC* geoid = model->GetGeoidModel()) {
                parts.geoid = foundOrCreated<ODM::DbGeoidModelKindT>(
                    database, geoid,
                    [](ODM::DbDatabaseC* d, ODM::DbGeoidModelC* s) {
                        return ODM::DbGeoidModelC::CreateGeoidModel(d, s);
                    },
                    [](ODM::DbGeoidModelC& g) { g.SetLastModified(now()); });
            }
            if (ODM::DbTESSELModelC* tessel = model->GetTESSELModel()) {
                parts.tessel = foundOrCreated<ODM::DbTESSELModelKindT>(
                    database, tessel,
                    [](ODM::DbDatabaseC* d, ODM::DbTESSELModelC* s) {
                        return ODM::DbTESSELModelC::CreateTESSELModel(d, s);
                    },
                    [](ODM::DbTESSELModelC& t) { t.SetLastModified(now()); });
            }
            ODM::DbTransformationRefC owner;
            if (kind == KIND_CLASSIC) {
                owner = storedTransformation(database, *transformation, 0, nullptr, elsewhere);
                parts.datum = owner;
            } else {
                if (kind == KIND_TWO_STEP) {
                    if (ODM::DbTransformationC* datum = model->GetDatumTransformation()) {
                        parts.datum = foundOrCreated<ODM::DbTransformationKindT>(
                            database, datum,
                            [](ODM::DbDatabaseC* d, ODM::DbTransformationC* s) {
                                return ODM::DbTransformationC::CreateTransformation(d, s);
                            },
                            [](ODM::DbTransformationC& t) { t.SetModificationTime(now()); });
                    }
                }
                const ODM::DbTransformationRefC position =
                    storedTransformation(database, *location, STATUS_DETERMINED, nullptr, elsewhere);
                const ODM::DbTransformationRefC heights =
                    storedTransformation(database, *height, STATUS_DETERMINED, nullptr, elsewhere);
                ODM::DbHybrid3dTrfParamC block;
                if (const auto* own =
                        dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(transformation->GetTransformationParameters())) {
                    block.SetHeightKind(own->GetHeightKind());
                }
                block.SetLocationTransformation(position);
                block.SetHeightTransformation(heights);
                // The block naming this database's parts.
                owner = storedTransformation(database, *transformation, STATUS_DETERMINED, &block, elsewhere);
                parts.projected = owner;
            }
            storePairs(database, *model, owner);
        }
        { // the parked records no set names once the parts are chosen
            NamedPartsT named = elsewhere;
            if (!parts.projection.IsNull()) {
                named.projections.insert(parts.projection->GetUniqueId());
            }
            if (!parts.datum.IsNull()) {
                named.transformations.insert(parts.datum->GetUniqueId());
            }
            removeStrayParked(database, named);
        }

        { // the set of the system's name, naming the parts
            const ODM::DbTransformationSetRefC found =
                ABL::FindRecordByName<ODM::DbTransformationSetKindT>(database, name.c_str());
            const auto distribution = model->GetConfigModel()->GetProcedure() == PROCEDURE_LOCALISATION
                                          ? ODM::DbTransformationSetC::ResidualDistributionKindT(0)
                                          : modelSet->GetResidualDistributionKind();
            ODM::DbTransformationSetC* set = nullptr;
            if (!found.IsNull()) {
                set = found.Ptr();
                set->SetName(name.c_str());
                set->SetKind(ODM::DbTransformationSetC::KindT(StoredKindOf(kind)));
                set->ModifyStatus(modelSet->GetStatus(), 0);
                set->SetTargetDatum(modelSet->GetTargetDatum());
            } else {
                set = ODM::DbTransformationSetC::CreateTransformationSet(database, modelSet);
                set->SetKind(ODM::DbTransformationSetC::KindT(StoredKindOf(kind)));
            }
            set->SetResidualDistributionKind(distribution);
            set->SetReferenceEllipsoid(parts.ellipsoid);
            set->SetProjection(parts.projection);
            set->SetDatumTransformation(parts.datum);
            set->SetProjectedTransformation(parts.projected);
            set->SetLocalTransformation(ODM::DbTransformationRefC());
            set->SetGeoidModel(parts.geoid);
            set->SetTESSELModel(parts.tessel);
            set->mark_modified();
            set->SetModificationTime(now());
            current = std::make_unique<ODM::DbTransformationSetC>(*set);
        }
        transaction.Commit();
        if (!system->SetCurrentTransformationSet(*current, true)) {
            ShowDbError(ODM::DbErrorC(ERROR_NOT_FOUND)); // stored, but the current system stays
            return false;
        }
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
    return true;
}

} // namespace DET
