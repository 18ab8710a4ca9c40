// UtilitiesC::StoreCrdSys: the determined coordinate system written to the
// coordinate-system database and made the current one.
//
// The names of transformations and projections are unique, and the new
// parts take the names the old system's parts hold. The store is one unit
// of work, whole or absent in the transformation sets' file after a kill or
// a failed write:
//   - the old parts out of the way: a transformation (or the "~Map"
//     projection) holding a name the new parts take is renamed to its
//     parked name, "~" and its unique id (a name of that form is refused
//     for a system or transformation); the storage writes these renames
//     before the unit's new records, so the new parts can take the names;
//   - the new parts: ellipsoid, projection, geoid and TESSEL models found
//     by name are taken as stored, the others created; the
//     transformations (the classic one, or the datum one and the hybrid
//     with its "~2d" and "~1d" parts) and every pair are always new
//     records;
//   - the set of the system's name, created or updated, naming the new
//     parts.
// Then the system is made current, and a second unit sweeps every parked
// transformation (with its pairs) and parked projection that no set names
// any more. They cannot go in the first: a unit removes its records last,
// once nothing names them, so an old part removed there would still hold
// its name when the new part takes it (a record renamed and removed in one
// unit is only removed).
// Killed or failing in the store, the database holds the old system whole,
// its parts under their names, or the new one whole; killed after it, the
// new one whole and parked records no set names, which the next store
// sweeps. Inside an active transaction the store refuses (20048): its unit
// could not be its own.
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

// A parked part: its name "~" and its own unique id (a name that only
// looks parked is refused for a system or transformation; a record named
// so elsewhere is not taken for one unless the number is its own).
StringC parkedName(unsigned long uniqueId)
{
    StringC parked;
    (void)parked.Format(u"~%lu", uniqueId);
    return parked;
}

bool isParked(const char16_t* name, unsigned long uniqueId)
{
    return name != nullptr && parkedName(uniqueId) == StringC(name);
}

