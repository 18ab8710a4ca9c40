#pragma once
// Description of one job database on a medium: what the storage fills when
// it lists the databases of a connection, and what a caller fills to name a
// database to create, open, remove or compact. Texts longer than a field
// are cut to its capacity; every field keeps its terminator.
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null)
// until the exported information handle exists.
#include "ODB/Odb_Dbs/ODM_StorageI.h"

#include "API_Base.h"

#include <cstddef>
#include <cstdint>

namespace ODM {

class DatabaseInfoC : public API::ImplObjectC {
public:
    static constexpr std::size_t kDatabaseNameChars = 64;
    static constexpr std::size_t kJobNameChars = 32;
    static constexpr std::size_t kCreatorChars = 32;
    static constexpr std::size_t kDescriptionChars = 64;

    DatabaseInfoC() = default;
    DatabaseInfoC(const DatabaseInfoC& other) = default;
    DatabaseInfoC& operator=(const DatabaseInfoC& other) = default;

    const char* getDatabaseName() const { return m_databaseName; }
    void setDatabaseName(const char* name);
    const char16_t* getJobName() const { return m_jobName; }
    void setJobName(const char16_t* name);
    const char16_t* getCreator() const { return m_creator; }
    void setCreator(const char16_t* creator);
    const char16_t* getDescription() const { return m_description; }
    void setDescription(const char16_t* description);
    double getCreationTime() const { return m_creationTime; }
    void setCreationTime(double time) { m_creationTime = time; }
    int32_t getKind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }
    int32_t getSubKind() const { return m_subKind; }
    void setSubKind(int32_t subKind) { m_subKind = subKind; }
    AccessStatusEnumT getMaxAccessStatus() const { return m_maxAccessStatus; }
    void setMaxAccessStatus(AccessStatusEnumT status) { m_maxAccessStatus = status; }
    bool getVersionFailureFlag() const { return m_versionFailure; }
    void setVersionFailureFlag(bool failed) { m_versionFailure = failed; }
    bool getSemanticFailureFlag() const { return m_semanticFailure; }
    void setSemanticFailureFlag(bool failed) { m_semanticFailure = failed; }

private:
    char m_databaseName[kDatabaseNameChars + 1] = {};
    char16_t m_jobName[kJobNameChars + 1] = {};
    char16_t m_creator[kCreatorChars + 1] = {};
    char16_t m_description[kDescriptionChars + 1] = {};
    double m_creationTime = 0.0;
    int32_t m_kind = 0;
    int32_t m_subKind = 0;
    AccessStatusEnumT m_maxAccessStatus{};
    bool m_versionFailure = false;
    bool m_semanticFailure = false;
};

} // namespace ODM
