// Creating, opening, closing and removing projects, and the transformation-
// set file of a work directory (handle 0).
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "os/NamedMutex.h"
#include "os/ReplaceFile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Holds one of the named mutexes that order creation and opening between
// processes, waited for without limit.
class ProjectMutex {
public:
    explicit ProjectMutex(const char* name)
    {
        if (m_mutex.open(name) == 0) {
            const OS::NamedMutexC::Result r = m_mutex.lock(-1);
            m_held = r == OS::NamedMutexC::Result::Acquired || r == OS::NamedMutexC::Result::OwnerDied;
        }
    }
    ~ProjectMutex() { release(); }
    void release()
    {
        if (m_held) {
            m_mutex.unlock();
            m_held = false;
        }
        m_mutex.close();
    }
    bool held() const { return m_held; }

private:
    OS::NamedMutexC m_mutex;
    bool m_held = false;
};

bool directoryExists(const char* path)
{
    struct stat st {};
    return ::stat(ST4I_HostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void makeCurrent(ST4I_SESSION& session)
{
    ST4I_Lib().current = &session;
    ST4I_BindSession(session);
}

// A session for a project of the work directory: an idle session of that
// directory is reused, else a new one is made.
short prepareSession(ST4I_TASKCONTEXT& context)
{
    ST4I_SESSION* chosen = nullptr;
    for (ST4I_SESSION* s = context.sessions; s != nullptr && chosen == nullptr; s = s->next) {
        if (s->isOpen == 0 && std::strcmp(s->directory, context.workDir) == 0) {
            chosen = s;
        }
    }
    if (chosen != nullptr) {
        // Opened shared: each change was on disk when it returned, the close
        // has nothing of its own to lose, and the session is made anew next:
        // the file goes whatever its close answers.
        (void)ST4I_DropFileSlot(*chosen, ST4I_SLOT_TRFSET);
        ST4I_SESSION* const next = chosen->next;
        ST4I_InitSession(*chosen, context);
        chosen->next = next;
    } else {
        const short rc = ST4I_NewSession(&context, chosen);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    makeCurrent(*chosen);
    return ST4_OK;
}

std::int16_t nextFreeHandle(const ST4I_TASKCONTEXT& context)
{
    for (std::int16_t handle = 1;; ++handle) {
        bool taken = false;
        for (const ST4I_SESSION* s = context.sessions; s != nullptr; s = s->next) {
            taken = taken || s->handle == handle;
        }
        if (!taken) {
            return handle;
        }
    }
}

// Closes every open file of the session but the transformation-set file
// (the quad trees stored first); writes the control file's tail when it lacks the session's
// (ST4I_SESSION::tailChanged). 3349 when a file did not close, the transaction did not commit,
// the record did not take its place or the tail could not be written (every file is closed all
// the same; the tail stays to write, so the next close writes it again). A write-protected
// control file that lacks no more than the stamp of the last change answers 3363 instead: no
// close that follows could write it. A transaction that could never commit and was taken back
// answers 3370 (never 3349: the files are closed), and says on standard error why it did not
// commit.
short closeProjectFiles(ST4I_SESSION& session, bool releaseGeometry)
{
    // The job's transaction commits before the spatial index is stored
    // (the files that open again later join it anew). One that does not
    // commit keeps every file open in it, for a close that follows to try
    // again: closed one by one, each would commit on its own. One that can
    // never commit is taken back, and the close goes on.
    const short commit = session.transaction ? ST4I_CommitJobTransaction(session) : ST4_OK;
    const bool committed = ST4I_Committed(commit);
    if (!committed && session.transaction) {
        return ST4_ERR_CLOSE;
    }
    if (!committed) {
        std::fprintf(stderr, "jobstore: the transaction of job %s could not be committed (%d) and was taken back\n",
                     session.project.szFileName, int(commit));
    }
    // A committed job record still staged takes its place now, or at the
    // next open (with the tail it was staged with: the close writes none
    // that it would undo); the close tells it is not there yet.
    const bool recordPlaced = ST4I_PlacePendingRecord(session) == ST4_OK;
    short rc = ST4I_CloseGeometryFiles(session, releaseGeometry);
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (slot == ST4I_SLOT_TRFSET || session.project.aucSlotState[slot] != ST4I_SLOT_OPEN) {
            continue;
        }
        if (ST4I_CloseFileSlot(session, slot) != ST4_OK) {
            rc = ST4_ERR_CLOSE;
        }
    }
    if (recordPlaced && session.tailChanged) {
        const short tail = ST4I_UpdateControlFileTail(session.project);
        if (tail != ST4_OK && rc == ST4_OK) {
            rc = tail == ST4_ERR_ACCESS_DENIED && ST4I_TailLacksOnlyTheStamp(session.project) ? tail
                                                                                               : ST4_ERR_CLOSE;
        }
    }
    if (!committed) {
        return ST4_ERR_TAKEN_BACK;
    }
    return recordPlaced ? rc : ST4_ERR_CLOSE;
}

// After a close: a session that holds nothing any more is let go, and the
// task's first session (or static session 0) becomes current.
void dropIdleSession(ST4I_TASKCONTEXT& context)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    ST4I_SESSION* session = lib.current;
    bool tasks = false;
    for (ST4I_SESSION* s = context.sessions; s != nullptr; s = s->next) {
        tasks = tasks || s == session;
    }
    if (tasks && session->isOpen == 0 && session->project.aucSlotState[ST4I_SLOT_TRFSET] != ST4I_SLOT_OPEN) {
        ST4I_FreeSession(context, session);
    }
    makeCurrent(context.sessions != nullptr ? *context.sessions : lib.statics[0]);
}

// Marks the slots whose files are gone as absent in the control file of a
// project whose removal stopped part-way, so that the listed project stays
// consistent with its files.
void markRemovedSlots(const std::string& directory, const ST4_PROJECT& node)
{
    const std::string path = ST4I_HostPath(ST4I_ControlFilePath(directory, node.szFileName));
    ST4_PROJECT stored;
    if (ST4I_ReadControlFile(path, stored) != ST4_OK) {
        return;
    }
    for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
        if (!ST4I_FileExists(directory + node.szFileName + "." + ST4I_SlotExtension(slot))) {
            stored.aucSlotState[slot] = ST4I_SLOT_ABSENT;
        }
    }
    // The removal's answer tells it stopped. A mark that cannot be written
    // leaves gone files stored as present: the job, still listed, finds no
    // record of theirs and makes none of them anew (3328), as for any file
    // gone missing, and a removal that follows takes what is left.
    (void)ST4I_WriteControlFile(path, stored);
}

}  // namespace

