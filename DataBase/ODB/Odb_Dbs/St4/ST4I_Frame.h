#pragma once
// The record layer's own state: task contexts, sessions, cached project
// lists, the shared open-project table, and the internal operations the
// layer's parts call on each other. Not part of the exported interface.
//
// Threads. All threads of a process are one task of the layer: they share
// its task context, so a project one thread opened is open for every other
// under the same handle, with the same sessions, record images, file
// contexts and the one page pool of the engine; its work directory and
// project list are the process's too. That is how storages of several
// threads share one open job: the registry of storages hands the first
// opener's handle on and counts the holders, and the last to close closes
// the files. A project is open once in the process (a second open answers
// 3330, as one from another process does); the shared open-project table
// and its owners block keep guarding it across processes.
//
// The layer itself takes no lock: its callers serialise their calls, one
// call at a time in the process. The storage does so under its machine-wide
// storage mutex, which every record call of the storage, its class mappers
// and its transactions is made under, and which a storage transaction holds
// from begin to commit; a caller that sets the work directory makes its own
// current before each call under that mutex. Two threads of one process
// therefore never have the engine's pool, the bound record images or a
// file context in use at once, and each commit writes back everything
// written before it.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Images.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "os/NamedMutex.h"
#include "os/Process.h"
#include "os/SharedMemory.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// Slot states of aucSlotState.
enum : std::uint8_t { ST4I_SLOT_UNKNOWN = 0, ST4I_SLOT_ABSENT = 1, ST4I_SLOT_PRESENT = 2, ST4I_SLOT_OPEN = 3 };

constexpr int ST4I_SLOT_COUNT = 25;
constexpr int ST4I_RECTYPE_COUNT = 81;  // type numbers 1..80
// The file slots of a session: the file <namePrefix>X<nn> of slot nn
// (ST4I_SESSION::slotPath) unless its line says otherwise; the slots not
// named keep no file.
constexpr int ST4I_SLOT_SESSIONS = 0;
constexpr int ST4I_SLOT_POINTS = 1;  // abstract points and coordinates (ST4I_PointTable.h)
constexpr int ST4I_SLOT_ATTACHMENTS = 2;
constexpr int ST4I_SLOT_FREE_CODES = 3;
constexpr int ST4I_SLOT_CODELIST = 6;
constexpr int ST4I_SLOT_APPLICATIONS = 8;
constexpr int ST4I_SLOT_VECTORS = 9;
constexpr int ST4I_SLOT_RESULTS = 10;  // point and feature results
constexpr int ST4I_SLOT_CORRECTIONS = 11;
constexpr int ST4I_SLOT_INSTRUMENTS = 12;  // instruments, their setups and calibrations, reference stations
constexpr int ST4I_SLOT_MEASUREMENTS = 13;
constexpr int ST4I_SLOT_CODE_INSTANCES = 14;  // code and attribute instances
constexpr int ST4I_SLOT_ROADS = 15;           // stationings and station equations
constexpr int ST4I_SLOT_FEATURES = 16;        // features and their relations (ST4I_Features.h)
constexpr int ST4I_SLOT_COORDSYS = 18;        // a project's own coordinate-system file
constexpr int ST4I_SLOT_TRFSET = 19;     // the work directory's transformation sets, TRFSET.DAT
constexpr int ST4I_SLOT_NUMBERING = 21;  // the numbering file (ST4I_NumberingFilePath)
// The spatial index's trees and their descriptors (ST4I_GeometryFiles.h).
constexpr int ST4I_SLOT_QUADTREE = 22;
constexpr int ST4I_SLOT_RELEASES = 23;  // the release of each record type stored
// The feature geometry file, the last slot: the spatial index's, with no
// record file and no engine context; opened, closed and taken back with the
// trees (ST4I_GeometryFiles.h), never by the slot calls. The slots below it
// are the ones the slot calls open, flush and close.
constexpr int ST4I_SLOT_FEATURE_GEOMETRY = 24;
static_assert(ST4I_SLOT_FEATURE_GEOMETRY == ST4I_SLOT_COUNT - 1);
// Whether a slot's file is one of the project's own, made with its release:
// all but the code list, the coordinate systems, the work directory's
// transformation sets and numbering file, and the feature geometry file.
constexpr bool ST4I_ProjectFileSlot(int slot)
{
    return (slot >= ST4I_SLOT_SESSIONS && slot <= ST4I_SLOT_FREE_CODES) ||
           (slot >= ST4I_SLOT_APPLICATIONS && slot <= ST4I_SLOT_FEATURES) || slot == ST4I_SLOT_QUADTREE ||
           slot == ST4I_SLOT_RELEASES;
}
// The extension of a slot's file, X<nn>: <project file name>.X<nn>.
std::string ST4I_SlotExtension(int slot);

