#pragma once
// The implementation object behind a handle passed by pointer (internal to
// the library's .cpp files).

namespace CVT {

// The implementation object of a handle, null for no handle.
template <class Handle>
auto implOf(const Handle* handle) -> decltype(handle->GetImpl())
{
    return handle != nullptr ? handle->GetImpl() : nullptr;
}

} // namespace CVT
