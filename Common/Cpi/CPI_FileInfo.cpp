/*
 * Connects the application's search handles with the path map: the iterator keeps the search
 * handle, and each entry found is written straight into the record behind the caller's FileInfoC.
 * FindFirst opens a search and FindNext continues it.
 */
#include "Cpi/CPI_FileInfo.h"

#include "API_HandleT.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"

// The handle template's members are instantiated here, where both classes are complete.
template class API::HandleT<CPI::FileInfoC, CPI::FileInfoImplC>;

namespace CPI {

FileInfoImplC::FileInfoImplC() : m_oInfo{}
{
    // The clock is read once and copied, so both times of a new record are equal.
    m_oInfo.modificationTime.setFromCurrentTime();
    m_oInfo.creationTime = m_oInfo.modificationTime;
}

API::BaseC* FileInfoImplC::GetApiBase() const
{
    return lazyApiBase<FileInfoC>();
}

const char* FileInfoC::GetName() const
{
    return GetImpl()->m_oInfo.name;
}

unsigned long FileInfoC::GetSize() const
{
    return GetImpl()->m_oInfo.size;
}

unsigned long FileInfoC::GetAttribute() const
{
    return GetImpl()->m_oInfo.attributes;
}

double FileInfoC::GetModificationTime() const
{
    return BSS::TIM::ModJulC(GetImpl()->m_oInfo.modificationTime).getDate();
}

double FileInfoC::GetCreationTime() const
{
    return BSS::TIM::ModJulC(GetImpl()->m_oInfo.creationTime).getDate();
}

FileIteratorImplC::~FileIteratorImplC()
{
    close();
}

API::BaseC* FileIteratorImplC::GetApiBase() const
{
    return lazyApiBase<FileIteratorC>();
}

void FileIteratorImplC::close()
{
    if (m_hSearch != BSS::HAL::PathMapC::INVALID_HANDLE) {
        BSS::HAL::PathMapC::findClose(m_hSearch);
        // Resetting the handle keeps a second close, such as the destructor's, from closing the
        // same search twice.
        m_hSearch = BSS::HAL::PathMapC::INVALID_HANDLE;
    }
}

long FileIteratorImplC::FindFirst(const char* pattern, FileInfoC& info)
{
    // The new search takes over m_hSearch, so a search still open has to be closed before its
    // handle is lost.
    close();
    return BSS::HAL::PathMapC::findFirstFile(pattern, m_hSearch, &info.GetImpl()->m_oInfo);
}

long FileIteratorImplC::FindNext(FileInfoC& info)
{
    return BSS::HAL::PathMapC::findNextFile(m_hSearch, &info.GetImpl()->m_oInfo);
}

FileIteratorC::FileIteratorC() : BaseC(new FileIteratorImplC()) {}

FileIteratorC::FileIteratorC(API::ImplObjectC* impl) : BaseC(impl) {}

FileIteratorImplC& FileIteratorC::impl() const
{
    return *static_cast<FileIteratorImplC*>(GetImpl());
}

long FileIteratorC::FindFirst(const char* pattern, FileInfoC& info)
{
    return impl().FindFirst(pattern, info);
}

long FileIteratorC::FindNext(FileInfoC& info)
{
    return impl().FindNext(info);
}

} // namespace CPI
