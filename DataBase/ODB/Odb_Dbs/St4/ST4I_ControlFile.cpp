// The control file of a project (<name>.XCF): a 16-byte header and the
// project record packed without gaps.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "os/ByteCursor.h"
#include "os/ByteSink.h"
#include "os/ReplaceFile.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint8_t kMagic[4] = {0x0D, 0x0C, 0x0B, 0x0A};
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kFixedPayload = 346;
// The tail (dLastUpdate, the quad-tree descriptor ids and the slot states)
// starts 80 bytes before the end of the payload and is 78 bytes long.
constexpr std::size_t kTailFromEnd = 80;
constexpr std::size_t kTailSize = 78;
constexpr std::size_t kRectBlockSize = 61;

constexpr OS::ByteOrderT kOrder = OS::ByteOrderT::LITTLE;
// No field packs into more bytes than it holds in the record; the payload
// ends with a zero word.
constexpr std::size_t kLargestPayload = sizeof(ST4_PROJECT) + sizeof(std::uint16_t);

void packRect(OS::ByteSinkC& p, const ST4_RECTBLOCK& r)
{
    p.bytes(r.aucCoordSys, sizeof r.aucCoordSys);
    for (const ST4_RECTCORNER* c : {&r.stCorner1, &r.stCorner2}) {
        p.f64(c->dX);
        p.f64(c->dY);
        p.f64(c->dZ);
        p.u32(c->ulValue);
        p.u8(c->ucValue);
    }
}

void unpackRect(OS::ByteCursorC& u, ST4_RECTBLOCK& r)
{
    u.bytes(r.aucCoordSys, sizeof r.aucCoordSys);
    for (ST4_RECTCORNER* c : {&r.stCorner1, &r.stCorner2}) {
        c->dX = u.f64();
        c->dY = u.f64();
        c->dZ = u.f64();
        c->ulValue = u.u32();
        c->ucValue = u.u8();
    }
}

void packTail(OS::ByteSinkC& p, const ST4_PROJECT& r)
{
    p.f64(r.dLastUpdate);
    for (std::int32_t id : r.alQuadTreeDescId) {
        p.i32(id);
    }
    p.bytes(r.aucSlotState, sizeof r.aucSlotState);
}

// The whole file: the header, then the record packed without gaps.
bool packControlFile(const ST4_PROJECT& r, std::vector<std::uint8_t>& file)
{
    file.assign(kHeaderSize + kLargestPayload, 0);
    OS::ByteSinkC p(file.data() + kHeaderSize, kLargestPayload, kOrder);
    p.text(r.szName, sizeof r.szName - 1);
    p.u16(r.usStatusFlag);
    p.u16(r.usSubKind);
    p.u16(r.usKind);
    p.text(r.szCreator, sizeof r.szCreator - 1);
    p.text(r.szClient, sizeof r.szClient - 1);
    p.text(r.szStreet, sizeof r.szStreet - 1);
    p.text(r.szMapReference, sizeof r.szMapReference - 1);
    p.u16(r.usTrfSetRef);
    p.f64(r.dCreationTime);
    p.text(r.szFieldParty, sizeof r.szFieldParty - 1);
    p.text(r.szComment, sizeof r.szComment - 1);
    p.f32(r.fTimeZone);
    p.u8(r.ucLeapSeconds);
    p.u8(r.ucAveragingMode);
    p.u8(r.ucDatumForAveraging);
    for (float f : {r.fAvgLimitPos, r.fAvgLimitHgt, r.fAbsDiffLimitEasting, r.fAbsDiffLimitNorthing,
                    r.fAbsDiffLimitHeight, r.fAbsDiffLimitCartesianX, r.fAbsDiffLimitCartesianY,
                    r.fAbsDiffLimitCartesianZ}) {
        p.f32(f);
    }
    p.f64(r.dIntersectionCircle);
    p.i32(r.lCodeDescriptorSorting);
    p.u32(r.ulCodelistManagerTemplateId);
    p.u32(r.ulReserved);
    p.text(r.szCodelistName, sizeof r.szCodelistName - 1);
    packRect(p, r.stRectWGS84);
    packRect(p, r.stRectLocal);
    packRect(p, r.stRectLocal2);
    packTail(p, r);
    p.u16(0);

    OS::ByteSinkC head(file.data(), kHeaderSize, kOrder);
    head.bytes(kMagic, sizeof kMagic);
    head.bytes(ST4I_Release(ST4_DBTYPE_CONTROLFILE), 4);
    head.zeros(4);
    head.u8(1);
    head.u8(0);
    head.i16(std::int16_t(p.size()));
    file.resize(kHeaderSize + p.size());
    return p.ok() && head.ok();
}