// Saved global state of the record file engine while another task runs.
struct ST4I_ENGINESTATE {
    std::int32_t bufferSetting = 50;
    std::int32_t poolReady = 0;
    void* poolHead = nullptr;
    void* scanCursor = nullptr;
    void* scanPredecessor = nullptr;
};

// Where the file cursor of a record type was left, under which key.
struct ST4I_POSITION {
    std::uint8_t key[256];
    std::uint32_t recordNumber;
    std::uint16_t indexNumber;
    std::int32_t lastSequence;
};

// One project directory or open project of a task.
struct ST4I_SESSION {
    // A session always has the engine contexts of its record-file slots.
    ST4I_SESSION();

    std::int16_t handle = 0;
    char directory[172] = {};  // as long as a work directory
    char namePrefix[69] = {};
    std::uint16_t isOpen = 0;
    std::uint16_t securityLevel = 3;  // engine level of the session's files
    std::int32_t openMode = 'E';
    // Engine context of each record-file slot (one the schema has index
    // definitions for); null for the other slots.
    std::array<std::unique_ptr<KRF_Context>, ST4I_SLOT_COUNT> slotContext;
    // Set by the open of a record-file slot that could only read its file
    // (write-protected media or a full disk): what a writer that died left
    // in it is read as taken back, yet still on the disk.
    std::array<std::uint8_t, ST4I_SLOT_COUNT> slotReadOnly = {};
    // Feature geometry file, quad-tree file and trees.
    std::unique_ptr<ST4I_GEOMETRYFILES, ST4I_GeometryFilesDeleter> geometry;
    // The job's transaction, from its start to its commit or abort, in a
    // project opened exclusively: every record file the project opens
    // meanwhile, but the work directory's, and its feature geometry file
    // belong to it.
    std::unique_ptr<KRF_Group> transaction;
    // In a project opened shared: a checkpoint committed, but the next
    // transaction could not take its files' locks then. It begins at the
    // next write (ST4I_ResumeJobTransaction), which fails while it cannot.
    bool transactionToBegin = false;
    // The coordinate-system store's transaction (handle 0) runs: the work
    // directory's transformation sets file, shared with other processes,
    // keeps what it is given in one transaction of its own (the engine's
    // shared writer's) from each start or checkpoint to the next checkpoint,
    // commit or abort, whenever it is open for writing meanwhile.
    bool trfTransaction = false;
    // The job's own record as a change of the running transaction made it
    // (ST4I_WriteControlFileSafe): the control file takes it at the commit.
    bool controlStaged = false;
    // A committed job record whose staged file could not take the control
    // file's place yet (ST4I_PlacePendingRecord): never dropped with a
    // transaction taken back.
    bool recordPending = false;
    // Why the pending record last failed to take its place before a commit
    // file was to be made (ST4I_RECORD_NOT_PLACED tells the change).
    short recordNotPlacedReason = ST4_OK;
    ST4_PROJECT stagedProject = {};
    ST4_PROJECT project = {};
    // The control file's tail lacks what the session's holds: a change was
    // stamped since it was last written (whatever the clock, which counts
    // whole seconds, says), or it stores a file as open. The close writes
    // it, once the files are closed. Kept per session, so projects of
    // several sessions do not overwrite each other's.
    bool tailChanged = false;
    std::int32_t coordSysSlot = ST4I_SLOT_TRFSET;
    std::int32_t codeListSlot = ST4I_SLOT_CODELIST;
    std::array<std::int32_t, ST4I_RECTYPE_COUNT> readIndex = {};
    std::uint16_t quadTreeSwitch = 1;
    ST4I_FILTERAREA filters = {};
    // Where each record type's iteration left its file (ST4I_ReadRecord).
    std::array<ST4I_POSITION, ST4I_RECTYPE_COUNT> positions = {};
    // Buffer through which the engine moves the records of the session's files.
    std::vector<std::uint8_t> workBuffer = std::vector<std::uint8_t>(31124);
    ST4I_IMAGES images = {};
    // Release bookkeeping per record type.
    std::array<std::uint16_t, ST4I_RECTYPE_COUNT> releaseEnsured = {};
    std::array<std::uint8_t, ST4I_RECTYPE_COUNT> releaseFlags = {};
    ST4I_SESSION* next = nullptr;
    int staticCell = -1;  // 0 or 1 for the two static sessions, -1 on the heap

