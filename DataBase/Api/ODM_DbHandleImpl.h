#pragma once
// The implementation object behind an exported handle: a handle that holds
// none (a copied accessor, a handle whose object went away) answers 20003
// with the text every handle gives, raised with the handle's source and line.
#include "Api/ODM_DbError.h"

namespace ODM {

inline constexpr const char* c_szMissingImplText =
    "API-Wrapper-Class: in GetImpl(void)-Function: cannot 'dynamic_cast' from OO-Layer-Object";

template <class Impl>
Impl* requireImpl(Impl* impl, const char* source, unsigned long line)
{
    if (impl == nullptr) {
        DbErrorC::throwSpecializedError(20003, c_szMissingImplText, "", source, line);
    }
    return impl;
}

}  // namespace ODM
