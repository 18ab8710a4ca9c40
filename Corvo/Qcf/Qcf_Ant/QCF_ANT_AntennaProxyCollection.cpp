/*
 * Keeps m_headers as a cached copy of the list's headers and answers lookups from it, while full
 * records are read from the list when needed. Changes go to the list first and then reload the
 * cache through loadAntennaList, which also serves the list's notification. The list holds the
 * active antennas, entry 0 for the rover and entry 1 for the reference; the code here writes them
 * there and hands their records to the status controller. Methods take m_lock again while already
 * holding it, so the mutex has to stay re-entrant. Each connect has a matching disconnect that
 * detaches the observers.
 */
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"

#include <cstdio>
#include <cstring>

namespace QCF::ANT {

namespace {

using CDT::FIL::AntennaHeaderT;
using CDT::FIL::AntennaT;

// Report changes of the active antennas and refuse to remove them.
constexpr unsigned char ACTIVE_PROTECTION = 3;
// Both numbers go to getPath, which yields the start of the temporary built-in list's path.
constexpr unsigned char DATA_DEVICE = 2;
constexpr unsigned char ANTENNA_LIST_KIND = 101;

// Only the name counts as identity here: headers with equal names are the same antenna even if
// type, descriptor or serial number differ.
bool sameName(const AntennaHeaderT& a, const AntennaHeaderT& b)
{
    return BSS_UTI_wcscmp(a.name, b.name) == 0;
}

// Texts that differ only beyond ANTENNA_TEXT_LENGTH characters count as equal. Case and padding
// spaces matter, and neither pointer may be null.
bool sameText(const char* a, const char* b)
{
    return std::strncmp(a, b, CDT::FIL::ANTENNA_TEXT_LENGTH) == 0;
}

// Only the list's refusal to touch an active antenna gets a code of this class; every other
// result, success included, passes through unchanged.
long translate(long listResult)
{
    return listResult == CDT::FIL::AntennaListC::RC_ACTIVE_ANTENNA ? AntennaProxyCollectionC::RC_ANT_IN_USE
                                                                   : listResult;
}

} // namespace

AntennaProxyCollectionC::AntennaProxyCollectionC(BSS::TSK::CommandTaskC* task)
{
    if (task == nullptr) {
        SYS_panicRel("poCommandTask != 0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
    m_listObserver.setProperties(&AntennaProxyCollectionC::loadAntennaList, task, this);
    m_activeObserver.setProperties(&AntennaProxyCollectionC::changeActiveAntenna, task, this);
    // Both reference notifications share one callback, because it fetches the received parameters
    // itself and treats a failed fetch as nothing received.
    m_refParamsObserver.setProperties(&AntennaProxyCollectionC::procRcvdRefParams, task, this);
    m_invalidRefObserver.setProperties(&AntennaProxyCollectionC::procRcvdRefParams, task, this);
}

AntennaProxyCollectionC::~AntennaProxyCollectionC() = default;

void AntennaProxyCollectionC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

// ---- connections -----------------------------------------------------------

void AntennaProxyCollectionC::connect(CDT::FIL::AntennaListC* list)
{
    // Declared outside the guarded block because the built-in antennas are added after this guard
    // is released; addDefaultAntennas locks for itself.
    bool empty = false;
    {
        BSS::TSK::GuardC guard(m_lock);
        m_poList = list;
        if (list == nullptr) {
            return;
        }
        // Has to run before m_headers is tested for being empty, or a filled list would be taken
        // for an empty one and get the built-in antennas merged over it.
        loadAntennaList(0, 0);
        list->getAntennaListChangeSubject()->attach(&m_listObserver);
        list->getActiveAntennaChangeSubject()->attach(&m_activeObserver);
        empty = m_headers.empty();
    }
    if (empty) {
        addDefaultAntennas(true);
    }
}

void AntennaProxyCollectionC::disconnect(CDT::FIL::AntennaListC* list)
{
    BSS::TSK::GuardC guard(m_lock);
    if (list != nullptr) {
        list->getAntennaListChangeSubject()->detach(&m_listObserver);
        list->getActiveAntennaChangeSubject()->detach(&m_activeObserver);
    }
    m_poList = nullptr;
    // Swapping with a temporary also gives the memory back, which clear() need not do. Lookups
    // find nothing until the next connect.
    std::vector<AntennaHeaderT>().swap(m_headers);
}

void AntennaProxyCollectionC::connect(QSC::STA::CorvoStatusControllerC* status)
{
    BSS::TSK::GuardC guard(m_lock);
    m_poStatus = status;
    if (status != nullptr) {
        status->getRcvdRefParametersSubject()->attach(&m_refParamsObserver);
        status->getIvalidRefSubject()->attach(&m_invalidRefObserver);
    }
}

void AntennaProxyCollectionC::disconnect(QSC::STA::CorvoStatusControllerC* status)
{
    BSS::TSK::GuardC guard(m_lock);
    if (status != nullptr) {
        status->getRcvdRefParametersSubject()->detach(&m_refParamsObserver);
        status->getIvalidRefSubject()->detach(&m_invalidRefObserver);
    }
    m_poStatus = nullptr;
}

// ---- lookup ----------------------------------------------------------------

bool AntennaProxyCollectionC::readRecord(const AntennaHeaderT& header, AntennaT& record)
{
    // Takes no lock itself; the callers in this file already hold m_lock. On false the record must
    // not be used.
    CDT::FIL::AntennaListC* list = m_poList;
    return list != nullptr && list->getAntenna(header, record) == CPI::RC_OK;
}

// Makes a new proxy on each call, so two lookups of one antenna give separate proxies, and edits
// to the record of one don't show in the other.
AntennaProxyPtrT AntennaProxyCollectionC::proxyOf(const AntennaHeaderT& header)
{
    return AntennaProxyPtrT(new AntennaProxyC(this, header));
}

// Returns the first header with the name; a null name matches nothing and gives a null proxy.
AntennaProxyPtrT AntennaProxyCollectionC::findByName(const char16_t* name)
{
    BSS::TSK::GuardC guard(m_lock);
    for (const AntennaHeaderT& header : m_headers) {
        if (name != nullptr && BSS_UTI_wcscmp(header.name, name) == 0) {
            return proxyOf(header);
        }
    }
    return AntennaProxyPtrT();
}

// Writes index only on a hit, so callers must test the result before using it.
bool AntennaProxyCollectionC::find(const AntennaHeaderT& header, short& index)
{
    BSS::TSK::GuardC guard(m_lock);
    for (size_t i = 0; i < m_headers.size(); ++i) {
        if (sameName(m_headers[i], header)) {
            index = static_cast<short>(i);
            return true;
        }
    }
    return false;
}

// All three values must fit the same header; a matching descriptor with another setup id is not
// enough.
bool AntennaProxyCollectionC::isAvailable(const char* descriptor, const char* serialNumber, unsigned char setupId)
{
    BSS::TSK::GuardC guard(m_lock);
    for (const AntennaHeaderT& header : m_headers) {
        if (sameText(header.text2, descriptor) && sameText(header.text, serialNumber) && header.value == setupId) {
            return true;
        }
    }
    return false;
}

// Prefers type 19, then an antenna that is not L1 only, then the first header. The loop runs to
// the end, so the last fitting header wins: with built-in types 3, 5, 2 in the list, 5 is chosen,
// since 2 is L1 only. The pointers into m_headers stay valid because the lock is held until the
// proxy has copied the header.
AntennaProxyPtrT AntennaProxyCollectionC::getDefault()
{
    BSS::TSK::GuardC guard(m_lock);
    const AntennaHeaderT* ofType19 = nullptr;
    const AntennaHeaderT* dualFrequency = nullptr;
    for (const AntennaHeaderT& header : m_headers) {
        if (header.type == 19) {
            ofType19 = &header;
        }
        if (!header.isL1Only()) {
            dualFrequency = &header;
        }
    }
    if (ofType19 != nullptr) {
        return proxyOf(*ofType19);
    }
    if (dualFrequency != nullptr) {
        return proxyOf(*dualFrequency);
    }
    return m_headers.empty() ? AntennaProxyPtrT() : proxyOf(m_headers.front());
}

// ---- changes ---------------------------------------------------------------
// The headers are reloaded at once after a change made here, so that the
// caller finds what it changed; the list's own notification reloads them
// again on the command task.

long AntennaProxyCollectionC::insert(const AntennaProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_poList == nullptr) {
        return CPI::RC_FATAL;
    }
    // The test looks at the proxy's own header, which must still have an empty name, while the
    // name to store comes from the record's header.
    if (!proxy || !proxy->isNewAntenna() || proxy->getData() == nullptr) {
        return CPI::RC_NOTOK;
    }
    const AntennaT& record = *proxy->getData()->getRecord();
    const long rc = m_poList->insertAntenna(record, false);
    if (rc == CPI::RC_OK) {
        // From here on the proxy has the stored name and no longer counts as new, so a second
        // insert of it is refused and change accepts it.
        proxy->m_header = record.header;
        loadAntennaList(0, 0);
    }
    return translate(rc);
}

long AntennaProxyCollectionC::change(const AntennaProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_poList == nullptr) {
        return CPI::RC_FATAL;
    }
    if (!proxy || proxy->isNewAntenna() || proxy->getData() == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Only the header of old is filled in. It carries the identity the antenna had before the
    // edit, so the record may bring a new name.
    AntennaT old;
    old.header = proxy->m_header;
    const AntennaT& record = *proxy->getData()->getRecord();
    const long rc = m_poList->changeAntenna(old, record);
    if (rc == CPI::RC_OK) {
        proxy->m_header = record.header;
        loadAntennaList(0, 0);
    }
    return translate(rc);
}

long AntennaProxyCollectionC::remove(const AntennaProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_poList == nullptr) {
        return CPI::RC_FATAL;
    }
    if (!proxy) {
        return CPI::RC_NOTOK;
    }
    // Uses the proxy's header, not its record, so a name edited in the record but not yet stored
    // has no effect on what is removed.
    const long rc = m_poList->removeAntenna(proxy->m_header);
    if (rc == CPI::RC_OK) {
        loadAntennaList(0, 0);
    }
    return translate(rc);
}

AntennaProxyPtrT AntennaProxyCollectionC::clone(const AntennaProxyPtrT& proxy)
{
    if (!proxy) {
        return AntennaProxyPtrT();
    }
    // The record has to be loaded while the copy still carries the source's name, since the list
    // is asked by header; the name is cleared only afterwards.
    AntennaProxyPtrT copy = proxyOf(proxy->getAntennaInformation());
    AntennaDataC* data = copy->getData();
    if (data == nullptr) {
        return AntennaProxyPtrT();
    }
    // The record's header and the proxy's header are kept alike. The empty name makes the copy a
    // new antenna, ready for insert once the record has been given a name.
    for (AntennaHeaderT* header : {&data->getRecord()->header, &copy->m_header}) {
        std::fill(std::begin(header->name), std::end(header->name), u'\0');
        header->creator = 0;
        header->type = 0;
    }
    return copy;
}

long AntennaProxyCollectionC::merge(CDT::FIL::AntennaListC& other, bool overwrite)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_poList == nullptr) {
        return CPI::RC_FATAL;
    }
    // Only -1 counts as failure; any other value the list returns is taken as success.
    if (m_poList->merge(other, overwrite) == -1) {
        return RC_ANT_MERGE_FAILED;
    }
    loadAntennaList(0, 0);
    return CPI::RC_OK;
}