bool headerReadable(const std::vector<std::uint8_t>& file)
{
    return file.size() >= kHeaderSize && std::memcmp(file.data(), kMagic, 4) == 0 && file[12] == 1 && file[13] == 0;
}

std::size_t payloadSize(const std::vector<std::uint8_t>& file)
{
    const std::int16_t size = OS::ByteCursorC(file.data() + 14, 2, kOrder).i16();
    return size < 0 ? 0 : std::size_t(size);
}

// The bytes of the file `hostPath` names as written; 0 or an errno value.
int readFileAsWritten(const std::string& hostPath, std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (f == nullptr) {
        return errno;
    }
    bytes.clear();
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const int error = std::ferror(f) != 0 ? EIO : 0;
    std::fclose(f);
    return error;
}

short writeErrorCode(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return ST4_ERR_NO_DEVICE;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return ST4_ERR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ST4_ERR_DISK_FULL;
    default:
        return ST4_ERR_CREATE;
    }
}

// Finds the list node of the project's number and the task's session that
// holds that project; the node's directory is the list's.
short findNodeAndSession(const ST4_PROJECT& project, ST4I_PROJECTLIST*& list, int& node, ST4I_SESSION*& session)
{
    short rc = ST4I_ReadProjectList(list);
    if (rc != ST4_OK) {
        return rc;
    }
    node = -1;
    for (std::size_t i = 0; i < list->nodes.size(); ++i) {
        if (list->nodes[i].usProjectNum == project.usProjectNum) {
            node = int(i);
            break;
        }
    }
    if (node < 0) {
        return ST4_ERR_NOT_FOUND;
    }
    const ST4_PROJECT& found = list->nodes[std::size_t(node)];
    session = nullptr;
    for (ST4I_SESSION* s = ST4I_Lib().currentContext->sessions; s != nullptr; s = s->next) {
        if (std::strcmp(s->project.szName, found.szName) == 0 &&
            std::strcmp(s->project.szFileName, found.szFileName) == 0 && list->directory == s->directory) {
            session = s;
            return ST4_OK;
        }
    }
    return ST4_ERR_NOT_FOUND;
}

// Whether the record stores a file of the project as open (the work
// directory's transformation sets file is the session's, not the project's).
bool storesOpenFile(const ST4_PROJECT& project)
{
    for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
        if (slot != ST4I_SLOT_TRFSET && project.aucSlotState[slot] == ST4I_SLOT_OPEN) {
            return true;
        }
    }
    return false;
}

void takeIntoSession(ST4I_SESSION& session, const ST4_PROJECT& project)
{
    ST4I_CopyCallerPart(session.project, project);
    std::snprintf(session.namePrefix, sizeof session.namePrefix, "%s.", project.szFileName);
}

}  // namespace

short ST4I_PlacePendingRecord(ST4I_SESSION& session)
{
    return session.recordPending ? ST4I_PlaceStagedControlFile(session) : ST4_OK;
}

void ST4I_CopyCallerPart(ST4_PROJECT& to, const ST4_PROJECT& from)
{
    if (&to == &from) {
        return; // the session's own record given back (memcpy onto itself is undefined)
    }
    std::memcpy(&to, &from, ST4_PROJECT_CALLER_PART);
}

std::string ST4I_ControlFilePath(const std::string& directory, const char* fileName)
{
    return directory + fileName + ".XCF";
}

// Writes the control file of `project` whole in place of the file `hostPath`
// names as written: a reader finds the old file or the new one. A process
// out of descriptors gives one of the task's record files back and tries
// once more; each caller writes at the start or the end of a call, when no
// record operation holds a file (not so the tail's rewrite, which a slot's
// creation makes in the middle of one: it keeps its session's files).
short ST4I_WriteControlFile(const std::string& hostPath, const ST4_PROJECT& project)
{
    std::vector<std::uint8_t> bytes;
    if (!packControlFile(project, bytes)) {
        return ST4_ERR_INVALID_DATA;
    }
    const int error = ST4I_RetryWithAFileGivenBack(
        nullptr, [&] { return OS::replaceFile(hostPath.c_str(), bytes.data(), bytes.size()); });
    return error == 0 ? ST4_OK : writeErrorCode(error);
}

