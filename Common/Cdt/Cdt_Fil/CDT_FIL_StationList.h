/*
 * Adds lookup by station name and change notification to the generic ListMultiRecordC record list.
 */
#pragma once
// The station list "stationZento.fil" (list kind 800, version 2; version 1
// files, with 17-byte texts, are rewritten): reference stations to dial.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListMultiRecord.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <vector>

namespace CDT::FIL {

class StationListC
    : public ListMultiRecordC<RecordReaderStationC, RecordWriterStationC, RecordCompareStationC, StationT> {
public:
    StationListC();

    [[nodiscard]] long getStation(const StationHeaderT& header, StationT& station);
    void getStationHeader(std::vector<StationHeaderT>& headers);
    [[nodiscard]] long insertStation(const StationT& station, bool overwrite);
    [[nodiscard]] long changeStation(const StationT& oldStation, const StationT& newStation);
    [[nodiscard]] long removeStation(const StationT& station);
    [[nodiscard]] long removeStation(const StationHeaderT& header);
    using ListMultiRecordC::merge;
    // The base merge does the work and supplies the result; this overload adds the lock, and the
    // notification when that result is positive.
    [[nodiscard]] short merge(StationListC& other, bool overwrite);

    // The subject is a member, so the pointer is valid only as long as this list.
    BSS::TSK::SubjectC* getStationListChangeSubject() { return &m_listChange; }

private:
    // Turns a success flag into RC_OK or RC_NOTOK, notifying only on success; its callers hold
    // m_mutex.
    long notifyWhen(bool changed);

    BSS::TSK::SubjectC m_listChange;
};

} // namespace CDT::FIL
