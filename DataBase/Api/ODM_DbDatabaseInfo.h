#pragma once
// The description of one job database as the database list gives it, and
// how a caller names a database to create, remove, open or compact. Texts
// longer than their field are cut to it.
#include "API_Base.h"

#include "ODB/Odb_Dbs/ODM_StorageI.h"
#include "ODB/Odb_Ool/ODM_DatabaseInfo.h"
#include "ODB/Odb_Ool/ODM_Job.h"

namespace ODM {

class DbDatabaseInfoC : public API::HandleT<DbDatabaseInfoC, DatabaseInfoC> {
public:
    // Every text empty, every number, kind and flag 0.
    DbDatabaseInfoC() = default;
    DbDatabaseInfoC(const DbDatabaseInfoC& other);
    DbDatabaseInfoC& operator=(const DbDatabaseInfoC& other);
    ~DbDatabaseInfoC() override = default;

    [[nodiscard]] const char* GetDatabaseName() const;
    void SetDatabaseName(const char* name);
    [[nodiscard]] const char16_t* GetJobName() const;
    void SetJobName(const char16_t* name);
    [[nodiscard]] const char16_t* GetCreator() const;
    void SetCreator(const char16_t* creator);
    [[nodiscard]] const char16_t* GetDescription() const;
    void SetDescription(const char16_t* description);
    [[nodiscard]] double GetCreationTime() const;
    void SetCreationTime(double time);
    [[nodiscard]] JobC::KindT GetKind() const;
    void SetKind(JobC::KindT kind);
    [[nodiscard]] JobC::SubKindT GetSubKind() const;
    void SetSubKind(JobC::SubKindT subKind);
    [[nodiscard]] AccessStatusEnumT GetMaxAccessStatus() const;
    void SetMaxAccessStatus(AccessStatusEnumT status);
    [[nodiscard]] bool GetVersionFailureFlag() const;
    void SetVersionFailureFlag(bool failed);
    [[nodiscard]] bool GetSemanticFailureFlag() const;
    void SetSemanticFailureFlag(bool failed);
    // Empties the texts, the creation time and both failure flags; kind,
    // sub kind and maximal access stay.
    void Clear();

    // Whether the database is reached over a serial line (the handle's own).
    void SetRS232Flag() { m_rs232 = true; }
    [[nodiscard]] bool IsRS232() const { return m_rs232; }

    // 20003 without description object.
    [[nodiscard]] DatabaseInfoC* GetImpl() const;

private:
    bool m_rs232 = false;
};

}  // namespace ODM
