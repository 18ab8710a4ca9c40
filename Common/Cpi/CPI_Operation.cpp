/*
 * Forwards calls on an operation handle to the virtual methods of the implementation behind it, so
 * a concrete operation only derives from OperationImplC and supplies those.
 */
#include "Cpi/CPI_Operation.h"

namespace CPI {

API::BaseC* OperationImplC::GetApiBase() const
{
    return lazyApiBase<OperationC>();
}

OperationC::OperationC(API::ImplObjectC* impl) : BaseC(impl) {}

OperationImplC& OperationC::impl() const
{
    return *static_cast<OperationImplC*>(GetImpl());
}

bool OperationC::Start()
{
    return impl().Start();
}

void OperationC::Stop()
{
    impl().Stop();
}

void* OperationC::GetSubject()
{
    return impl().GetSubject();
}

OperationC::OpStateT OperationC::GetState()
{
    return impl().GetState();
}

} // namespace CPI
