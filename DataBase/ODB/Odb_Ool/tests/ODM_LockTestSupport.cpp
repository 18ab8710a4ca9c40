#include "ODM_LockTestSupport.h"

#include "os/NamedMutex.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace OdmTest {

namespace {

// Set before the first lock (tests start after static initialisation); a
// second process finds the scope set and keeps it.
struct OdmRunScope {
    OdmRunScope()
    {
        if (std::getenv("FS_ODM_TEST_RUN") != nullptr) {
            return;
        }
        if (std::getenv("FS_NAMED_OBJECT_SCOPE") == nullptr) {
            setenv("FS_NAMED_OBJECT_SCOPE", ("odmtest" + std::to_string(getpid())).c_str(), 1);
        }
        setenv("FS_ODM_TEST_RUN", "1", 1);
        m_first = true;
    }
    ~OdmRunScope()
    {
        if (!m_first) {
            return;  // the first process removes what they shared
        }
        for (const char* name : {"ODM_SYSTEM_MX", "ODM_TRANSACTION_MX", "ODM_STORAGE_MX", "ODM_DBREGISTRY_MX",
                                 "ODM_TASKCONTEXT_MX", "ODM_ST4STORAGEREGISTRY_MX", "ODM_STORAGEFACTORY_MX"}) {
            OS::NamedMutexC::remove(name);
        }
    }
    bool m_first = false;
};

const OdmRunScope kOdmRunScope;

}  // namespace

}  // namespace OdmTest
