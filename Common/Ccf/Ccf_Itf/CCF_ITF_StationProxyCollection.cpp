/*
 * Looks up, creates and edits stations in the station list and hands them out as counted proxies.
 * Look-ups and walks use the cached headers under the collection's mutex and give the proxy a
 * header only; getData reads the whole record later. insert, change and remove act on the list
 * first and then pass its result through listChanged.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"

#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

StationProxyC::StationProxyC(StationProxyCollectionC* collection, const CDT::FIL::StationHeaderT& header)
    : m_header(header), m_collection(collection)
{
}

StationDataC* StationProxyC::getData()
{
    // insert and change call this while holding the collection's mutex, so the order is collection
    // first, station second. Taking the collection's mutex in here would reverse it.
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_data) {
        CDT::FIL::StationListC* list = m_collection ? m_collection->getStationList() : nullptr;
        CDT::FIL::StationT record;
        // A failed read leaves m_data empty, so the next call asks the list again.
        if (list != nullptr && list->getStation(m_header, record) == CPI::RC_OK) {
            m_data = std::make_unique<StationDataC>(record);
        }
    }
    return m_data.get();
}

StationProxyPtrT StationProxyCollectionC::findByName(const char16_t* name)
{
    BSS::TSK::GuardC guard(m_mutex);
    const short index = findHeader(headers(), name);
    return index < 0 ? StationProxyPtrT() : StationProxyPtrT(new StationProxyC(this, headers()[index]));
}

StationProxyPtrT StationProxyCollectionC::generateNew()
{
    StationProxyPtrT station(new StationProxyC(this, CDT::FIL::StationHeaderT{}));
    // Filled at once, so that getData does not search the list for a station without a name.
    station->m_data = std::make_unique<StationDataC>(CDT::FIL::StationT{});
    return station;
}

long StationProxyCollectionC::insert(const StationProxyPtrT& station)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    StationDataC* data = station->getData();
    if (!station->isNewStation() || data == nullptr) {
        return CPI::RC_NOTOK;
    }
    const long rc = m_list.load()->insertStation(data->getRecord(), false);
    if (rc == CPI::RC_OK) {
        BSS::TSK::GuardC stationGuard(station->m_mutex);
        // With the name taken over the station no longer counts as new, and a second insert
        // answers RC_NOTOK.
        station->m_header = data->getRecord().header;
    }
    return listChanged(rc);
}

long StationProxyCollectionC::change(const StationProxyPtrT& station)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    StationDataC* data = station->getData();
    if (station->isNewStation() || data == nullptr) {
        return CPI::RC_NOTOK;
    }
    CDT::FIL::StationT oldRecord;
    // The header last known to the list finds the entry: when Base becomes Home, this still says
    // Base.
    oldRecord.header = station->getStationInformation();
    const long rc = m_list.load()->changeStation(oldRecord, data->getRecord());
    if (rc == CPI::RC_OK) {
        BSS::TSK::GuardC stationGuard(station->m_mutex);
        // Without this, the next change would look for the old name.
        station->m_header = data->getRecord().header;
    }
    return listChanged(rc);
}

long StationProxyCollectionC::remove(const StationProxyPtrT& station)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    return listChanged(m_list.load()->removeStation(station->getStationInformation()));
}

StationProxyPtrT StationProxyIteratorC::first()
{
    BSS::TSK::GuardC guard(m_collection->m_mutex);
    return walkFirst(m_collection->headers(), m_position, m_header)
               ? StationProxyPtrT(new StationProxyC(m_collection, m_header))
               : StationProxyPtrT();
}

StationProxyPtrT StationProxyIteratorC::next()
{
    BSS::TSK::GuardC guard(m_collection->m_mutex);
    // m_header still holds the station of the previous step, and walkNext gets it along with the
    // position.
    return walkNext(m_collection->headers(), m_position, m_header)
               ? StationProxyPtrT(new StationProxyC(m_collection, m_header))
               : StationProxyPtrT();
}

} // namespace CCF::ITF
