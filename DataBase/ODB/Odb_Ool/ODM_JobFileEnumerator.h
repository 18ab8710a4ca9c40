#pragma once
// Lists the files of one job database that is not open, group by group in
// the order 1, 2, 4, 8: the storage's files of the job (1), the files the
// job's geoid models and then its TESSEL models name (2), the files of its
// attachments of kind 1 (their paths) and 2 (an empty name) (4), and any
// further files of the storage (8). The query flags say which groups are
// wanted.
//
// The models and attachments are read from the job opened read-only
// through the enumerator's own database object, each query in a short
// transaction of its own that allows dirty reads only (20048 when the
// calling task has an active transaction). The job stays open from the
// first query of such a group until the group is exhausted. A query that
// fails in the middle of a walk ends its transaction, so the next query
// of the task begins one of its own, and the job is closed again.
#include "ODB/Odb_Ool/ODM_FileInfo.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include "API_Base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ODM {

class ConnectionC;
class GeoidModelC;
class JobAttachmentC;
class StorageI;
class TESSELModelC;
class d_TransactionC;
template <class T>
class d_ExtentC;
template <class T>
class d_IteratorC;
template <class T>
class d_RefC;

class JobFileEnumeratorC : public API::ImplObjectC {
public:
    using FileInfoC = ODM::FileInfoC;

    JobFileEnumeratorC();
    // Closes the job when it is open (errors ignored).
    ~JobFileEnumeratorC() override;
    JobFileEnumeratorC(const JobFileEnumeratorC&) = delete;
    JobFileEnumeratorC& operator=(const JobFileEnumeratorC&) = delete;

    // Binds the enumerator's database object to the connection: 20033 for
    // null, 20034 for one another database uses.
    void useConnection(ConnectionC* connection);
    // The flags of the last queryFirstFile (1 before the first).
    [[nodiscard]] std::uint8_t getQueryFlags() const { return m_queryFlags; }
    // Starts an enumeration of the job `name` over the groups in `flags`:
    // true when a file was found (written into `info`). 20003 for a null
    // name or without a storage behind the connection, 30016 when the job
    // is open.
    [[nodiscard]] bool queryFirstFile(FileInfoC& info, const char* name, std::uint8_t flags);
    // The next file of the enumeration; false after the last. 20011 when
    // no enumeration is active (none began, or the last query found
    // nothing).
    [[nodiscard]] bool queryNextFile(FileInfoC& info);

private:
    // The first file of one group; nothing when the group is not wanted.
    [[nodiscard]] bool queryFileGroup(FileInfoC& info, std::uint8_t group);
    // The next file of the current group.
    [[nodiscard]] bool queryNextInGroup(FileInfoC& info);
    // The storage behind the connection, else 20003.
    [[nodiscard]] StorageI& storage(unsigned long line);
    // One step of a model or attachment walk in its own transaction: a
    // first step opens the job and starts the walk; `walk` answers whether
    // it found a file. At the end of the walk the job is closed again.
    [[nodiscard]] bool walkStep(bool first, const std::function<void()>& start, const std::function<bool()>& walk);
    [[nodiscard]] bool modelFile(FileInfoC& info, bool first);
    [[nodiscard]] bool attachmentFile(FileInfoC& info, bool first);
    // Forgets both walks and closes the job when it is open.
    void endWalks();
    void dropModelWalk();
    void dropAttachmentWalk();

    std::string m_databaseName;
    ConnectionC* m_connection = nullptr;
    d_DatabaseC m_database;
    std::uint8_t m_queryFlags = 1;
    std::uint8_t m_currentGroup = 0;
    bool m_active = false;
    std::unique_ptr<d_TransactionC> m_transaction;
    std::unique_ptr<d_ExtentC<GeoidModelC>> m_geoidExtent;
    std::unique_ptr<d_IteratorC<d_RefC<GeoidModelC>>> m_geoidIterator;
    std::unique_ptr<d_ExtentC<TESSELModelC>> m_tesselExtent;
    std::unique_ptr<d_IteratorC<d_RefC<TESSELModelC>>> m_tesselIterator;
    std::unique_ptr<d_ExtentC<JobAttachmentC>> m_attachmentExtent;
    std::unique_ptr<d_IteratorC<d_RefC<JobAttachmentC>>> m_attachmentIterator;
};

}  // namespace ODM
