// The frame of the record layer: attaching to the shared table, task
// contexts, sessions and the project-handle check.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "GMP_SpatialReference.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The default work directory of a new task: the DATA folder of the drive
// the program runs on, here of its current directory.
constexpr const char* kDefaultWorkDir = "DATA/";

// Every thread of the process is the same task (see ST4I_Frame.h); 0
// belongs to the head context and is never given out.
constexpr std::uint32_t kProcessTask = 1;

void saveEngineState(ST4I_ENGINESTATE& state)
{
    KRF_GetEngineState(&state.bufferSetting, &state.poolReady, &state.poolHead, &state.scanCursor,
                       &state.scanPredecessor);
}

void installEngineState(const ST4I_ENGINESTATE& state)
{
    KRF_SetEngineState(state.bufferSetting, state.poolReady, state.poolHead, state.scanCursor, state.scanPredecessor);
}

void setWorkDirDefault(ST4I_TASKCONTEXT& context)
{
    std::snprintf(context.workDir, sizeof context.workDir, "%s", kDefaultWorkDir);
}

bool sessionIdle(const ST4I_SESSION& session)
{
    return session.isOpen == 0 && session.project.aucSlotState[ST4I_SLOT_TRFSET] != ST4I_SLOT_OPEN;
}

}  // namespace

ST4I_SESSION::ST4I_SESSION()
{
    for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
        if (ST4I_IndexDefs(slot) != nullptr) {
            slotContext[std::size_t(slot)] = std::make_unique<KRF_Context>();
        }
    }
}

std::string ST4I_SlotExtension(int slot)
{
    char extension[16];
    std::snprintf(extension, sizeof extension, "X%02d", slot);
    return extension;
}

std::string ST4I_SESSION::slotPath(int slot) const
{
    return std::string(directory) + namePrefix + ST4I_SlotExtension(slot);
}

ST4I_LIBRARY::ST4I_LIBRARY()
{
    // Loading the library: the shared table (zeroed by the first process),
    // its mutex, then the initialisation.
    bool fresh = false;
    if (table.open("DBM_FMObjPMTable", ST4I_TABLE_SIZE, fresh) != 0 ||
        tableOwners.open("DBM_FMObjPMOwners", ST4I_TABLE_OWNERS_SIZE, fresh) != 0 ||
        tableMutex.open("DBM_MUTEXObjPMTable") != 0) {
        std::fprintf(stderr, "jobstore: the shared open-project table is not available\n");
        return;
    }
    attached = true;
}

ST4I_LIBRARY::~ST4I_LIBRARY()
{
    if (initialised) {
        (void)ST4_UnregisterTask();  // the process ends: nobody hears the answer
    }
}

std::atomic<ST4I_LIBRARY*> g_ST4I_LoadedLibrary{nullptr};

ST4I_LIBRARY& ST4I_LoadLib()
{
    static ST4I_LIBRARY library;
    static std::mutex loading;
    thread_local bool loadingHere = false;
    // The initialisation calls back into the layer on this thread; those
    // calls see the library as it is while it loads.
    if (g_ST4I_LoadedLibrary.load(std::memory_order_acquire) == nullptr && !loadingHere) {
        std::lock_guard<std::mutex> guard(loading);
        if (g_ST4I_LoadedLibrary.load(std::memory_order_relaxed) == nullptr) {
            loadingHere = true;
            if (library.attached) {
                library.initialised = false;
                // A start that fails leaves the library uninitialised: every
                // call then answers so.
                (void)ST4_Init(ST4_INIT_DEFAULT);
            }
            loadingHere = false;
            g_ST4I_LoadedLibrary.store(&library, std::memory_order_release);
        }
    }
    return library;
}

