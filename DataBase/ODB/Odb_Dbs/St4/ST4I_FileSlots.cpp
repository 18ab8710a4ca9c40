// The files of a project reached through numbered slots of the current
// session, the releases the layer carries and the write-through levels.
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "os/FileHold.h"
#include "os/ReplaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* kReleaseDate = "Oct 25 2004";

enum ReleaseIndex { kControlFile, kProject, kCodeList, kTransformationSet, kProjectList };

bool isRecordFileSlot(int slot)
{
    return slot >= 0 && slot < ST4I_SLOT_FEATURE_GEOMETRY && ST4I_IndexDefs(slot) != nullptr;
}

bool isGeometryFileSlot(int slot)
{
    return slot == ST4I_SLOT_QUADTREE || slot == ST4I_SLOT_FEATURE_GEOMETRY;
}

std::string trfSetPath(const ST4I_SESSION& session)
{
    return std::string(session.directory) + "TRFSET.DAT";
}

// The file of a record-file slot and the mode it is opened in.
std::string slotFile(const ST4I_SESSION& session, int slot, char& mode)
{
    mode = char(session.openMode);
    if (slot == ST4I_SLOT_TRFSET || slot == ST4I_SLOT_NUMBERING) {
        mode = 'S';
        if (slot == ST4I_SLOT_TRFSET) {
            return trfSetPath(session);
        }
        return ST4I_NumberingFilePath(*ST4I_Lib().currentContext);
    }
    if (slot == ST4I_SLOT_CODELIST) {
        mode = 'E';
    }
    return session.slotPath(slot);
}

// Whether the slot's file must outlive the running system: all but the
// numbering file (ST4I_NumberingFilePath says why).
bool outlivesStart(int slot)
{
    return slot != ST4I_SLOT_NUMBERING;
}

// The name under which the slot's file `path` is there: the existing file
// that path names ignoring case, but the numbering file's own name as it is.
std::string hostPath(int slot, const std::string& path)
{
    return outlivesStart(slot) ? ST4I_HostPath(path) : path;
}

}  // namespace

bool ST4I_SlotShared(int slot)
{
    char mode = 'E';
    (void)slotFile(ST4I_Session(), slot, mode);
    return mode == 'S';
}

namespace {

// Hidden beside the job's files, as the journals are.
std::string commitFilePath(const ST4I_SESSION& session)
{
    return ST4I_OwnFilePath(session.directory, std::string(".") + session.namePrefix + "cmt");
}

// The record files of a job that take part in its transactions: all of
// the job's own, the feature records with their geometry file
// (ST4I_JoinGeometryTransaction). The work directory's files, which every
// job of it shares, are written back at the end of each operation, for
// their other openers.
bool inJobTransaction(int slot)
{
    return isRecordFileSlot(slot) && slot != ST4I_SLOT_TRFSET && slot != ST4I_SLOT_NUMBERING;
}

// Whether the transformation sets file holds a transaction of the
// coordinate-system store: open for writing while that store's runs.
bool trfTransactionRuns(const ST4I_SESSION& session)
{
    return session.trfTransaction && session.project.aucSlotState[ST4I_SLOT_TRFSET] == ST4I_SLOT_OPEN &&
           session.slotReadOnly[ST4I_SLOT_TRFSET] == 0 && session.slotContext[ST4I_SLOT_TRFSET] != nullptr;
}

// What a transaction's begin or a job transaction's join answers: another
// opener holding a file's lock is told as such.
short groupResult(int engineRc)
{
    return engineRc == 0 ? ST4_OK : engineRc == KRF_LOCK_TIMEOUT ? ST4_ERR_LOCK : ST4_ERR_INVALID_DATA;
}

short beginTrfTransaction(ST4I_SESSION& session)
{
    if (!trfTransactionRuns(session)) {
        return ST4_OK;
    }
    return groupResult(KRF_BeginTransaction(session.slotContext[ST4I_SLOT_TRFSET].get()));
}

// Runs `work` on the work directory's session (handle 0) and leaves the
// caller's current session as it was: a storage transaction that begins or
// ends there reads nothing, and the next read of the caller's finds its own.
template <class Work>
short onTrfStore(Work work)
{
    ST4I_SESSION* const caller = ST4I_Lib().current;
    short rc = ST4I_SelectTrfStore(0);
    if (rc == ST4_OK) {
        rc = work(ST4I_Session());
    }
    ST4I_Lib().current = caller;
    ST4I_BindSession(*caller);
    return rc;
}

// Its changes go to the disk at once; a commit that fails takes them back.
short commitTrfTransaction(ST4I_SESSION& session)
{
    if (!trfTransactionRuns(session)) {
        return ST4_OK;
    }
    return KRF_CommitTransaction(session.slotContext[ST4I_SLOT_TRFSET].get()) == 0 ? ST4_OK : ST4_ERR_CREATE;
}

// A file the project opens while its transaction runs belongs to it; the
// transformation sets file opened while the coordinate-system store's
// transaction runs begins one of its own.
short joinJobTransaction(ST4I_SESSION& session, int slot)
{
    if (slot == ST4I_SLOT_TRFSET) {
        return beginTrfTransaction(session);
    }
    if (!session.transaction || !inJobTransaction(slot)) {
        return ST4_OK;
    }
    return groupResult(KRF_JoinGroup(session.transaction.get(), session.slotContext[std::size_t(slot)].get()));
}

// A file just opened while the transaction runs joins it; one the
// transaction refuses (it can no longer commit whole) is closed again,
// unchanged: outside the transaction its changes would commit alone. A join
// refused for another opener's writer lock is answered at once: the close,
// which has nothing to write, waits for no lock, and the caller tries the
// operation again.
short joinOpenedFile(ST4I_SESSION& session, int slot)
{
    const short rc = joinJobTransaction(session, slot);
    if (rc != ST4_OK) {
        (void)KRF_CloseFile(session.slotContext[std::size_t(slot)].get());  // nothing of it changed
        session.project.aucSlotState[slot] = ST4I_SLOT_PRESENT;
    }
    return rc;
}

// Slots whose state is taken from the file system whenever they are not open.
bool stateFromFileSystem(int slot)
{
    return slot == ST4I_SLOT_CODELIST || slot == ST4I_SLOT_TRFSET || slot == ST4I_SLOT_NUMBERING;
}

void refreshState(ST4I_SESSION& session, int slot, const std::string& path)
{
    std::uint8_t& state = session.project.aucSlotState[slot];
    if (stateFromFileSystem(slot) && state != ST4I_SLOT_OPEN) {
        state = ST4I_FileExistsAsWritten(hostPath(slot, path)) ? ST4I_SLOT_PRESENT : ST4I_SLOT_ABSENT;
    }
}

}  // namespace