    std::string slotPath(int slot) const;  // <directory><namePrefix>X<nn>
};

// One cached project list: the projects of one directory, sorted by file name.
struct ST4I_PROJECTLIST {
    std::string directory;  // empty: a free cache entry
    std::vector<ST4_PROJECT> nodes;
};

// The calling task's; one for all threads of the process.
struct ST4I_TASKCONTEXT {
    std::uint32_t taskId = 0;
    char workDir[172] = {};
    std::int16_t currentList = 0;
    std::array<ST4I_PROJECTLIST, 3> lists;
    int listCursor = -1;  // node of the current list; -1 none
    ST4I_SESSION* sessions = nullptr;
    ST4I_TASKCONTEXT* next = nullptr;
    ST4I_ENGINESTATE engineState;

    ST4I_PROJECTLIST& currentProjectList() { return lists[std::size_t(currentList)]; }
};

// Process-wide state of the layer.
struct ST4I_LIBRARY {
    ST4I_LIBRARY();
    ~ST4I_LIBRARY();

    bool attached = false;  // the shared table and its mutex are there
    bool initialised = false;
    ST4I_TASKCONTEXT head;
    ST4I_TASKCONTEXT* currentContext = &head;
    ST4I_SESSION* current = nullptr;
    std::array<ST4I_SESSION, 2> statics;
    std::array<bool, 2> staticInUse = {};
    OS::SharedMemoryC table;
    OS::SharedMemoryC tableOwners;  // beside the table: which process made each entry
    OS::NamedMutexC tableMutex;
    int lastBuiltList = -1;
    bool skipGeometryUpdate = false;
    std::uint64_t filterSets = 0;  // ST4_FilterSetCount
    std::array<_ST4_RELEASE, 5> releases = {};
};

// The layer's state once it has loaded, null before: set once, never reset.
extern std::atomic<ST4I_LIBRARY*> g_ST4I_LoadedLibrary;
// Attaches to the shared table and initialises the layer, as loading the
// library did; while it does, calls on the loading thread see the library
// as it is.
ST4I_LIBRARY& ST4I_LoadLib();

// The layer's state, loaded on first use. Nearly every call of the layer
// asks for it several times, so once loaded it is one read, not a call.
inline ST4I_LIBRARY& ST4I_Lib()
{
    ST4I_LIBRARY* const loaded = g_ST4I_LoadedLibrary.load(std::memory_order_acquire);
    return loaded != nullptr ? *loaded : ST4I_LoadLib();
}

// The session of the call under way, and the record-engine context of one of
// its slots.
inline ST4I_SESSION& ST4I_Session()
{
    return *ST4I_Lib().current;
}

inline KRF_Context* ST4I_SlotContext(int slot)
{
    return ST4I_Session().slotContext[std::size_t(slot)].get();
}