void ST4I_ResetStatics()
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (lib.initialised) {
        return;
    }
    for (std::size_t i = 0; i < lib.statics.size(); ++i) {
        lib.statics[i] = ST4I_SESSION();
        lib.statics[i].staticCell = int(i);
        lib.staticInUse[i] = false;
    }
    ST4I_TASKCONTEXT& head = lib.head;
    head.taskId = 0;
    head.currentList = 0;
    head.listCursor = -1;
    for (ST4I_PROJECTLIST& list : head.lists) {
        list = ST4I_PROJECTLIST();
    }
    head.sessions = nullptr;
    setWorkDirDefault(head);
    lib.currentContext = &head;
    ST4I_InitSession(lib.statics[0], head);
    ST4I_BindSession(lib.statics[0]);
    lib.current = &lib.statics[0];
    // The process may have used the engine before the layer's first call,
    // and a pool stays built after its files close: an idle pool is let go
    // before the engine starts afresh; one that holds pages of a file still
    // open stays, or those pages would be lost with it.
    if (KRF_ResetEngine() == 0) {
        KRF_InitEngineState();
    }
}

short ST4_Init(INIT_MODE mode)
{
    if (mode != ST4_INIT_DEFAULT) {
        return ST4_ERR_INIT_MODE;
    }
    ST4I_LIBRARY& lib = ST4I_Lib();
    if (lib.initialised) {
        return ST4_OK;
    }
    if (!lib.attached) {
        return ST4_ERR_NOT_INITIALISED;
    }
    ST4I_ResetStatics();
    ST4I_TASKCONTEXT* context = nullptr;
    if (ST4I_GetTaskContext(context) == ST4_OK) {
        // Numbers of project lists live as long as the numbering file; a new
        // start numbers afresh. A removal that fails does not fail the start.
        (void)::unlink(ST4I_NumberingFilePath(*context).c_str());
    }
    ST4I_SetupReleases();
    lib.initialised = true;
    return ST4_OK;
}

[[gnu::hot]] short ST4I_GetTaskContext(ST4I_TASKCONTEXT*& context)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    const std::uint32_t taskId = kProcessTask;
    // The task's context is the current one after its first look-up, and
    // stays so until the task is let go: nearly every call asks, so that
    // answer takes no walk of the contexts.
    if (lib.currentContext->taskId == taskId) {
        context = lib.currentContext;
        return ST4_OK;
    }
    ST4I_TASKCONTEXT* found = &lib.head;
    while (found != nullptr && found->taskId != taskId) {
        found = found->next;
    }
    if (found != nullptr) {
        if (lib.currentContext != found) {
            saveEngineState(lib.currentContext->engineState);
            installEngineState(found->engineState);
        }
    } else {
        found = new (std::nothrow) ST4I_TASKCONTEXT();
        if (found == nullptr) {
            return ST4_ERR_MEMORY;
        }
        setWorkDirDefault(*found);
        found->taskId = taskId;
        ST4I_TASKCONTEXT* last = &lib.head;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = found;
        // The engine state of the context that was current (the head's) is
        // kept before the task gets a fresh one.
        saveEngineState(lib.currentContext->engineState);
        KRF_InitEngineState();
        // Without memory for the pool, every open makes it again and says so.
        (void)KRF_SetBufferPages(50);
        saveEngineState(found->engineState);
    }
    lib.currentContext = found;
    context = found;
    return ST4_OK;
}

short ST4I_GetCurrentSession(ST4I_SESSION*& session)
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
    for (ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
        if (std::strcmp(s->directory, context->workDir) == 0) {
            session = s;
            ST4I_BindSession(*s);
            return ST4_OK;
        }
    }
    rc = ST4I_NewSession(context, session);
    if (rc == ST4_OK) {
        ST4I_BindSession(*session);
    }
    return rc;
}

