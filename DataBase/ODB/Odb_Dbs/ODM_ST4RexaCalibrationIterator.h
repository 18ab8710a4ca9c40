#pragma once
// The record iterator of total-station calibration records: by unique id
// only. The record layer keeps no filter for calibrations.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4RexaCalibrationRecordTraitsT {
    using RecordT = ST4_REXA_CALIBRATION;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaCalibrationIterator";

    static std::uint32_t key(const ST4_REXA_CALIBRATION& record) { return record.ulCalNum; }
    static void setKey(ST4_REXA_CALIBRATION& record, std::uint32_t key) { record.ulCalNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_REXA_CALIBRATION& found, const ST4_REXA_CALIBRATION& search)
    {
        return key == ST4_KEY_REXACALIB_NUMBER && found.ulCalNum == search.ulCalNum;
    }
    static bool hasBlobs(const ST4_REXA_CALIBRATION& /*record*/) { return false; }
    static void clearBlobs(ST4_REXA_CALIBRATION& /*record*/) {}
};

using ST4RexaCalibrationIteratorC = ST4TypedRecordIteratorT<ST4RexaCalibrationRecordTraitsT>;

}  // namespace ODM
