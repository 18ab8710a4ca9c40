#pragma once
// Map projection definition: a name and one parameter object of one kind.

#include "API_Base.h"
#include "CVT_ProjectionParam.h"

namespace CVT {

class ProjectionImplC;

class ProjectionC : public API::HandleT<ProjectionC, ProjectionImplC> {
public:
    // Empty name, Undefined parameters.
    ProjectionC();
    // The parameters are cloned; they must not be null.
    ProjectionC(const char16_t* name, const ProjectionParamC* parameters);
    ProjectionC(const ProjectionC& other);
    explicit ProjectionC(API::ImplObjectC* impl);
    ProjectionC& operator=(const ProjectionC& other);
    ~ProjectionC() override;

    const char16_t* GetName() const;
    void SetName(const char16_t* name);
    // Stores a clone of the given parameters (not null) in place of the held ones.
    void SetProjectionParameters(const ProjectionParamC* parameters);
    // The held parameters' own handle, valid until the parameters are replaced.
    const ProjectionParamC* GetProjectionParameters() const;
    ProjectionKindT GetProjectionKind() const;
};

} // namespace CVT
