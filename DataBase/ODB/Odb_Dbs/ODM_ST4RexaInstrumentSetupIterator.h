#pragma once
// The record iterator of total-station set-up records: by unique id only.
// The record layer keeps no filter for set-ups.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4RexaInstrumentSetupRecordTraitsT {
    using RecordT = ST4_INSTRUMENT_SETUP;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupIterator";

    static std::uint32_t key(const ST4_INSTRUMENT_SETUP& record) { return record.ulSetupNum; }
    static void setKey(ST4_INSTRUMENT_SETUP& record, std::uint32_t key) { record.ulSetupNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_INSTRUMENT_SETUP& found, const ST4_INSTRUMENT_SETUP& search)
    {
        return key == ST4_KEY_INSTRSETUP_NUMBER && found.ulSetupNum == search.ulSetupNum;
    }
    static bool hasBlobs(const ST4_INSTRUMENT_SETUP& /*record*/) { return false; }
    static void clearBlobs(ST4_INSTRUMENT_SETUP& /*record*/) {}
};

using ST4RexaInstrumentSetupIteratorC = ST4TypedRecordIteratorT<ST4RexaInstrumentSetupRecordTraitsT>;

}  // namespace ODM
