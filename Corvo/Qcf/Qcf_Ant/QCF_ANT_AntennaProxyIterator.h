#pragma once
// Walks the antennas of the collection in list order; survives changes of
// the list between steps by finding its place again by name.
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"

namespace QCF::ANT {

class AntennaProxyIteratorC {
public:
    explicit AntennaProxyIteratorC(AntennaProxyCollectionC* collection) : m_poCollection(collection) {}

    // Null for an empty list, or past the end.
    AntennaProxyPtrT first();
    AntennaProxyPtrT next();

private:
    short m_position = -1;
    CDT::FIL::AntennaHeaderT m_header;
    AntennaProxyCollectionC* m_poCollection;
};

} // namespace QCF::ANT