namespace {

// The record of the control file `hostPath` names as written. Out of
// descriptors, one record file of the task is given back (those of `kept`
// staying) and the file is read once more.
short readControlFileAsWritten(const std::string& hostPath, ST4_PROJECT& project, const ST4I_SESSION* kept)
{
    project = ST4_PROJECT();
    std::vector<std::uint8_t> file;
    if (ST4I_RetryWithAFileGivenBack(kept, [&] { return readFileAsWritten(hostPath, file); }) != 0 ||
        !headerReadable(file)) {
        return ST4_ERR_FORMAT;
    }
    const std::size_t size = payloadSize(file);
    if (file.size() < kHeaderSize + size) {
        return ST4_ERR_FORMAT;
    }
    ST4_PROJECT& r = project;
    OS::ByteCursorC u(file.data() + kHeaderSize, size, kOrder);
    u.text(r.szName, sizeof r.szName);
    r.usStatusFlag = u.u16();
    r.usSubKind = u.u16();
    r.usKind = u.u16();
    u.text(r.szCreator, sizeof r.szCreator);
    u.text(r.szClient, sizeof r.szClient);
    u.text(r.szStreet, sizeof r.szStreet);
    u.text(r.szMapReference, sizeof r.szMapReference);
    r.usTrfSetRef = u.u16();
    r.dCreationTime = u.f64();
    u.text(r.szFieldParty, sizeof r.szFieldParty);
    u.text(r.szComment, sizeof r.szComment);
    r.fTimeZone = u.f32();
    r.ucLeapSeconds = u.u8();
    r.ucAveragingMode = u.u8();
    r.ucDatumForAveraging = u.u8();
    for (float* f : {&r.fAvgLimitPos, &r.fAvgLimitHgt, &r.fAbsDiffLimitEasting, &r.fAbsDiffLimitNorthing,
                     &r.fAbsDiffLimitHeight, &r.fAbsDiffLimitCartesianX, &r.fAbsDiffLimitCartesianY,
                     &r.fAbsDiffLimitCartesianZ}) {
        *f = u.f32();
    }
    r.dIntersectionCircle = u.f64();
    r.lCodeDescriptorSorting = u.i32();
    r.ulCodelistManagerTemplateId = u.u32();
    r.ulReserved = u.u32();
    u.text(r.szCodelistName, sizeof r.szCodelistName);
    unpackRect(u, r.stRectWGS84);
    unpackRect(u, r.stRectLocal);
    unpackRect(u, r.stRectLocal2);
    r.dLastUpdate = u.f64();
    for (std::int32_t& id : r.alQuadTreeDescId) {
        id = u.i32();
    }
    u.bytes(r.aucSlotState, sizeof r.aucSlotState);
    if (!u.ok()) {
        project = ST4_PROJECT();
        return ST4_ERR_FORMAT;
    }
    if (r.aucSlotState[ST4I_SLOT_NUMBERING] == ST4I_SLOT_OPEN) {
        r.aucSlotState[ST4I_SLOT_NUMBERING] = ST4I_SLOT_PRESENT;
    }
    return ST4_OK;
}

}  // namespace

short ST4I_ReadControlFile(const std::string& path, ST4_PROJECT& project, const ST4I_SESSION* kept)
{
    return readControlFileAsWritten(ST4I_HostPath(path), project, kept);
}

namespace {

// The list node and the session of an open project, looked up in the list of
// the current session's directory (the task's work directory stands for it
// meanwhile).
short findOpenProjectNode(const ST4_PROJECT& project, ST4I_PROJECTLIST*& list, int& node, ST4I_SESSION*& session)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    ST4I_TASKCONTEXT* context = lib.currentContext;
    char saved[sizeof context->workDir];
    std::memcpy(saved, context->workDir, sizeof saved);
    std::snprintf(context->workDir, sizeof context->workDir, "%s", lib.current->directory);
    list = nullptr;
    node = -1;
    session = nullptr;
    const short rc = findNodeAndSession(project, list, node, session);
    std::memcpy(context->workDir, saved, sizeof saved);
    if (list == nullptr || node < 0 || session == nullptr) {
        return rc == ST4_OK ? ST4_ERR_NOT_FOUND : rc;
    }
    return ST4_OK;
}

}  // namespace

