#pragma once
// From the typed references of the object layer that records keep to the
// reference handles of a kind: a reference handed out is a handle of its
// own. (The way back is DbRefT::GetReference.)
#include "Api/ODM_DbRefT.h"

namespace ODM {

template <class RefHandle, class Impl>
[[nodiscard]] RefHandle refHandleOf(const d_RefC<Impl>& reference)
{
    return RefHandle(new d_RefC<Impl>(reference));
}

}  // namespace ODM