bool ST4I_RecordedOnDisk(const ST4I_SESSION& session, int slot)
{
    ST4_PROJECT stored;
    return ST4I_ReadControlFile(ST4I_ControlFilePath(session.directory, session.project.szFileName), stored,
                                &session) == ST4_OK &&
           (stored.aucSlotState[slot] == ST4I_SLOT_PRESENT || stored.aucSlotState[slot] == ST4I_SLOT_OPEN);
}

namespace {

const _ST4_RELEASE& slotRelease(int slot)
{
    if (slot == ST4I_SLOT_COORDSYS || slot == ST4I_SLOT_TRFSET) {
        return *ST4I_Release(ST4_DBTYPE_TRFSET);
    }
    if (slot == ST4I_SLOT_NUMBERING) {
        return ST4I_Lib().releases[kProjectList];
    }
    return *ST4I_Release(ST4_DBTYPE_PROJECT);
}

short writeNewTableHeader(KRF_Context* ctx, const ST4I_SESSION& session, int slot)
{
    if (slot == ST4I_SLOT_CODELIST) {
        ST4I_CODELISTHEADER h {};
        std::memcpy(h.aucRelease, ST4I_Release(ST4_DBTYPE_CODELIST), 4);
        h.ulMagic = ST4I_CODELIST_MAGIC;
        h.dTime = ST4I_CurrentMjd();
        return ST4I_WriteTableHeader(ctx, &h, 0);
    }
    ST4I_TABLEHEADER h {};
    h.stRelease = slotRelease(slot);
    h.dTime = ST4I_CurrentMjd();
    h.usProjectNum = slot == ST4I_SLOT_TRFSET ? 0 : session.project.usProjectNum;
    return ST4I_WriteTableHeader(ctx, &h, 1);
}

// Adds the entry that keeps the release of `type`'s records to the release
// table open in `ctx`.
short addReleaseEntry(KRF_Context* ctx, ST4I_SESSION& session, ST4_RECTYPE type)
{
    const _ST4_RELEASE& release = *ST4I_Release(ST4I_CodeListType(type)                     ? ST4_DBTYPE_CODELIST
                                                : ST4I_TypeInSlot(type, ST4I_SLOT_COORDSYS) ? ST4_DBTYPE_TRFSET
                                                                                            : ST4_DBTYPE_PROJECT);
    ST4I_BindImages(session.images);
    ST4I_RELEASEENTRY& entry = session.images.releaseEntry;
    entry = ST4I_RELEASEENTRY();
    entry.ulRecType = std::uint32_t(type);
    entry.ucMajor = release.ucFormatVersion;
    entry.ucMinor = release.ucFormatRevision;
    ctx->statusByte = 0;
    ctx->presetRecordNumber = -1;
    return ST4I_EngineResult(KRF_AddRecord(ctx, ST4I_FieldList(ST4I_RELEASEENTRY::c_recordType)));
}

// Whether `a` and `b` name one file.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Makes the slot's file whole, its indices and table header included,
// under a name of its own, and only then gives it its name: a writer that
// dies meanwhile never leaves a file under the slot's name that lacks them
// (a file whose state is taken from the file system would be used so).
// 0 when the file is whole under the slot's name; 3328 when it could not
// be made or take the name (nothing of it is under the name then).
// `nameFlushed` tells, on 0, whether the directory reached the disk after
// the name was given: when it did not, the file is there, whole, but its
// name may not survive a power cut until the directory is flushed again.
// Without `flushName` the name is given unflushed, for a caller that makes
// another file in the directory and flushes it once for both. A release
// table made with `releaseOf` (a record type; 0 for none) holds the release
// of that type's records from its making.
short makeSlotFile(ST4I_SESSION& session, int slot, const std::string& path, bool flushName, bool& nameFlushed,
                   ST4_RECTYPE releaseOf = 0)
{
    nameFlushed = false;
    const std::string making = path + ".new";
    // Made by this code, under this very name, so no search of the directory
    // for another spelling of it. Its maker holds it from its making until
    // it has the slot's name (or failed to), and removes it then. A file
    // under it that nobody holds was left by a maker that died: it goes
    // first, held meanwhile, so that no maker takes the name under this
    // removal. One that another maker holds is that maker's, who may be
    // writing it: this maker makes nothing (as when the other's file takes
    // the slot's name first).
    {
        OS::FileHoldC left;
        const int found = left.take(AT_FDCWD, making.c_str());
        if (found == 0) {
            (void)::unlink(making.c_str());
        } else if (found != ENOENT) {
            return ST4_ERR_CREATE;
        }
    }
    // Held from before it has the name: another maker that looks meanwhile
    // finds it held. One whose file took the name since this look makes it
    // refused here.
    OS::FileHoldC mine;
    if (mine.makeNew(AT_FDCWD, making.c_str(), 0644, false) != 0) {
        return ST4_ERR_CREATE;
    }
    KRF_Context ctx;
    // Under its making name the file is nobody's yet: its steps need not
    // reach the disk one by one (a file left half made is removed above),
    // only the whole of it before it takes the slot's name, which the close
    // below sees to.
    // A failed create leaves no context of its own open (the context's end
    // closes one it may have left): only a made file's close tells.
    const bool made = KRF_CreateFileAside(&ctx, making.c_str(), session.workBuffer.data(),
                                          int(session.workBuffer.size()), 1, ST4I_IndexDefs(slot)) == 0;
    short rc = made ? ST4_OK : ST4_ERR_CREATE;
    ctx.durable = outlivesStart(slot) ? 1 : 0;
    for (const ST4I_INDEXPOSITION* p = ST4I_IndexPositions(slot); rc == ST4_OK && p->position != 0; ++p) {
        if (KRF_AddIndex(&ctx, p->position, p->index) != 0) {
            rc = ST4_ERR_CREATE;
        }
    }
    if (rc == ST4_OK) {
        rc = writeNewTableHeader(&ctx, session, slot);
    }
    if (rc == ST4_OK && slot == ST4I_SLOT_RELEASES && releaseOf != 0 &&
        addReleaseEntry(&ctx, session, releaseOf) != ST4_OK) {
        rc = ST4_ERR_CREATE;
    }
    if (made && KRF_CloseFile(&ctx) != 0 && rc == ST4_OK) {
        rc = ST4_ERR_CREATE;
    }
    // A second name, which fails when the name is taken. It reaches the disk
    // with its folder when the file must outlive the running system; one
    // given whose folder's flush failed is there all the same.
    if (rc == ST4_OK) {
        const bool outlives = outlivesStart(slot);
        const int linked = outlives && flushName ? OS::linkAsNew(AT_FDCWD, making.c_str(), path.c_str())
                           : ::linkat(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), 0) == 0 ? 0
                                                                                                : errno;
        nameFlushed = flushName && (linked == 0 || !outlives);
        if (linked != 0 && (linked == EEXIST || !sameFile(making, path))) {
            rc = ST4_ERR_CREATE;
        }
    }
    (void)::unlink(making.c_str());
    return rc;
}

}  // namespace

