/*
 * Looks up and edits station records through the base list, and tells the observers of
 * m_listChange when an edit succeeds. The public operations take m_mutex, directly or through an
 * overload, and keep it to the end, so the notification goes out while the list is still locked.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"

namespace CDT::FIL {

StationListC::StationListC() : ListMultiRecordC(800, 2, 0, 1) {}

long StationListC::notifyWhen(bool changed)
{
    if (!changed) {
        return CPI::RC_NOTOK;
    }
    m_listChange.notify(0, 0);
    return CPI::RC_OK;
}

// The first record with the wanted name wins. `station` is also the read buffer, so its content
// means nothing after RC_NOTOK.
long StationListC::getStation(const StationHeaderT& header, StationT& station)
{
    BSS::TSK::GuardC guard(m_mutex);
    for (short r = readFirst(station); r >= 0; r = readNext(station)) {
        if (compareNames(station.header.name, header.name, RECORD_NAME_LENGTH) == 0) {
            return CPI::RC_OK;
        }
    }
    return CPI::RC_NOTOK;
}

void StationListC::getStationHeader(std::vector<StationHeaderT>& headers)
{
    BSS::TSK::GuardC guard(m_mutex);
    headers.clear();
    StationT station;
    for (short r = readFirst(station); r >= 0; r = readNext(station)) {
        headers.push_back(station.header);
    }
}

long StationListC::insertStation(const StationT& station, bool overwrite)
{
    BSS::TSK::GuardC guard(m_mutex);
    return notifyWhen(insert(station, overwrite));
}

long StationListC::changeStation(const StationT& oldStation, const StationT& newStation)
{
    BSS::TSK::GuardC guard(m_mutex);
    return notifyWhen(replace(oldStation, newStation));
}

long StationListC::removeStation(const StationT& station)
{
    BSS::TSK::GuardC guard(m_mutex);
    return notifyWhen(remove(station));
}

// Only the header is filled in, the rest being value-initialised; locking is left to the overload
// called here.
long StationListC::removeStation(const StationHeaderT& header)
{
    StationT station{};
    station.header = header;
    return removeStation(station);
}

short StationListC::merge(StationListC& other, bool overwrite)
{
    BSS::TSK::GuardC guard(m_mutex);
    const short taken = ListMultiRecordC::merge(other, overwrite);
    // A zero or negative result sends no notification.
    if (taken > 0) {
        m_listChange.notify(0, 0);
    }
    return taken;
}

} // namespace CDT::FIL
