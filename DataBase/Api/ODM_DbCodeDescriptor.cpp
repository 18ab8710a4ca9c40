#include "Api/ODM_DbCodeDescriptor.h"

#include "Api/ODM_DbCodeDescriptorRef.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbCodeDescriptorKindT>();

} // namespace

} // namespace ODM
