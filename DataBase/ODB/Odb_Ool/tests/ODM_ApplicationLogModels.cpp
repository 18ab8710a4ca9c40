/*
 * Gives the in-memory storage an ordering, and for two kinds also a filter test, for the objects
 * an application logs. One template builds a model from two accessor functions, and a second
 * template reuses that model and adds the filter test. The entry point tells the storage to keep
 * copies of the four kinds and then registers one model for each, so a test calls it before it
 * sorts or filters these kinds.
 */
#include "ODM_ApplicationLogModels.h"

#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

#include <algorithm>
#include <utility>

namespace OdmTest {

namespace {

// The order of a kind by application and time under key `byTime`; other
// keys keep unique-id order.
template <class T>
MemoryStorageC::CopiesModelT modelByApplicationAndTime(int32_t byTime, uint32_t (*applicationOf)(const T&),
                                                     double (*timeOf)(const T&))
{
    MemoryStorageC::CopiesModelT model;
    model.before = [byTime, applicationOf, timeOf](int32_t key, const ODM::d_ObjectC& a, const ODM::d_ObjectC& b) {
        if (key != byTime) {
            // False both ways round makes any two objects equivalent, so this comparison imposes
            // no order under other keys.
            return false;
        }
        // A reference cast throws std::bad_cast when a model is registered under the wrong class
        // id.
        const auto& first = dynamic_cast<const T&>(a);
        const auto& second = dynamic_cast<const T&>(b);
        // Time decides only within one application: (7, 30.0) comes before (8, 10.0).
        return std::make_pair(applicationOf(first), timeOf(first))
               < std::make_pair(applicationOf(second), timeOf(second));
    };
    return model;
}

// The same, with the kind's record-layer parent filter `Parent`; lists
// test each member, other filters test themselves.
template <class T, int32_t ListType, class Parent>
MemoryStorageC::CopiesModelT modelByApplicationAndTimeWithParent(int32_t byTime, uint32_t (*applicationOf)(const T&),
                                                               double (*timeOf)(const T&))
{
    MemoryStorageC::CopiesModelT model = modelByApplicationAndTime<T>(byTime, applicationOf, timeOf);
    model.passes = [applicationOf](const ODM::AnyFilterC& filter, const ODM::d_ObjectC& object) {
        const auto& item = dynamic_cast<const T&>(object);
        const auto one = [&](const ODM::AnyFilterC* member) {
            // The parent filter is answered here by comparing ids and its own meets_condition is
            // not called. A parent that names nothing gives 0 and so matches items without an
            // application.
            if (const auto* parent = dynamic_cast<const Parent*>(member)) {
                return walkedUniqueId(parent->getParent()) == applicationOf(item);
            }
            return member->meets_condition(&object);
        };
        if (const auto* list = dynamic_cast<const ODM::FilterListC<T, ListType>*>(&filter)) {
            const auto& members = list->members().getMembers();
            // Members are joined by "and", and an empty list lets each object pass. A list nested
            // in the list is not opened but asked through meets_condition.
            return std::all_of(members.begin(), members.end(), one);
        }
        return one(&filter);
    };
    return model;
}

} // namespace

void modelApplicationLogs(MemoryStorageC& storage)
{
    using namespace ODM;
    storage.keepCopiesOf({DCI_RexaMeasurement, DCI_PointResult, DCI_FreeCode, DCI_FeatureResult});
    storage.modelCopiesOf(DCI_RexaMeasurement,
                        modelByApplicationAndTime<RexaMeasurementC>(
                            2, [](const RexaMeasurementC& m) { return walkedUniqueId(m.getApplication()); },
                            [](const RexaMeasurementC& m) { return m.getRexaMeasData().getTimeStamp(); }));
    // The time key is 3 here and 2 for the other three kinds. With a wrong number the comparison
    // would call all objects equal.
    storage.modelCopiesOf(DCI_PointResult,
                        modelByApplicationAndTimeWithParent<PointResultC, FT_PointResultList, PointResParentFilterC>(
                            3, [](const PointResultC& r) { return walkedUniqueId(r.getApplication()); },
                            [](const PointResultC& r) { return r.getTimeStamp(); }));
    // Free codes reach their application through getCreatorApplication and get no filter test of
    // their own.
    storage.modelCopiesOf(DCI_FreeCode,
                        modelByApplicationAndTime<FreeCodeC>(
                            2, [](const FreeCodeC& c) { return walkedUniqueId(c.getCreatorApplication()); },
                            [](const FreeCodeC& c) { return c.getTimeStamp(); }));
    storage.modelCopiesOf(
        DCI_FeatureResult,
        modelByApplicationAndTimeWithParent<FeatureResultC, FT_FeatureResultList, FeatureResParentFilterC>(
            2, [](const FeatureResultC& r) { return walkedUniqueId(r.getApplication()); },
            [](const FeatureResultC& r) { return r.getTimeStamp(); }));
}

} // namespace OdmTest
