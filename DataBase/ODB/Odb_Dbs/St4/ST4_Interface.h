#pragma once
// Exported functions of the job database's record layer: initialisation,
// tasks, projects and their files, the work directory, releases, write-
// through levels and dates. Every function answers a 16-bit result code of
// ST4_Types.h; nothing is thrown across this interface.
//
// Each calling thread is a task with a context of its own (work directory,
// project lists, open projects and their handles). The layer takes no lock:
// its callers serialise every call into it, from whichever thread.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <string>

namespace ODM {
class PositionC;
}
namespace SDI {
class GPSMeasDataImplC;
}

// Initialisation and tasks.
[[nodiscard]] short ST4_Init(INIT_MODE mode);
[[nodiscard]] short ST4_UnregisterTask();
// Transaction notifications of the object layer. The record layer keeps no
// transactions of its own (start and abort do nothing); a commit or a
// checkpoint writes every change of the project (handle 0: of the work
// directory's transformation-set file) back to its files and flushes them
// to the disk before it returns (see ST4_SetSecurityLevel). 3329 for a
// handle that is not open, 3328 when something could not be written.
[[nodiscard]] short ST4_OnStartTransaction(short handle, unsigned long id);
[[nodiscard]] short ST4_OnCommitTransaction(short handle, unsigned long id);
[[nodiscard]] short ST4_OnAbortTransaction(short handle, unsigned long id);
[[nodiscard]] short ST4_OnCheckPointTransaction(short handle, unsigned long id);
// In a project opened exclusively, a transaction (from its start to its
// commit, checkpoint or abort) is all-or-nothing across the project's record
// files: after the death of the process the next open finds every change it
// made, or none. A write-back in the middle of a commit (ST4_WriteBackRecords)
// leaves the records to the commit there; outside a transaction, and for
// the work directory's files, it writes back as a checkpoint does.
[[nodiscard]] short ST4_WriteBackRecords(short handle);
void ST4_SkipGeometryUpdateOnTheFly(bool skip);
// Releases the spatial query of an area iteration over points or features.
[[nodiscard]] short ST4_FinalizeIteration(short handle, ST4_RECTYPE type, ST4_ITERATORSTATE& state);
bool ST4_IsGeometryUpdateOnTheFlySkipped();

// Project list.
[[nodiscard]] short ST4_Find(ST4_PROJECT& project, ST4_KEYTYPE keyType, ST4_COMPTYPE comparison, unsigned long budget);
[[nodiscard]] short ST4_Read(ST4_PROJECT& project, ST4_SEQUENCE sequence, unsigned long budget);
[[nodiscard]] short ST4_Update(ST4_PROJECT& project);
[[nodiscard]] short ST4_GetNextDBName(ST4_PROJECT& project);
[[nodiscard]] short ST4_GetPrjParam(short handle, ST4_PROJECT* project);
[[nodiscard]] short ST4_GetPrjUpdate(short handle, double* lastUpdate);
// Drops the work directory's cached project list; with `rebuild` builds it
// again at once: 0, or why the build failed (the next call builds it again).
[[nodiscard]] short ST4_ForceProjectListRefresh(bool rebuild);

// Project lifecycle; handle 0 names the transformation-set file of the work
// directory.
[[nodiscard]] short ST4_Create(ST4_PROJECT& project);
[[nodiscard]] short ST4_Create(short handle);
[[nodiscard]] short ST4_Open(ST4_PROJECT& project, short& handle, ST4_OPENMODE mode);
// A project's close answers 3349 and leaves the project open when a file
// did not close or the control file did not take the tail (its last
// change's stamp, the states of its files, its spatial indexes); a close
// that follows tries again. A write-protected control file that lacks
// nothing but that stamp (files stored as open are taken as closed by the
// next open) is no reason to stay open: the close answers 3363, the project
// closed. Nor is a job transaction that could not commit and was taken back
// (its changes are gone): the close answers 3370, the project closed.
// ST4_CloseAllPrjFiles answers 3370 alike, the project staying open.
[[nodiscard]] short ST4_Close(short handle);
[[nodiscard]] short ST4_CloseAllPrjFiles(short handle);
[[nodiscard]] short ST4_Remove(ST4_PROJECT& project, std::uint16_t flag);
[[nodiscard]] short ST4_Remove(short handle);