short ST4_Create(ST4_PROJECT& project)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (!lib.initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    ST4I_SESSION* session = nullptr;
    short rc = ST4I_GetCurrentSession(session);
    if (rc == ST4_OK) {
        rc = ST4I_ValidateProject(project);
    }
    if (rc != ST4_OK) {
        return rc;
    }
    makeCurrent(*session);
    const ST4_PROJECT saved = session->project;
    ProjectMutex mutex("ST4_MUTEXObjCreatePrj");
    if (!mutex.held()) {
        return ST4_ERR_MEMORY;
    }
    ST4I_PROJECTLIST* list = nullptr;
    rc = ST4I_ReadProjectList(list);
    int found = -1;
    if (rc == ST4_OK && project.szFileName[0] != 0 && ST4I_FindProjectInList(project, found) == ST4_OK) {
        ST4I_CopyCallerPart(project, list->nodes[std::size_t(found)]);
        rc = ST4_ERR_EXISTS;
    }
    if (rc == ST4_OK) {
        if (project.szFileName[0] != 0) {
            // Checked ignoring case: the name the control file is written
            // under below is free in every case (so is one found next).
            if (ST4I_FileExists(ST4I_ControlFilePath(session->directory, project.szFileName))) {
                rc = ST4_ERR_EXISTS;
            }
        } else {
            rc = ST4_GetNextDBName(project);
        }
    }
    if (rc == ST4_OK) {
        project.usProjectNum = 0;
        ST4I_CopyCallerPart(session->project, project);
        session->project.dLastUpdate = ST4I_CurrentMjd();
        // The geometry calls find the feature geometry file's state from the file.
        for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
            session->project.aucSlotState[slot] = ST4I_SLOT_ABSENT;
        }
        std::memset(session->project.alQuadTreeDescId, 0, sizeof session->project.alQuadTreeDescId);
        rc = ST4I_WriteControlFile(ST4I_ControlFilePath(ST4I_HostPath(session->directory), project.szFileName),
                                   session->project);
    }
    if (rc == ST4_OK) {
        ST4I_TASKCONTEXT& context = *lib.currentContext;
        ST4I_PROJECTLIST& entry = context.currentProjectList();
        if (list != &entry || entry.directory != context.workDir) {
            // The work directory's list is current after the lookup above.
            entry.directory = context.workDir;
        }
        entry.nodes.push_back(session->project);
        rc = ST4I_NumberProjects(context);
        project.usProjectNum = entry.nodes.back().usProjectNum;
        ST4I_SortProjectList(entry.nodes);
        lib.lastBuiltList = context.currentList;
        if (rc != ST4_OK) {
            // The project is created, its number is not stored: the list is
            // built (and numbered) again by the next call.
            ST4I_FreeProjectList(context, context.currentList);
        }
    }
    session->project = saved;
    return rc;
}

