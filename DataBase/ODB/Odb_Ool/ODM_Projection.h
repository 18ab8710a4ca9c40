#pragma once
// The map projection of a job's coordinate system: a name, a modification
// time the caller keeps, a status word and exactly one parameter block of
// one projection kind, owned alone.
#include "ODB/Odb_Ool/ODM_ParameterisedObject.h"
#include "ODB/Odb_Ool/ODM_ProjectionParam.h"

#include <cstdint>

namespace ODM {

class ProjectionC : public ParameterisedObjectT<ProjectionC, ProjectionParamC, UndefinedPrjParamC> {
public:
    static constexpr const char* c_source = "DataBase/ODB/Odb_Ool/ODM_Projection";
    // By unique id (0) and by name (1).
    static constexpr int32_t c_sortKeyCount = 2;

    // An undefined block.
    ProjectionC() = default;
    // A name over MAX_NAME_LENGTH characters: 20027, no object. A null
    // block gives an undefined one.
    ProjectionC(const char16_t* name, double modificationTime, uint8_t status, const ProjectionParamC* parameters);
    // As the mapper loads it; the mapper keeps its own block.
    ProjectionC(const ObjectIdC& storedId, const char16_t* name, double modificationTime, uint8_t status,
                const ProjectionParamC* parameters);
    ProjectionC(const ProjectionC& other) = default;
    // Copies name, time, status and a clone of the block and marks a stored
    // target modified, so the change is written; id and state stay the
    // target's.
    ProjectionC& operator=(const ProjectionC& other);
    ~ProjectionC() override;

    // The projection's own block; never null while the projection is whole.
    ProjectionParamC* getProjectionParameters() const { return heldBlock(); }
    // Holds a clone of `parameters`, an undefined block for null.
    void setProjectionParameters(const ProjectionParamC* parameters) { replaceBlock(blockOf(parameters)); }
    ProjectionKindT getProjectionKind() const { return heldBlock()->getProjectionKind(); }

    bool sync_references() override { return true; }
};

}  // namespace ODM
