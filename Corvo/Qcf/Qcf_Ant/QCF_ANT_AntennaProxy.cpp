/*
 * Holds an antenna's header and fetches the full record through its collection on the first
 * request, then keeps it under a lock for later calls.
 */
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"

namespace QCF::ANT {

AntennaProxyC::AntennaProxyC(AntennaProxyCollectionC* collection, const CDT::FIL::AntennaHeaderT& header)
    : m_header(header), m_poCollection(collection)
{
}

AntennaProxyC::~AntennaProxyC() = default;

AntennaDataC* AntennaProxyC::getData()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_data == nullptr) {
        CDT::FIL::AntennaT record;
        // A failed read stores nothing, so the next call tries again.
        if (m_poCollection == nullptr || !m_poCollection->readRecord(m_header, record)) {
            return nullptr;
        }
        m_data = std::make_unique<AntennaDataC>(record);
    }
    return m_data.get();
}

} // namespace QCF::ANT
