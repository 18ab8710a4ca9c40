#pragma once
// Implementation object of CVT::ProjectionC; owns its parameter object,
// which is never null.

#include "CVT_Name.h"
#include "CVT_Projection.h"

#include <memory>

namespace CVT {

class ProjectionParamImplC;

class ProjectionImplC : public API::ImplObjectC {
public:
    ProjectionImplC();
    ProjectionImplC(const char16_t* name, const ProjectionParamImplC& parameters);
    ProjectionImplC(const ProjectionImplC& other);
    ProjectionImplC& operator=(const ProjectionImplC& other);
    ~ProjectionImplC() override;

    API::BaseC* GetApiBase() const override;

    const ProjectionParamImplC& parameters() const { return *m_parameters; }
    void setParameters(const ProjectionParamImplC& parameters);
    ProjectionKindT kind() const;

    NameC name;

private:
    std::unique_ptr<ProjectionParamImplC> m_parameters;
};

} // namespace CVT
