/*
 * Sets up and tears down the job databases that the object layer's tests run on, and records the
 * events their observers receive. Each database is opened through a connection that has the
 * in-memory storage selected. Records are stored through a real transaction, and their ids are
 * then read back from what the storage was handed at commit.
 */
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_DatabaseEvent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <stdexcept>

namespace OdmTest {

void RecordingObserverC::notify(ODM::DatabaseEventC* event)
{
    SeenEventT seen;
    seen.kind = event->getEventKind();
    seen.flags = event->getEventFlags();
    seen.uniqueId = event->getUniqueId();
    // A dynamic_cast of null yields null, so an event without an object, or with one of another
    // class, leaves the value empty.
    if (const auto* object = dynamic_cast<const MemoryRecordC*>(event->getObject())) {
        seen.value = object->getValue();
    }
    if (const auto* image = dynamic_cast<const MemoryRecordC*>(event->getOriginalObject())) {
        seen.before = image->getValue();
    }
    if (event->getTransactionInfo() != nullptr) {
        seen.counts = *event->getTransactionInfo();
    }
    // Noted before the throw below, so a failing observer still shows which events reached it.
    events.push_back(seen);
    if (m_throws) {
        throw std::runtime_error("observer fails on every event");
    }
}

void ObjectLayerFixture::SetUp()
{
    // The storage type is chosen before connecting, and the database gets its connection before it
    // is opened.
    ASSERT_TRUE(m_connection.selectStorageType(MemoryStorageFactoryC::c_name));
    m_connection.connect("m:\\jobs");
    m_database = std::make_unique<ODM::d_DatabaseC>("job");
    m_database->use_connection(&m_connection);
    m_database->open("job", ODM::AS_Read_Write);
}

void ObjectLayerFixture::TearDown()
{
    // The observers live in the tests: they leave before the database tells
    // them it is gone.
    for (RecordingObserverC* observer : m_observers) {
        // The database is still null if SetUp stopped before making it, as TearDown runs even
        // then.
        if (m_database) {
            m_database->deregister_observer(observer);
        }
    }
    m_database.reset();
}

void TwoJobsFixture::SetUp()
{
    ObjectLayerFixture::SetUp();
    ASSERT_TRUE(m_otherConnection.selectStorageType(MemoryStorageFactoryC::c_name));
    m_otherConnection.connect("m:\\other");
    m_other = std::make_unique<ODM::d_DatabaseC>("other");
    m_other->use_connection(&m_otherConnection);
    m_other->open("other", ODM::AS_Read_Write);
}

void TwoJobsFixture::TearDown()
{
    // The second job goes first; the base class then takes down its own.
    m_other.reset();
    ObjectLayerFixture::TearDown();
}

bool ObjectLayerFixture::observe(RecordingObserverC& observer)
{
    // Entered before registering, so TearDown deregisters it whatever the answer was.
    m_observers.push_back(&observer);
    return m_database->register_observer(&observer);
}

MemoryStorageC& ObjectLayerFixture::storage()
{
    // The cast relies on SetUp having selected the in-memory factory for this connection.
    return static_cast<MemoryStorageC&>(*m_connection.getStorage());
}

ODM::ObjectIdC ObjectLayerFixture::idOf(uint32_t uniqueId) const
{
    return ODM::ObjectIdC(m_database->get_database_ref(), MemoryRecordC::c_classId, uniqueId);
}

std::vector<ODM::ObjectIdC> ObjectLayerFixture::storeRecords(const std::vector<int32_t>& values)
{
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (int32_t value : values) {
        MemoryRecordC::create(m_database.get(), value);
    }
    transaction.commit();
    std::vector<ODM::ObjectIdC> ids;
    // The last unit handed over is the one just committed, so this must be read before anything
    // else commits.
    for (uint32_t uniqueId : storage().handedUnits().back().created) {
        ids.push_back(idOf(uniqueId));
    }
    return ids;
}

} // namespace OdmTest
