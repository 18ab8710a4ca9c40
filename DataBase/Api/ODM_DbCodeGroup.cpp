#include "Api/ODM_DbCodeGroup.h"

#include "Api/ODM_DbCodeGroupExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbCodeGroupKindT>();

} // namespace

} // namespace ODM
