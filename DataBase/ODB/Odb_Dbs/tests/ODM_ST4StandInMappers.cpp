/*
 * Turns objects that carry one number and one link into record-layer records and back, so that
 * storage tests can look at what reached the files. kStandInClasses ties each domain class to a
 * record type; a mapper notes a write in the journal and then calls the helper that fills or
 * deletes a record of that type. StandInMappersC enters these mappers through
 * MapperMakerOverrideC, and the former makers return when the overrides go. dumpStandInRecords()
 * goes round the mappers and reads the record types straight from the project.
 */
#include "ODM_ST4StandInMappers.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace OdmTest {

namespace {

// The record type a stand-in keeps its class in.
enum class StandInRecordT { InstrumentInfo, Application, FreeCode };

// keyClass can differ from classId: a Job is kept in an instrument-info record, so its numbers are
// drawn from DCI_InstrumentInfo.
struct StandInClassT {
    ODM::DomainClassIDEnumT classId;
    const char* name;
    StandInRecordT record;
    // The class whose key source numbers the record type.
    ODM::DomainClassIDEnumT keyClass;
};

// The rows have static lifetime, which the mappers and their makers count on, as they keep
// references to them.
constexpr StandInClassT kStandInClasses[] = {
    {ODM::DCI_Job, "Job", StandInRecordT::InstrumentInfo, ODM::DCI_InstrumentInfo},
    {ODM::DCI_Application, "Application", StandInRecordT::Application, ODM::DCI_Application},
    {ODM::DCI_Feature, "Feature", StandInRecordT::FreeCode, ODM::DCI_FreeCode},
};

// N is deduced from the array, so snprintf cuts the text to the field and still ends it with a
// zero byte. Letter 'J' and value 17 give "J17"; reading skips exactly one character, so the
// prefix has to stay one letter.
template <std::size_t N>
void putNumberedText(char (&field)[N], char letter, std::int32_t value)
{
    std::snprintf(field, N, "%c%d", letter, static_cast<int>(value));
}

// Adds (or rewrites) the object's record.
short writeStandInRecord(short handle, StandInRecordT record, const StandInObjectC& object, bool update)
{
    switch (record) {
    case StandInRecordT::InstrumentInfo: {
        // Zeroed first, so fields without a value here are handed over as 0. This type takes no
        // link, so one set on a Job object is not stored.
        ST4_INSTRUMENT_INFO info{};
        info.ulInfNum = object.get_unique_id();
        putNumberedText(info.szInstrId, 'J', object.value());
        return update ? ST4_Update(handle, info) : ST4_Add(handle, info);
    }
    case StandInRecordT::Application: {
        ST4_APPLICATION application{};
        application.ulApplNum = object.get_unique_id();
        // linkKey() asks the linked object at this moment, so that object needs its number before
        // this record is written.
        application.ulInfo = object.linkKey();
        putNumberedText(application.szApplId, 'A', object.value());
        return update ? ST4_Update(handle, application) : ST4_Add(handle, application);
    }
    case StandInRecordT::FreeCode: {
        ST4_FREECODE code{};
        code.ulFreeCodeNum = object.get_unique_id();
        code.ulApplNum = object.linkKey();
        code.dTime = object.value();
        return update ? ST4_Update(handle, code) : ST4_Add(handle, code);
    }
    }
    // Reached only with a value outside the enumerators, as every case returns.
    return ST4_ERR_PARAMETER;
}

short removeStandInRecord(short handle, StandInRecordT record, std::uint32_t key)
{
    switch (record) {
    case StandInRecordT::InstrumentInfo: {
        // The delete goes by key, so the number is the only field filled in.
        ST4_INSTRUMENT_INFO info{};
        info.ulInfNum = key;
        return ST4_DelByKey(handle, info);
    }
    case StandInRecordT::Application: {
        ST4_APPLICATION application{};
        application.ulApplNum = key;
        return ST4_DelByKey(handle, application);
    }
    case StandInRecordT::FreeCode: {
        ST4_FREECODE code{};
        code.ulFreeCodeNum = key;
        return ST4_DelByKey(handle, code);
    }
    }
    return ST4_ERR_PARAMETER;
}

// The value and link of a stored record, by key; the read's result code.
short readStandInRecord(short handle, StandInRecordT record, std::uint32_t key, std::int32_t& value,
                        std::uint32_t& linkKey)
{
    // Each call makes a single find, so the state starts empty and is dropped on return.
    ST4_ITERATORSTATE state{};
    switch (record) {
    case StandInRecordT::InstrumentInfo: {
        ST4_INSTRUMENT_INFO info{};
        info.ulInfNum = key;
        const short rc = ST4_Find(handle, info, state, ST4_KEY_INSTRINFO_NUMBER, ST4_COMP_EQUAL, 0);
        // Skips the letter: "J17" gives 17. The outputs are set whatever rc says, so a caller must
        // look at rc before using them.
        value = std::atoi(info.szInstrId + 1);
        linkKey = 0;
        return rc;
    }
    case StandInRecordT::Application: {
        ST4_APPLICATION application{};
        application.ulApplNum = key;
        const short rc = ST4_Find(handle, application, state, ST4_KEY_APPL_NUMBER, ST4_COMP_EQUAL, 0);
        value = std::atoi(application.szApplId + 1);
        linkKey = application.ulInfo;
        // Value and link are copied out before the blob memory of the record is given back, which
        // is done only after a successful find.
        if (rc == ST4_OK) {
            (void)ST4_FreeBlobMemory(handle, application);
        }
        return rc;
    }
    case StandInRecordT::FreeCode: {
        ST4_FREECODE code{};
        code.ulFreeCodeNum = key;
        const short rc = ST4_Find(handle, code, state, ST4_KEY_FREECODE_NUMBER, ST4_COMP_EQUAL, 0);
        value = static_cast<std::int32_t>(code.dTime);
        linkKey = code.ulApplNum;
        return rc;
    }
    }
    return ST4_ERR_PARAMETER;
}

class StandInMapperC : public ODM::ClassMapperI {
public:
    StandInMapperC(ODM::ST4StorageC& storage, const StandInClassT& standIn, StandInJournalT& journal)
        : m_storage(storage), m_class(standIn), m_journal(journal)
    {
    }

