#pragma once
// The reference stations a phone can dial, as kept in the station list: the
// collection caches the stored headers and makes a fresh station proxy per
// look-up; the phone controller finds the station to dial by name and reads
// its record. A change made through the collection is in its cache when the
// call returns (a phone may dial the station at once); changes made to the
// list elsewhere reach it with the list's notice, on the command task.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <memory>

namespace CDT::FIL {
class StationListC;
}

namespace CCF::ITF {

class StationProxyCollectionC;

// One whole station record.
class StationDataC {
public:
    explicit StationDataC(const CDT::FIL::StationT& record) : m_record(record) {}
    CDT::FIL::StationT& getRecord() { return m_record; }

private:
    CDT::FIL::StationT m_record;
};

class StationProxyC : public BSS::UTI::ProtectedRefCounterC {
public:
    StationProxyC(StationProxyCollectionC* collection, const CDT::FIL::StationHeaderT& header);

    // The station's record, read from the list on first use; null when the
    // station is not in the list.
    StationDataC* getData();
    const CDT::FIL::StationHeaderT& getStationInformation() const { return m_header; }
    bool isNewStation() const { return m_header.name[0] == u'\0'; }

private:
    friend class StationProxyCollectionC;

    BSS::TSK::MutexC m_mutex;
    CDT::FIL::StationHeaderT m_header;
    std::unique_ptr<StationDataC> m_data;
    StationProxyCollectionC* m_collection;
};

using StationProxyPtrT = BSS::UTI::SmartPtrC<StationProxyC>;

class StationProxyCollectionC
    : public ListProxyCollectionT<CDT::FIL::StationListC, CDT::FIL::StationHeaderT> {
public:
    // A null command task is a programming error (panic).
    explicit StationProxyCollectionC(BSS::TSK::CommandTaskC* commandTask) : ListProxyCollectionT(commandTask) {}

    // A list that does not exist yet leaves the collection empty.
    void connect(CDT::FIL::StationListC* list) { (void)connectList(list); }
    // Null while not connected.
    CDT::FIL::StationListC* getStationList() const { return m_list; }

    StationProxyPtrT findByName(const char16_t* name);
    // A new station with an empty record.
    StationProxyPtrT generateNew();
    [[nodiscard]] long insert(const StationProxyPtrT& station);
    [[nodiscard]] long change(const StationProxyPtrT& station);
    [[nodiscard]] long remove(const StationProxyPtrT& station);

    // Re-reads the cached headers from the list.
    void loadStationList(unsigned short event, unsigned long param) { reloadHeaders(event, param); }

private:
    friend class StationProxyIteratorC;
};

// Walks the stored stations, one new proxy per step; a station removed
// meanwhile ends the walk.
class StationProxyIteratorC {
public:
    explicit StationProxyIteratorC(StationProxyCollectionC* collection) : m_collection(collection) {}

    StationProxyPtrT first();
    StationProxyPtrT next();

private:
    short m_position = -1;
    CDT::FIL::StationHeaderT m_header;
    StationProxyCollectionC* m_collection;
};

} // namespace CCF::ITF
