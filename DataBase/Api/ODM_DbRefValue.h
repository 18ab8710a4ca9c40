#pragma once
// Between the reference handles of a kind and the typed references of the
// object layer that records keep: a handle without reference is the null
// reference, and a reference handed out is a handle of its own.
#include "Api/ODM_DbRefT.h"

namespace ODM {

template <class Kind>
[[nodiscard]] d_RefC<typename Kind::Impl> refValueOf(const DbRefT<Kind>& reference)
{
    const d_RefC<typename Kind::Impl>* held = reference.GetImpl();
    return held != nullptr ? *held : d_RefC<typename Kind::Impl>();
}

template <class RefHandle, class Impl>
[[nodiscard]] RefHandle refHandleOf(const d_RefC<Impl>& reference)
{
    return RefHandle(new d_RefC<Impl>(reference));
}

}  // namespace ODM