    // Reserving, taking and freeing a number all go by keyClass, while the id made by
    // newObjectId() carries classId. For a Job the number comes from DCI_InstrumentInfo and the id
    // says DCI_Job.
    void reservePrimaryKey(unsigned short count) override { m_storage.reservePrimaryKey(m_class.keyClass, count); }
    ODM::ObjectIdC newObjectId() override
    {
        return ODM::ObjectIdC(m_storage.getDatabaseRef(), m_class.classId,
                              m_storage.getReservedPrimaryKey(m_class.keyClass));
    }
    void freePrimaryKey(const ODM::ObjectIdC& id) override
    {
        m_storage.freeReservedPrimaryKey(m_class.keyClass, id.get_unique_id());
    }
    void insert(ODM::d_ObjectC* object) override
    {
        note("insert", object->get_unique_id());
        // The cast to a reference throws std::bad_cast for an object that is not a StandInObjectC.
        const short rc = writeStandInRecord(m_storage.getProjectHandle(), m_class.record,
                                            dynamic_cast<StandInObjectC&>(*object), false);
        if (rc != ST4_OK) {
            ODM::getRet(rc, "ST4_Add()", 40001, __FILE__, __LINE__);
        }
    }
    ODM::d_ObjectC* read(const ODM::ObjectIdC& id) override
    {
        std::int32_t value = 0;
        std::uint32_t linkKey = 0;
        const short rc = readStandInRecord(m_storage.getProjectHandle(), m_class.record, id.get_unique_id(), value,
                                           linkKey);
        if (rc != ST4_OK) {
            ODM::getRet(rc, "ST4_Find()", 30002, __FILE__, __LINE__);
        }
        // The loaded object knows its link as a key only; the linked object is not loaded with it.
        return new StandInObjectC(id, value, linkKey);
    }
    void update(ODM::d_ObjectC* object) override
    {
        note("update", object->get_unique_id());
        const short rc = writeStandInRecord(m_storage.getProjectHandle(), m_class.record,
                                            dynamic_cast<StandInObjectC&>(*object), true);
        if (rc != ST4_OK) {
            ODM::getRet(rc, "ST4_Update()", 40002, __FILE__, __LINE__);
        }
    }
    long remove(const ODM::ObjectIdC& id) override
    {
        note("remove", id.get_unique_id());
        const short rc = removeStandInRecord(m_storage.getProjectHandle(), m_class.record, id.get_unique_id());
        if (rc != ST4_OK) {
            ODM::getRet(rc, "ST4_DelByKey()", 40003, __FILE__, __LINE__);
        }
        return 0;
    }
    void writeDone() override {}
    ODM::ExtentImplI* createExtentImpl() override { return nullptr; }
    ODM::DomainClassIDEnumT getClassId() override { return m_class.classId; }

private:
    void note(const char* what, std::uint32_t key)
    {
        // The line goes in before the check, so the size is the number of this write counted from
        // 1, and a failing write stands in the journal too. With failAtWrite 2 the first write
        // passes and the second throws; 0 never matches, as the size is at least 1 here.
        m_journal.writes.push_back(std::string(what) + " " + m_class.name + " " + std::to_string(key));
        if (m_journal.failAtWrite == static_cast<long>(m_journal.writes.size())) {
            ODM::DbErrorC::throwSpecializedError(40001, "injected failure", __func__, __FILE__, __LINE__);
        }
    }

