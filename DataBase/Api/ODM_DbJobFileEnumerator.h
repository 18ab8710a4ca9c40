#pragma once
// Lists the files of a job database that is not open, group by group in
// the order 1, 2, 4, 8 (see DbFileInfoC); the query's flags choose the
// groups. It works through a connection of its own.
#include "API_Base.h"

namespace ODM {

class DbConnectionC;
class DbFileInfoC;
class JobFileEnumeratorC;

class DbJobFileEnumeratorC : public API::BaseC {
public:
    DbJobFileEnumeratorC();
    DbJobFileEnumeratorC(const DbJobFileEnumeratorC&) = delete;
    DbJobFileEnumeratorC& operator=(const DbJobFileEnumeratorC&) = delete;
    ~DbJobFileEnumeratorC() override = default;

    // 20033 for null, 20034 for a connection a database uses.
    void UseConnection(DbConnectionC* connection);
    // The first file of the lowest chosen group that has one; false, `info`
    // untouched, when there is none. 20003 for a null name, 30016 for an
    // open job.
    [[nodiscard]] bool QueryFirstFile(DbFileInfoC& info, const char* databaseName, unsigned char groups);
    // The next file; 20011 without an active query.
    [[nodiscard]] bool QueryNextFile(DbFileInfoC& info);
    [[nodiscard]] unsigned char GetQueryFlags() const;

    // 20003 without enumerator object.
    [[nodiscard]] JobFileEnumeratorC* GetImpl() const;
};

}  // namespace ODM