void ST4I_SetupReleases()
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    for (std::size_t i = 0; i < lib.releases.size(); ++i) {
        _ST4_RELEASE& r = lib.releases[i];
        r = _ST4_RELEASE();
        r.ucFormatVersion = i == kProjectList ? 1 : 4;
        r.ucFormatRevision = 0;
        r.ucMeaningVersion = 1;
        r.ucMeaningRevision = 0;
        std::snprintf(r.szReleaseDate, sizeof r.szReleaseDate, "%s", kReleaseDate);
    }
}

const _ST4_RELEASE* ST4I_Release(ST4_DBTYPE kind)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    switch (kind) {
    case ST4_DBTYPE_CONTROLFILE:
        return &lib.releases[kControlFile];
    case ST4_DBTYPE_PROJECT:
        return &lib.releases[kProject];
    case ST4_DBTYPE_CODELIST:
    case ST4_DBTYPE_CODELISTFILE:
        return &lib.releases[kCodeList];
    case ST4_DBTYPE_TRFSET:
    case ST4_DBTYPE_GLOBALTRFSET:
        return &lib.releases[kTransformationSet];
    }
    return nullptr;
}

short ST4_GetDBMVersion(ST4_DBTYPE kind, _ST4_RELEASE& release)
{
    const _ST4_RELEASE* r = ST4I_Release(kind);
    if (r == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    release = *r;
    return ST4_OK;
}

int ST4I_OpenRecordFile(KRF_Context* ctx, const std::string& path, std::vector<std::uint8_t>& buffer, char mode,
                        int access, const KRF_IndexDef* indexDefs)
{
    const int size = int(buffer.size());
    int rc = KRF_OpenFileEx(ctx, path.c_str(), buffer.data(), size, mode, access, indexDefs);
    if (rc != KRF_INTERRUPTED) {
        return rc;
    }
    rc = KRF_OpenFileForRepair(ctx, path.c_str(), buffer.data(), size, access, indexDefs);
    if (rc != 0 || mode == 'E' || access != 2) {
        return rc;
    }
    // Repaired on disk: now opened as asked.
    rc = KRF_CloseFile(ctx);
    if (rc == 0) {
        rc = KRF_OpenFileEx(ctx, path.c_str(), buffer.data(), size, mode, access, indexDefs);
    }
    if (rc == 0) {
        ctx->repairedAtOpen = 1;
    }
    return rc;
}

namespace {

// Opens the file of a slot that holds records; `leftByWriter` is set when a
// writer that died left it and this open made it whole.
[[gnu::hot]] short openRecordSlot(ST4I_SESSION& session, int slot, bool& leftByWriter)
{
    leftByWriter = false;
    if (!isRecordFileSlot(slot)) {
        return ST4_ERR_INVALID_DATA;
    }
    // An open file (before every record operation) is left as it is, its
    // path not made again; the feature file also checks its geometry file.
    if (slot != ST4I_SLOT_FEATURES && session.project.aucSlotState[slot] == ST4I_SLOT_OPEN) {
        return ST4_OK;
    }
    char mode = 'E';
    const std::string path = slotFile(session, slot, mode);
    if (slot == ST4I_SLOT_FEATURES) {
        // Feature records come with their geometry file. They are opened in
        // the job's mode as the other files are: in a job opened
        // exclusively, which no other opener reaches, they take part in its
        // transaction, which a shared writer could not.
        const short rc = ST4I_OpenGeometryFile(slot);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    refreshState(session, slot, path);
    std::uint8_t& state = session.project.aucSlotState[slot];
    if (state == ST4I_SLOT_ABSENT) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    if (state == ST4I_SLOT_OPEN) {
        return ST4_OK;
    }
    if (state != ST4I_SLOT_PRESENT) {
        return ST4_ERR_INVALID_DATA;
    }
    if (slot == ST4I_SLOT_TRFSET) {
        std::uint16_t format = 0;
        std::uint16_t meaning = 0;
        const short rc = ST4I_CheckRelease(ST4_DBTYPE_GLOBALTRFSET, "", format, meaning);
        if (rc == ST4_ERR_FORMAT || rc == ST4_ERR_MEANING) {
            return rc;
        }
    }
    KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
    const std::string host = hostPath(slot, path);
    const KRF_IndexDef* defs = ST4I_IndexDefs(slot);
    int rc = ST4I_OpenRecordFile(ctx, host, session.workBuffer, mode, 2, defs);
    session.slotReadOnly[std::size_t(slot)] = 0;
    if (rc != 0 && (ctx->systemError == EACCES || ctx->systemError == EROFS || ctx->systemError == ENOSPC ||
                    ctx->systemError == EPERM)) {
        // Write-protected media or a full disk: the file is read all the same.
        rc = ST4I_OpenRecordFile(ctx, host, session.workBuffer, 'E', 1, defs);
        session.slotReadOnly[std::size_t(slot)] = 1;
    }
    if (rc != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    // Taken first: the repair is done, and no later open sees the writer's
    // traces again.
    leftByWriter = ctx->repairedAtOpen != 0;
    if (KRF_SetSecurityLevel(ctx, session.securityLevel) != 0) {
        (void)KRF_CloseFile(ctx);  // just opened: nothing of it waits to be written
        return ST4_ERR_INVALID_DATA;
    }
    // A record number is a key other records refer to: the number of a
    // deleted record is never given to a new one.
    ctx->recycleNumbers = 0;
    ctx->durable = outlivesStart(slot) ? 1 : 0;
    state = ST4I_SLOT_OPEN;
    // A record and its count in the table header are two steps: a writer
    // that died between them left the count one off.
    const short recounted = leftByWriter ? ST4I_RecountTableCounts(slot) : ST4_OK;
    return recounted != ST4_OK ? recounted : joinOpenedFile(session, slot);
}

// A level change flushes what waits to be written first; a short write is a
// full disk.
short levelChangeResult(int engineRc)
{
    return engineRc == 0 ? ST4_OK : engineRc == KRF_WRITE_FAILED ? ST4_ERR_DISK_FULL : ST4_ERR_INVALID_DATA;
}

}  // namespace

[[gnu::hot]] short ST4I_OpenFileSlot(int slot)
{
    ST4I_SESSION& session = ST4I_Session();
    if (isGeometryFileSlot(slot)) {
        return ST4I_OpenGeometryFile(slot);
    }
    bool leftByWriter = false;
    const short rc = openRecordSlot(session, slot, leftByWriter);
    if (rc != ST4_OK || (slot != ST4I_SLOT_SESSIONS && slot != ST4I_SLOT_POINTS)) {
        return rc;
    }
    // A coordinate and its session's count are kept in two files, written
    // one after the other: a writer that died between the two left its
    // traces in one of them only. The two are opened together, and the
    // counts taken again when a writer that died left either.
    const int partner = slot == ST4I_SLOT_SESSIONS ? ST4I_SLOT_POINTS : ST4I_SLOT_SESSIONS;
    bool partnerLeftByWriter = false;
    short partnerOpened = ST4_OK;
    if (session.project.aucSlotState[partner] == ST4I_SLOT_PRESENT) {
        // Traces the partner showed before failing later in its open are
        // acted on here too.
        partnerOpened = openRecordSlot(session, partner, partnerLeftByWriter);
    }
    if (!leftByWriter && !partnerLeftByWriter) {
        // A partner that does not open is not used now: its own open
        // reports that when it is first needed.
        return ST4_OK;
    }
    // The counts are taken again, which needs both: a partner that is
    // there and does not open leaves them as the dead writer left them,
    // and the open says so.
    const short recounted = ST4I_RecountSessions();
    return partnerOpened != ST4_OK && partnerOpened != ST4_ERR_NOT_FOUND_DB ? partnerOpened : recounted;
}

namespace {

// Opens the slot's file just made under its name, as an opened file is
// used; the slot is open then, also when its level could not be set (the
// answer then).
short openMadeFile(ST4I_SESSION& session, int slot, const std::string& path, char mode)
{
    KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
    if (KRF_OpenFileEx(ctx, path.c_str(), session.workBuffer.data(), int(session.workBuffer.size()), mode, 2,
                       ST4I_IndexDefs(slot)) != 0) {
        return ST4_ERR_CREATE;
    }
    // Synced whole before its name where it outlives the running system
    // (makeSlotFile): a close before anything is written to it has nothing
    // to sync.
    KRF_TakeOpenedAsSynced(ctx);
    short rc = ST4_OK;
    if (KRF_SetSecurityLevel(ctx, session.securityLevel) != 0 && slot != ST4I_SLOT_CODELIST) {
        rc = ST4_ERR_INVALID_DATA;
    }
    ctx->recycleNumbers = 0;  // as for an opened file
    ctx->durable = outlivesStart(slot) ? 1 : 0;
    session.project.aucSlotState[slot] = ST4I_SLOT_OPEN;
    return rc;
}

// A file of the job's that the control file did not come to record is
// not used: closed (empty still, nothing it held is lost) and removed.
// One the control file does record all the same (its replacement failed
// only at the directory's flush after its rename) stays, for the next use,
// and the close stores it as closed.
void dropUnrecordedFile(ST4I_SESSION& session, int slot, const std::string& path)
{
    (void)KRF_CloseFile(session.slotContext[std::size_t(slot)].get());
    std::uint8_t& state = session.project.aucSlotState[slot];
    if (ST4I_RecordedOnDisk(session, slot)) {
        state = ST4I_SLOT_PRESENT;
        session.tailChanged = true;
        return;
    }
    // One left unremoved is removed by the next make, the control file not
    // recording it.
    (void)ST4I_RemoveFile(path);
    state = ST4I_SLOT_ABSENT;
}

// The release table of a job without one yet, made and opened beside
// another file that the next replacement of the control file records; its
// name is given unflushed, as the other file's (the caller flushes the
// directory for both). It holds the release of `type`, whose record is about
// to be added to the other file: that add, in a transaction, then changes
// one file only. False (and nothing made) when the table is there, or a file
// under its name, or it could not be made or opened: it is made then by the
// first record that needs it.
bool makeReleaseTableBeside(ST4I_SESSION& session, ST4_RECTYPE type, std::string& path)
{
    constexpr int slot = ST4I_SLOT_RELEASES;
    char mode = 'E';
    path = slotFile(session, slot, mode);
    if (session.project.aucSlotState[slot] != ST4I_SLOT_ABSENT || ST4I_FileExists(path)) {
        return false;
    }
    bool nameFlushed = false;
    if (makeSlotFile(session, slot, path, false, nameFlushed, type) != ST4_OK) {
        return false;
    }
    const short opened = openMadeFile(session, slot, path, mode);
    if (opened == ST4_OK) {
        return true;
    }
    if (opened != ST4_ERR_CREATE) {
        (void)KRF_CloseFile(session.slotContext[std::size_t(slot)].get());  // open, empty: nothing is lost
    }
    (void)ST4I_RemoveFile(path);  // recorded nowhere: a leftover the next make removes, if this fails
    session.project.aucSlotState[slot] = ST4I_SLOT_ABSENT;
    return false;
}

}  // namespace

short ST4I_CreateFileSlot(int slot, ST4_RECTYPE releaseOf)
{
    ST4I_SESSION& session = ST4I_Session();
    if (isGeometryFileSlot(slot)) {
        return ST4I_CreateGeometryFile(slot);
    }
    if (!isRecordFileSlot(slot)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (slot == ST4I_SLOT_TRFSET && ST4I_MakeDirectories(session.directory) != 0) {
        return ST4_ERR_CREATE;
    }
    char mode = 'E';
    const std::string path = slotFile(session, slot, mode);
    if (slot == ST4I_SLOT_FEATURES) {
        const short rc = ST4I_CreateGeometryFile(slot);
        if (rc != ST4_OK) {
            return rc;
        }
        mode = 'E';
    }
    refreshState(session, slot, path);
    std::uint8_t& state = session.project.aucSlotState[slot];
    if (state == ST4I_SLOT_PRESENT) {
        return ST4_ERR_CREATE;
    }
    if (state == ST4I_SLOT_OPEN) {
        return ST4_OK;
    }
    if (state != ST4I_SLOT_ABSENT) {
        return ST4_ERR_INVALID_DATA;
    }
    if (session.isOpen != 0 && !stateFromFileSystem(slot) && ST4I_FileExists(path)) {
        if (ST4I_RecordedOnDisk(session, slot)) {
            state = ST4I_SLOT_PRESENT;
            return ST4I_OpenFileSlot(slot);
        }
        // Left by a writer that died before the control file recorded it: no
        // operation on it ever returned (a file is used only once recorded).
        // Gone already when another opener removed it meanwhile.
        if (const int removed = ST4I_RemoveFile(path); removed != 0 && removed != ENOENT) {
            return ST4_ERR_CREATE;  // the new file could not take its name
        }
    }
    // A project's slot file is used only once the control file records it,
    // and that record is written by a replacement that flushes the same
    // directory: a name whose flush failed reaches the disk with it, or the
    // file goes. The files of no project have no such record after them.
    const bool recorded = slot != ST4I_SLOT_TRFSET && slot != ST4I_SLOT_NUMBERING && session.isOpen != 0;
    // A release table made beside the file: both names are flushed at once,
    // after the second is given, before the control file records them.
    const bool releasesBeside = releaseOf != 0 && recorded && slot != ST4I_SLOT_RELEASES;
    bool nameFlushed = false;
    short rc = makeSlotFile(session, slot, path, !releasesBeside, nameFlushed);
    if (rc == ST4_OK && !nameFlushed && !recorded && OS::flushDirectoryOf(path.c_str()) != 0) {
        // Its name may not survive a power cut: not used now. Whole under
        // the name, it is found and used by a later open.
        return ST4_ERR_CREATE;
    }
    if (rc != ST4_OK) {
        return ST4_ERR_CREATE;
    }
    rc = openMadeFile(session, slot, path, mode);
    if (rc == ST4_ERR_CREATE) {
        return rc;
    }
    std::string releasesPath;
    const bool withReleases = releasesBeside && makeReleaseTableBeside(session, releaseOf, releasesPath);
    if (releasesBeside) {
        // A flush that failed leaves the names to the replacement's flush, as above.
        (void)OS::flushDirectoryOf(path.c_str());
    }
    // Made whole aside and recorded before it joins the job's transaction
    // (whose commit file may be there already): a transaction taken back
    // leaves it as made, empty, where the control file records it.
    if (recorded && ST4I_UpdateControlFileTail(session.project) != ST4_OK) {
        // The control file's failure is the answer.
        dropUnrecordedFile(session, slot, path);
        if (withReleases) {
            dropUnrecordedFile(session, ST4I_SLOT_RELEASES, releasesPath);
        }
        return ST4_ERR_INVALID_DATA;
    }
    if (rc == ST4_OK) {
        rc = joinOpenedFile(session, slot);
    }
    // Recorded either way: a release table its transaction refused is closed
    // again, and opened and joined by the first record that needs it.
    if (withReleases) {
        (void)joinOpenedFile(session, ST4I_SLOT_RELEASES);
    }
    return rc;
}

short ST4I_CloseFileSlot(ST4I_SESSION& session, int slot)
{
    KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
    if (ctx == nullptr || session.project.aucSlotState[slot] != ST4I_SLOT_OPEN) {
        return ST4_OK;
    }
    // The engine's close lets go of the file whatever it answers, and of
    // what the file held in memory with it: that goes to the disk first, and
    // a file that cannot take it stays open with it, for a close that follows
    // to try again.
    // The coordinate-system store's transaction in the file commits first:
    // closed, the engine would take it back.
    if (slot == ST4I_SLOT_TRFSET && commitTrfTransaction(session) != ST4_OK) {
        return ST4_ERR_CLOSE;
    }
    if (session.slotReadOnly[std::size_t(slot)] == 0 && KRF_FlushFile(ctx) != 0) {
        return ST4_ERR_CLOSE;
    }
    return ST4I_DropFileSlot(session, slot);
}

short ST4I_DropFileSlot(ST4I_SESSION& session, int slot)
{
    KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
    if (ctx == nullptr || session.project.aucSlotState[slot] != ST4I_SLOT_OPEN) {
        return ST4_OK;
    }
    const int rc = KRF_CloseFile(ctx);
    session.project.aucSlotState[slot] = ST4I_SLOT_PRESENT;  // closed, whatever the close answered
    return rc == 0 ? ST4_OK : ST4_ERR_CLOSE;
}

short ST4I_SetSlotSecurityLevel(int slot, int engineLevel)
{
    ST4I_SESSION& session = ST4I_Session();
    if (isGeometryFileSlot(slot)) {
        return ST4I_SetGeometryLevel(session, engineLevel);
    }
    KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
    if (ctx == nullptr) {
        return ST4_OK;
    }
    return levelChangeResult(KRF_SetSecurityLevel(ctx, engineLevel));
}

short ST4_SetSecurityLevel(short handle, ST4_SECLEVEL level)
{
    static const int kEngineLevel[] = {3, 1, 0};
    if (level < ST4_SECLEVEL_HIGH || level > ST4_SECLEVEL_LOW) {
        return ST4_ERR_RANGE;
    }
    const int engineLevel = kEngineLevel[level];
    if (handle == 0) {
        short rc = ST4I_SelectTrfStore(0);
        if (rc != ST4_OK) {
            return rc;
        }
        if (ST4I_OpenFileSlot(ST4I_SLOT_TRFSET) != ST4_OK) {
            return ST4_ERR_NOT_FOUND_DB;
        }
        // The file is shared: each change was flushed when it returned.
        return ST4I_SetSlotSecurityLevel(ST4I_SLOT_TRFSET, engineLevel);
    }
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return ST4_ERR_NOT_OPEN;
    }
    ST4I_SESSION& session = ST4I_Session();
    // Every file gets the level it can take; the first that cannot is
    // reported. The session, whose level the files opened later take, keeps
    // its level then: a file that could not flush still holds changes that
    // the new level would promise are on the disk.
    short result = ST4I_SetGeometryLevel(session, engineLevel);
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (session.project.aucSlotState[slot] == ST4I_SLOT_OPEN) {
            const short slotRc = ST4I_SetSlotSecurityLevel(slot, engineLevel);
            result = result == ST4_OK ? slotRc : result;
        }
    }
    if (result == ST4_OK) {
        session.securityLevel = std::uint16_t(engineLevel);
    }
    return result;
}

short ST4I_WriteBackProject(short handle, ST4I_WRITEBACK kind)
{
    const short rc = handle == 0 ? ST4I_SelectTrfStore(0) : ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return handle == 0 ? rc : ST4_ERR_NOT_OPEN;
    }
    ST4I_SESSION& session = ST4I_Session();
    // The coordinate-system store's transaction in the transformation sets
    // file commits here (its commit writes the file back and syncs it) and
    // a checkpoint's next one begins: a flush after it would write only
    // that begin, and fail a commit that holds.
    const bool trfCommitted = handle == 0 && kind != ST4I_WRITEBACK::RECORDS && trfTransactionRuns(session);
    if (handle == 0 && kind != ST4I_WRITEBACK::RECORDS) {
        const short ended = ST4I_EndTrfTransaction(session, kind == ST4I_WRITEBACK::CHECKPOINT);
        if (ended != ST4_OK) {
            return ended;
        }
    }
    // The records before the spatial index: a kill in between leaves a
    // record the index does not find yet, never an index entry naming no
    // record. Inside the job's transaction the records are written at its
    // commit, all files at once, and the index follows that.
    const bool grouped = session.transaction != nullptr;
    short committed = ST4_OK;
    if (grouped) {
        if (kind == ST4I_WRITEBACK::RECORDS) {
            return ST4_OK;
        }
        committed = ST4I_CommitJobTransaction(session);
        if (ST4I_Committed(committed) && kind == ST4I_WRITEBACK::COMMIT) {
            session.transaction.reset();
        } else if (ST4I_Committed(committed) && session.openMode == ST4_OPEN_SHARED) {
            // After a checkpoint the next transaction runs: in a shared job
            // it takes the files' locks again. Locks it cannot take now do
            // not fail what committed: it begins at the next write instead.
            session.transactionToBegin = ST4I_BeginSharedJobTransaction(session) != ST4_OK;
        }
    }
    bool written = ST4I_Committed(committed);
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
        if (ctx != nullptr && session.project.aucSlotState[slot] == ST4I_SLOT_OPEN &&
            !(grouped && inJobTransaction(slot)) && !(trfCommitted && slot == ST4I_SLOT_TRFSET) &&
            KRF_FlushFile(ctx) != 0) {
            written = false;
        }
    }
    if (!ST4I_Committed(committed)) {
        return committed;
    }
    return written && ST4I_WriteBackGeometryFiles(session) == ST4_OK ? ST4_OK : ST4_ERR_CREATE;
}