void AntennaProxyCollectionC::addDefaultAntennas(bool overwrite)
{
    BSS::TSK::GuardC guard(m_lock);
    addDefaultAntennasToList(overwrite);
}

// Writes the built-in records into a temporary list file, merges that list into the connected one
// and removes the file.
void AntennaProxyCollectionC::addDefaultAntennasToList(bool overwrite)
{
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    // The name has 11 characters and needs a terminator, so the path may be at most PATH_CAPACITY
    // - 12 characters long. The strcat below relies on this test.
    if (!CDT::FIL::PathMapC::getPath(DATA_DEVICE, ANTENNA_LIST_KIND, path) ||
        std::strlen(path) + std::strlen(BUILT_IN_LIST_NAME) >= sizeof path) {
        SYS_panicRel("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    // Appended as it is, so any separator must already be at the end of the path.
    std::strcat(path, BUILT_IN_LIST_NAME);
    {
        // Written whole or not at all: a part of the built-in list is no list.
        CDT::FIL::AntennaListC builtIn;
        bool written = builtIn.setup(path);
        for (const AntennaT& record : builtInAntennas()) {
            // After the first failure the && skips the remaining inserts, and written stays false.
            written = written && builtIn.insertAntenna(record, true) == CPI::RC_OK;
        }
        // The merge needs builtIn alive; the end of the block then destroys it before its file is
        // removed.
        if (written) {
            merge(builtIn, overwrite);
        }
    }
    (void)BSS::HAL::PathMapC::removeFile(path); // merged or not, the built-in list is written afresh the next time
}

// ---- active antennas -------------------------------------------------------

void AntennaProxyCollectionC::setActiveAntennaForDat(unsigned short entry, const AntennaHeaderT& header)
{
    // Reads the whole active set, replaces one entry and writes the set back, so other entries
    // survive. Callers must have checked m_poList.
    std::vector<AntennaHeaderT> active;
    m_poList->getActiveAntenna(active);
    // Entries can't have gaps: with entry 1 and an empty set, the header is first put in entry 0
    // and then appended as entry 1.
    while (active.size() < entry) {
        active.push_back(header);
    }
    if (active.size() > entry) {
        active[entry] = header;
    } else {
        active.push_back(header);
    }
    m_poList->setActiveAntenna(active, ACTIVE_PROTECTION);
}

void AntennaProxyCollectionC::removeActiveRefAntennaForDat()
{
    std::vector<AntennaHeaderT> active;
    m_poList->getActiveAntenna(active);
    // Entry 0, the rover, is kept; everything from the reference on is dropped. An empty set stays
    // empty.
    if (active.size() > 1) {
        active.resize(1);
    }
    m_poList->setActiveAntenna(active, ACTIVE_PROTECTION);
}

long AntennaProxyCollectionC::setActiveRover(const AntennaProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_lock);
    short index = 0;
    // A missing list and a null proxy are reported as not found, too.
    if (m_poList == nullptr || !proxy || !find(proxy->getAntennaInformation(), index)) {
        return RC_ANT_NOT_FOUND;
    }
    setActiveAntennaForDat(0, proxy->getAntennaInformation());
    // Called directly so that the status controller has the rover at once, without waiting for the
    // list's notification. The type passed first is ignored.
    changeActiveAntenna(proxy->getAntennaInformation().type, 0);
    return CPI::RC_OK;
}

void AntennaProxyCollectionC::changeActiveAntenna(unsigned short, unsigned long index)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_poList == nullptr || m_poStatus == nullptr) {
        return;
    }
    std::vector<AntennaHeaderT> active;
    m_poList->getActiveAntenna(active);
    AntennaT record;
    // The index may be out of date by the time the command runs, for example 1 after the reference
    // was removed; then nothing is handed over.
    if (index >= active.size() || !readRecord(active[index], record)) {
        return;
    }
    if (index == 0) {
        (void)m_poStatus->setActiveAntenna(record); // the position engine takes every antenna
    } else {
        m_poStatus->setReferenceParameters(&record, nullptr);
    }
}

