/*
 * Looks up and calls the maker of a public handle in a table indexed by role and class id. Record
 * families fill the table through setHandleMaker, and the six Create functions share createHandle,
 * which reads it. servesClassId guards each access: it decides what a role serves and also keeps
 * both indexes within the table.
 */
#include "ODB/Odb_Ool/ODM_HandleFactories.h"

#include "ODB/Odb_Ool/ODM_DomainClassID.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace ODM {

namespace {

// Must match the number of enumerators in HandleRoleT, whose values, 0 for Reference to 5 for
// Record, are the row indexes.
constexpr std::size_t kRoleCount = 6;

// Entered at load and read on any thread afterwards; constant-initialised,
// so a maker entered by a static initialiser of the library is never lost.
using MakerRowT = std::array<std::atomic<HandleMakerT>, DCI_Last + 1>;
// The extra column lets a class id be its own index: ids up to 31 need 32 columns, and column 0
// stays empty. A null entry means no maker.
std::array<MakerRowT, kRoleCount> g_makers{};

bool isFilterable(std::int32_t classId)
{
    // A class not named here is not filterable, so a new class has to be added before a filter
    // list maker can be entered for it.
    switch (classId) {
    case DCI_TechnicalPoint:
    case DCI_Application:
    case DCI_PointResult:
    case DCI_RexaMeasurement:
    case DCI_ControlPointPair:
    case DCI_Transformation:
    case DCI_Projection:
    case DCI_Feature:
    case DCI_FeatureRelation:
    case DCI_FeatureResult:
    case DCI_CodeDescriptor:
    case DCI_CodeInstance:
    case DCI_CodeAttributeDescriptor:
    case DCI_CodeAttributeInstance:
    case DCI_FreeCode:
        return true;
    default:
        return false;
    }
}

API::BaseC* createHandle(HandleRoleT role, std::int32_t classId, API::ImplObjectC* impl)
{
    if (!servesClassId(role, classId)) {
        return nullptr;
    }
    // Loaded once into a local, so the maker tested is the maker called even if another thread
    // takes it out in between.
    const HandleMakerT maker = g_makers[static_cast<std::size_t>(role)][static_cast<std::size_t>(classId)].load();
    return maker != nullptr ? maker(impl) : nullptr;
}

} // namespace

bool servesClassId(HandleRoleT role, std::int32_t classId)
{
    // Tested before any role, as the callers cast the id to an unsigned index: -1 would become a
    // huge one.
    if (classId <= DCI_None || classId > DCI_Last) {
        return false;
    }
    switch (role) {
    case HandleRoleT::Reference:
    case HandleRoleT::Record:
        return true;
    case HandleRoleT::Extent:
    case HandleRoleT::Iterator:
    case HandleRoleT::SortCriterion:
        // Abstract points are reached through technical points, the one job
        // through its database.
        return classId != DCI_AbstractPoint && classId != DCI_Job;
    case HandleRoleT::FilterList:
        return isFilterable(classId);
    }
    // Reached only by a role value outside the enumeration; false keeps it from being used as a
    // row index.
    return false;
}

bool setHandleMaker(HandleRoleT role, std::int32_t classId, HandleMakerT maker)
{
    if (!servesClassId(role, classId)) {
        return false;
    }
    // Replaces an earlier maker without notice, so the last one entered counts.
    g_makers[static_cast<std::size_t>(role)][static_cast<std::size_t>(classId)].store(maker);
    return true;
}

HandleMakerT getHandleMaker(HandleRoleT role, std::int32_t classId)
{
    // Null can mean an id that is not served or one without a maker; servesClassId tells the two
    // apart.
    if (!servesClassId(role, classId)) {
        return nullptr;
    }
    return g_makers[static_cast<std::size_t>(role)][static_cast<std::size_t>(classId)].load();
}

API::BaseC* CreateRecordHandleByClassId(std::int32_t classId, API::ImplObjectC* impl)
{
    return createHandle(HandleRoleT::Record, classId, impl);
}

API::BaseC* CreateRefHandleByClassId(std::int32_t classId, API::ImplObjectC* impl)
{
    return createHandle(HandleRoleT::Reference, classId, impl);
}

API::BaseC* CreateExtentHandleByClassId(std::int32_t classId, API::ImplObjectC* impl)
{
    return createHandle(HandleRoleT::Extent, classId, impl);
}

API::BaseC* CreateIteratorHandleByClassId(std::int32_t classId, API::ImplObjectC* impl)
{
    return createHandle(HandleRoleT::Iterator, classId, impl);
}

API::BaseC* CreateSortCriterionHandleByClassId(std::int32_t classId, API::ImplObjectC* impl)
{
    return createHandle(HandleRoleT::SortCriterion, classId, impl);
}

API::BaseC* CreateFilterListHandleByClassId(std::int32_t classId, API::ImplObjectC* impl)
{
    return createHandle(HandleRoleT::FilterList, classId, impl);
}

} // namespace ODM