short ST4I_AbortTrfTransaction()
{
    return onTrfStore([](ST4I_SESSION& session) { return ST4I_EndTrfTransaction(session, false); });
}

short ST4I_EndTrfTransaction(ST4I_SESSION& session, bool goOn)
{
    if (!session.trfTransaction) {
        return ST4_OK;
    }
    const short committed = commitTrfTransaction(session);
    // After a checkpoint the store's transaction goes on, a failed one's
    // too: what the store does next (its take-back of the unit included)
    // is one transaction again.
    session.trfTransaction = goOn;
    const short begun = beginTrfTransaction(session);
    return committed != ST4_OK ? committed : begun;
}

namespace {

// The files of the job's transaction close, whatever their closes answer
// (a broken group's: their next opens take back what it left).
void dropJobFiles(ST4I_SESSION& session)
{
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (inJobTransaction(slot)) {
            (void)ST4I_DropFileSlot(session, slot);
        }
    }
    (void)ST4I_CloseFeatureGeometryFile(session);
}

// A job opened shared is written by other processes too, each with a
// transaction of its own across the job's files (KRF_BeginGroupTransaction):
// every one of them holds every file of the job that is there, so that two
// of them always wait for each other, and the one that begins after a
// writer died, holding them all, takes back all of what it left. The files
// opened exclusively even so (the code list, the feature records with their
// geometry) join when they are open here, and before a commit file that a
// writer may have left (it holds the part of such a file too).
short openSharedJobFiles(ST4I_SESSION& session)
{
    const bool leftCommitFile = ST4I_FileExistsAsWritten(commitFilePath(session));
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        std::uint8_t& state = session.project.aucSlotState[slot];
        if (!inJobTransaction(slot) || state == ST4I_SLOT_OPEN ||
            (!leftCommitFile && (slot == ST4I_SLOT_FEATURES || slot == ST4I_SLOT_CODELIST)) ||
            !ST4I_FileExists(session.slotPath(slot))) {
            continue;
        }
        // Made by another opener since this session read the control file.
        if (state == ST4I_SLOT_ABSENT && ST4I_RecordedOnDisk(session, slot)) {
            state = ST4I_SLOT_PRESENT;
        }
        const short rc = state == ST4I_SLOT_PRESENT ? ST4I_OpenFileSlot(slot) : ST4_OK;
        if (rc != ST4_OK && rc != ST4_ERR_NOT_FOUND_DB) {
            return rc;
        }
    }
    return ST4_OK;
}

}  // namespace