short ST4I_NewSession(ST4I_TASKCONTEXT* context, ST4I_SESSION*& session)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    const int open = ST4I_OpenProjectCount();
    if (open < 0 || open >= ST4I_TABLE_ENTRIES) {
        return ST4_ERR_MEMORY;
    }
    if (context == nullptr) {
        return ST4_ERR_NULL;
    }
    ST4I_SESSION* chosen = nullptr;
    for (ST4I_SESSION* s = context->sessions; s != nullptr && chosen == nullptr; s = s->next) {
        if (sessionIdle(*s)) {
            chosen = s;
        }
    }
    if (chosen == nullptr) {
        for (std::size_t i = 0; i < lib.statics.size() && chosen == nullptr; ++i) {
            if (!lib.staticInUse[i]) {
                lib.staticInUse[i] = true;
                chosen = &lib.statics[i];
            }
        }
        if (chosen == nullptr) {
            chosen = new (std::nothrow) ST4I_SESSION();
            if (chosen == nullptr) {
                return ST4_ERR_MEMORY;
            }
        }
        ST4I_SESSION** link = &context->sessions;
        while (*link != nullptr) {
            link = &(*link)->next;
        }
        *link = chosen;
    }
    ST4I_SESSION* const next = chosen->next;
    ST4I_InitSession(*chosen, *context);
    chosen->next = next;
    session = chosen;
    return ST4_OK;
}

void ST4I_InitSession(ST4I_SESSION& session, const ST4I_TASKCONTEXT& context)
{
    const int cell = session.staticCell;
    session = ST4I_SESSION();
    session.staticCell = cell;
    std::snprintf(session.directory, sizeof session.directory, "%s", context.workDir);
    // Index through which each record type is read (19: record numbers).
    for (int type : {ST4_SESSIONINFO::c_recordType, ST4_TRFSET::c_recordType, ST4_TRANSFORM::c_recordType,
                     ST4_MAPPRJ::c_recordType, ST4_REFELLIPS::c_recordType, ST4_PNTCOORD::c_recordType,
                     ST4_GEOIDMODEL::c_recordType, ST4_TRF_CONTROL::c_recordType, ST4_TESSEL::c_recordType}) {
        session.readIndex[std::size_t(type)] = 1;
    }
    session.readIndex[ST4_FREECODE::c_recordType] = 3;
    for (int type : {ST4_FEATURE::c_recordType,
                     ST4_FEATURERELATION::c_recordType,
                     ST4_FEATURE_RESULTS::c_recordType,
                     ST4_CODEGROUP::c_recordType,
                     ST4_CODE_DESCRIPTOR::c_recordType,
                     ST4_ATTRIB_DESCRIPTOR::c_recordType,
                     ST4_PNT_RESULTS::c_recordType,
                     ST4_APPLICATION::c_recordType,
                     ST4_VECTOR::c_recordType,
                     ST4_REXA_CORRECTION::c_recordType,
                     ST4_INSTRUMENT_INFO::c_recordType,
                     ST4_INSTRUMENT_SETUP::c_recordType,
                     ST4_REXA_CALIBRATION::c_recordType,
                     ST4_REXA_MEASUREMENT::c_recordType,
                     ST4_CODE_INSTANCE::c_recordType,
                     ST4_ATTRIB_INSTANCE::c_recordType,
                     ST4_ROAD_STATIONING::c_recordType,
                     ST4_ROAD_STATION_EQUATION::c_recordType,
                     ST4_GPS_REFERENCESTATION::c_recordType,
                     ST4_ATTACHMENT::c_recordType,
                     ST4I_RELEASEENTRY::c_recordType}) {
        session.readIndex[std::size_t(type)] = 19;
    }
}

void ST4I_BindSession(ST4I_SESSION& session)
{
    ST4I_BindImages(session.images);
}

void ST4I_FreeSession(ST4I_TASKCONTEXT& context, ST4I_SESSION* session)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    for (ST4I_SESSION** link = &context.sessions; *link != nullptr; link = &(*link)->next) {
        if (*link == session) {
            *link = session->next;
            break;
        }
    }
    if (session->staticCell >= 0) {
        lib.staticInUse[std::size_t(session->staticCell)] = false;
        const int cell = session->staticCell;
        *session = ST4I_SESSION();
        session->staticCell = cell;
    } else {
        delete session;
    }
}

