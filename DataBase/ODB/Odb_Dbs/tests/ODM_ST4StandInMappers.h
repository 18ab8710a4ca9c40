#pragma once
// Stand-in class mappers for the record-layer storage's tests: each writes
// the objects of one domain class as real records of the record layer, so
// that a unit of work goes through the storage into record files. The
// stand-ins keep each class in a record type whose links make the writing
// order matter to the record layer itself: the Job stand-in writes
// instrument-information records, the Application stand-in application
// records that refer to one of those, the Feature stand-in free-code
// records that refer to an application. A record that refers to one not
// written yet, or a removal of one still referred to, is refused.
//
// Every write (insert, update, remove) is noted in a journal the test
// reads; the journal can make the write of a given number fail before it
// reaches the record layer.
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OdmTest {

// A persistent object of the stand-ins: a number and, for the Application
// and Feature stand-ins, the object its record refers to.
class StandInObjectC : public ODM::d_ObjectC {
public:
    // A new object; `link` (not owned, may be null) must outlive it.
    StandInObjectC(ODM::DomainClassIDEnumT classId, std::int32_t value, const ODM::d_ObjectC* link = nullptr);
    // An object as its mapper loads it.
    StandInObjectC(const ODM::ObjectIdC& storedId, std::int32_t value, std::uint32_t linkKey);
    StandInObjectC(const StandInObjectC& other);
    StandInObjectC& operator=(const StandInObjectC&) = delete;
    ~StandInObjectC() override;

    std::int32_t value() const { return m_value; }
    void setValue(std::int32_t value) { m_value = value; }
    void setLink(const ODM::d_ObjectC* link) { m_link = link; }
    // The unique id of the object referred to, as it is now.
    std::uint32_t linkKey() const;

    bool sync_references() override;
    void record_before_image() override;
    ODM::d_ObjectC* clone() const override;

private:
    std::int32_t m_value;
    const ODM::d_ObjectC* m_link = nullptr;
    std::uint32_t m_linkKey = 0;
};

// What the stand-ins were asked to write, and the write to fail.
struct StandInJournalT {
    // "insert Job 3", "update Application 7", "remove Feature 9", in order.
    std::vector<std::string> writes;
    // The number (1 for the first) of the write that fails with 40001
    // before it reaches the record layer; 0 for none.
    long failAtWrite = 0;
};

// Enters a maker of the test's as the storages' mapper maker of a class,
// and puts back the one entered before (the library's own mapper, if the
// class has one) when it goes.
class MapperMakerOverrideC {
public:
    MapperMakerOverrideC(ODM::DomainClassIDEnumT classId, ODM::ST4StorageC::ClassMapperMakerT maker);
    ~MapperMakerOverrideC();
    MapperMakerOverrideC(const MapperMakerOverrideC&) = delete;
    MapperMakerOverrideC& operator=(const MapperMakerOverrideC&) = delete;

private:
    ODM::DomainClassIDEnumT m_classId;
    ODM::ST4StorageC::ClassMapperMakerT m_previous;
};

// Enters the three stand-ins (classes Job, Application and Feature) as the
// storages' mappers of their classes, writing to `journal`, and takes them
// out again when it goes.
class StandInMappersC {
public:
    explicit StandInMappersC(StandInJournalT& journal);
    StandInMappersC(const StandInMappersC&) = delete;
    StandInMappersC& operator=(const StandInMappersC&) = delete;

private:
    std::vector<std::unique_ptr<MapperMakerOverrideC>> m_overrides;
};

// A job "Job" in a work directory of its own, open read-write in a storage
// whose Job, Application and Feature mappers are the stand-ins.
class StandInJobFixture : public ::testing::Test {
protected:
    StandInJobFixture();
    ~StandInJobFixture() override;

    ODM::ST4StorageC& storage() { return m_storage; }
    short handle() const { return m_storage.getProjectHandle(); }
    ODM::DatabaseRefC databaseRef() const { return m_database.get_database_ref(); }

    TestSupport::TempDir m_dir{"st4unit"};
    std::string m_work;
    StandInJournalT m_journal;
    StandInMappersC m_mappers{m_journal};
    ODM::d_DatabaseC m_database{"Job"};
    ODM::ST4StorageC m_storage;
};

// Every record of the three stand-in record types of the storage's open
// project, one line each in key order ("application 4 A17 -> 2"), or the
// failure of a read.
std::vector<std::string> dumpStandInRecords(short projectHandle);

}  // namespace OdmTest
