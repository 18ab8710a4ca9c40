#include "Api/ODM_DbFeature.h"

#include "Api/ODM_DbFeatureRef.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbFeatureKindT>();

} // namespace

} // namespace ODM