[[gnu::hot]] short ST4I_CheckProjectHandle(short handle)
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
    // The current session belongs to the task only when the task holds it
    // (static session 0 stays current after the task was let go); its list
    // is walked only for a current session of the handle.
    const auto currentIsTasks = [&] {
        for (const ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
            if (s == lib.current) {
                return true;
            }
        }
        return false;
    };
    if (!(handle != 0 && lib.current->handle == handle && currentIsTasks())) {
        rc = ST4_ERR_NOT_OPEN;
        for (ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
            if (s->handle != 0 && s->handle == handle) {
                lib.current = s;
                ST4I_BindSession(*s);
                rc = ST4_OK;
                break;
            }
        }
    }
    lib.current->codeListSlot = ST4I_SLOT_CODELIST;
    return rc;
}

short ST4I_SelectTrfStore(short handle)
{
    if (handle != 0) {
        const short rc = ST4I_CheckProjectHandle(handle);
        if (rc == ST4_OK) {
            ST4I_Lib().current->coordSysSlot = ST4I_SLOT_COORDSYS;
        }
        return rc;
    }
    ST4I_SESSION* session = nullptr;
    const short rc = ST4I_GetCurrentSession(session);
    if (rc == ST4_OK) {
        ST4I_Lib().current = session;
        session->coordSysSlot = ST4I_SLOT_TRFSET;
    }
    return rc;
}

short ST4_UnregisterTask()
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    ST4I_TASKCONTEXT* context = nullptr;
    const short rc = ST4I_GetTaskContext(context);
    if (rc == ST4_OK && context != &lib.head) {
        for (int entry = 0; entry < 3; ++entry) {
            ST4I_FreeProjectList(*context, entry);
        }
        for (int round = 0; round < 1000 && context->sessions != nullptr; ++round) {
            ST4I_SESSION* first = context->sessions;
            // Whether a close worked shows in the session list, looked at next.
            if (first->isOpen != 0) {
                (void)ST4_Close(first->handle);
            }
            if (context->sessions == first) {
                std::snprintf(context->workDir, sizeof context->workDir, "%s", first->directory);
                lib.current = first;
                (void)ST4_Close(0);
            }
            if (context->sessions == first) {
                // A session that would not close is let go all the same.
                ST4I_FreeSession(*context, first);
            }
        }
        for (ST4I_TASKCONTEXT* c = &lib.head; c != nullptr; c = c->next) {
            if (c->next == context) {
                c->next = context->next;
                break;
            }
        }
        // The task's sessions are gone, their files closed with them: no
        // page is held, and the pool goes.
        (void)KRF_ResetEngine();
        delete context;
        lib.currentContext = &lib.head;
        installEngineState(lib.head.engineState);
    }
    FeatureDataC::m_spGC = nullptr;
    ST4I_BindSession(lib.statics[0]);
    lib.current = &lib.statics[0];
    return rc;
}

short ST4_OnStartTransaction(short handle, unsigned long) { return ST4I_BeginJobTransaction(handle); }

short ST4_OnCommitTransaction(short handle, unsigned long)
{
    return ST4I_WriteBackProject(handle, ST4I_WRITEBACK::COMMIT);
}

short ST4_OnAbortTransaction(short handle, unsigned long)
{
    // As a job's, the store's transaction ends with what its units left
    // (a unit that failed has been taken back by its store).
    if (handle == 0) {
        return ST4I_AbortTrfTransaction();
    }
    if (ST4I_CheckProjectHandle(handle) != ST4_OK) {
        return ST4_OK;  // no job, no job transaction
    }
    return ST4I_EndJobTransaction(*ST4I_Lib().current);
}

short ST4_OnCheckPointTransaction(short handle, unsigned long)
{
    return ST4I_WriteBackProject(handle, ST4I_WRITEBACK::CHECKPOINT);
}

short ST4_WriteBackRecords(short handle) { return ST4I_WriteBackProject(handle, ST4I_WRITEBACK::RECORDS); }

void ST4_SkipGeometryUpdateOnTheFly(bool skip)
{
    ST4I_Lib().skipGeometryUpdate = skip;
}

bool ST4_IsGeometryUpdateOnTheFlySkipped()
{
    return ST4I_Lib().skipGeometryUpdate;
}
