#include "Api/ODM_DbCodeInstance.h"

#include "Api/ODM_DbCodeInstanceExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbCodeInstanceKindT>();

} // namespace

} // namespace ODM
