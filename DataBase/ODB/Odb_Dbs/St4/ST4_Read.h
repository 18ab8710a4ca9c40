#pragma once
// Reading the records of an open project: finding a record by a key and
// stepping through the records of a type in the order of an index.
//
// A find positions an iteration (the caller's ST4_ITERATORSTATE, zeroed
// before its first use) on the record found, or only on the key's index
// when nothing is found (3347); reads then step from there (ST4_NEXT,
// ST4_PREVIOUS) or start over (ST4_FIRST, ST4_LAST). Iterations of one task
// may interleave: each step first returns to the iteration's own record.
//
// Types with a filter (points, applications, point and feature results,
// total-station measurements, code descriptors) deliver only records that
// pass it while it is switched on. Such a call examines at most
// budget x 100 + 1 records (0: no limit); when that runs out on a record
// that does not pass, the call answers 3368 with that record and the
// iteration standing on it: call again with ST4_NEXT (or ST4_PREVIOUS).
//
// A read that finds nothing answers 3346 and leaves the caller's record and
// iteration as they were. Variable-length parts of a record read belong to
// the caller (ST4_FreeBlobMemory). Coordinate-system types take handle 0
// for the work directory's transformation sets.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

namespace SDI {
class GPSMeasDataImplC;
}

#define ST4_READ_FAMILY(Record)                                                                                     \
    [[nodiscard]] short ST4_Read(short handle, Record& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,    \
                                 unsigned long budget);                                                            \
    [[nodiscard]] short ST4_Find(short handle, Record& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key,          \
                                 ST4_COMPTYPE comparison, unsigned long budget);
ST4_READ_FAMILY(ST4_PNTINFO)
ST4_READ_FAMILY(ST4_COORD)
ST4_READ_FAMILY(ST4_PNTCOORD)
ST4_READ_FAMILY(ST4_FREECODE)
ST4_READ_FAMILY(ST4_CODEGROUP)
ST4_READ_FAMILY(ST4_CODE_DESCRIPTOR)
ST4_READ_FAMILY(ST4_ATTRIB_DESCRIPTOR)
ST4_READ_FAMILY(ST4_CODE_INSTANCE)
ST4_READ_FAMILY(ST4_ATTRIB_INSTANCE)
ST4_READ_FAMILY(ST4_PNT_RESULTS)
ST4_READ_FAMILY(ST4_APPLICATION)
ST4_READ_FAMILY(ST4_VECTOR)
ST4_READ_FAMILY(ST4_REXA_CORRECTION)
ST4_READ_FAMILY(ST4_INSTRUMENT_INFO)
ST4_READ_FAMILY(ST4_INSTRUMENT_SETUP)
ST4_READ_FAMILY(ST4_REXA_MEASUREMENT)
ST4_READ_FAMILY(ST4_REXA_CALIBRATION)
ST4_READ_FAMILY(ST4_REFELLIPS)
ST4_READ_FAMILY(ST4_GEOIDMODEL)
ST4_READ_FAMILY(ST4_TESSEL)
ST4_READ_FAMILY(ST4_MAPPRJ)
ST4_READ_FAMILY(ST4_TRANSFORM)
ST4_READ_FAMILY(ST4_TRF_CONTROL)
ST4_READ_FAMILY(ST4_TRFSET)
ST4_READ_FAMILY(ST4_FEATURE)
ST4_READ_FAMILY(ST4_FEATURERELATION)
ST4_READ_FAMILY(ST4_FEATURE_RESULTS)
ST4_READ_FAMILY(ST4_ROAD_STATIONING)
ST4_READ_FAMILY(ST4_ROAD_STATION_EQUATION)
ST4_READ_FAMILY(ST4_ATTACHMENT)
ST4_READ_FAMILY(ST4_GPS_REFERENCESTATION)
#undef ST4_READ_FAMILY

// Session records: no iteration of their own.
[[nodiscard]] short ST4_Read(short handle, ST4_SESSIONINFO& record, ST4_SEQUENCE sequence);
[[nodiscard]] short ST4_Find(short handle, ST4_SESSIONINFO& record, ST4_KEYTYPE key, ST4_COMPTYPE comparison);

// The main coordinate of a point joined with its point info: the first of
// its coordinates in key order that passes the point filter, where
// coordinates of quality class 35 come before any behind them. 3347 when the
// point has no such coordinate.
[[nodiscard]] short ST4_GetMain(short handle, const char* pointId, ST4_PNTCOORD& record);

// Fills `data` from the raw-measurement store through its registered read
// callback; 3346 without a callback or when the read fails, 3347 when the
// record is not there (the callback says so: its file gone, no point record
// at its place). A record saved or relinked for a coordinate names that
// coordinate's record number: with `owner` (not 0) a record that names
// another one is not the owner's (a link left from a log whose file was
// written again) and also gives 3347; a record that names none is taken.
[[nodiscard]] short ST4_ReadMDBRecord(short handle, const ST4_MDB_RECNUM& link, SDI::GPSMeasDataImplC* data,
                                      std::uint32_t owner = 0);

// For tests: the finds and reads (ST4_Find, ST4_Read) of the records of one
// type that the calls of every thread made since the count began. Counted
// are the types read through the record layer's common read and find
// (every type but points, coordinates and features).
struct ST4_READCOUNTS {
    unsigned long finds = 0;
    unsigned long reads = 0;
    bool operator==(const ST4_READCOUNTS&) const = default;
};
// From now on the calls of records of `type` are counted, 0 counts none
// (the start); the counts start again from 0.
void ST4_CountReadsOf(ST4_RECTYPE type);
[[nodiscard]] ST4_READCOUNTS ST4_CountedReads();
