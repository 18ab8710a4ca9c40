/*
 * Steps through the file groups as a small state machine: queryFirstFile fixes the name and the
 * flags and tries the groups by ascending bit, and queryNextFile resumes in m_currentGroup and
 * moves on when that group runs out. The storage itself answers groups 1 and 8, while 2 and 4 go
 * through walkStep, which keeps extents and iterators alive between calls but ends the transaction
 * each time. useConnection has to come first, since both the storage and the job are reached
 * through the connection.
 */
#include "ODB/Odb_Ool/ODM_JobFileEnumerator.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_StorageI.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <string>

namespace ODM {

namespace {

constexpr const char* kJobFileEnumeratorSource = "DataBase/ODB/Odb_Ool/ODM_JobFileEnumerator";

// One bit for each group, so a single byte can ask for several: flags 5 want the database files
// (1) and the attachment files (4).
constexpr std::uint8_t kDatabaseFiles = 1;
constexpr std::uint8_t kModelFiles = 2;
constexpr std::uint8_t kAttachmentFiles = 4;
constexpr std::uint8_t kOtherFiles = 8;

// Attachments that name a file by their path, and those listed with an
// empty name.
constexpr std::int32_t kFileAttachment = 1;
constexpr std::int32_t kListedAttachment = 2;

[[noreturn]] void failEnumeration(unsigned long code, const std::string& message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kJobFileEnumeratorSource, line);
}

// The next model of the walk that names a file: its name into `info`.
template <class T>
bool nextModelFile(d_IteratorC<d_RefC<T>>& models, FileInfoC& info)
{
    while (models.not_done()) {
        // The walk moves on before the name is tested, so the next call starts behind this model
        // whether or not it named a file.
        const T* model = models.get_element().get();
        models.advance();
        const char* fileName = model->getFileName();
        if (fileName != nullptr && *fileName != '\0') {
            info.setFile(kModelFiles, fileName);
            return true;
        }
    }
    return false;
}

// A new walk over every object of T in the database, in storage order.
template <class T>
void startWalk(d_DatabaseC& database, std::unique_ptr<d_ExtentC<T>>& extent,
               std::unique_ptr<d_IteratorC<d_RefC<T>>>& iterator)
{
    extent = std::make_unique<d_ExtentC<T>>(&database, true);
    iterator = std::make_unique<d_IteratorC<d_RefC<T>>>();
    extent->select(nullptr, nullptr, *iterator, nullptr);
}

}  // namespace

JobFileEnumeratorC::JobFileEnumeratorC() = default;

JobFileEnumeratorC::~JobFileEnumeratorC()
{
    // A destructor must not let an exception out, or the program would be terminated, and closing
    // the job may throw.
    try {
        endWalks();
    } catch (const DbErrorC&) {
        // Nothing to tell it to: the enumerator goes.
    }
    m_transaction.reset();
}

void JobFileEnumeratorC::useConnection(ConnectionC* connection)
{
    m_connection = connection;
    m_database.use_connection(connection);
}

StorageI& JobFileEnumeratorC::storage(unsigned long line)
{
    // Asked for again on every call, so a connection that loses its storage during an enumeration
    // is noticed. The line is the caller's, which makes the error point at the query that failed.
    StorageI* storage = m_connection != nullptr ? m_connection->getStorage() : nullptr;
    if (storage == nullptr) {
        failEnumeration(20003, "Nullpointer to storage.\n", line);
    }
    return *storage;
}

bool JobFileEnumeratorC::queryFirstFile(FileInfoC& info, const char* name, std::uint8_t flags)
{
    if (name == nullptr) {
        failEnumeration(20003, "Nullpointer to database name.\n", __LINE__);
    }
    m_databaseName = name;
    StorageI& jobs = storage(__LINE__);
    // Cleared before anything below can throw: after a failed start queryNextFile answers 20011
    // instead of going on with the earlier enumeration.
    m_active = false;
    m_currentGroup = 0;
    // An enumeration left before its end keeps its job open: closed first,
    // it neither counts as open elsewhere nor shows in another job's list.
    endWalks();
    if (jobs.checkDatabase(name)) {
        failEnumeration(30016, "Database is already open: '" + m_databaseName + "'\n", __LINE__);
    }
    m_queryFlags = flags;
    // Shifting gives 1, 2, 4, 8 and then 16, which ends the loop, so higher flag bits have no
    // effect. With flags 6, group 1 is refused, 2 is tried, and 4 only when 2 has no file.
    for (std::uint8_t group = kDatabaseFiles; group <= kOtherFiles; group = std::uint8_t(group << 1)) {
        if (queryFileGroup(info, group)) {
            m_currentGroup = group;
            m_active = true;
            return true;
        }
    }
    return false;
}