// Frame (task contexts and sessions).
[[nodiscard]] short ST4I_GetTaskContext(ST4I_TASKCONTEXT*& context);
[[nodiscard]] short ST4I_GetCurrentSession(ST4I_SESSION*& session);
[[nodiscard]] short ST4I_NewSession(ST4I_TASKCONTEXT* context, ST4I_SESSION*& session);
void ST4I_InitSession(ST4I_SESSION& session, const ST4I_TASKCONTEXT& context);
void ST4I_BindSession(ST4I_SESSION& session);
[[nodiscard]] short ST4I_CheckProjectHandle(short handle);
[[nodiscard]] short ST4I_SelectTrfStore(short handle);
void ST4I_ResetStatics();
void ST4I_FreeSession(ST4I_TASKCONTEXT& context, ST4I_SESSION* session);

// Shared open-project table. An entry whose process has died (killed, or
// ended without closing) is taken as free by every call and removed.
constexpr std::size_t ST4I_TABLE_SIZE = 33301;
constexpr int ST4I_TABLE_ENTRIES = 100;
constexpr long ST4I_TABLE_WAIT_MS = 30000;
constexpr std::size_t ST4I_TABLE_OWNERS_SIZE = ST4I_TABLE_ENTRIES * sizeof(OS::ProcessIdentity);
[[nodiscard]] short ST4I_RegisterOpenProject(const char* directory, const char* name, const char* fileName);
void ST4I_UnregisterOpenProject(const char* directory, const char* name, const char* fileName);
// 3330 when an entry with that directory, name and (when given) file name is
// registered; 0 otherwise. Names and file names are compared without regard
// to case, as the project list compares them.
[[nodiscard]] short ST4I_FindOpenProject(const char* directory, const char* name, const char* fileName);
int ST4I_OpenProjectCount();  // -1 when the table cannot be read

// Control file and project list.
// `hostPath`: the control file's name as the host has it, or a name that no
// file takes ignoring case (a new project's); it is not matched again.
[[nodiscard]] short ST4I_WriteControlFile(const std::string& hostPath, const ST4_PROJECT& project);
// Reads the record of the control file `path`. A process out of descriptors
// gives a record file back (not one of `kept`, a session whose running call
// holds its files) and reads once more.
[[nodiscard]] short ST4I_ReadControlFile(const std::string& path, ST4_PROJECT& project,
                                         const ST4I_SESSION* kept = nullptr);
