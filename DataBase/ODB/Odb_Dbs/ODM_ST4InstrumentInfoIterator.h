#pragma once
// The record iterator of instrument info records: by unique id only. The
// record layer keeps no filter for instrument infos.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4InstrumentInfoRecordTraitsT {
    using RecordT = ST4_INSTRUMENT_INFO;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4InstrumentInfoIterator";

    static std::uint32_t key(const ST4_INSTRUMENT_INFO& record) { return record.ulInfNum; }
    static void setKey(ST4_INSTRUMENT_INFO& record, std::uint32_t key) { record.ulInfNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_INSTRUMENT_INFO& found, const ST4_INSTRUMENT_INFO& search)
    {
        return key == ST4_KEY_INSTRINFO_NUMBER && found.ulInfNum == search.ulInfNum;
    }
    static bool hasBlobs(const ST4_INSTRUMENT_INFO& /*record*/) { return false; }
    static void clearBlobs(ST4_INSTRUMENT_INFO& /*record*/) {}
};

using ST4InstrumentInfoIteratorC = ST4TypedRecordIteratorT<ST4InstrumentInfoRecordTraitsT>;

}  // namespace ODM
