#pragma once
// What every exported handle raises about itself: the checked downcast of
// its internal object (20003 with the one message every handle gives) and
// errors that carry the path of the handle class's source file; and the
// way back from an internal object to its handle. Handle
// templates name the file after the family's class ("DataBase/Api/ODM_Db"
// + kind + role, for example ODM_DbJobAttachmentExtent).
#include "API_Base.h"

#include <string>

namespace ODM {

[[noreturn]] void raiseHandleError(unsigned long code, const char* message, const char* source, unsigned long line);
// The same from the source file of the handle class "Db<kind><role>".
[[noreturn]] void raiseKindHandleError(unsigned long code, const char* message, const char* kind, const char* role,
                                       unsigned long line);
// 20003 "API-Wrapper-Class: in GetImpl(void)-Function: ..." from `source`.
[[noreturn]] void raiseGetImplError(const char* source, unsigned long line);
[[noreturn]] void raiseKindGetImplError(const char* kind, const char* role, unsigned long line);

// `held` viewed as Impl; 20003 (from the kind's role file) when there is
// none or it is of another class.
template <class Impl>
Impl* checkedKindImpl(API::ImplObjectC* held, const char* kind, const char* role, unsigned long line)
{
    Impl* impl = dynamic_cast<Impl*>(held);
    if (impl == nullptr) {
        raiseKindGetImplError(kind, role, line);
    }
    return impl;
}

template <class Impl>
Impl* checkedImpl(API::ImplObjectC* held, const char* source, unsigned long line)
{
    Impl* impl = dynamic_cast<Impl*>(held);
    if (impl == nullptr) {
        raiseGetImplError(source, line);
    }
    return impl;
}

// The way back: the exported handle of `impl` viewed as Handle, null when
// there is no object or its handle is of another class.
template <class Handle>
[[nodiscard]] Handle* handleOf(const API::ImplObjectC* impl)
{
    return impl != nullptr ? dynamic_cast<Handle*>(impl->GetApiBase()) : nullptr;
}

}  // namespace ODM