// Releases and write-through levels.
//
// What a project keeps when the process dies (a kill, or an exit without
// ST4_Close), by the level its files are written at:
//   HIGH    every add, update and delete that returned is in the files,
//           written and flushed to the disk before it returned: it also
//           survives a power cut. A project is opened at this level.
//   MEDIUM, LOW  changes are written back lazily: what the last commit or
//           checkpoint (ST4_OnCommitTransaction) or close that returned
//           wrote is kept, changes since then may be missing.
// At every level a commit that returned survives both the death of the
// process and a power cut. An operation cut short leaves each record as it
// was before it or as it is after it. A file a project gains (a record type's
// first record) is recorded in the project's control file before any
// operation on it returns; one left unrecorded by a writer that died is
// made again at the next create. The session counts of coordinates that a
// killed writer may leave behind are taken again when the files are opened.
[[nodiscard]] short ST4_GetDBMVersion(ST4_DBTYPE kind, _ST4_RELEASE& release);
[[nodiscard]] short ST4_SetSecurityLevel(short handle, ST4_SECLEVEL level);
[[nodiscard]] short ST4_GetSecurityLevel(short handle, ST4_SECLEVEL& level);

// Work directory and compaction.
[[nodiscard]] short ST4_GetWorkDB(char* buffer);
[[nodiscard]] short ST4_SetWorkDB(const char* path);
[[nodiscard]] short ST4Compact(ST4_DBTYPE kind, const char* name, const char* targetDirectory);
// As ST4Compact, and why it failed in `reason` (which file could not be
// created, removed, closed, renamed over the file or copied along, or whose
// directory could not be flushed); left as it was when the result is all
// there is to say.
[[nodiscard]] short ST4CompactWithReason(ST4_DBTYPE kind, const char* name, const char* targetDirectory,
                                         std::string& reason);

// Sizes in bytes of a file, of every file of a listed project that is not
// open ("<name>.*" of the list directory), of every file of an open project
// and of a project's code list. Flag 1 adds the files the project's
// attachments keep in its directory (3347 when one of them is missing).
[[nodiscard]] short ST4_GetSizeOfFile(const char* path, unsigned long& size);
[[nodiscard]] short ST4_GetSizeOfProject(ST4_PROJECT& project, unsigned long& size, std::uint16_t flag);
[[nodiscard]] short ST4_GetSizeOfOpenProject(short handle, unsigned long& size, std::uint16_t flag);
[[nodiscard]] short ST4_GetSizeOfCodelist(ST4_PROJECT& project, unsigned long& size);
// A file of a project: its full path and size in bytes.
struct ST4_FILEINFO {
    char szName[244];
    std::uint32_t ulSize;
};

// The files of a listed project ("<fileName>.*" of the list directory), one
// per call, in the order of the directory; 3334 after the last. None is left
// out: one whose size 32 bits do not hold (4 GiB or more) or that cannot be
// read has the size 0xFFFFFFFF, one whose path is too long for szName
// answers 3343 (no name) and the next call goes on after it. One
// enumeration runs at a time in the process. Flag 1 (a project not open)
// lists the files its attachments keep in its directory after its own.
[[nodiscard]] short ST4_GetFirstFileOfProject(const char* fileName, ST4_FILEINFO& info, std::uint16_t flag);
[[nodiscard]] short ST4_GetNextFileOfProject(const char* fileName, ST4_FILEINFO& info, std::uint16_t flag);
// The size of a transformation-set file: of an open project's own file
// (handle > 0; 0 bytes when it has none), of the work directory's
// "TRFSET.DAT" (handle 0, flag 1), or with handle 0 and flag 0 an estimate
// of the bytes the set numbered `setId` of "TRFSET.DAT" occupies, from the
// control-point pairs of its three transformations.
[[nodiscard]] short ST4_GetSizeOfTrafoSet(short handle, unsigned long& size, std::uint16_t flag, unsigned long setId);
// Copies the code list of project `sourceName` in `sourceDirectory` over that
// of `destinationName` in `destinationDirectory`; 3334 when the source cannot
// be read or the copy fails (the destination is then left as it was).
[[nodiscard]] short ST4_CopyCodelist(const char* destinationName, const char* destinationDirectory,
                                     const char* sourceName, const char* sourceDirectory);