// The record holding the name, if any, parked.
template <class Kind>
void park(const ODM::DbDatabaseC* database, const StringC& name)
{
    const typename Kind::Ref found = ABL::FindRecordByName<Kind>(database, name.c_str());
    if (found.IsNull()) {
        return;
    }
    found->SetName(parkedName(found->GetUniqueId()).c_str());
    found->mark_modified();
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
        if (isParked(record->GetName(), record->GetUniqueId())) {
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

ODM::DbTransformationRefC newTransformation(ODM::DbDatabaseC* database, ODM::DbTransformationC& model,
                                            std::uint8_t status)
{
    ODM::DbTransformationC* made = ODM::DbTransformationC::CreateTransformation(database, &model);
    made->ModifyStatus(status, 0);
    made->SetModificationTime(now());
    made->mark_modified();
    return ODM::DbTransformationRefC(made);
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

// The unique ids of every part some set of the database names.
std::set<unsigned long> namedParts(const ODM::DbDatabaseC* database)
{
    std::set<unsigned long> ids;
    const auto add = [&ids](const auto& reference) {
        if (!reference.IsNull() && reference.Ptr() != nullptr) {
            ids.insert(reference->GetUniqueId());
        }
    };
    ODM::DbTransformationSetExtentC extent(database, true);
    ODM::DbTransformationSetIteratorC iterator;
    extent.SetupIterator(nullptr, iterator);
    for (; iterator.Not_done(); iterator.Advance()) {
        const ODM::DbTransformationSetRefC set = iterator.GetElement();
        add(set->GetProjection());
        add(set->GetDatumTransformation());
        add(set->GetLocalTransformation());
        const ODM::DbTransformationRefC projected = set->GetProjectedTransformation();
        add(projected);
        if (!projected.IsNull() && projected.Ptr() != nullptr) {
            if (const auto* hybrid =
                    dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(projected->GetTransformationParameters())) {
                add(hybrid->GetLocationTransformation());
                add(hybrid->GetHeightTransformation());
            }
        }
    }
    return ids;
}

void deleteTransformation(const ODM::DbTransformationRefC& transformation)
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
    ODM::DbObjectC::DeleteObject(transformation.operator->());
}

// The second unit: the parked records no set names any more.
void sweep(ODM::DbDatabaseC* database)
{
    ABL::TransactionManagerC transaction;
    transaction.Begin(true, false);
    const std::set<unsigned long> named = namedParts(database);
    for (const ODM::DbTransformationRefC& record : parkedRecords<ODM::DbTransformationKindT>(database)) {
        if (named.count(record->GetUniqueId()) == 0) {
            deleteTransformation(record);
        }
    }
    for (const ODM::DbProjectionRefC& record : parkedRecords<ODM::DbProjectionKindT>(database)) {
        if (named.count(record->GetUniqueId()) == 0) {
            ODM::DbObjectC::DeleteObject(record.operator->());
        }
    }
    transaction.Commit();
}

// The new parts, for the set.
struct NewPartsT {
    ODM::DbEllipsoidRefC ellipsoid;
    ODM::DbProjectionRefC projection;
    ODM::DbTransformationRefC datum;
    ODM::DbTransformationRefC projected;
    ODM::DbGeoidModelRefC geoid;
    ODM::DbTESSELModelRefC tessel;
};

} // namespace

bool UtilitiesC::IsParkedName(const char16_t* name)
{
    if (name == nullptr || name[0] != u'~' || name[1] == 0) {
        return false;
    }
    for (const char16_t* c = name + 1; *c != 0; ++c) {
        if (*c < u'0' || *c > u'9') {
            return false;
        }
    }
    return true;
}

bool UtilitiesC::StoreCrdSys(unsigned long textAppId, DetCrdSysModelC* model) const
{
    ABL::AppSystemInfoC* system = ABL::AppSystemInfoC::Instance();
    ODM::DbDatabaseC* database = system->GetCoordSysDatabase();
    ODM::DbTransformationSetC* modelSet = model->GetTrafoSet();
    const StringC name = modelSet != nullptr ? StringC(modelSet->GetName()) : StringC();
    if (name.IsEmpty()) {
        ShowNameMessage(MSG_NAME_NEEDED, StringC(static_cast<unsigned short>(textAppId), STORE_NAME_INSERT));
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
        if (IsParkedName(taken.c_str())) {
            ShowNameMessage(MSG_RESERVED_NAME, taken);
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
        std::vector<StringC> transformationNames;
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
            transformationNames = {name, name + StringC(u"~2d"), name + StringC(u"~1d")};
        } else {
            transformationNames = {StringC(transformation->GetName())};
        }

        // The store's one unit of work.
        std::unique_ptr<ODM::DbTransformationSetC> current;
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (const StringC& taken : transformationNames) {
            park<ODM::DbTransformationKindT>(database, taken);
        }
        if (!mapProjection.IsEmpty()) {
            park<ODM::DbProjectionKindT>(database, mapProjection);
        }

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
                    ODM::DbProjectionC* made = ODM::DbProjectionC::CreateProjection(database, projection);
                    made->SetModificationTime(now());
                    parts.projection = ODM::DbProjectionRefC(made);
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
                owner = newTransformation(database, *transformation, transformation->GetStatus());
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
                const ODM::DbTransformationRefC position = newTransformation(database, *location, STATUS_DETERMINED);
                const ODM::DbTransformationRefC heights = newTransformation(database, *height, STATUS_DETERMINED);
                ODM::DbHybrid3dTrfParamC block;
                if (const auto* own =
                        dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(transformation->GetTransformationParameters())) {
                    block.SetHeightKind(own->GetHeightKind());
                }
                block.SetLocationTransformation(position);
                block.SetHeightTransformation(heights);
                owner = newTransformation(database, *transformation, STATUS_DETERMINED);
                owner->SetTransformationParameters(&block); // the block naming this database's parts
                parts.projected = owner;
            }
            storePairs(database, *model, owner);
        }

        { // the set of the system's name, naming the new parts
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
        try {
            sweep(database);
        } catch (const ODM::DbErrorC& error) {
            ShowDbError(error); // the new system stands; the next store sweeps the old parts
        }
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
    return true;
}

} // namespace DET
