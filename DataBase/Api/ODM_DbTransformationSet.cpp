#include "Api/ODM_DbTransformationSet.h"

#include "Api/ODM_DbTransformationSetRef.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbTransformationSetKindT>();

} // namespace

} // namespace ODM