short ST4I_BeginJobTransaction(short handle)
{
    // The work directory's transformation sets file is shared: its
    // transaction is its own, in the file alone. Without a job there is no
    // job transaction (its commit answers for the handle).
    if (handle == 0) {
        return onTrfStore([](ST4I_SESSION& session) {
            if (session.trfTransaction) {
                return ST4_OK;
            }
            session.trfTransaction = true;
            const short rc = beginTrfTransaction(session);
            session.trfTransaction = rc == ST4_OK;
            return rc;
        });
    }
    if (ST4I_CheckProjectHandle(handle) != ST4_OK) {
        return ST4_OK;
    }
    ST4I_SESSION& session = ST4I_Session();
    if (session.transaction) {
        return ST4I_ResumeJobTransaction(session);
    }
    // A job record that an earlier commit left staged takes its place
    // first: a transaction taken back drops the record staged with it. One
    // a checkpoint of this transaction leaves does so before the
    // transaction's next commit file is made.
    const short placed = ST4I_PlacePendingRecord(session);
    if (placed != ST4_OK) {
        return placed;
    }
    session.transaction = std::make_unique<KRF_Group>(commitFilePath(session).c_str());
    session.transactionToBegin = false;
    KRF_FinishBeforeCommitFile(session.transaction.get(), [&session] {
        const short pending = ST4I_PlacePendingRecord(session);
        if (pending == ST4_OK) {
            return 0;
        }
        session.recordNotPlacedReason = pending;
        return ST4I_RECORD_NOT_PLACED;
    });
    const bool shared = session.openMode == ST4_OPEN_SHARED;
    short rc = shared ? openSharedJobFiles(session) : ST4_OK;
    for (int slot = 0; rc == ST4_OK && slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (session.project.aucSlotState[slot] == ST4I_SLOT_OPEN) {
            rc = joinJobTransaction(session, slot);
        }
    }
    if (rc == ST4_OK) {
        rc = ST4I_JoinGeometryTransaction(session);
    }
    if (rc == ST4_OK && shared) {
        rc = ST4I_BeginSharedJobTransaction(session);
    }
    if (rc != ST4_OK) {
        // A member whose begun transaction would not end again holds its
        // lock until its close (the group is broken then): the files close,
        // nothing of them changed, and other openers find them free.
        if (KRF_GroupBroken(session.transaction.get())) {
            dropJobFiles(session);
        }
        session.transaction.reset();
    }
    return rc;
}

