/*
 * Reads a listed file's name and group from the file object behind the handle.
 */
#include "Api/ODM_DbFileInfo.h"

#include "Api/ODM_DbHandleError.h"

#include "API_HandleT.h"

namespace ODM {

FileInfoC* DbFileInfoC::GetImpl() const
{
    // The base's GetImpl must be named in full, since an unqualified call would find this method
    // and recurse.
    return checkedImpl<FileInfoC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbFileInfo", __LINE__);
}

const char* DbFileInfoC::GetFileName() const
{
    return GetImpl()->getFileName();
}

unsigned char DbFileInfoC::GetFileGroup() const
{
    return GetImpl()->getFileGroup();
}

}  // namespace ODM

// Emits the members of this handle template here, where API_HandleT.h is included.
template class API::HandleT<ODM::DbFileInfoC, ODM::FileInfoC>;
