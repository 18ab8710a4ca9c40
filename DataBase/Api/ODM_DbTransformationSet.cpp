#include "Api/ODM_DbTransformationSet.h"

#include "Api/ODM_DbTransformationSetExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbTransformationSetKindT>();

} // namespace

} // namespace ODM