short ST4I_BeginSharedJobTransaction(ST4I_SESSION& session)
{
    return groupResult(KRF_BeginGroupTransaction(session.transaction.get()));
}

short ST4I_ResumeJobTransaction(ST4I_SESSION& session)
{
    if (!session.transaction || !session.transactionToBegin) {
        return ST4_OK;
    }
    const short rc = ST4I_BeginSharedJobTransaction(session);
    session.transactionToBegin = rc != ST4_OK;
    return rc;
}

short ST4I_EndJobTransaction(ST4I_SESSION& session)
{
    if (!session.transaction) {
        return ST4_OK;
    }
    // A commit that fails keeps the files grouped: their journals still name
    // the transaction, and the next commit (or close) tries again; one that
    // can never commit is taken back.
    const short committed = ST4I_CommitJobTransaction(session);
    if (!ST4I_Committed(committed)) {
        return committed;
    }
    session.transaction.reset();
    return ST4_OK;
}

bool ST4I_Committed(short commitResult)
{
    return commitResult == ST4_OK || commitResult == ST4I_COMMITTED_RECORD_PENDING;
}

short ST4I_CommitJobTransaction(ST4I_SESSION& session)
{
    // The job's record goes with the transaction's records: staged before
    // the commit point (the commit file, made for it), in place after it.
    // One an earlier commit left pending takes its place first: the staged
    // file is this commit's to write, and a take-back would drop it.
    if (ST4I_PlacePendingRecord(session) != ST4_OK) {
        return ST4_ERR_CREATE;
    }
    short rc = ST4I_SettleGeometryTransaction(session);
    const bool ownRecord = session.controlStaged;
    if (rc == ST4_OK && ownRecord) {
        rc = KRF_MakeGroupCommitFile(session.transaction.get()) == 0 ? ST4I_StageControlFile(session)
                                                                     : ST4_ERR_CREATE;
    }
    if (rc == ST4_OK && KRF_CommitGroup(session.transaction.get()) != 0) {
        rc = ST4_ERR_CREATE;
    }
    if (rc == ST4_OK && ownRecord) {
        session.controlStaged = false;
        if (ST4I_PlaceStagedControlFile(session) != ST4_OK) {
            // Committed: the staged record is the job's, in the session now
            // and put in place by the next commit, close or open.
            return ST4I_COMMITTED_RECORD_PENDING;
        }
    }
    // A shared job's commit that failed took its transaction back in the
    // files already (KRF_CommitGroup); what the session holds of it goes as
    // after a broken one.
    if (rc == ST4_OK ||
        (!KRF_GroupBroken(session.transaction.get()) && session.openMode != ST4_OPEN_SHARED)) {
        return rc;
    }
    // Its files close, what they held in memory going with them (their
    // closes fail: the group takes no more writes), and their next opens
    // take the transaction back.
    dropJobFiles(session);
    session.transaction.reset();
    // The take-back and the trees' refill work on the current session.
    ST4I_SESSION* const saved = ST4I_Lib().current;
    ST4I_Lib().current = &session;
    ST4I_TakeBackJobTransaction();
    // Changes of the transaction went into the loaded trees too: stored as
    // they are, the trees would name records that are gone.
    ST4I_RefillQuadTreesTakenBack();
    ST4I_Lib().current = saved;
    return rc;
}

