#pragma once
// The map projection of a job's coordinate system: a name, a modification
// time the caller keeps, a status word and exactly one parameter block of
// one projection kind. The projection owns its block alone: a block handed
// in is cloned (the caller keeps its own), the block handed out stays the
// projection's and lives until it is replaced or the projection goes.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_ProjectionParam.h"

#include "ODM_WString.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ProjectionC : public PersistentObjectT<ProjectionC> {
public:
    static constexpr unsigned MAX_NAME_LENGTH = 32;

    // An undefined block.
    ProjectionC();
    // A name over MAX_NAME_LENGTH characters: 20027, no object. A null
    // block gives an undefined one.
    ProjectionC(const char16_t* name, double modificationTime, uint8_t status, const ProjectionParamC* parameters);
    // As the mapper loads it; the mapper keeps its own block.
    ProjectionC(const ObjectIdC& storedId, const char16_t* name, double modificationTime, uint8_t status,
                const ProjectionParamC* parameters);
    ProjectionC(const ProjectionC& other);
    // Copies name, time, status and a clone of the block and marks a stored
    // target modified, so the change is written; id and state stay the
    // target's.
    ProjectionC& operator=(const ProjectionC& other);
    ~ProjectionC() override;

    const char16_t* getName() const { return m_name.wcstr(); }
    // Over MAX_NAME_LENGTH characters: 20027, nothing changed.
    void setName(const char16_t* name);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);
    uint8_t getStatus() const { return m_status; }
    void modifyStatus(uint8_t set, uint8_t clear);
    // The projection's own block; never null while the projection is whole.
    ProjectionParamC* getProjectionParameters() const { return m_parameters.get(); }
    // Holds a clone of `parameters`, an undefined block for null.
    void setProjectionParameters(const ProjectionParamC* parameters);
    ProjectionKindT getProjectionKind() const { return m_parameters->getProjectionKind(); }

    void release_owned_parts() override;
    void sync_references() override {}

private:
    WStringC<MAX_NAME_LENGTH> m_name;
    double m_modificationTime = 0.0;
    uint8_t m_status = 0;
    std::unique_ptr<ProjectionParamC> m_parameters;
};

}  // namespace ODM
