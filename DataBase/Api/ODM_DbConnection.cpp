#include "Api/ODM_DbConnection.h"

namespace ODM {

// Constant-initialised: set before any code of the library runs.
const char* DbConnectionC::c_szST4STORAGE_FACTORY_NAME = "Arvena_Strata4";

}  // namespace ODM