void ST4I_TakeBackJobTransaction()
{
    ST4I_SESSION& session = ST4I_Session();
    const std::string commitFile = commitFilePath(session);
    if (!ST4I_FileExistsAsWritten(commitFile)) {
        // A job record staged for a transaction that committed takes its place.
        (void)ST4I_PlaceStagedControlFile(session);  // one that cannot is placed at the next open
        return;
    }
    if (KRF_CommitFileInUse(commitFile.c_str())) {
        return;  // a live transaction's, of another opener of the job: nothing to take back
    }
    // Each file's open rolls back what its journal holds of the
    // transaction; the commit file goes once every file is back. A file
    // that does not open, or opens for reading only (its journal then stays
    // on the disk, taken back in memory only), keeps it, for a later open to
    // roll it back.
    bool takenBack = true;
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (!inJobTransaction(slot) || !ST4I_FileExists(session.slotPath(slot))) {
            continue;
        }
        // A file the control file does not record took no part: none of
        // its operations returned (see ST4I_CreateFileSlot).
        const short rc = ST4I_OpenFileSlot(slot);
        takenBack = takenBack && (rc == ST4_ERR_NOT_FOUND_DB ||
                                  (rc == ST4_OK && session.slotReadOnly[std::size_t(slot)] == 0));
    }
    // The feature records' open opened their geometry file, which took its
    // part back with them.
    takenBack = takenBack && !ST4I_FeatureGeometryReadOnly(session);
    // The job record staged for the transaction goes with it, before the
    // commit file that says it did not commit. A staged record beside the
    // commit file is the transaction's own: one that committed is placed
    // before a commit file is made again (ST4I_PlacePendingRecord).
    if (takenBack && ST4I_DropStagedControlFile(session) == ST4_OK) {
        // One left (or made since by a live transaction) is taken up again at the next open.
        (void)KRF_RemoveAbandonedCommitFile(commitFile.c_str());
    }
}

