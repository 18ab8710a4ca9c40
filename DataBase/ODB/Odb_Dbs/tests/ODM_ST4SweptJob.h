#pragma once
// The job "Job" (or another database, such as the global transformation
// set) of a work directory over a connection of its own, as a writer killed
// by a sweep opens it and as the check after each kill opens it again.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include "KillSweep.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace OdmTest {

class ST4SweptJobC {
public:
    explicit ST4SweptJobC(const std::string& work, const char* name = "Job")
        : m_selected(m_connection.selectStorageType(nullptr)), m_name(name), m_database(name)
    {
        if (m_selected) {
            m_connection.connect(work.c_str());
            m_database.use_connection(&m_connection);
        }
    }

    // The writer's open: a job that does not open fails its run.
    void open()
    {
        if (!m_selected) {
            std::abort();  // no record-layer storage: nothing a run could show
        }
        m_database.open(m_name.c_str(), ODM::AS_Read_Write);
    }

    // The check's open: false, with a failure naming the error, when the
    // job the killed writer left does not open.
    [[nodiscard]] bool reopened()
    {
        if (!m_selected) {
            ADD_FAILURE() << "no record-layer storage to select";
            return false;
        }
        try {
            open();
        } catch (const ODM::DbErrorC& error) {
            ADD_FAILURE() << "the job does not open: " << error.what();
            return false;
        }
        return true;
    }

    ODM::ConnectionC& connection() { return m_connection; }
    ODM::d_DatabaseC& database() { return m_database; }

private:
    ODM::ConnectionC m_connection;
    const bool m_selected;
    const std::string m_name;
    ODM::d_DatabaseC m_database;
};

// The check after a kill of `run`: the job of `work` opened again, `body`
// run on it in a transaction of its own, the job closed. False (the sweep
// ends) when the job does not open or a check failed.
inline bool checkSweptJob(const std::string& work, const TestSupport::KillSweep::Run& run,
                          const std::function<void(ODM::d_DatabaseC&)>& body, const char* name = "Job")
{
    SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
    ST4SweptJobC swept(work, name);
    if (!swept.reopened()) {
        return false;
    }
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        body(swept.database());
        transaction.commit();
    }
    swept.database().close();
    return !::testing::Test::HasFailure();
}

// Every object of class T in the checked job that `filter` (null: none)
// selects, loaded.
template <class T>
std::vector<T*> selectAll(ODM::d_DatabaseC& database, const ODM::AnyFilterC* filter)
{
    ODM::d_ExtentC<T> extent(&database, false);
    ODM::d_IteratorC<ODM::d_RefC<T>> iterator;
    static_cast<ODM::d_Extent_BaseC&>(extent).select(filter, nullptr, iterator, nullptr);
    std::vector<T*> objects;
    for (; iterator.not_done(); iterator.advance()) {
        objects.push_back(iterator.get_element().get());
    }
    return objects;
}

}  // namespace OdmTest
