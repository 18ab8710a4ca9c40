#pragma once
// Implementation object of CVT::ProjectionC; owns its parameter object,
// which is never null.

#include "CVT_Name.h"
#include "CVT_Projection.h"

#include <cstdint>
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
    // Which parameters the definition holds: a new stamp, never given
    // before in the process, whenever they are set or replaced (the held
    // parameters are only ever reached as const), so that a calculator made
    // from them knows it still fits by one comparison, even when this
    // definition took the place of another one at the same address.
    std::uint64_t parametersStamp() const { return m_parametersStamp; }

    NameC name;

private:
    std::unique_ptr<ProjectionParamImplC> m_parameters;
    std::uint64_t m_parametersStamp;
};

} // namespace CVT
