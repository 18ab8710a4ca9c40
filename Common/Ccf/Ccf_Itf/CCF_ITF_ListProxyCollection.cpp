/*
 * Keeps a copy of a list's record headers and reads them again only when needed. The list's change
 * notice comes through m_listObserver and execute to markStale, which merely sets a flag; the next
 * call of headers sees the flag and reloads. Changes made by the collection itself reach the same
 * flag through listChanged. Methods that hold m_mutex call others that lock it too, so the mutex
 * has to let one thread lock it repeatedly.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_ListProxyCollection.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

namespace {

// These overloads let the template treat both lists alike although their methods have different
// names.
BSS::TSK::SubjectC* changeSubjectOf(CDT::FIL::DeviceListC& list)
{
    return list.getDeviceListChangeSubject();
}

BSS::TSK::SubjectC* changeSubjectOf(CDT::FIL::StationListC& list)
{
    return list.getStationListChangeSubject();
}

void readHeaders(CDT::FIL::DeviceListC& list, std::vector<CDT::FIL::DeviceHeaderT>& headers)
{
    list.getDeviceHeader(headers);
}

void readHeaders(CDT::FIL::StationListC& list, std::vector<CDT::FIL::StationHeaderT>& headers)
{
    list.getStationHeader(headers);
}

} // namespace

template <class ListT, class HeaderT>
ListProxyCollectionT<ListT, HeaderT>::ListProxyCollectionT(BSS::TSK::CommandTaskC* commandTask)
    : m_listObserver(BSS::TSK::Param0T(&ListProxyCollectionT::markStale), commandTask, this)
{
    if (commandTask == nullptr) {
        SYS_PANIC("poCommandTask != 0", 0, 0);
    }
}

template <class ListT, class HeaderT>
ListProxyCollectionT<ListT, HeaderT>::~ListProxyCollectionT()
{
    m_listObserver.detach();
}

template <class ListT, class HeaderT>
void ListProxyCollectionT<ListT, HeaderT>::execute(BSS::TSK::Param0T param0, unsigned short event,
                                                   unsigned long param)
{
    dispatch(param0, event, param);
}

template <class ListT, class HeaderT>
bool ListProxyCollectionT<ListT, HeaderT>::connectList(ListT* list)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_listObserver.detach();
    m_list = list;
    // Runs for a null list too: it empties the cache, so no headers of the former list remain.
    reloadHeaders(0, 0);
    if (list == nullptr) {
        return false;
    }
    m_listObserver.attach(changeSubjectOf(*list));
    return true;
}

template <class ListT, class HeaderT>
void ListProxyCollectionT<ListT, HeaderT>::disconnect(ListT*)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_listObserver.detach();
    m_list = nullptr;
    m_headers.clear();
    m_stale = false;
}

template <class ListT, class HeaderT>
void ListProxyCollectionT<ListT, HeaderT>::reloadHeaders(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_headers.clear();
    m_stale = false;
    if (ListT* list = m_list) {
        readHeaders(*list, m_headers);
    }
}

template <class ListT, class HeaderT>
void ListProxyCollectionT<ListT, HeaderT>::markStale(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_stale = true;
}

template <class ListT, class HeaderT>
long ListProxyCollectionT<ListT, HeaderT>::listChanged(long rc)
{
    if (rc == CPI::RC_OK) {
        markStale(0, 0);
    }
    return rc;
}

template <class ListT, class HeaderT>
const std::vector<HeaderT>& ListProxyCollectionT<ListT, HeaderT>::headers()
{
    if (m_stale) {
        reloadHeaders(0, 0);
    }
    // This refers to the cache itself, so it must not be used after m_mutex is released: a reload
    // changes its content.
    return m_headers;
}

template <class ListT, class HeaderT>
long ListProxyCollectionT<ListT, HeaderT>::merge(ListT& other, bool overwrite)
{
    BSS::TSK::GuardC guard(m_mutex);
    ListT* list = m_list;
    if (list == nullptr) {
        return CPI::RC_FATAL;
    }
    // Only -1 counts as failure: it gives RC_NOTOK and does not mark the cache, while 0 or 3, say,
    // gives RC_OK and has the headers read again.
    return listChanged(list->merge(other, overwrite) == -1 ? CPI::RC_NOTOK : CPI::RC_OK);
}

// The member definitions are in a source file, so the template links only for the types
// instantiated here. Another list type also needs its own changeSubjectOf and readHeaders.
template class ListProxyCollectionT<CDT::FIL::DeviceListC, CDT::FIL::DeviceHeaderT>;
template class ListProxyCollectionT<CDT::FIL::StationListC, CDT::FIL::StationHeaderT>;

} // namespace CCF::ITF
