#include "Api/ODM_DbFileInfo.h"

#include "ODB/Odb_Ool/ODM_FileInfo.h"

namespace ODM {

DbFileInfoC::DbFileInfoC() : API::BaseC(new FileInfoC())
{
}

DbFileInfoC::DbFileInfoC(const DbFileInfoC& other) : API::BaseC(new FileInfoC(*other.GetImpl()))
{
}

DbFileInfoC& DbFileInfoC::operator=(const DbFileInfoC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

FileInfoC* DbFileInfoC::GetImpl() const
{
    return static_cast<FileInfoC*>(API::BaseC::GetImpl());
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
