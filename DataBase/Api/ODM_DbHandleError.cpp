/*
 * Raises the errors that handles report about themselves. The GetImpl variants fix code and
 * message and pass on to the general ones, which end in DbErrorC::throwSpecializedError.
 */
#include "Api/ODM_DbHandleError.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kGetImplMessage =
    "API-Wrapper-Class: in GetImpl(void)-Function: cannot 'dynamic_cast' from OO-Layer-Object";

// "JobAttachment" and "Extent" give "DataBase/Api/ODM_DbJobAttachmentExtent"; no file ending is
// added.
std::string kindSource(const char* kind, const char* role)
{
    return std::string("DataBase/Api/ODM_Db") + kind + role;
}

}  // namespace

void raiseHandleError(unsigned long code, const char* message, const char* source, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", source, line);
}

void raiseKindHandleError(unsigned long code, const char* message, const char* kind, const char* role,
                          unsigned long line)
{
    // Held in a named string so that the pointer from c_str() stays valid throughout the call
    // below.
    const std::string source = kindSource(kind, role);
    DbErrorC::throwSpecializedError(code, message, "", source.c_str(), line);
}

void raiseGetImplError(const char* source, unsigned long line)
{
    raiseHandleError(20003, kGetImplMessage, source, line);
}

void raiseKindGetImplError(const char* kind, const char* role, unsigned long line)
{
    raiseKindHandleError(20003, kGetImplMessage, kind, role, line);
}

}  // namespace ODM
