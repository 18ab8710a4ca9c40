#pragma once
// Member definitions of API::HandleT. Included only by the .cpp file that
// owns a handle type, which then instantiates it explicitly:
//     template class API::HandleT<SDI::PositionC, ODM::PositionC>;

#include "API_Base.h"

namespace API {

template <class Handle, class Impl>
HandleT<Handle, Impl>::HandleT() : BaseC(new Impl())
{
}

template <class Handle, class Impl>
HandleT<Handle, Impl>::HandleT(ImplObjectC* impl) : BaseC(impl)
{
}

template <class Handle, class Impl>
HandleT<Handle, Impl>::HandleT(const HandleT& other) : BaseC()
{
    const Impl* value = other.GetImpl();
    SetImplObject(value != nullptr ? new Impl(*value) : new Impl());
}

template <class Handle, class Impl>
HandleT<Handle, Impl>& HandleT<Handle, Impl>::operator=(const HandleT& other)
{
    if (this != &other) {
        Impl* mine = GetImpl();
        const Impl* theirs = other.GetImpl();
        if (mine != nullptr && theirs != nullptr) {
            *mine = *theirs;
        }
    }
    return *this;
}

template <class Handle, class Impl>
Impl* HandleT<Handle, Impl>::GetImpl() const
{
    return dynamic_cast<Impl*>(BaseC::GetImpl());
}

} // namespace API
