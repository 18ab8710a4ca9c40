/*
 * Gives the antenna list its public calls, most of them thin wrappers around ActiveRecordListC,
 * which does the locking, the protection of active antennas and the notifications. The search by
 * type, the merge and the setting of the active set are worked out here. The list mutex is taken
 * again by nested calls, as when merge calls isActive, so it must be one that its holder can lock
 * twice.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"

#include <memory>

namespace CDT::FIL {

// The properties byte starts at 0: nothing is protected or notified as active until
// setActiveAntenna sets other bits.
AntennaListC::AntennaListC() : ActiveRecordListC(500, 1, 0, 0, 0, RC_ACTIVE_ANTENNA) {}

long AntennaListC::getAntenna(const AntennaHeaderT& header, AntennaT& antenna)
{
    return getRecord(header, antenna);
}

long AntennaListC::getAntenna(const unsigned char& type, AntennaT& antenna)
{
    // `antenna` is also the read buffer, so after RC_NOTOK it may hold some other antenna.
    BSS::TSK::GuardC guard(m_mutex);
    for (short r = readFirst(antenna); r >= 0; r = readNext(antenna)) {
        if (antenna.header.type == type) {
            return CPI::RC_OK;
        }
    }
    return CPI::RC_NOTOK;
}

void AntennaListC::getAntennaHeader(std::vector<AntennaHeaderT>& headers)
{
    getHeaders(headers);
}

long AntennaListC::insertAntenna(const AntennaT& antenna, bool overwrite)
{
    return insertRecord(antenna, overwrite);
}

long AntennaListC::changeAntenna(const AntennaT& oldAntenna, const AntennaT& newAntenna)
{
    return changeRecord(oldAntenna, newAntenna);
}

long AntennaListC::removeAntenna(const AntennaT& antenna)
{
    return removeRecord(antenna);
}

long AntennaListC::removeAntenna(const AntennaHeaderT& header)
{
    return removeRecord(header);
}

short AntennaListC::merge(AntennaListC& other, bool overwrite)
{
    // Merging a list with itself has nothing to add and stops before any lock is taken.
    if (&other == this) {
        return 0;
    }
    BSS::TSK::GuardC guard(m_mutex);
    BSS::TSK::GuardC otherGuard(other.m_mutex);
    // Each record is inserted on its own, so the other list is read into
    // memory first: the inserts rewrite this list's files only.
    std::vector<std::unique_ptr<AntennaT>> incoming;
    auto record = std::make_unique<AntennaT>();
    for (short r = other.readFirst(*record); r >= 0; r = other.readNext(*record)) {
        incoming.push_back(std::move(record));
        // The move left `record` null, and the next read needs a buffer to write to.
        record = std::make_unique<AntennaT>();
    }
    short taken = 0;
    for (const auto& antenna : incoming) {
        unsigned char index = 0;
        const bool active = isActive(antenna->header, index);
        // A protected active antenna is passed over without an error and not counted: of three
        // incoming, one of them protected, at most 2 are taken.
        if (active && (m_properties & PROTECT_CHANGE)) {
            continue;
        }
        if (insert(*antenna, overwrite)) {
            ++taken;
            if (active) {
                activeReplaced(index, antenna->header);
            }
        }
    }
    // One notification covers the whole merge.
    if (taken > 0) {
        m_listChange.notify(0, 0);
    }
    return taken;
}

void AntennaListC::setActiveAntenna(const std::vector<AntennaHeaderT>& headers, unsigned char properties)
{
    BSS::TSK::GuardC guard(m_mutex);
    // The order of `headers` matters: the position in it is the index that later notifications
    // report. Setting the set notifies nobody.
    m_active = headers;
    m_properties = properties;
}

void AntennaListC::getActiveAntenna(std::vector<AntennaHeaderT>& headers)
{
    getActive(headers);
}

bool AntennaListC::isActiveAntenna(const AntennaHeaderT& header, unsigned char& index)
{
    return isActive(header, index);
}

} // namespace CDT::FIL