// A null proxy asks for the automatic antenna and code 0 for the automatic code, each
// independently. With a listed antenna and code 0, the record is handed over here and
// procRcvdRefParams supplies only the code.
long AntennaProxyCollectionC::setActiveReferenceParameters(const AntennaProxyPtrT& proxy, unsigned char referenceCode)
{
    bool automatic = false;
    long rc = CPI::RC_OK;
    {
        BSS::TSK::GuardC guard(m_lock);
        AntennaT record;
        bool haveRecord = false;
        short index = 0;
        if (proxy) {
            if (m_poList != nullptr && find(proxy->getAntennaInformation(), index)) {
                setActiveAntennaForDat(1, proxy->getAntennaInformation());
                haveRecord = readRecord(proxy->getAntennaInformation(), record);
            } else {
                rc = RC_ANT_NOT_FOUND;
            }
        }
        if (m_poStatus != nullptr && (haveRecord || referenceCode != 0)) {
            m_poStatus->setReferenceParameters(haveRecord ? &record : nullptr,
                                               referenceCode != 0 ? &referenceCode : nullptr);
        }
        // An antenna not in the list falls back to automatic as well, although the caller still
        // gets the error.
        m_bAutoRefAntenna = !proxy || rc != CPI::RC_OK;
        m_bAutoRefCode = referenceCode == 0;
        automatic = m_bAutoRefAntenna || m_bAutoRefCode;
    }
    // Applies parameters that have already been received, rather than waiting for the next
    // notification.
    if (automatic) {
        procRcvdRefParams(0, 0);
    }
    return rc;
}