// Primary keys: reserves the number a new record of the structure's type
// will be added under and stores it in the structure's key (its first
// member; a point-and-coordinate pair's point-info key). The file of the
// type is created when it does not exist; coordinate-system records of
// handle 0 draw from the work directory's transformation-set file. A
// coordinate whose point info (ulAPntNum) has no coordinate yet gets the
// point info's key. 3367 with the key stored when the largest key
// (0x7ffffffe) is reached; 3367 with the key unchanged past it.
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_PNTINFO& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_COORD& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_PNTCOORD& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_FEATURE& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_FEATURERELATION& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_FEATURE_RESULTS& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_CODEGROUP& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_CODE_DESCRIPTOR& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_ATTRIB_DESCRIPTOR& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_TRFSET& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_TRANSFORM& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_MAPPRJ& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_REFELLIPS& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_GEOIDMODEL& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_FREECODE& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_TRF_CONTROL& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_TESSEL& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_PNT_RESULTS& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_APPLICATION& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_VECTOR& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_REXA_CORRECTION& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_INSTRUMENT_INFO& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_INSTRUMENT_SETUP& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_REXA_CALIBRATION& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_REXA_MEASUREMENT& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_CODE_INSTANCE& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_ATTRIB_INSTANCE& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_ROAD_STATIONING& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_ROAD_STATION_EQUATION& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_GPS_REFERENCESTATION& record);
[[nodiscard]] short ST4_GetPrimaryKey(short handle, ST4_ATTACHMENT& record);
// Reserves `count` numbers of a type's file at once, with one write of its
// header: first..first+taken-1, the keys as many calls of ST4_GetPrimaryKey
// for a structure of the type would store (a coordinate's as without a point
// info). 3367 with fewer than count taken (none past the largest key, which
// is used up as a single take uses it); the type's check (5, 3353), or 3334
// for the project list; count 0 takes nothing and answers 0.
[[nodiscard]] short ST4_GetPrimaryKeys(short handle, ST4_RECTYPE type, std::uint32_t count, std::uint32_t& first,
                                       std::uint32_t& taken);

// Releases the variable-length buffers a read or find put into the
// structure (freed, pointer null, length 0). 0; 3334 when it held none (an
// application: when either part held none); 3353 for a code group.
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_COORD& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_PNTCOORD& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_FEATURE& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_FEATURERELATION& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_FEATURE_RESULTS& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_ATTRIB_DESCRIPTOR& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_PNT_RESULTS& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_APPLICATION& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_REXA_MEASUREMENT& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_ATTRIB_INSTANCE& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_ATTACHMENT& record);
[[nodiscard]] short ST4_FreeBlobMemory(short handle, ST4_CODEGROUP& record);