    ODM::ST4StorageC& m_storage;
    const StandInClassT& m_class;
    StandInJournalT& m_journal;
};

// Reads every record of one type in key order into `lines`.
template <class RecordT, class DescribeT>
void dumpRecordsOf(short handle, const char* kind, std::vector<std::string>& lines, DescribeT describe)
{
    RecordT record{};
    ST4_ITERATORSTATE state{};
    // The first read sets up the state that each ST4_SEQ_NEXT goes on from, so one state has to
    // serve the whole walk.
    short rc = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    while (rc == ST4_OK) {
        lines.push_back(std::string(kind) + " " + describe(record));
        rc = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    // Running out of data is the normal end, and an empty record type adds no line. Another code
    // becomes a line of its own, so it shows when a test compares the dump.
    if (rc != ST4_ERR_NO_DATA) {
        lines.push_back(std::string(kind) + " read failed with " + std::to_string(rc));
    }
}

}  // namespace

// m_linkKey keeps its default 0 until sync_references() takes it from the link.
StandInObjectC::StandInObjectC(ODM::DomainClassIDEnumT classId, std::int32_t value, const ODM::d_ObjectC* link)
    : ODM::d_ObjectC(classId), m_value(value), m_link(link)
{
}

// m_link stays null, so linkKey() answers with the stored key.
StandInObjectC::StandInObjectC(const ODM::ObjectIdC& storedId, std::int32_t value, std::uint32_t linkKey)
    : ODM::d_ObjectC(storedId), m_value(value), m_linkKey(linkKey)
{
}

// The copy points at the same linked object, which neither of the two owns.
StandInObjectC::StandInObjectC(const StandInObjectC& other)
    : ODM::d_ObjectC(other), m_value(other.m_value), m_link(other.m_link), m_linkKey(other.m_linkKey)
{
}

StandInObjectC::~StandInObjectC() = default;

std::uint32_t StandInObjectC::linkKey() const
{
    // A link set as a pointer wins over the remembered key, because its object may have got its
    // number since the key was taken.
    return m_link != nullptr ? m_link->get_unique_id() : m_linkKey;
}

// A link to object 4 sets the key to 4 and gives true; a link whose object still has number 0
// gives false. Without a link the remembered key stays and the result is true, even for key 0.
bool StandInObjectC::sync_references()
{
    m_linkKey = linkKey();
    // A link to an object that has no number yet names none.
    return m_link == nullptr || m_linkKey != 0;
}

void StandInObjectC::record_before_image()
{
    d_ObjectC::record_before_image();
}

ODM::d_ObjectC* StandInObjectC::clone() const
{
    return new StandInObjectC(*this);
}

// The former maker is fetched in the initialiser list, before the body replaces it.
MapperMakerOverrideC::MapperMakerOverrideC(ODM::DomainClassIDEnumT classId, ODM::ST4StorageC::ClassMapperMakerT maker)
    : m_classId(classId), m_previous(ODM::ST4StorageC::getClassMapperMaker(classId))
{
    ODM::ST4StorageC::setClassMapperMaker(classId, std::move(maker));
}

// Overrides of one class have to go in the reverse order of their making. If the older went first,
// the younger would afterwards put the older's maker back.
MapperMakerOverrideC::~MapperMakerOverrideC()
{
    ODM::ST4StorageC::setClassMapperMaker(m_classId, std::move(m_previous));
}

StandInMappersC::StandInMappersC(StandInJournalT& journal)
{
    // standIn refers to a row of the static table, so the captured reference stays valid after the
    // loop. The journal is captured by reference too and has to outlive the makers and their
    // mappers.
    for (const StandInClassT& standIn : kStandInClasses) {
        m_overrides.push_back(std::make_unique<MapperMakerOverrideC>(
            standIn.classId, [&standIn, &journal](ODM::ST4StorageC& storage) {
                return std::unique_ptr<ODM::ClassMapperI>(new StandInMapperC(storage, standIn, journal));
            }));
    }
}

StandInJobFixture::StandInJobFixture() : m_work((m_dir / "work").string())
{
    m_storage.connect(m_work.c_str());
    m_storage.createDatabase("Job");
    m_storage.openDatabase("Job", ODM::AS_Read_Write, m_database.get_database_ref());
}

StandInJobFixture::~StandInJobFixture()
{
    // An exception that left the destructor would end the whole test program, so a failed close is
    // reported as a test failure instead. The members go afterwards in reverse order, the storage
    // before the overrides.
    try {
        m_storage.closeDatabase();
    } catch (const ODM::DbErrorC& error) {
        ADD_FAILURE() << "closing the job: " << error.what();
    }
}

std::vector<std::string> dumpStandInRecords(short projectHandle)
{
    std::vector<std::string> lines;
    dumpRecordsOf<ST4_INSTRUMENT_INFO>(projectHandle, "info", lines, [](const ST4_INSTRUMENT_INFO& r) {
        return std::to_string(r.ulInfNum) + " " + r.szInstrId;
    });
    // Takes the record as non-const so that its blob memory can be given back for each record
    // read; the line is put together before that.
    dumpRecordsOf<ST4_APPLICATION>(projectHandle, "application", lines, [projectHandle](ST4_APPLICATION& r) {
        std::string line = std::to_string(r.ulApplNum) + " " + r.szApplId + " -> " + std::to_string(r.ulInfo);
        (void)ST4_FreeBlobMemory(projectHandle, r);
        return line;
    });
    dumpRecordsOf<ST4_FREECODE>(projectHandle, "freecode", lines, [](const ST4_FREECODE& r) {
        // The cast prints the value as a whole number, the form in which the object held it.
        return std::to_string(r.ulFreeCodeNum) + " " + std::to_string(static_cast<long>(r.dTime)) + " -> "
               + std::to_string(r.ulApplNum);
    });
    return lines;
}

}  // namespace OdmTest