namespace {

// The coordinate-system record `number` of a transformation set becomes the
// session's current record of its type; one that is not found leaves that
// record's number at 0.
template <typename Record>
void preloadReference(short handle, std::uint32_t number, std::uint32_t Record::*key, ST4_KEYTYPE keyType,
                      ST4_RECTYPE type)
{
    Record record{};
    record.*key = number;
    ST4_ITERATORSTATE state{};
    if (number != 0 && ST4_Find(handle, record, state, keyType, ST4_COMP_EQUAL, 0) == ST4_OK) {
        ST4I_CopyIntoImage(type, &record);
        return;
    }
    Record none{};
    ST4I_CopyIntoImage(type, &none);
}

// The project's first transformation set and the ellipsoid, map projection,
// geoid and TESSEL model it refers to become the session's current records.
// A project without a coordinate-system file has none: nothing is read, so
// opening it creates no file.
void preloadCoordinateSystem(short handle)
{
    if (ST4I_Session().project.aucSlotState[ST4I_SLOT_COORDSYS] == ST4I_SLOT_ABSENT) {
        return;
    }
    ST4_TRFSET set{};
    ST4_ITERATORSTATE state{};
    if (ST4_Read(handle, set, state, ST4_SEQ_FIRST, 0) != ST4_OK) {
        return;
    }
    preloadReference(handle, set.ulRef1, &ST4_REFELLIPS::ulEllipsNum, ST4_KEY_ELLIPSOID_NUMBER,
                     ST4_REFELLIPS::c_recordType);
    preloadReference(handle, set.ulRef2, &ST4_MAPPRJ::ulPrjNum, ST4_KEY_MAPPRJ_NUMBER, ST4_MAPPRJ::c_recordType);
    preloadReference(handle, set.ulRef6, &ST4_GEOIDMODEL::ulGeoidNum, ST4_KEY_GEOID_NUMBER,
                     ST4_GEOIDMODEL::c_recordType);
    preloadReference(handle, set.ulRef7, &ST4_TESSEL::ulTesselNum, ST4_KEY_TESSEL_NUMBER, ST4_TESSEL::c_recordType);
}

}  // namespace

