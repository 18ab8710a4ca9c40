/*
 * Holds a named map projection definition that owns one parameter object, replaced whole by a
 * clone. ProjectionC forwards to ProjectionImplC, which takes a new stamp whenever its parameters
 * are set. Comparing stamps tells a calculator built from the definition whether it still fits.
 */
#include "CVT_Projection.h"

#include "API_HandleT.h"
#include "CVT_ProjectionImpl.h"
#include "CVT_ProjectionParamImpl.h"

#include <atomic>

// Instantiated where ProjectionImplC is complete, and outside CVT because the template belongs to
// API.
template class API::HandleT<CVT::ProjectionC, CVT::ProjectionImplC>;

namespace CVT {

namespace {

std::uint64_t newParametersStamp()
{
    static std::atomic<std::uint64_t> last{0};
    // Relaxed order is enough, since uniqueness is what counts and no other data is published
    // through the counter. The first stamp is 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

ProjectionImplC::ProjectionImplC()
    : m_parameters(std::make_unique<UndefinedPrjParamImplC>()), m_parametersStamp(newParametersStamp())
{
}

ProjectionImplC::ProjectionImplC(const char16_t* name, const ProjectionParamImplC& parameters)
    : name(name), m_parameters(parameters.clone()), m_parametersStamp(newParametersStamp())
{
}

// A copy takes a stamp of its own although its parameters are equal.
ProjectionImplC::ProjectionImplC(const ProjectionImplC& other)
    : API::ImplObjectC(other),
      name(other.name),
      m_parameters(other.m_parameters->clone()),
      m_parametersStamp(newParametersStamp())
{
}

ProjectionImplC& ProjectionImplC::operator=(const ProjectionImplC& other)
{
    if (this != &other) {
        name = other.name;
        setParameters(*other.m_parameters);
    }
    return *this;
}

ProjectionImplC::~ProjectionImplC() = default;

API::BaseC* ProjectionImplC::GetApiBase() const
{
    return lazyApiBase<ProjectionC>();
}

void ProjectionImplC::setParameters(const ProjectionParamImplC& parameters)
{
    // The clone is made before reset deletes the old object, so the held parameters themselves may
    // be passed in.
    m_parameters.reset(parameters.clone());
    m_parametersStamp = newParametersStamp();
}

ProjectionKindT ProjectionImplC::kind() const
{
    return m_parameters->GetKind();
}

ProjectionC::ProjectionC() = default;

ProjectionC::ProjectionC(const char16_t* name, const ProjectionParamC* parameters)
    : HandleT(new ProjectionImplC(name, *parameters->GetImpl()))
{
}

ProjectionC::ProjectionC(const ProjectionC& other) = default;

ProjectionC::ProjectionC(API::ImplObjectC* impl) : HandleT(impl)
{
}

ProjectionC& ProjectionC::operator=(const ProjectionC& other) = default;

ProjectionC::~ProjectionC() = default;

const char16_t* ProjectionC::GetName() const
{
    return GetImpl()->name.get();
}

void ProjectionC::SetName(const char16_t* name)
{
    // The stamp stays as it is, since the name is not part of the parameters.
    GetImpl()->name.set(name);
}

void ProjectionC::SetProjectionParameters(const ProjectionParamC* parameters)
{
    GetImpl()->setParameters(*parameters->GetImpl());
}

const ProjectionParamC* ProjectionC::GetProjectionParameters() const
{
    return static_cast<const ProjectionParamC*>(GetImpl()->parameters().GetApiBase());
}

ProjectionKindT ProjectionC::GetProjectionKind() const
{
    return GetImpl()->kind();
}

} // namespace CVT
