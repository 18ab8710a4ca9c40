#pragma once
// The object-layer side of one job database: bound to a connection, which
// selects the storage; registered in the registry of open databases, whose
// entry every object id of the database holds; and the keeper of the
// observers that each commit tells of its changes.
//
// Operations on the stored objects (the job object, measurement data,
// extents, transactions) raise 20039 when the database is not open and
// 20038 when it has no storage; the other operations that ask the storage
// raise 20038 without one. None reaches a storage that is not there.
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null)
// until the exported database handle exists.
#include "ODB/Odb_Dbs/ODM_StorageI.h"
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include "API_Base.h"

#include <vector>

namespace SDI {
class GPSMeasDataImplC;
}

namespace ODM {

class ConnectionC;
class DatabaseObserverI;
class GPSMeasDataContainerC;
class StorageI;

class d_DatabaseC : public API::ImplObjectC {
public:
    d_DatabaseC();
    // The name is not kept: open names the job.
    explicit d_DatabaseC(const char* name);
    ~d_DatabaseC() override;
    d_DatabaseC(const d_DatabaseC&) = delete;
    d_DatabaseC& operator=(const d_DatabaseC&) = delete;

    static void get_oo_layer_version(unsigned long& out);

    void use_connection(ConnectionC* connection);
    void open(const char* name, AccessStatusEnumT status);
    void close();
    // The connection (and its storage) is forgotten; closing errors are
    // ignored.
    void release_connection();
    // The storage is forgotten and the database is closed even when its
    // close fails; that failure passes on afterwards.
    void release_storage();

    [[nodiscard]] unsigned long get_size();
    [[nodiscard]] unsigned long get_size_of_transformation_set(const d_Ref_AnyC& set);
    void set_specific_parameter(const char* name, const char16_t* value);
    [[nodiscard]] const char16_t* get_specific_parameter(const char* name);
    void flush_out_write_buffers_to_files();
    // Null and AS_Not_Open when there is no storage or it fails.
    const char* get_db_name() const;
    AccessStatusEnumT get_access_status() const;
    [[nodiscard]] d_Ref_AnyC get_job_object(const char* name);
    // The caller owns the container.
    [[nodiscard]] GPSMeasDataContainerC* create_gps_meas_data_container(const SDI::GPSMeasDataImplC* data);
    // Naming objects is not offered: always 20001.
    void set_object_name(const d_Ref_AnyC& reference, const char* name);

    ConnectionC* get_connection() const { return m_connection; }
    StorageI* get_storage() const { return m_storage; }
    // The storage while the database is open in it, else null.
    [[nodiscard]] StorageI* get_open_storage() const;
    // The storage of the database `database` refers to: 20039 when that
    // database is gone or not open, 20038 when it has no storage.
    [[nodiscard]] static StorageI& openStorageOf(const DatabaseRefC& database, unsigned long line);
    DatabaseRefC get_database_ref() const { return m_databaseRef; }

    bool register_observer(DatabaseObserverI* observer);
    bool deregister_observer(DatabaseObserverI* observer);
    unsigned long get_number_of_observers() const { return static_cast<unsigned long>(m_observers.size()); }
    bool retrieve_observer(unsigned long index, DatabaseObserverI** out) const;

private:
    // The storage, else 20038 with `message`.
    StorageI& heldStorage(const char* message, unsigned long line) const;
    // Closes when there is a storage; its errors are ignored.
    void closeIgnoringErrors();
    // Not open, and without storage.
    void forget_storage();
    void notify_database_gone();

    DatabaseRefC m_databaseRef;
    ConnectionC* m_connection = nullptr;
    StorageI* m_storage = nullptr;
    std::vector<DatabaseObserverI*> m_observers;
};

} // namespace ODM