short ST4_Open(ST4_PROJECT& project, short& handle, ST4_OPENMODE mode)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (!lib.initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    ST4I_TASKCONTEXT* context = nullptr;
    short rc = ST4I_GetTaskContext(context);
    if (rc != ST4_OK) {
        return rc;
    }
    ProjectMutex mutex("ST4_MUTEXObjOpenPrj");
    if (!mutex.held()) {
        return ST4_ERR_MEMORY;
    }
    rc = prepareSession(*context);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_SESSION& session = ST4I_Session();
    // The project as its list knows it: the shared table is checked and
    // written with the listed names, whatever part of them the caller gave.
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    rc = ST4I_ReadProjectList(list);
    if (rc == ST4_OK && ST4I_FindProjectInList(project, node) != ST4_OK) {
        rc = ST4_ERR_NOT_FOUND_DB;
    }
    // A wrong mode is the answer whatever the look-up gave, and the open
    // table is not looked at for it.
    if (mode != ST4_OPEN_SHARED && mode != ST4_OPEN_EXCLUSIVE) {
        return ST4_ERR_INVALID_DATA;
    }
    if (rc != ST4_OK) {
        return rc;
    }
    const std::uint8_t trfSetState = session.project.aucSlotState[ST4I_SLOT_TRFSET];
    session.project = list->nodes[std::size_t(node)];
    session.project.aucSlotState[ST4I_SLOT_TRFSET] = trfSetState;
    rc = ST4I_FindOpenProject(session.directory, session.project.szName, session.project.szFileName);
    if (rc != ST4_OK) {
        return rc;
    }
    rc = ST4I_RegisterOpenProject(session.directory, session.project.szName, session.project.szFileName);
    mutex.release();
    if (rc != ST4_OK) {
        return rc;
    }
    std::uint16_t formatMismatch = 0;
    std::uint16_t meaningMismatch = 0;
    rc = ST4I_CheckRelease(ST4_DBTYPE_CONTROLFILE, session.project.szFileName, formatMismatch, meaningMismatch);
    if (rc != ST4_OK) {
        ST4I_UnregisterOpenProject(session.directory, session.project.szName, session.project.szFileName);
        project.usFormatMismatch = formatMismatch;
        project.usMeaningMismatch = meaningMismatch;
        return rc;
    }
    session.handle = nextFreeHandle(*context);
    session.isOpen = 1;
    session.openMode = mode;
    std::snprintf(session.namePrefix, sizeof session.namePrefix, "%s.", session.project.szFileName);
    // A file the control file stores as open was left so by a writer that
    // died: the close stores it as closed, whatever else changed.
    session.tailChanged = false;
    for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
        if (slot != ST4I_SLOT_TRFSET && session.project.aucSlotState[slot] == ST4I_SLOT_OPEN) {
            session.project.aucSlotState[slot] = ST4I_SLOT_PRESENT;
            session.tailChanged = true;
        }
    }
    handle = session.handle;
    preloadCoordinateSystem(handle);
    // Temporaries that writers which died left beside the job's files (one
    // killed just before its move, or any of a file system that names them
    // while they are written, or of an older run) go; a live writer's stay.
    // A transaction a writer that died left unfinished is taken back in
    // every file; then a spatial index left behind its records is rebuilt
    // before anything searches it.
    (void)OS::sweepStaleReplacements(ST4I_HostPath(session.directory).c_str());
    ST4I_TakeBackJobTransaction();
    rc = ST4I_RepairQuadTrees();
    if (rc != ST4_OK) {
        (void)ST4_Close(handle);  // the repair's failure is the answer
        handle = 0;
        return rc;
    }
    return ST4_OK;
}