short ST4I_UpdateControlFileTail(const ST4_PROJECT& project)
{
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    ST4I_SESSION* session = nullptr;
    if (const short found = findOpenProjectNode(project, list, node, session); found != ST4_OK) {
        return found;
    }
    const short placed = ST4I_PlacePendingRecord(*session);
    if (placed != ST4_OK) {
        return placed;
    }
    ST4_PROJECT& stored = list->nodes[std::size_t(node)];

    const std::string path = ST4I_HostPath(ST4I_ControlFilePath(list->directory, stored.szFileName));
    // A tail that cannot be written is a failure: what the caller asked to
    // record (a new file slot above all) is not recorded, and a file the
    // control file does not record is taken for a dead writer's leftover.
    // The list's copy of the record, from which the project opens again,
    // keeps the control file's tail then. Made in the middle of a slot's
    // creation, the rewrite gives none of its session's files back.
    std::vector<std::uint8_t> file;
    if (ST4I_RetryWithAFileGivenBack(session, [&] { return readFileAsWritten(path, file); }) != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    const std::size_t size = file.size() >= kHeaderSize ? payloadSize(file) : 0;
    if (!headerReadable(file) || std::memcmp(file.data() + 4, ST4I_Release(ST4_DBTYPE_CONTROLFILE), 4) != 0 ||
        size < kTailFromEnd || file.size() < kHeaderSize + size) {
        return ST4_ERR_FORMAT;
    }
    OS::ByteSinkC tail(file.data() + kHeaderSize + size - kTailFromEnd, kTailSize, kOrder);
    packTail(tail, project);
    const int error = ST4I_RetryWithAFileGivenBack(
        session, [&] { return OS::replaceFile(path.c_str(), file.data(), file.size()); });
    if (error != 0) {
        return writeErrorCode(error);
    }
    stored = project;
    takeIntoSession(*session, project);
    // A file stored as open is stored as closed by the close.
    session->tailChanged = storesOpenFile(project);
    return ST4_OK;
}

bool ST4I_TailLacksOnlyTheStamp(const ST4_PROJECT& project)
{
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    ST4I_SESSION* session = nullptr;
    if (findOpenProjectNode(project, list, node, session) != ST4_OK) {
        return false;
    }
    const ST4_PROJECT& stored = list->nodes[std::size_t(node)];
    if (std::memcmp(stored.alQuadTreeDescId, project.alQuadTreeDescId, sizeof stored.alQuadTreeDescId) != 0) {
        return false;
    }
    // A file stored as open is taken as closed, as the next open takes it.
    const auto asOpenedNext = [](std::uint8_t state) { return state == ST4I_SLOT_OPEN ? ST4I_SLOT_PRESENT : state; };
    for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
        if (slot != ST4I_SLOT_TRFSET &&
            asOpenedNext(stored.aucSlotState[slot]) != asOpenedNext(project.aucSlotState[slot])) {
            return false;
        }
    }
    return true;
}

short ST4I_WriteControlFileSafe(const ST4_PROJECT& project)
{
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    ST4I_SESSION* session = nullptr;
    const short rc = findNodeAndSession(project, list, node, session);
    if (list == nullptr || node < 0) {
        return rc == ST4_OK ? ST4_ERR_NOT_FOUND : rc;
    }
    ST4_PROJECT& stored = list->nodes[std::size_t(node)];
    if (session != nullptr && session->transaction) {
        session->stagedProject = project;
        session->controlStaged = true;
        stored = project;
        takeIntoSession(*session, project);
        return ST4_OK;
    }
    if (session != nullptr) {
        const short placed = ST4I_PlacePendingRecord(*session);
        if (placed != ST4_OK) {
            return placed;
        }
    }
    // The new control file takes the old one's place in one step: a reader
    // sees the old record or the new one, and a failure keeps the old file.
    const short written =
        ST4I_WriteControlFile(ST4I_HostPath(ST4I_ControlFilePath(list->directory, stored.szFileName)), project);
    if (written != ST4_OK) {
        return written;
    }
    stored = project;
    if (session != nullptr) {
        takeIntoSession(*session, project);
    }
    return ST4_OK;
}

