#pragma once
// A counted handle on one antenna of the antenna list: a copy of its header
// and, from the first use on, its whole record. A proxy with an empty name
// stands for an antenna not stored yet.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <memory>

namespace QCF::ANT {

class AntennaDataC;
class AntennaProxyCollectionC;

class AntennaProxyC : public BSS::UTI::ProtectedRefCounterC {
public:
    AntennaProxyC(AntennaProxyCollectionC* collection, const CDT::FIL::AntennaHeaderT& header);
    ~AntennaProxyC() override;

    const CDT::FIL::AntennaHeaderT& getAntennaInformation() const { return m_header; }
    // Read from the list on first use; null when the list has no such antenna.
    AntennaDataC* getData();
    bool isNewAntenna() const { return m_header.name[0] == u'\0'; }

private:
    friend class AntennaProxyCollectionC;

    BSS::TSK::MutexC m_mutex;
    CDT::FIL::AntennaHeaderT m_header;
    std::unique_ptr<AntennaDataC> m_data;
    AntennaProxyCollectionC* m_poCollection;
};

using AntennaProxyPtrT = BSS::UTI::SmartPtrC<AntennaProxyC>;

} // namespace QCF::ANT
