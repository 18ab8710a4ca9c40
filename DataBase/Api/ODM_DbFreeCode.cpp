#include "Api/ODM_DbFreeCode.h"

#include "Api/ODM_DbFreeCodeRef.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbFreeCodeKindT>();

} // namespace

} // namespace ODM
