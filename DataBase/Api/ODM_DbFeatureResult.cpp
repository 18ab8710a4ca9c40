#include "Api/ODM_DbFeatureResult.h"

#include "Api/ODM_DbFeatureResultExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbFeatureResultKindT>();

} // namespace

} // namespace ODM
