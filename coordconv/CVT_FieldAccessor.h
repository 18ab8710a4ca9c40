#pragma once
// Access from a handle to its implementation object (internal to the
// library's .cpp files).

namespace CVT {

// The implementation object of a handle, null for no handle.
template <class Handle>
auto implOf(const Handle* handle) -> decltype(handle->GetImpl())
{
    return handle != nullptr ? handle->GetImpl() : nullptr;
}

} // namespace CVT

// Getter and setter of a handle that forward to one field of its
// implementation object.

#define CVT_FIELD(Class, Stem, Type, field) \
    Type Class::Get##Stem() const           \
    {                                       \
        return GetImpl()->field;            \
    }                                       \
    void Class::Set##Stem(Type value)       \
    {                                       \
        GetImpl()->field = value;           \
    }