[[nodiscard]] short ST4I_UpdateControlFileTail(const ST4_PROJECT& project);
// Whether the control file, as the list last read or wrote it, lacks
// nothing of the open project's tail but the stamp of its last change: the
// states of its files are the same once those stored as open are taken as
// closed, as the next open takes them, and so are its spatial indexes'
// descriptors. A tail that cannot be written then loses only the stamp.
[[nodiscard]] bool ST4I_TailLacksOnlyTheStamp(const ST4_PROJECT& project);
// Whether the project's control file on disk records the slot's file: the
// session may have taken its slot states from a project list read before
// another opener of the project made the file.
bool ST4I_RecordedOnDisk(const ST4I_SESSION& session, int slot);
// The project's record (the caller's part) in its control file, replaced in
// one step. Inside the job's transaction of the project's session it is
// part of that transaction: kept in the session (read back from there at
// once), written beside the control file before the transaction's commit
// point and put in its place after it (ST4I_StageControlFile,
// ST4I_PlaceStagedControlFile), so that after a kill the job holds it
// together with the transaction's records, or neither.
[[nodiscard]] short ST4I_WriteControlFileSafe(const ST4_PROJECT& project);
// Before the commit point of the session's job transaction: the control
// file as the disk holds it, with the record the transaction gave it,
// written (flushed) under the staged name beside it.
[[nodiscard]] short ST4I_StageControlFile(ST4I_SESSION& session);
// After the commit point (or at the open after a writer died past it): the
// staged file takes the control file's place, and the project's list entry
// and session take its record. None staged: nothing to do.
[[nodiscard]] short ST4I_PlaceStagedControlFile(ST4I_SESSION& session);
// A committed job record left pending (recordPending) takes its place;
// nothing to do without one. It is placed before anything else writes the
// control file (placed later, it would undo that write), commits, begins a
// transaction or makes the job transaction's commit file (beside which the
// next open would take it for the transaction's own, and drop it).
[[nodiscard]] short ST4I_PlacePendingRecord(ST4I_SESSION& session);
// The engine result of a change that needed the job transaction's commit
// file while the pending record could not be placed: ST4I_EngineResult
// turns it into the placement's reason (recordNotPlacedReason).
constexpr int ST4I_RECORD_NOT_PLACED = -1000;
// A transaction taken back: its staged control file goes, and the list
// entry and session take the record of the control file again.
[[nodiscard]] short ST4I_DropStagedControlFile(ST4I_SESSION& session);
// The staged control file: hidden beside the job's files.
std::string ST4I_StagedControlFilePath(const ST4I_SESSION& session);
[[nodiscard]] short ST4I_ReadProjectList(ST4I_PROJECTLIST*& list);
[[nodiscard]] short ST4I_NumberProjects(ST4I_TASKCONTEXT& context);
void ST4I_SortProjectList(std::vector<ST4_PROJECT>& nodes);
void ST4I_FreeProjectList(ST4I_TASKCONTEXT& context, int entry);
// The list entry of the project's file name (and, where several share it,
// its name), compared without regard to case: the file name is the database
// name, and "Job" and "JOB" name one project as they name one file on the
// drives.
[[nodiscard]] short ST4I_FindProjectInList(const ST4_PROJECT& project, int& node);
// Too many files open: one record file of the task's sessions that is in
// no job transaction is closed, what it holds written first; the files of
// `kept` (a session whose running call holds them) stay. 3349 when none
// could be.
[[nodiscard]] short ST4I_ReleaseOneFile(const ST4I_SESSION* kept = nullptr);
// Runs `attempt` (0 or an errno value); when the process is out of
// descriptors, one record file is given back (ST4I_ReleaseOneFile, those of
// `kept` staying) and it runs once more. The last answer.
template <typename Attempt>
[[nodiscard]] int ST4I_RetryWithAFileGivenBack(const ST4I_SESSION* kept, Attempt&& attempt)
{
    const int error = attempt();
    if (error != EMFILE && error != ENFILE) {
        return error;
    }
    (void)ST4I_ReleaseOneFile(kept);  // the retry says whether it helped
    return attempt();
}
[[nodiscard]] short ST4I_ValidateProject(const ST4_PROJECT& project);
void ST4I_CopyCallerPart(ST4_PROJECT& to, const ST4_PROJECT& from);
// The names of the files that the attachment records of a project keep in
// its directory (kind 1; only plain file names of that directory), read
// through an open project's handle, or through a listed project opened for
// the moment.
[[nodiscard]] short ST4I_AttachedFileNames(short handle, std::vector<std::string>& names);
[[nodiscard]] short ST4I_ProjectAttachedFileNames(const ST4_PROJECT& project, std::vector<std::string>& names);
std::string ST4I_ControlFilePath(const std::string& directory, const char* fileName);

// File slots, releases and write-through levels.
// Opens a record file of a project with KRF_OpenFileEx. A file that a level 4
// writer left in the middle of an operation, which that open refuses, is
// brought back to its last complete operation: on disk for a writer (then
// opened as asked, repairedAtOpen set), in memory for a reader, which
// writes nothing.
int ST4I_OpenRecordFile(KRF_Context* ctx, const std::string& path, std::vector<std::uint8_t>& buffer, char mode,
                        int access, const KRF_IndexDef* indexDefs);