short ST4_GetSecurityLevel(short handle, ST4_SECLEVEL& level)
{
    if (ST4I_CheckProjectHandle(handle) != ST4_OK) {
        level = ST4_SECLEVEL_HIGH;
        return ST4_ERR_NOT_OPEN;
    }
    const int engineLevel = ST4I_Session().securityLevel;
    level = engineLevel == 3 ? ST4_SECLEVEL_HIGH : engineLevel == 1 ? ST4_SECLEVEL_MEDIUM : ST4_SECLEVEL_LOW;
    return ST4_OK;
}

short ST4I_ReadReleaseFromFile(ST4_DBTYPE kind, const std::string& path, _ST4_RELEASE& release)
{
    release = _ST4_RELEASE();
    FILE* f = std::fopen(ST4I_HostPath(path).c_str(), "rb");
    if (f == nullptr) {
        return ST4_ERR_NO_DATA;
    }
    // Control files keep the release at byte 4; record files keep it at
    // the start of their custom header block (byte 92 of the engine header).
    std::uint8_t buffer[496] = {};
    const std::size_t want = kind == ST4_DBTYPE_CONTROLFILE ? 12 : sizeof buffer;
    const bool ok = std::fread(buffer, 1, want, f) == want;
    std::fclose(f);
    if (!ok) {
        return ST4_ERR_NO_DATA;
    }
    if (kind == ST4_DBTYPE_CONTROLFILE) {
        std::memcpy(&release, buffer + 4, 4);
    } else if (kind == ST4_DBTYPE_CODELIST || kind == ST4_DBTYPE_CODELISTFILE) {
        std::memcpy(&release, buffer + 92, 4);
    } else {
        std::memcpy(&release, buffer + 92, sizeof release);
        release.szReleaseDate[sizeof release.szReleaseDate - 1] = 0;
    }
    return ST4_OK;
}

short ST4I_ReadRelease(ST4_DBTYPE kind, const char* name, _ST4_RELEASE& release)
{
    release = _ST4_RELEASE();
    ST4I_TASKCONTEXT* context = nullptr;
    short rc = ST4I_GetTaskContext(context);
    if (rc != ST4_OK) {
        return rc;
    }
    const std::string directory = ST4I_WithSeparator(context->workDir);
    switch (kind) {
    case ST4_DBTYPE_CONTROLFILE:
        return ST4I_ReadReleaseFromFile(kind, directory + name + ".XCF", release);
    case ST4_DBTYPE_CODELIST:
        return ST4I_ReadReleaseFromFile(kind, directory + name + "." + ST4I_SlotExtension(ST4I_SLOT_CODELIST), release);
    case ST4_DBTYPE_CODELISTFILE:
        return ST4I_ReadReleaseFromFile(kind, directory + name, release);
    case ST4_DBTYPE_GLOBALTRFSET:
        return ST4I_ReadReleaseFromFile(kind, directory + "TRFSET.DAT", release);
    case ST4_DBTYPE_PROJECT:
    case ST4_DBTYPE_TRFSET:
        for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
            if ((kind == ST4_DBTYPE_PROJECT) != ST4I_ProjectFileSlot(slot) ||
                (kind == ST4_DBTYPE_TRFSET && slot != ST4I_SLOT_COORDSYS)) {
                continue;
            }
            if (ST4I_ReadReleaseFromFile(kind, directory + name + "." + ST4I_SlotExtension(slot), release) == ST4_OK) {
                return ST4_OK;
            }
        }
        return ST4_ERR_NO_DATA;
    }
    return ST4_ERR_PARAMETER;
}

short ST4I_CheckRelease(ST4_DBTYPE kind, const char* name, std::uint16_t& formatMismatch,
                        std::uint16_t& meaningMismatch)
{
    formatMismatch = 0;
    meaningMismatch = 0;
    _ST4_RELEASE found;
    if (ST4I_ReadRelease(kind, name, found) != ST4_OK) {
        return ST4_OK;
    }
    const _ST4_RELEASE* own = ST4I_Release(kind);
    if (own == nullptr) {
        return ST4_OK;
    }
    short rc = ST4_OK;
    if (found.ucMeaningVersion != own->ucMeaningVersion || found.ucMeaningRevision != own->ucMeaningRevision) {
        meaningMismatch = 1;
        rc = ST4_ERR_MEANING;
    }
    if (found.ucFormatVersion != own->ucFormatVersion) {
        formatMismatch = 1;
        rc = ST4_ERR_FORMAT;
    }
    return rc;
}

[[gnu::hot]] short ST4I_EnsureTypeRelease(ST4_RECTYPE type)
{
    ST4I_SESSION& session = ST4I_Session();
    if (type < 0 || type >= ST4I_RECTYPE_COUNT) {
        return ST4_ERR_PARAMETER;
    }
    // Without a project there is no release table to keep: the work
    // directory's transformation-set file is read and written all the same
    // (its own release is checked when it is opened).
    if (session.releaseEnsured[std::size_t(type)] != 0 || session.isOpen == 0) {
        return ST4_OK;
    }
    short rc = ST4I_OpenFileSlot(ST4I_SLOT_RELEASES);
    if (rc != ST4_OK) {
        rc = ST4I_CreateFileSlot(ST4I_SLOT_RELEASES);
    }
    if (rc != ST4_OK) {
        return rc;
    }
    KRF_Context* ctx = session.slotContext[ST4I_SLOT_RELEASES].get();
    ST4I_BindImages(session.images);
    const std::int32_t key = type;
    const int found = KRF_FindKey(ctx, 1, &key, 5, 1);
    // A search that failed is a failed read, not a type without its entry:
    // no second entry is written behind it.
    if (const short refused = ST4I_WalkResult(found); refused != ST4_OK) {
        return refused;
    }
    if (found == 0 && ctx->currentRecord > 0) {
        const short read =
            ST4I_WalkResult(KRF_ReadCurrent(ctx, ST4I_FieldList(ST4I_RELEASEENTRY::c_recordType)), ST4_ERR_NO_DATA);
        if (read != ST4_OK) {
            return read;
        }
        session.releaseFlags[std::size_t(type)] &= std::uint8_t(~0x03);
        session.releaseEnsured[std::size_t(type)] = 1;
        return ST4_OK;
    }
    const short resumed = ST4I_ResumeJobTransaction(session);
    return resumed != ST4_OK ? resumed : addReleaseEntry(ctx, session, type);
}