short ST4_Close(short handle)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (!lib.initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    ST4I_TASKCONTEXT* context = nullptr;
    if (ST4I_GetTaskContext(context) != ST4_OK) {
        return ST4_ERR_NOT_OPEN;
    }
    short rc = ST4_SetSecurityLevel(handle, ST4_SECLEVEL_HIGH);
    if (handle == 0) {
        if (rc == ST4_ERR_NOT_FOUND_DB) {
            rc = ST4_OK;
        }
        for (ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
            if (std::strcmp(s->directory, context->workDir) != 0 ||
                s->project.aucSlotState[ST4I_SLOT_TRFSET] != ST4I_SLOT_OPEN) {
                continue;
            }
            if (KRF_CloseFile(s->slotContext[ST4I_SLOT_TRFSET].get()) != 0) {
                rc = ST4_ERR_CLOSE;
            }
            s->project.aucSlotState[ST4I_SLOT_TRFSET] =
                directoryExists(s->directory) ? ST4I_SLOT_PRESENT : ST4I_SLOT_UNKNOWN;
        }
    } else {
        if (ST4I_CheckProjectHandle(handle) != ST4_OK) {
            return ST4_ERR_NOT_OPEN;
        }
        ST4I_SESSION& session = ST4I_Session();
        const bool present = directoryExists(session.directory);
        // A flush that failed on the way to the highest level is the only
        // word that changes may not be on the disk: answered like a failed
        // close, the project stays open, and a close that follows tries again.
        // Not so in a job transaction that can no longer commit: its files
        // refuse every write, so no close would get past the flush, and the
        // changes that did not flush are the transaction's, which the close
        // takes back.
        const bool transactionLost = session.transaction && KRF_GroupBroken(session.transaction.get());
        if (present && rc != ST4_OK && !transactionLost) {
            return rc;
        }
        const short closed = present ? closeProjectFiles(session, true) : ST4_OK;
        // Of the files' close, 3349 alone keeps the job open. A transaction
        // that could never commit was taken back and every file closed: the
        // close is done, and its answer (3370) tells that the changes are gone.
        // So it is when every file closed and only a tail that changes no
        // more than the control file's stamp could not be written to
        // write-protected media (3363): kept open for that stamp, the job
        // could be opened by no one else nor removed, however often the
        // close was tried.
        if (closed == ST4_ERR_CLOSE) {
            return ST4_ERR_CLOSE;
        }
        session.isOpen = 0;
        session.handle = 0;
        session.transaction.reset();
        ST4I_UnregisterOpenProject(session.directory, session.project.szName, session.project.szFileName);
        rc = closed;
    }
    dropIdleSession(*context);
    return rc;
}

short ST4_CloseAllPrjFiles(short handle)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (!lib.initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    if (ST4I_CheckProjectHandle(handle) != ST4_OK) {
        return ST4_ERR_NOT_OPEN;
    }
    ST4I_SESSION& session = ST4I_Session();
    const std::uint16_t level = session.securityLevel;
    // The close writes what is left; a flush that failed before it is
    // reported all the same.
    const short flushed = ST4_SetSecurityLevel(handle, ST4_SECLEVEL_HIGH);
    const short rc = closeProjectFiles(session, false);
    session.securityLevel = level;
    return rc != ST4_OK ? rc : flushed;
}

short ST4I_AttachedFileNames(short handle, std::vector<std::string>& names)
{
    ST4_ATTACHMENT attachment{};
    ST4_ITERATORSTATE state{};
    short rc = ST4_Read(handle, attachment, state, ST4_SEQ_FIRST, 0);
    for (; rc == ST4_OK; rc = ST4_Read(handle, attachment, state, ST4_SEQ_NEXT, 0)) {
        (void)ST4_FreeBlobMemory(handle, attachment);  // one without a variable part answers 3334
        const std::string name = attachment.szFileName;
        if (attachment.ucKind == 1 && !name.empty() && name != "." && name != ".." &&
            name.find_first_of("/\\") == std::string::npos) {
            names.push_back(name);
        }
    }
    return rc == ST4_ERR_NO_DATA ? ST4_OK : rc;
}

short ST4I_ProjectAttachedFileNames(const ST4_PROJECT& project, std::vector<std::string>& names)
{
    ST4_PROJECT opened = project;
    short handle = 0;
    const short rc = ST4_Open(opened, handle, ST4_OPEN_EXCLUSIVE);
    if (rc != ST4_OK) {
        return rc;
    }
    const short read = ST4I_AttachedFileNames(handle, names);
    const short closed = ST4_Close(handle);
    return read != ST4_OK ? read : closed;
}