// Adding records: the structure is checked (texts, a given record number
// free, the type's name and link rules, every key it stores naming a record)
// and stored under the given number, or the file's next one, which is then
// written into the structure. The type's count in its file's table header
// follows; a failure of any step leaves the files as they were.
// 3340 duplicate, 3350 a reference missing, 3334 invalid texts.
[[nodiscard]] short ST4_Add(short handle, ST4_SESSIONINFO& record);
[[nodiscard]] short ST4_Add(short handle, ST4_FREECODE& record);
[[nodiscard]] short ST4_Add(short handle, ST4_CODEGROUP& record);
[[nodiscard]] short ST4_Add(short handle, ST4_CODE_DESCRIPTOR& record);
[[nodiscard]] short ST4_Add(short handle, ST4_ATTRIB_DESCRIPTOR& record);
[[nodiscard]] short ST4_Add(short handle, ST4_CODE_INSTANCE& record);
[[nodiscard]] short ST4_Add(short handle, ST4_ATTRIB_INSTANCE& record);
[[nodiscard]] short ST4_Add(short handle, ST4_PNT_RESULTS& record);
[[nodiscard]] short ST4_Add(short handle, ST4_APPLICATION& record);
[[nodiscard]] short ST4_Add(short handle, ST4_VECTOR& record);
[[nodiscard]] short ST4_Add(short handle, ST4_REXA_CORRECTION& record);
[[nodiscard]] short ST4_Add(short handle, ST4_INSTRUMENT_INFO& record);
[[nodiscard]] short ST4_Add(short handle, ST4_INSTRUMENT_SETUP& record);
[[nodiscard]] short ST4_Add(short handle, ST4_REXA_MEASUREMENT& record);
[[nodiscard]] short ST4_Add(short handle, ST4_REXA_CALIBRATION& record);
[[nodiscard]] short ST4_Add(short handle, ST4_REFELLIPS& record);
[[nodiscard]] short ST4_Add(short handle, ST4_GEOIDMODEL& record);
[[nodiscard]] short ST4_Add(short handle, ST4_TESSEL& record);
[[nodiscard]] short ST4_Add(short handle, ST4_MAPPRJ& record);
[[nodiscard]] short ST4_Add(short handle, ST4_TRANSFORM& record);
[[nodiscard]] short ST4_Add(short handle, ST4_TRF_CONTROL& record);
[[nodiscard]] short ST4_Add(short handle, ST4_TRFSET& record);
// The feature overloads take a value they do not use.
[[nodiscard]] short ST4_Add(short handle, ST4_FEATURE& record, std::uint32_t unused = 0);
[[nodiscard]] short ST4_Add(short handle, ST4_FEATURERELATION& record);
[[nodiscard]] short ST4_Add(short handle, ST4_FEATURE_RESULTS& record);
[[nodiscard]] short ST4_Add(short handle, ST4_ROAD_STATIONING& record);
[[nodiscard]] short ST4_Add(short handle, ST4_ROAD_STATION_EQUATION& record);
[[nodiscard]] short ST4_Add(short handle, ST4_GPS_REFERENCESTATION& record);
[[nodiscard]] short ST4_Add(short handle, ST4_ATTACHMENT& record);

// Adding points: an abstract point (id of at most 48 characters, unique), a
// coordinate of an existing point (the point's first coordinate goes into
// the point's own record; one live coordinate per quality class but 35, 40
// and 50), or a point with its first coordinate. Raw measurements (may be
// null) are saved through the raw-measurement callbacks, a link the
// coordinate carries is pointed at the record written, and the session the
// coordinate names counts it.
[[nodiscard]] short ST4_Add(short handle, ST4_PNTINFO& record);
[[nodiscard]] short ST4_Add(short handle, ST4_COORD& record, const SDI::GPSMeasDataImplC* raw,
                            const ODM::PositionC* position);
[[nodiscard]] short ST4_Add(short handle, ST4_PNTCOORD& record, const SDI::GPSMeasDataImplC* raw,
                            const ODM::PositionC* position);

// Deleting records by their key (the structure's first member): refused with
// 3350 while another record refers to the record, 3347 when there is none.
// Code-list and coordinate-system records come back in the structure. The
// counts that follow a record (its file's table header, its session's
// coordinates) follow its removal; a failure of any step leaves the files as
// they were. A point is deleted after its coordinates; a coordinate sharing
// the point's record leaves the point's part of it. The pair answers 5.
[[nodiscard]] short ST4_DelByKey(short handle, ST4_SESSIONINFO& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_PNTINFO& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_COORD& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_PNTCOORD& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_FEATURE& record, std::uint32_t unused = 0);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_FEATURERELATION& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_FEATURE_RESULTS& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_CODEGROUP& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_CODE_DESCRIPTOR& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_ATTRIB_DESCRIPTOR& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_TRFSET& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_TRANSFORM& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_MAPPRJ& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_REFELLIPS& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_GEOIDMODEL& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_FREECODE& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_TRF_CONTROL& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_TESSEL& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_PNT_RESULTS& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_APPLICATION& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_VECTOR& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_REXA_CORRECTION& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_INSTRUMENT_INFO& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_INSTRUMENT_SETUP& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_REXA_CALIBRATION& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_REXA_MEASUREMENT& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_CODE_INSTANCE& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_ATTRIB_INSTANCE& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_ROAD_STATIONING& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_ROAD_STATION_EQUATION& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_GPS_REFERENCESTATION& record);
[[nodiscard]] short ST4_DelByKey(short handle, ST4_ATTACHMENT& record);
// Marking deleted: the point's record (refused while a live coordinate or a
// code instance names the point) or the coordinate's record keeps its place
// with its deleted bit set. The pair: 5.
[[nodiscard]] short ST4_DeleteAbstractPoint(short handle, ST4_PNTINFO& record);
[[nodiscard]] short ST4_DeleteTechnicalPoint(short handle, ST4_COORD& record);
[[nodiscard]] short ST4_DeleteCombinedPoint(short handle, ST4_PNTCOORD& record);

