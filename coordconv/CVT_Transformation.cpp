/*
 * Holds a transformation as a name, one polymorphic parameter object and a set of control point
 * pairs, and exposes it through a handle that forwards to the implementation object. Replacing the
 * parameters goes through setParameters, which clones its input or installs Undefined parameters,
 * so kind() can dereference the pointer without a check. Pairs are copied both on the way in and
 * on the way out.
 */
#include "CVT_Transformation.h"

#include "API_HandleT.h"
#include "CVT_TransformationParamImpl.h"

// Instantiated here because TransformationImplC is complete in this unit, while the public header
// only forward-declares it.
template class API::HandleT<CVT::TransformationC, CVT::TransformationImplC>;

namespace CVT {

TransformationImplC::TransformationImplC() : m_parameters(std::make_unique<UndefinedTrfParamImplC>())
{
}

TransformationImplC::TransformationImplC(const TransformationImplC& other)
    : API::ImplObjectC(other), name(other.name), pairs(other.pairs), m_parameters(other.m_parameters->clone())
{
}

TransformationImplC& TransformationImplC::operator=(const TransformationImplC& other)
{
    // Self-assignment must be skipped: clearing the pairs below would also empty the source before
    // it is read.
    if (this != &other) {
        name = other.name;
        setParameters(other.m_parameters.get());
        pairs.pairs.clear();
        pairs.pairs.reserve(other.pairs.size());
        for (const ControlPointPairImplC& pair : other.pairs.pairs) {
            pairs.pairs.push_back(pair);
        }
    }
    return *this;
}

// Defaulted here rather than in the header, where the parameter class is incomplete and unique_ptr
// could not delete it.
TransformationImplC::~TransformationImplC() = default;

API::BaseC* TransformationImplC::GetApiBase() const
{
    return lazyApiBase<TransformationC>();
}

void TransformationImplC::setParameters(const TransformationParamImplC* parameters)
{
    if (parameters != nullptr) {
        // The clone is made before reset() deletes the old object, so passing the currently held
        // parameters still copies from a live object.
        m_parameters.reset(parameters->clone());
    } else {
        m_parameters = std::make_unique<UndefinedTrfParamImplC>();
    }
}

TransformationKindT TransformationImplC::kind() const
{
    return m_parameters->GetKind();
}

TransformationC::TransformationC() = default;

TransformationC::TransformationC(API::ImplObjectC* impl) : HandleT(impl)
{
}

TransformationC::TransformationC(const char16_t* name, const TransformationParamC* parameters,
                                 ControlPointPairSetC& pairs)
{
    TransformationImplC* impl = GetImpl();
    impl->name.set(name);
    impl->setParameters(parameters != nullptr ? parameters->GetImpl() : nullptr);
    impl->pairs = *pairs.GetImpl();
}

TransformationC::TransformationC(const TransformationC& other) = default;

TransformationC& TransformationC::operator=(const TransformationC& other) = default;

TransformationC::~TransformationC() = default;

void TransformationC::SetName(const char16_t* name)
{
    GetImpl()->name.set(name);
}

const char16_t* TransformationC::GetName() const
{
    return GetImpl()->name.get();
}

void TransformationC::SetTransformationParameters(const TransformationParamC* parameters)
{
    GetImpl()->setParameters(parameters != nullptr ? parameters->GetImpl() : nullptr);
}

const TransformationParamC* TransformationC::GetTransformationParameters() const
{
    return static_cast<const TransformationParamC*>(GetImpl()->parameters().GetApiBase());
}

TransformationKindT TransformationC::GetTransformationKind() const
{
    return GetImpl()->kind();
}

void TransformationC::SetControlPointPairs(const ControlPointPairSetC& pairs)
{
    const ControlPointPairSetImplC& source = *pairs.GetImpl();
    ControlPointPairSetImplC& stored = GetImpl()->pairs;
    // A handle on this same pair set would lose its pairs to clear() before the loop could copy
    // them.
    if (&source == &stored) {
        return;
    }
    stored.pairs.clear();
    stored.pairs.reserve(source.size());
    for (const ControlPointPairImplC& pair : source.pairs) {
        stored.pairs.push_back(pair);
    }
}

ControlPointPairSetC TransformationC::GetControlPointPairs() const
{
    // The caller gets a separate set; edits to it take effect here only after
    // SetControlPointPairs.
    return ControlPointPairSetC(new ControlPointPairSetImplC(GetImpl()->pairs));
}

unsigned long TransformationC::GetNumberControlPointPairs() const
{
    return static_cast<unsigned long>(GetImpl()->pairs.size());
}

} // namespace CVT
