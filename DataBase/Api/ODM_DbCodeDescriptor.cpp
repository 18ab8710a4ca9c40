#include "Api/ODM_DbCodeDescriptor.h"

#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorFilterList.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_handlesEntered = registerKindHandles<DbCodeDescriptorKindT>();

} // namespace

} // namespace ODM