bool JobFileEnumeratorC::queryNextFile(FileInfoC& info)
{
    if (!m_active) {
        failEnumeration(20011, "The JobFileEnumerator is not active.\n", __LINE__);
    }
    // Set again only on success, so an exception in a group also ends the enumeration.
    m_active = false;
    std::uint8_t group = m_currentGroup;
    bool found = queryNextInGroup(info);
    // A group after the current one is entered through its first file. With flags 11 and group 2
    // exhausted, 4 is refused by the flags and 8 is asked next.
    while (!found && group < kOtherFiles) {
        group = std::uint8_t(group << 1);
        found = queryFileGroup(info, group);
    }
    m_currentGroup = found ? group : 0;
    m_active = found;
    return found;
}

bool JobFileEnumeratorC::queryFileGroup(FileInfoC& info, std::uint8_t group)
{
    // The flags are tested here alone, which lets both query loops run over all four groups
    // without looking at them.
    if ((m_queryFlags & group) == 0) {
        return false;
    }
    switch (group) {
    case kDatabaseFiles: return storage(__LINE__).getDatabaseFiles(m_databaseName.c_str(), info, false);
    case kModelFiles: return modelFile(info, true);
    case kAttachmentFiles: return attachmentFile(info, true);
    default: return storage(__LINE__).getOtherDatabaseFiles(m_databaseName.c_str(), info, false);
    }
}

bool JobFileEnumeratorC::queryNextInGroup(FileInfoC& info)
{
    switch (m_currentGroup) {
    case kDatabaseFiles: return storage(__LINE__).getDatabaseFiles(m_databaseName.c_str(), info, true);
    case kModelFiles: return modelFile(info, false);
    case kAttachmentFiles: return attachmentFile(info, false);
    default: return storage(__LINE__).getOtherDatabaseFiles(m_databaseName.c_str(), info, true);
    }
}

bool JobFileEnumeratorC::walkStep(bool first, const std::function<void()>& start, const std::function<bool()>& walk)
{
    if (!m_transaction) {
        m_transaction = std::make_unique<d_TransactionC>();
    }
    m_transaction->begin(false, true);
    try {
        if (first) {
            // The end of a model walk has closed the job, so an attachment walk that follows opens
            // it anew.
            if (m_database.get_access_status() == AS_Not_Open) {
                m_database.open(m_databaseName.c_str(), AS_Read_Only);
            }
            start();
        }
        const bool found = walk();
        // Committed before endWalks, so the job is closed outside the transaction. By then `info`
        // has been filled by the walk.
        m_transaction->commit();
        if (!found) {
            endWalks();
        }
        return found;
    } catch (...) {
        // Left begun, the transaction would refuse every later query of
        // the task (20048); left open, the job would count as open.
        try {
            // The commit itself may have thrown, so the transaction need not be active any more.
            if (m_transaction->is_active()) {
                m_transaction->abort();
            }
            endWalks();
        } catch (const DbErrorC&) {
            // The error that ended the walk is the one to report.
        }
        throw;
    }
}

bool JobFileEnumeratorC::modelFile(FileInfoC& info, bool first)
{
    return walkStep(
        first,
        [this] {
            startWalk(m_database, m_geoidExtent, m_geoidIterator);
            startWalk(m_database, m_tesselExtent, m_tesselIterator);
        },
        [this, &info] { return nextModelFile(*m_geoidIterator, info) || nextModelFile(*m_tesselIterator, info); });
}

bool JobFileEnumeratorC::attachmentFile(FileInfoC& info, bool first)
{
    return walkStep(
        first, [this] { startWalk(m_database, m_attachmentExtent, m_attachmentIterator); },
        [this, &info] {
            while (m_attachmentIterator->not_done()) {
                const JobAttachmentC* attachment = m_attachmentIterator->get_element().get();
                m_attachmentIterator->advance();
                switch (attachment->getKind()) {
                case kFileAttachment: info.setFile(kAttachmentFiles, attachment->getFilePath()); return true;
                case kListedAttachment: info.setFile(kAttachmentFiles, ""); return true;
                // Leaves the switch only; the loop goes on to the next attachment.
                default: break;
                }
            }
            return false;
        });
}

void JobFileEnumeratorC::endWalks()
{
    // The iterators and extents were built on m_database, so they go before it is closed.
    dropModelWalk();
    dropAttachmentWalk();
    if (m_database.get_access_status() != AS_Not_Open) {
        m_database.close();
    }
}

void JobFileEnumeratorC::dropModelWalk()
{
    m_geoidIterator.reset();
    m_geoidExtent.reset();
    m_tesselIterator.reset();
    m_tesselExtent.reset();
}

void JobFileEnumeratorC::dropAttachmentWalk()
{
    m_attachmentIterator.reset();
    m_attachmentExtent.reset();
}

}  // namespace ODM