void AntennaProxyCollectionC::deactivateReferenceParameters()
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_poList != nullptr) {
        removeActiveRefAntennaForDat();
    }
    if (m_poStatus != nullptr) {
        // A default record and code 0 are passed explicitly, because null pointers would mean that
        // the part is not supplied.
        const AntennaT none;
        const unsigned char code = 0;
        m_poStatus->setReferenceParameters(&none, &code);
    }
    // With both flags off, procRcvdRefParams returns early, so later notifications can't bring the
    // reference back until setActiveReferenceParameters turns one on.
    m_bAutoRefAntenna = false;
    m_bAutoRefCode = false;
}

void AntennaProxyCollectionC::procRcvdRefParams(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_lock);
    if ((!m_bAutoRefAntenna && !m_bAutoRefCode) || m_poStatus == nullptr) {
        return;
    }
    CSC::RcvdRefParametersT received;
    const bool wasReceived = m_poStatus->getRcvdRefParameters(received) == CPI::RC_OK;
    if (!wasReceived) {
        received = CSC::RcvdRefParametersT();
    }
    AntennaT record;
    if (m_bAutoRefAntenna) {
        const AntennaHeaderT* match = nullptr;
        // A non-zero type decides alone: if no header has it, the descriptor is not tried and the
        // received offsets below are the fallback.
        if (wasReceived && received.antennaType != 0) {
            for (const AntennaHeaderT& header : m_headers) {
                if (header.type == received.antennaType) {
                    match = &header;
                    break;
                }
            }
        } else if (wasReceived && received.antennaDescriptor[0] != '\0') {
            for (const AntennaHeaderT& header : m_headers) {
                if (sameText(header.text2, received.antennaDescriptor) &&
                    sameText(header.text, received.antennaSerialNumber) && header.value == received.antennaSetupId) {
                    match = &header;
                    break;
                }
            }
            // Second pass on the descriptor alone, run only without an exact match. Several
            // mountings can share a descriptor, so the first one in list order is taken.
            for (size_t i = 0; match == nullptr && i < m_headers.size(); ++i) {
                if (sameText(m_headers[i].text2, received.antennaDescriptor)) {
                    match = &m_headers[i];
                }
            }
        }
        if (match != nullptr && m_poList != nullptr && readRecord(*match, record)) {
            setActiveAntennaForDat(1, *match);
        } else {
            // Starts from a blank record so that nothing of a failed read remains. Without
            // received offsets, this blank record is what is handed over.
            record = AntennaT();
            if (wasReceived && received.offsetsPresent != 0) {
                record.header.flags = AntennaHeaderT::PC_CORRECTION;
                record.phaseCenter.flags = CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET;
                // The size is that of the source, so constOffset.offset must be at least as large
                // and use the same order of values.
                std::memcpy(record.phaseCenter.constOffset.offset, received.offsets, sizeof received.offsets);
            }
        }
    }
    const unsigned char code = wasReceived ? received.receiverType : 0;
    // A null pointer marks the part the user has fixed, so only the automatic parts are supplied.
    m_poStatus->setReferenceParameters(m_bAutoRefAntenna ? &record : nullptr, m_bAutoRefCode ? &code : nullptr);
}

// Both parameters exist only to fit the observer callback. Reloading invalidates pointers and
// references into m_headers, so none may be held across a call.
void AntennaProxyCollectionC::loadAntennaList(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_lock);
    m_headers.clear();
    if (m_poList != nullptr) {
        m_poList->getAntennaHeader(m_headers);
    }
}

} // namespace QCF::ANT