// Updating records in place: the record the structure's number names is
// rewritten from it (3347 when there is none), checked as an add checks it,
// the name and link rules counting every record but this one. A point's new
// id (at most 48 characters; free, or held by a point marked deleted) goes
// into every record of the point; its flags (but bits 0, 14 and 15) into
// each of them. A coordinate (its number names it) takes the structure's
// values, or, with raw data or a raw-measurement link, keeps its measured
// values and takes the structure's point, status and averaging flags; an
// `ulAPntNum` of 0 keeps its point, another moves it there (one live
// coordinate per quality class but 35, 40 and 50: 3340), a point that shared
// its record with it keeping a record of its own. A failure leaves the
// records as they were.
[[nodiscard]] short DBM_Update(short handle, ST4_SESSIONINFO& record);
[[nodiscard]] short ST4_Update(short handle, ST4_PNTINFO& record);
[[nodiscard]] short ST4_Update(short handle, ST4_COORD& record, const SDI::GPSMeasDataImplC* raw,
                               const ODM::PositionC* position);
[[nodiscard]] short ST4_Update(short handle, ST4_CODEGROUP& record);
[[nodiscard]] short ST4_Update(short handle, ST4_FREECODE& record);
[[nodiscard]] short ST4_Update(short handle, ST4_CODE_DESCRIPTOR& record);
[[nodiscard]] short ST4_Update(short handle, ST4_ATTRIB_DESCRIPTOR& record);
[[nodiscard]] short ST4_Update(short handle, ST4_CODE_INSTANCE& record);
[[nodiscard]] short ST4_Update(short handle, ST4_ATTRIB_INSTANCE& record);
[[nodiscard]] short ST4_Update(short handle, ST4_PNT_RESULTS& record);
[[nodiscard]] short ST4_Update(short handle, ST4_APPLICATION& record);
[[nodiscard]] short ST4_Update(short handle, ST4_VECTOR& record);
[[nodiscard]] short ST4_Update(short handle, ST4_REXA_CORRECTION& record);
[[nodiscard]] short ST4_Update(short handle, ST4_INSTRUMENT_INFO& record);
[[nodiscard]] short ST4_Update(short handle, ST4_INSTRUMENT_SETUP& record);
[[nodiscard]] short ST4_Update(short handle, ST4_REXA_MEASUREMENT& record);
[[nodiscard]] short ST4_Update(short handle, ST4_REXA_CALIBRATION& record);
[[nodiscard]] short ST4_Update(short handle, ST4_TRANSFORM& record);
[[nodiscard]] short ST4_Update(short handle, ST4_TRF_CONTROL& record);
[[nodiscard]] short ST4_Update(short handle, ST4_MAPPRJ& record);
[[nodiscard]] short ST4_Update(short handle, ST4_REFELLIPS& record);
[[nodiscard]] short ST4_Update(short handle, ST4_GEOIDMODEL& record);
[[nodiscard]] short ST4_Update(short handle, ST4_TESSEL& record);
[[nodiscard]] short ST4_Update(short handle, ST4_TRFSET& record);
[[nodiscard]] short ST4_Update(short handle, ST4_FEATURE& record, std::uint32_t unused = 0);
[[nodiscard]] short ST4_Update(short handle, ST4_FEATURERELATION& record);
[[nodiscard]] short ST4_Update(short handle, ST4_FEATURE_RESULTS& record);
[[nodiscard]] short ST4_Update(short handle, ST4_ROAD_STATIONING& record);
[[nodiscard]] short ST4_Update(short handle, ST4_ROAD_STATION_EQUATION& record);
[[nodiscard]] short ST4_Update(short handle, ST4_GPS_REFERENCESTATION& record);
[[nodiscard]] short ST4_Update(short handle, ST4_ATTACHMENT& record);

// Dates.
[[nodiscard]] short ST4_DTtoMJD(const _IDX_DATIME& date, double& mjd);
[[nodiscard]] short ST4_MJDtoDT(double mjd, _IDX_DATIME& date);
