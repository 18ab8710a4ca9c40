/*
 * Steps through the collection's cached headers by position, taking the collection's lock for each
 * step and returning a new proxy each time. A copy of the last header returned is kept in m_header
 * to notice a changed list. first() has to be called before next(), which returns null while
 * m_position is still -1.
 */
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"

#include <cstring>

namespace QCF::ANT {

AntennaProxyPtrT AntennaProxyIteratorC::first()
{
    BSS::TSK::GuardC guard(m_poCollection->m_lock);
    m_position = 0;
    if (m_poCollection->m_headers.empty()) {
        return AntennaProxyPtrT();
    }
    m_header = m_poCollection->m_headers[0];
    return m_poCollection->proxyOf(m_header);
}

AntennaProxyPtrT AntennaProxyIteratorC::next()
{
    BSS::TSK::GuardC guard(m_poCollection->m_lock);
    const std::vector<CDT::FIL::AntennaHeaderT>& headers = m_poCollection->m_headers;
    // At the end the position is left alone, so further calls keep returning null: with three
    // headers and position 2, 2 + 1 >= 3 ends the walk.
    if (m_position < 0 || static_cast<size_t>(m_position) + 1 >= headers.size()) {
        return AntennaProxyPtrT();
    }
    const CDT::FIL::AntennaHeaderT& here = headers[static_cast<size_t>(m_position)];
    if (std::memcmp(&here, &m_header, sizeof here) != 0) {
        // The list changed: go on from the first antenna of the name now here.
        for (size_t i = 0; i < headers.size(); ++i) {
            if (BSS_UTI_wcscmp(headers[i].name, here.name) == 0) {
                m_position = static_cast<short>(i);
                break;
            }
        }
    }
    ++m_position;
    m_header = headers[static_cast<size_t>(m_position)];
    return m_poCollection->proxyOf(m_header);
}

} // namespace QCF::ANT