[[nodiscard]] short ST4I_OpenFileSlot(int slot);
// Makes the slot's file and opens it. With `releaseOf`, the type of a record
// whose add keeps its type's release (0 for none), a job without its release
// table yet gets it made beside the file, holding that type's release, and
// both are recorded by one replacement of the control file.
[[nodiscard]] short ST4I_CreateFileSlot(int slot, ST4_RECTYPE releaseOf = 0);
// Closes an open slot's file, what it holds in memory written back first; a
// file that cannot be written back stays open (3349), nothing of it lost,
// for a later close to try again.
[[nodiscard]] short ST4I_CloseFileSlot(ST4I_SESSION& session, int slot);
// Closes an open slot's file whatever its close answers (3349 when the
// close failed): what it held in memory and could not write goes with it.
[[nodiscard]] short ST4I_DropFileSlot(ST4I_SESSION& session, int slot);
// Whether the slot's file is opened shared in the current session (records
// are then locked for a rewrite or delete).
bool ST4I_SlotShared(int slot);
[[nodiscard]] short ST4I_SetSlotSecurityLevel(int slot, int engineLevel);
// What a write-back ends of the job's transaction, when one runs: nothing
// (in the middle of a commit: the records wait for the commit), the
// transaction (a checkpoint: the next one runs on), or the transaction and
// the job's grouping of its files (the commit).
enum class ST4I_WRITEBACK { RECORDS, CHECKPOINT, COMMIT };
// Writes every change of the project `handle` (0: the work directory's
// transformation-set file) back to its files, flushed to the disk: its open
// record files (in the job's transaction, all or none of them), then its
// spatial-index trees and geometry files. 3329 for a handle that is not
// open, 3328 when something could not be written (the trees then wait).
[[nodiscard]] short ST4I_WriteBackProject(short handle, ST4I_WRITEBACK kind);
// The job's transaction of project `handle` begins; for handle 0 the
// coordinate-system store's, in the transformation sets file (see
// trfTransaction); nothing for a handle not open. In a project opened
// shared it holds every file of the job until its commit, so that other
// processes wait for it (ST4_ERR_LOCK when one holds them longer than
// the engine waits).
[[nodiscard]] short ST4I_BeginJobTransaction(short handle);
// The next transaction of a shared project's running group begins
// (ST4_ERR_LOCK when another opener holds a file longer than the engine
// waits).
[[nodiscard]] short ST4I_BeginSharedJobTransaction(ST4I_SESSION& session);
// Before a write of the session's: the transaction a checkpoint could not
// begin (transactionToBegin) begins now; its failure is the write's.
[[nodiscard]] short ST4I_ResumeJobTransaction(ST4I_SESSION& session);
// Commits the coordinate-system store's transaction in the transformation
// sets file (see trfTransaction), and begins the next one when `goOn` (a
// checkpoint); the first failure is the answer, the commit's taking its
// changes back.
[[nodiscard]] short ST4I_EndTrfTransaction(ST4I_SESSION& session, bool goOn);
// The same for an abort of the work directory's store (handle 0), whose
// transaction ends with what its units left; the caller's current session
// stays current.
[[nodiscard]] short ST4I_AbortTrfTransaction();
// The job's transaction ends with what its files hold now (an abort, whose
// changes were taken back by the caller, or a close).
[[nodiscard]] short ST4I_EndJobTransaction(ST4I_SESSION& session);
// Commits the session's job transaction: ST4_OK; ST4I_COMMITTED_RECORD_PENDING
// when it committed but the job record it staged could not take the
// control file's place (the session holds it; the next begin, commit,
// close, write of the control file or open puts it there); or why it did
// not commit (the staging's own code, 3328 from the engine or when a record
// left pending cannot take its place first). One that can
// no longer commit whole (a file left it with its part not on disk) is
// taken back in every file instead and ends: the next begins afresh.
constexpr short ST4I_COMMITTED_RECORD_PENDING = 1;
[[nodiscard]] short ST4I_CommitJobTransaction(ST4I_SESSION& session);
// Whether a result of ST4I_CommitJobTransaction is a commit.
bool ST4I_Committed(short commitResult);
// At the open of a project: a job transaction that a writer that died left
// uncommitted is taken back in every file of the project.
void ST4I_TakeBackJobTransaction();
[[nodiscard]] short ST4I_ReadRelease(ST4_DBTYPE kind, const char* name, _ST4_RELEASE& release);
[[nodiscard]] short ST4I_ReadReleaseFromFile(ST4_DBTYPE kind, const std::string& path, _ST4_RELEASE& release);
[[nodiscard]] short ST4I_CheckRelease(ST4_DBTYPE kind, const char* name, std::uint16_t& formatMismatch,
                                      std::uint16_t& meaningMismatch);