short ST4_Remove(ST4_PROJECT& project, std::uint16_t flag)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (!lib.initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    ST4I_PROJECTLIST* list = nullptr;
    short rc = ST4I_ReadProjectList(list);
    int node = -1;
    if (rc == ST4_OK && ST4I_FindProjectInList(project, node) != ST4_OK) {
        rc = ST4_ERR_NOT_FOUND_DB;
    }
    if (rc != ST4_OK) {
        return rc;
    }
    const ST4_PROJECT found = list->nodes[std::size_t(node)];
    // Open anywhere (checked with the listed names): refused.
    rc = ST4I_FindOpenProject(list->directory.c_str(), found.szName, found.szFileName);
    if (rc != ST4_OK) {
        return rc;
    }
    if (flag == 1 && found.aucSlotState[ST4I_SLOT_ATTACHMENTS] >= ST4I_SLOT_PRESENT) {
        // The attached files go first; reading them opens the project for a
        // moment, which may build the list again.
        std::vector<std::string> attached;
        rc = ST4I_ProjectAttachedFileNames(found, attached);
        for (std::size_t i = 0; rc == ST4_OK && i < attached.size(); ++i) {
            const std::string path = list->directory + attached[i];
            if (ST4I_FileExists(path) && ST4I_RemoveFile(path) != 0) {
                rc = ST4_ERR_INVALID_DATA;
            }
        }
        if (rc != ST4_OK) {
            return rc;
        }
        if (ST4I_ReadProjectList(list) != ST4_OK || ST4I_FindProjectInList(project, node) != ST4_OK) {
            return ST4_ERR_NOT_FOUND_DB;
        }
    }
    ST4I_CopyCallerPart(project, found);
    // The record files go first and the control file last: a removal that
    // stops part-way leaves the project listed, its gone files marked absent.
    const std::string directory = list->directory;
    const std::string controlName = std::string(found.szFileName) + ".XCF";
    (void)ST4I_CloseGeometryFiles(*lib.current, true);  // their files go next
    std::vector<std::string> files = ST4I_FindFiles(directory, std::string(found.szFileName) + ".*");
    std::sort(files.begin(), files.end());
    std::stable_partition(files.begin(), files.end(),
                          [&](const std::string& f) { return strcasecmp(f.c_str(), controlName.c_str()) != 0; });
    for (const std::string& file : files) {
        if (ST4I_RemoveFile(directory + file) != 0) {
            markRemovedSlots(directory, found);
            return ST4_ERR_INVALID_DATA;
        }
    }
    ST4I_TASKCONTEXT& context = *lib.currentContext;
    list->nodes.erase(list->nodes.begin() + node);
    if (&context.currentProjectList() == list && context.listCursor > node) {
        --context.listCursor;
    }
    if (&context.currentProjectList() == list && context.listCursor >= int(list->nodes.size())) {
        context.listCursor = -1;
    }
    return ST4_OK;
}

short ST4_Create(short handle)
{
    if (handle != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    ST4I_SESSION* session = nullptr;
    const short rc = ST4I_GetCurrentSession(session);
    if (rc != ST4_OK) {
        return rc;
    }
    makeCurrent(*session);
    if (ST4I_FileExists(std::string(session->directory) + "TRFSET.DAT")) {
        return ST4_ERR_EXISTS;
    }
    return ST4I_CreateFileSlot(ST4I_SLOT_TRFSET);
}

short ST4_Remove(short handle)
{
    if (handle != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    (void)ST4_Close(0);  // it may not be open; the removal is the answer
    ST4I_SESSION* session = nullptr;
    const short rc = ST4I_GetCurrentSession(session);
    if (rc != ST4_OK) {
        return rc;
    }
    return ST4I_RemoveFile(std::string(session->directory) + "TRFSET.DAT") == 0 ? ST4_OK : ST4_ERR_NOT_FOUND_DB;
}