std::string ST4I_StagedControlFilePath(const ST4I_SESSION& session)
{
    return ST4I_OwnFilePath(session.directory, std::string(".") + session.namePrefix + "ncf");
}

short ST4I_StageControlFile(ST4I_SESSION& session)
{
    const std::string path = ST4I_ControlFilePath(session.directory, session.project.szFileName);
    ST4_PROJECT merged;
    short rc = ST4I_ReadControlFile(path, merged);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_CopyCallerPart(merged, session.stagedProject);
    return ST4I_WriteControlFile(ST4I_StagedControlFilePath(session), merged);
}

namespace {

// The project's list entry and its session take the record of its control
// file, `fromFile` (read at `path`).
short takeRecordOfFile(ST4I_SESSION& session, const std::string& path)
{
    ST4_PROJECT fromFile;
    const short rc = ST4I_ReadControlFile(path, fromFile);
    if (rc != ST4_OK) {
        return rc;
    }
    // The number is the list's and the file name the file's own: neither
    // is in it.
    fromFile.usProjectNum = session.project.usProjectNum;
    std::memcpy(fromFile.szFileName, session.project.szFileName, sizeof fromFile.szFileName);
    // A record the running transaction gave is the one read until it ends.
    const ST4_PROJECT& record = session.controlStaged ? session.stagedProject : fromFile;
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    ST4I_SESSION* holder = nullptr;
    (void)findNodeAndSession(session.project, list, node, holder);  // the list may not hold it yet
    if (list != nullptr && node >= 0) {
        ST4I_CopyCallerPart(list->nodes[std::size_t(node)], record);
    }
    takeIntoSession(session, record);
    return ST4_OK;
}

}  // namespace

short ST4I_PlaceStagedControlFile(ST4I_SESSION& session)
{
    const std::string staged = ST4I_StagedControlFilePath(session);
    session.recordPending = false;
    if (!ST4I_FileExistsAsWritten(staged)) {
        return ST4_OK;
    }
    // Found by its own name, and then read, removed or moved by that name
    // alone: another case's file there is not the layer's.
    const std::string path = ST4I_HostPath(ST4I_ControlFilePath(session.directory, session.project.szFileName));
    ST4_PROJECT placed;
    if (readControlFileAsWritten(staged, placed, &session) != ST4_OK) {
        // Written whole before the commit point (in one step), so only a
        // power cut below "HIGH" leaves it unreadable: the job keeps the
        // record it had.
        return ST4I_RemoveFileAsWritten(staged) == 0 ? ST4_OK : ST4_ERR_CREATE;
    }
    if (ST4I_RenameFileAsWritten(staged, path) != 0 ||
        (session.securityLevel == 3 && OS::flushDirectoryOf(path.c_str()) != 0)) {
        session.recordPending = true;
        return ST4_ERR_CREATE;
    }
    return takeRecordOfFile(session, path);
}

short ST4I_DropStagedControlFile(ST4I_SESSION& session)
{
    const std::string staged = ST4I_StagedControlFilePath(session);
    if (ST4I_FileExistsAsWritten(staged) && ST4I_RemoveFileAsWritten(staged) != 0) {
        return ST4_ERR_CREATE;
    }
    const bool wasStaged = session.controlStaged;
    session.controlStaged = false;
    return wasStaged ? takeRecordOfFile(session, ST4I_ControlFilePath(session.directory, session.project.szFileName))
                     : ST4_OK;
}

short ST4I_ValidateProject(const ST4_PROJECT& p)
{
    struct Text {
        const char* text;
        std::size_t limit;
    };
    const Text texts[] = {{p.szFileName, 64},     {p.szComment, 192},  {p.szName, 96},
                          {p.szCreator, 96},      {p.szFieldParty, 96}, {p.szClient, 96},
                          {p.szStreet, 96},       {p.szMapReference, 96}, {p.szCodelistName, 96}};
    for (const Text& t : texts) {
        if (strnlen(t.text, t.limit + 1) > t.limit) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4_OK;
}