[[nodiscard]] short ST4I_EnsureTypeRelease(ST4_RECTYPE type);
const _ST4_RELEASE* ST4I_Release(ST4_DBTYPE kind);
void ST4I_SetupReleases();
std::string ST4I_TempDirectory(const ST4I_TASKCONTEXT& context);
// The numbering file "DBM.LST" of the system's temporary directory. It lives
// only as long as the system runs: ST4_Init, which every process runs as it
// loads the layer, removes it. A crash of the system or a power cut (what a
// sync guards against) ends every process that has it open, and the next
// start removes what they left, so none of its writes is synced; its journal,
// which takes back an operation that the death of one process cut short for
// the others sharing the file, stays. Only this layer makes it, under this
// very name, in a directory other programs share: it is used by that name,
// never matched ignoring case (a "dbm.lst" there is not the layer's).
std::string ST4I_NumberingFilePath(const ST4I_TASKCONTEXT& context);

// File and date primitives.
std::string ST4I_HostPath(const std::string& path);  // the existing file ignoring case
bool ST4I_FileExists(const std::string& path);
bool ST4I_FileExistsAsWritten(const std::string& path);  // its case as given
// A file only this layer names, under a name it makes the same way each time
// (a job's commit file, its staged record): found by that name in its folder
// (the folder as the host has it), never matched ignoring case, so tested
// with ST4I_FileExistsAsWritten. Another case's file there is not the
// layer's, and a missing one costs no scan.
std::string ST4I_OwnFilePath(const std::string& directory, const std::string& name);
// Removing and renaming: `path` and `from` name the existing file ignoring
// case, `to` is taken as given; 0 or an errno value. The AsWritten forms
// take `path` and `from` as given too (a file ST4I_OwnFilePath names).
[[nodiscard]] int ST4I_RemoveFile(const std::string& path);
[[nodiscard]] int ST4I_RemoveFileAsWritten(const std::string& path);
[[nodiscard]] int ST4I_RenameFile(const std::string& from, const std::string& to);
[[nodiscard]] int ST4I_RenameFileAsWritten(const std::string& from, const std::string& to);
// Copies `from` over `to` so that a reader of `to` finds its old contents or
// the whole copy, flushed to the disk; 0 or an errno value (a failed flush
// of the directory after the copy took the name is reported too). A process
// out of descriptors gives a record file back and copies once more.
[[nodiscard]] int ST4I_CopyFile(const std::string& from, const std::string& to);
// The size of the file `path`; 0 or an errno value (EFBIG for a file of 4 GiB
// or more: the job store keeps sizes in 32 bits).
[[nodiscard]] int ST4I_GetFileSize(const std::string& path, std::uint32_t& size);
int ST4I_MakeDirectories(const std::string& path);
// The names in `directory` that match `pattern` ignoring case, in the order
// the directory gives them. A process out of descriptors gives a record file
// back and opens the directory once more; none when it cannot be read.
std::vector<std::string> ST4I_FindFiles(const std::string& directory, const std::string& pattern);
bool ST4I_EndsInSeparator(const char* path);
// `path` with a separator at its end (one added when it has none).
std::string ST4I_WithSeparator(std::string path);
void ST4I_ToUpper(char* text);
// The local time of the system clock as a Modified Julian Date, to the
// second; the broken-down local time it was worked out from goes to `local`
// when given.
double ST4I_CurrentMjd(std::tm* local = nullptr);
double ST4I_DateToMjd(int year, int month, int day, int hour, int minute, int second, int hundredths);
struct ST4I_BROKENDATE {
    int year, month, day, hour, minute, second, hundredths, weekday;
};
ST4I_BROKENDATE ST4I_MjdToDate(double mjd);
