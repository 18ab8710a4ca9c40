#include "CVT_CollocationParameter.h"

#include "API_HandleT.h"
#include "CVT_CollocationParameterImpl.h"

template class API::HandleT<CVT::CollocationParameterC, CVT::CollocationParameterImplC>;

namespace CVT {

CollocationParameterImplC::~CollocationParameterImplC() = default;

API::BaseC* CollocationParameterImplC::GetApiBase() const
{
    return lazyApiBase<CollocationParameterC>();
}

CollocationParameterC::CollocationParameterC() = default;

CollocationParameterC::CollocationParameterC(API::ImplObjectC* impl) : HandleT(impl)
{
}

CollocationParameterC::CollocationParameterC(const CollocationParameterC& other) = default;

CollocationParameterC& CollocationParameterC::operator=(const CollocationParameterC& other) = default;

CollocationParameterC::~CollocationParameterC() = default;

} // namespace CVT
