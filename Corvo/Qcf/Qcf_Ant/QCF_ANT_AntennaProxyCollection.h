#pragma once
// The receiver's shared view of the antenna list: proxies of single
// antennas, changes to the list, lookup by name or identity, the default
// antenna, the built-in antennas, and the active rover and reference
// antennas handed to the status controller. Notifications of the list and
// of the status controller are turned into member calls on the
// configurator's command task.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"

#include <vector>

namespace BSS::TSK {
class CommandTaskC;
}
namespace CDT::FIL {
class AntennaListC;
}
namespace CSC {
class CommonStatusControllerC;
}
namespace QSC::STA {
class CorvoStatusControllerC;
}

namespace QCF::ANT {

class AntennaProxyIteratorC;

class AntennaProxyCollectionC : public BSS::TSK::CommandC {
public:
    // The antenna is active and may not be removed or changed.
    static constexpr long RC_ANT_IN_USE = 0x4b400001;
    static constexpr long RC_ANT_MERGE_FAILED = 0x4b400002;
    static constexpr long RC_ANT_NOT_FOUND = 0x4b400003;
    // Name of the temporary list the built-in antennas are merged from.
    static constexpr const char* BUILT_IN_LIST_NAME = "default.ant";

    explicit AntennaProxyCollectionC(BSS::TSK::CommandTaskC* task);
    virtual ~AntennaProxyCollectionC();
    AntennaProxyCollectionC(const AntennaProxyCollectionC&) = delete;
    AntennaProxyCollectionC& operator=(const AntennaProxyCollectionC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // Loads the headers and fills an empty list with the built-in antennas.
    void connect(CDT::FIL::AntennaListC* list);
    void disconnect(CDT::FIL::AntennaListC* list);
    void connect(QSC::STA::CorvoStatusControllerC* status);
    void disconnect(QSC::STA::CorvoStatusControllerC* status);

    // Null when nothing fits.
    AntennaProxyPtrT getDefault();
    AntennaProxyPtrT findByName(const char16_t* name);
    bool isAvailable(const char* descriptor, const char* serialNumber, unsigned char setupId);

    long insert(const AntennaProxyPtrT& proxy);
    long change(const AntennaProxyPtrT& proxy);
    long remove(const AntennaProxyPtrT& proxy);
    // A new user antenna with the source's values; null when the source is gone.
    AntennaProxyPtrT clone(const AntennaProxyPtrT& proxy);
    long merge(CDT::FIL::AntennaListC& other, bool overwrite);
    void addDefaultAntennas(bool overwrite);

    [[nodiscard]] long setActiveRover(const AntennaProxyPtrT& proxy);
    // A non-zero code is the reference code; an antenna not in the list is
    // RC_ANT_NOT_FOUND, the code is applied all the same.
    [[nodiscard]] long setActiveReferenceParameters(const AntennaProxyPtrT& proxy, unsigned char referenceCode);
    void deactivateReferenceParameters();

protected:
    bool find(const CDT::FIL::AntennaHeaderT& header, short& index);

private:
    friend class AntennaProxyC;
    friend class AntennaProxyIteratorC;

    // The record of the antenna the header names, read from the list.
    bool readRecord(const CDT::FIL::AntennaHeaderT& header, CDT::FIL::AntennaT& record);
    AntennaProxyPtrT proxyOf(const CDT::FIL::AntennaHeaderT& header);

    void loadAntennaList(unsigned short event, unsigned long param);
    void changeActiveAntenna(unsigned short type, unsigned long index);
    void procRcvdRefParams(unsigned short event, unsigned long param);
    void setActiveAntennaForDat(unsigned short entry, const CDT::FIL::AntennaHeaderT& header);
    void removeActiveRefAntennaForDat();
    void addDefaultAntennasToList(bool overwrite);

    BSS::TSK::ObserverCmdGenC m_listObserver;
    BSS::TSK::ObserverCmdGenC m_activeObserver;
    BSS::TSK::ObserverCmdGenC m_refParamsObserver;
    BSS::TSK::ObserverCmdGenC m_invalidRefObserver;
    BSS::TSK::MutexC m_lock;
    CDT::FIL::AntennaListC* m_poList = nullptr;
    CSC::CommonStatusControllerC* m_poStatus = nullptr;
    bool m_bAutoRefAntenna = true;
    bool m_bAutoRefCode = true;
    std::vector<CDT::FIL::AntennaHeaderT> m_headers;
};

} // namespace QCF::ANT
