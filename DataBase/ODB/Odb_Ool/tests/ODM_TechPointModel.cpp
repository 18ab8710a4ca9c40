/*
 * Gives the in-memory storage two callbacks for its technical points: one decides whether a point
 * passes a filter, the other whether one point sorts before another. Filter lists are resolved by
 * recursion down to single filters. A point's id is held by its abstract point, so both the id
 * filter and the id sort look that object up among the storage's kept copies.
 */
#include "ODM_TechPointModel.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"

#include <string>
#include <utility>

namespace OdmTest {

namespace {

using namespace ODM;

// A null copy, or one of another class, gives an empty id, which sorts before all others.
std::u16string pointIdOf(const MemoryStorageC& storage, const TechnicalPointC& point)
{
    const auto* abstractPoint = dynamic_cast<const AbstractPointC*>(
        storage.keptCopy(DCI_AbstractPoint, point.getAbstractPoint().get_object_id().get_unique_id()));
    return abstractPoint != nullptr ? std::u16string(abstractPoint->getPointId()) : std::u16string();
}

// Bit 0 of the mask selects class 50, bits 1 to 7 classes 15 to 45.
bool classSelected(uint32_t mask, int32_t coordinateClass)
{
    if (coordinateClass == 50) {
        return (mask & 1u) != 0;
    }
    if (coordinateClass < 15 || coordinateClass > 45 || coordinateClass % 5 != 0) {
        return false;
    }
    // Mask 0x05 selects classes 50 and 20: (20 - 10) / 5 is 2, and bit 2 is set.
    return (mask & (1u << ((coordinateClass - 10) / 5))) != 0;
}

bool passes(const MemoryStorageC& storage, const AnyFilterC& filter, const TechnicalPointC& point)
{
    if (const auto* list = dynamic_cast<const AnyFilterListC*>(&filter)) {
        for (const AnyFilterC* member : list->getMembers()) {
            if (!passes(storage, *member, point)) {
                return false;
            }
        }
        // Members are joined by "and", so an empty list passes every point.
        return true;
    }
    if (const auto* list = dynamic_cast<const FilterListC<TechnicalPointC, FT_TechPointList>*>(&filter)) {
        return passes(storage, list->members(), point);
    }
    if (const auto* id = dynamic_cast<const TechPointIdFilterC*>(&filter)) {
        const std::u16string wanted = id->getComparisonString();
        // The wildcard counts just as a lone star; "P*" is compared literally even with the flag
        // set.
        return (id->getUseWildcardsFlag() && wanted == u"*") || pointIdOf(storage, point) == wanted;
    }
    if (const auto* status = dynamic_cast<const TechPointStatusFilterC*>(&filter)) {
        // All positive bits must be set and no negative one: with masks 0x6 and 0x1, status 0x6
        // passes, 0x2 and 0x7 fail.
        return (point.getStatus() & status->getPositiveMask()) == status->getPositiveMask() &&
               (point.getStatus() & status->getNegativeMask()) == 0;
    }
    if (const auto* coordinateClass = dynamic_cast<const TechPointCoordinateClassFilterC*>(&filter)) {
        return classSelected(coordinateClass->getCoordinateClass(), point.getCoordinateClass());
    }
    // A filter whose own test answers false for every point needs a branch above, or it selects
    // nothing here.
    return filter.meets_condition(&point);
}

}  // namespace

void modelTechnicalPoints(MemoryStorageC& storage)
{
    MemoryStorageC::CopiesModelT model;
    model.passes = [&storage](const AnyFilterC& filter, const d_ObjectC& object) {
        return passes(storage, filter, dynamic_cast<const TechnicalPointC&>(object));
    };
    model.before = [&storage](int32_t sortKey, const d_ObjectC& a, const d_ObjectC& b) {
        const auto& first = dynamic_cast<const TechnicalPointC&>(a);
        const auto& second = dynamic_cast<const TechnicalPointC&>(b);
        switch (sortKey) {
        case 1:
            return pointIdOf(storage, first) < pointIdOf(storage, second);
        case 2:
            return first.getTimeStamp() < second.getTimeStamp();
        case 3:
            // The pair compares applications first; time decides between points of the same one.
            return std::make_pair(first.getCreatorApplication().get_object_id().get_unique_id(), first.getTimeStamp())
                   < std::make_pair(second.getCreatorApplication().get_object_id().get_unique_id(),
                                    second.getTimeStamp());
        default:
            return false;  // the unique-id order stays
        }
    };
    storage.modelCopiesOf(DCI_TechnicalPoint, std::move(model));
}

}  // namespace OdmTest
