#pragma once
// A job database open over the in-memory storage, and an observer that
// notes every event it is told: what the object layer's tests start from.
#include "ODM_MemoryStorage.h"

#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_DatabaseObserver.h"
#include "ODB/Odb_Ool/ODM_TransactionInfo.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace OdmTest {

// One event as an observer saw it (the objects it points to live only
// during the call, so their numbers are noted).
struct SeenEventT {
    int32_t kind = 0;
    uint32_t flags = 0;
    uint32_t uniqueId = 0;
    std::optional<int32_t> value;   // the object's number
    std::optional<int32_t> before;  // the before-image's number
    ODM::TransactionInfoC counts;
};

class RecordingObserverC : public ODM::DatabaseObserverI {
public:
    explicit RecordingObserverC(bool throwsOnEach = false) : m_throws(throwsOnEach) {}
    void notify(ODM::DatabaseEventC* event) override;

    std::vector<SeenEventT> events;

private:
    bool m_throws;
};

class ObjectLayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    MemoryStorageC& storage();
    // The id of the record with this unique id in the open database.
    ODM::ObjectIdC idOf(uint32_t uniqueId) const;
    // Stores records with these numbers in a transaction of their own and
    // answers their ids.
    std::vector<ODM::ObjectIdC> storeRecords(const std::vector<int32_t>& values);
    // Registers the observer with the database until the test ends.
    [[nodiscard]] bool observe(RecordingObserverC& observer);

    MemoryStorageFactoryC m_factory;
    ODM::ConnectionC m_connection;
    std::unique_ptr<ODM::d_DatabaseC> m_database;
    std::vector<RecordingObserverC*> m_observers;
};

// A second job beside the first, open over an in-memory storage of its own:
// where objects must keep to their job.
class TwoJobsFixture : public ObjectLayerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    ODM::ConnectionC m_otherConnection;
    std::unique_ptr<ODM::d_DatabaseC> m_other;
};

// The unique ids of the objects of class Child that a set of one owner
// lists (the storage answers it).
template <class Child, class Set>
std::set<uint32_t> listedUniqueIds(const Set& set)
{
    ODM::d_IteratorC<ODM::d_RefC<Child>> iterator;
    set.setupIterator(nullptr, iterator);
    std::set<uint32_t> uniqueIds;
    ODM::d_RefC<Child> element;
    while (iterator.next(element)) {
        uniqueIds.insert(element.get_object_id().get_unique_id());
    }
    return uniqueIds;
}

} // namespace OdmTest
