// The project list of a directory: built by scanning it for control files,
// numbered through the numbering file "DBM.LST", sorted by file name and
// cached (three directories) in the task context.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint16_t kFirstProjectNumber = 10000;
constexpr std::uint8_t kDirectoryRecord = '"';
constexpr std::uint8_t kProjectRecord = '#';

// Records of the numbering file.
struct NumberingRecord {
    char path[240] = {};
    char name[240] = {};
    std::uint16_t directoryNumber = 0;
    std::uint16_t projectNumber = 0;
    std::uint16_t entryType = 0;
};

struct DirectoryFields {
    explicit DirectoryFields(NumberingRecord& r) : f{{'S', 0, 'U', 240, 1, r.path}, {'E', 0, 0, 0, 0, nullptr}} {}
    KRF_FieldDesc f[2];
};

struct ProjectFields {
    explicit ProjectFields(NumberingRecord& r)
        : f{{'S', 0, 'D', 240, 2, r.name},
            {'U', 10, 'D', 0, 3, &r.directoryNumber},
            {'U', 'N', 'N', 0, 0, &r.projectNumber},
            {'U', 'N', 'N', 0, 0, &r.entryType},
            {'E', 0, 0, 0, 0, nullptr}}
    {
    }
    KRF_FieldDesc f[5];
};

std::string upper(const char* text)
{
    std::string s = text;
    ST4I_ToUpper(s.data());
    return s;
}

// The number of `directory` in the numbering file into `number`: its
// record's number, made when it is not there yet. 0; 3334 when a refused
// read cut the search short (no second record of the directory is made
// behind it); what the store answers when the record cannot be made (the
// projects would be numbered under no directory).
short directoryNumber(KRF_Context* ctx, const std::string& directory, bool opened, std::uint16_t& number)
{
    number = 0;
    NumberingRecord r;
    std::snprintf(r.path, sizeof r.path, "%s", directory.c_str());
    if (opened) {
        const int found = KRF_FindKey(ctx, 1, r.path, 0, 1);
        if (found == 0 && ctx->currentRecord > 0) {
            number = std::uint16_t(ctx->currentRecord);
            return ST4_OK;
        }
        if (const short refused = ST4I_WalkResult(found); refused != ST4_OK) {
            return refused;
        }
    }
    DirectoryFields fields(r);
    ctx->statusByte = kDirectoryRecord;
    ctx->presetRecordNumber = -1;
    const short stored = ST4I_StoreRecord(ctx, fields.f);
    if (stored == ST4_OK) {
        number = std::uint16_t(ctx->currentRecord);
    }
    return stored;
}

// Reads the numbering record an index step put the file on: 0, or 3334
// when it cannot be read. The walk that stepped to it is then not whole,
// whatever the engine says: a record gone under a walk over a shared file
// is not an end of the directory's records.
short readNumbering(KRF_Context* ctx, ProjectFields& fields)
{
    return KRF_ReadCurrent(ctx, fields.f) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

// The project number kept for `fileName` in directory `dirNumber` into
// `number`, or 0: 0, or 3334 when a read the system refused cut the walk
// short (the project would take a new number).
short storedProjectNumber(KRF_Context* ctx, const std::string& fileName, std::uint16_t dirNumber,
                          std::uint16_t& number)
{
    number = 0;
    NumberingRecord key;
    std::snprintf(key.name, sizeof key.name, "%s", fileName.c_str());
    int rc = KRF_FindKey(ctx, 2, key.name, 0, 1);
    for (; rc == 0 && ctx->currentRecord > 0; rc = KRF_ReadSequential(ctx, 2, 1)) {
        NumberingRecord r;
        ProjectFields fields(r);
        if (const short read = readNumbering(ctx, fields); read != ST4_OK) {
            return read;
        }
        if (fileName != r.name) {
            return ST4_OK;
        }
        if (ctx->statusByte == kProjectRecord && r.directoryNumber == dirNumber) {
            number = r.projectNumber;
            return ST4_OK;
        }
    }
    return ST4I_WalkResult(rc);
}

// Removes the records of `dirNumber` whose projects are gone from `nodes`.
// 0 once the directory's records are walked whole; what a read the system
// refused, or a lock or delete that failed, answers: the walk stops there
// and the records it did not reach are purged by the next build.
short purgeGoneProjects(KRF_Context* ctx, std::uint16_t dirNumber, const std::vector<ST4_PROJECT>& nodes)
{
    int rc = KRF_FindKey(ctx, 3, &dirNumber, 10, 3);

    while ((rc == 0 || rc == 2) && ctx->currentRecord > 0) {
        NumberingRecord r;
        ProjectFields fields(r);
        if (const short read = readNumbering(ctx, fields); read != ST4_OK) {
            return read;
        }
        if (r.directoryNumber != dirNumber) {
            return ST4_OK;
        }
        bool listed = false;
        for (const ST4_PROJECT& node : nodes) {
            listed = listed || strcasecmp(node.szFileName, r.name) == 0;
        }

        if (ctx->statusByte == kProjectRecord && r.entryType == 1 && !listed) {
            // The file is shared: a record is deleted under its lock. The walk
            // starts again from the directory's first entry.
            if (KRF_LockCurrent(ctx) != 0) {
                return ST4_ERR_LOCK;
            }
            if (const int deleted = KRF_DeleteCurrent(ctx, fields.f); deleted != 0) {
                (void)KRF_UnlockCurrent(ctx);  // the delete's failure is the answer
                return ST4I_EngineResult(deleted);
            }
            rc = KRF_FindKey(ctx, 3, &dirNumber, 10, 3);
            continue;
        }
        rc = KRF_ReadSequential(ctx, 3, 1);
    }
    return ST4I_WalkResult(rc);
}

// Builds the list of the work directory into a cache entry.
short buildProjectList(ST4I_TASKCONTEXT& context)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    int entry = -1;
    for (int i = 0; i < 3 && entry < 0; ++i) {
        if (context.lists[std::size_t(i)].directory.empty()) {
            entry = i;
        }
    }
    if (entry < 0) {
        // The entry before the one built last: after the first reuse this is
        // always the oldest of the three.
        entry = (lib.lastBuiltList + 2) % 3;
        ST4I_FreeProjectList(context, entry);
    }
    ST4I_PROJECTLIST& list = context.lists[std::size_t(entry)];
    list.nodes.clear();
    const std::string directory = context.workDir;
    for (const std::string& found : ST4I_FindFiles(directory, "*.XCF")) {
        ST4_PROJECT project;
        if (ST4I_ReadControlFile(directory + found, project) != ST4_OK) {
            continue;
        }
        project.usProjectNum = 0;
        std::snprintf(project.szFileName, sizeof project.szFileName, "%s",
                      found.substr(0, found.size() - 4).c_str());
        list.nodes.push_back(project);
    }
    context.currentList = std::int16_t(entry);
    const short numbered = ST4I_NumberProjects(context);
    if (numbered != ST4_OK) {
        ST4I_FreeProjectList(context, entry);  // built again by the next call
        return numbered;
    }
    ST4I_SortProjectList(list.nodes);
    if (!list.nodes.empty()) {
        list.directory = directory;
        context.listCursor = 0;
        lib.lastBuiltList = entry;
    }
    return ST4_OK;
}

// Whether the project's own coordinate-system file (ST4I_SLOT_COORDSYS)
// holds a transformation set under `key`: 0 when it does; 3350 when the
// project has no such file or the file no set under that key; 3334 when the
// file or the set's entry cannot be read (the set may well be there).
short trfSetAnswer(ST4I_SESSION& session, const std::string& directory, const ST4_PROJECT& node, std::uint16_t key)
{
    const auto lookup = [key](KRF_Context* ctx) {
        const short there = ST4I_RecordStatus(ctx, std::int32_t(key), ST4I_TypeInfo(ST4_TRFSET::c_recordType)->kind);
        return there == ST4_ERR_NOT_FOUND ? ST4_ERR_RELATION : there;
    };
    if (session.isOpen != 0 && std::strcmp(session.project.szFileName, node.szFileName) == 0) {
        const short opened = ST4I_OpenFileSlot(ST4I_SLOT_COORDSYS);
        if (opened != ST4_OK) {
            return opened == ST4_ERR_NOT_FOUND_DB ? ST4_ERR_RELATION : opened;
        }
        return lookup(session.slotContext[ST4I_SLOT_COORDSYS].get());
    }
    const std::string path = ST4I_HostPath(directory + node.szFileName + "." + ST4I_SlotExtension(ST4I_SLOT_COORDSYS));
    if (!ST4I_FileExists(path)) {
        return ST4_ERR_RELATION;
    }
    KRF_Context ctx;
    if (ST4I_OpenRecordFile(&ctx, path, session.workBuffer, 'S', 1, ST4I_IndexDefs(ST4I_SLOT_COORDSYS)) != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    const short found = lookup(&ctx);
    (void)KRF_CloseFile(&ctx);  // opened to read: nothing to write back
    return found;
}

void copyOut(ST4_PROJECT& to, const ST4_PROJECT& node)
{
    ST4I_CopyCallerPart(to, node);
}

}  // namespace

std::string ST4I_TempDirectory(const ST4I_TASKCONTEXT& context)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp != nullptr && *tmp != 0) ? tmp : "/tmp";
    if (dir.empty()) {
        dir = context.workDir;
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir.substr(0, 239);
}

std::string ST4I_NumberingFilePath(const ST4I_TASKCONTEXT& context)
{
    return ST4I_TempDirectory(context) + "DBM.LST";
}

short ST4I_NumberProjects(ST4I_TASKCONTEXT& context)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    std::vector<ST4_PROJECT>& nodes = context.currentProjectList().nodes;
    const std::string directory = upper(context.workDir);
    ST4I_SESSION* session = lib.current;
    bool opened = ST4I_OpenFileSlot(ST4I_SLOT_NUMBERING) == ST4_OK;
    const bool usable = opened || ST4I_CreateFileSlot(ST4I_SLOT_NUMBERING) == ST4_OK;
    KRF_Context* ctx = session->slotContext[ST4I_SLOT_NUMBERING].get();
    std::uint16_t dirNumber = 0;
    short result = usable ? directoryNumber(ctx, directory, opened, dirNumber) : ST4_OK;
    for (std::size_t i = 0; opened && result == ST4_OK && i < nodes.size(); ++i) {
        result = storedProjectNumber(ctx, upper(nodes[i].szFileName), dirNumber, nodes[i].usProjectNum);
    }
    // Numbers a refused read kept from being seen are not handed out anew.
    if (result != ST4_OK) {
        (void)ST4I_CloseFileSlot(*session, ST4I_SLOT_NUMBERING);  // the refusal is the answer
        return result;
    }
    for (ST4_PROJECT& node : nodes) {
        if (node.usProjectNum != 0) {
            continue;
        }
        std::uint16_t number = kFirstProjectNumber;
        for (bool taken = true; taken; ++number) {
            taken = false;
            for (const ST4_PROJECT& other : nodes) {
                taken = taken || other.usProjectNum == number;
            }
            if (!taken) {
                break;
            }
        }
        node.usProjectNum = number;
        if (usable) {
            NumberingRecord r;
            std::snprintf(r.name, sizeof r.name, "%s", upper(node.szFileName).c_str());
            r.directoryNumber = dirNumber;
            r.projectNumber = number;
            r.entryType = 1;
            ProjectFields fields(r);
            ctx->statusByte = kProjectRecord;
            ctx->presetRecordNumber = -1;
            // A number that is not stored could be handed to another project.
            const short stored = ST4I_StoreRecord(ctx, fields.f);
            result = result != ST4_OK ? result : stored;
        }
    }
    if (opened && dirNumber != 0) {
        const short purged = purgeGoneProjects(ctx, dirNumber, nodes);
        result = result != ST4_OK ? result : purged;
    }
    if (usable) {
        const short closed = ST4I_CloseFileSlot(*session, ST4I_SLOT_NUMBERING);
        result = result != ST4_OK ? result : closed;
    }
    return result;
}

void ST4I_SortProjectList(std::vector<ST4_PROJECT>& nodes)
{
    // Passes that swap neighbours out of order: equal names keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            if (std::strcmp(nodes[i - 1].szFileName, nodes[i].szFileName) > 0) {
                std::swap(nodes[i - 1], nodes[i]);
                swapped = true;
            }
        }
    }
}

void ST4I_FreeProjectList(ST4I_TASKCONTEXT& context, int entry)
{
    ST4I_PROJECTLIST& list = context.lists[std::size_t(entry)];
    list.directory.clear();
    list.nodes.clear();
    if (context.currentList == entry) {
        context.listCursor = -1;
    }
}

short ST4I_ReadProjectList(ST4I_PROJECTLIST*& list)
{
    ST4I_TASKCONTEXT* context = nullptr;
    const short rc = ST4I_GetTaskContext(context);
    if (rc != ST4_OK) {
        return rc;
    }
    for (int i = 0; i < 3; ++i) {
        if (!context->lists[std::size_t(i)].directory.empty() && context->lists[std::size_t(i)].directory == context->workDir) {
            if (context->currentList != i) {
                context->currentList = std::int16_t(i);
                context->listCursor = context->lists[std::size_t(i)].nodes.empty() ? -1 : 0;
            }
            list = &context->lists[std::size_t(i)];
            return ST4_OK;
        }
    }
    const short built = buildProjectList(*context);
    list = &context->currentProjectList();
    return built;
}

short ST4I_FindProjectInList(const ST4_PROJECT& project, int& node)
{
    ST4I_TASKCONTEXT* context = ST4I_Lib().currentContext;
    const std::vector<ST4_PROJECT>& nodes = context->currentProjectList().nodes;
    node = -1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (strcasecmp(nodes[i].szFileName, project.szFileName) == 0) {
            node = int(i);
            break;
        }
    }
    if (node < 0) {
        return ST4_ERR_NOT_FOUND;
    }
    // Several projects of that file name: the one of the same name.
    int sameName = 0;
    for (const ST4_PROJECT& n : nodes) {
        sameName += strcasecmp(n.szFileName, project.szFileName) == 0 ? 1 : 0;
    }
    if (sameName > 1) {
        for (std::size_t i = std::size_t(node); i < nodes.size(); ++i) {
            if (strcasecmp(nodes[i].szFileName, project.szFileName) == 0 &&
                strcasecmp(nodes[i].szName, project.szName) == 0) {
                node = int(i);
                return ST4_OK;
            }
        }
        node = -1;
        return ST4_ERR_NOT_FOUND;
    }
    return ST4_OK;
}

short ST4I_ReleaseOneFile(const ST4I_SESSION* kept)
{
    // A file of a running job transaction is not let go (its close would
    // commit the transaction), nor the transformation sets file in the
    // coordinate-system store's, nor one that cannot write back what it holds.
    // A slot without a record file (no engine context) holds nothing to give
    // back here; the quad-tree and feature geometry files (22, 24) are such
    // slots, closed with the spatial index's trees.
    for (ST4I_SESSION* s = ST4I_Lib().currentContext->sessions; s != nullptr; s = s->next) {
        if (s->transaction || s == kept) {
            continue;
        }
        for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
            if (slot == ST4I_SLOT_TRFSET && s->trfTransaction) {
                continue;
            }
            if (s->slotContext[std::size_t(slot)] && s->project.aucSlotState[slot] == ST4I_SLOT_OPEN &&
                ST4I_CloseFileSlot(*s, slot) == ST4_OK) {
                return ST4_OK;
            }
        }
    }
    return ST4_ERR_CLOSE;
}

short ST4_Find(ST4_PROJECT& project, ST4_KEYTYPE keyType, ST4_COMPTYPE comparison, unsigned long)
{
    ST4I_PROJECTLIST* list = nullptr;
    const short rc = ST4I_ReadProjectList(list);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_TASKCONTEXT& context = *ST4I_Lib().currentContext;
    const std::vector<ST4_PROJECT>& nodes = list->nodes;
    int found = -1;
    if (keyType == ST4_KEY_NUMBER) {
        for (std::size_t i = 0; i < nodes.size() && found < 0; ++i) {
            if (nodes[i].usProjectNum == project.usProjectNum) {
                found = int(i);
            }
        }
    } else if (keyType == ST4_KEY_FILENAME) {
        if (comparison != ST4_COMP_GREATER && comparison != ST4_COMP_LESS) {
            (void)ST4I_FindProjectInList(project, found);  // not found: -1, the search below goes on
        }
        if (found < 0 && comparison != ST4_COMP_EQUAL) {
            for (std::size_t i = 0; i < nodes.size() && found < 0; ++i) {
                const int order = std::strcmp(nodes[i].szFileName, project.szFileName);
                const bool after = comparison == ST4_COMP_GREATER || comparison == ST4_COMP_GREATER_EQUAL;
                if ((after && order > 0) || (!after && order < 0)) {
                    found = int(i);
                }
            }
        }
    } else {
        return ST4_ERR_INVALID_KEY;
    }
    if (found < 0) {
        return ST4_ERR_NOT_FOUND;
    }
    context.listCursor = found;
    copyOut(project, nodes[std::size_t(found)]);
    return ST4_OK;
}

short ST4_Read(ST4_PROJECT& project, ST4_SEQUENCE sequence, unsigned long)
{
    ST4I_PROJECTLIST* list = nullptr;
    const short rc = ST4I_ReadProjectList(list);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_TASKCONTEXT& context = *ST4I_Lib().currentContext;
    const int count = int(list->nodes.size());
    if (count == 0) {
        return ST4_ERR_NO_DATA;
    }
    int& cursor = context.listCursor;
    switch (sequence) {
    case ST4_SEQ_NEXT:
        if (cursor < 0 || cursor + 1 >= count) {
            return ST4_ERR_NO_DATA;
        }
        ++cursor;
        break;
    case ST4_SEQ_PREVIOUS:
        if (cursor == 0) {
            return ST4_ERR_NO_DATA;
        }
        cursor = cursor < 0 ? count - 1 : cursor - 1;
        break;
    case ST4_SEQ_FIRST:
        cursor = 0;
        break;
    case ST4_SEQ_LAST:
        cursor = count - 1;
        break;
    default:
        break;
    }
    if (cursor < 0 || cursor >= count) {
        return ST4_ERR_NO_DATA;
    }
    copyOut(project, list->nodes[std::size_t(cursor)]);
    return ST4_OK;
}

short ST4_Update(ST4_PROJECT& project)
{
    short rc = ST4I_ValidateProject(project);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_SESSION* session = nullptr;
    rc = ST4I_GetCurrentSession(session);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_Lib().current = session;
    ST4I_PROJECTLIST* list = nullptr;
    rc = ST4I_ReadProjectList(list);
    if (rc != ST4_OK) {
        return rc;
    }
    // Another project under the record's key refuses the update.
    int holder = -1;
    if (ST4I_FindProjectInList(project, holder) == ST4_OK &&
        list->nodes[std::size_t(holder)].usProjectNum != project.usProjectNum) {
        return ST4_ERR_EXISTS;
    }
    int node = -1;
    for (std::size_t i = 0; i < list->nodes.size() && node < 0; ++i) {
        if (list->nodes[i].usProjectNum == project.usProjectNum) {
            node = int(i);
        }
    }
    if (node < 0) {
        return ST4_ERR_NOT_FOUND;
    }
    const ST4_PROJECT old = list->nodes[std::size_t(node)];
    if (project.usTrfSetRef != 0) {
        rc = trfSetAnswer(*session, list->directory, old, project.usTrfSetRef);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    ST4_PROJECT merged;
    rc = ST4I_ReadControlFile(ST4I_ControlFilePath(list->directory, old.szFileName), merged);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_CopyCallerPart(merged, project);
    std::memcpy(merged.szFileName, old.szFileName, sizeof merged.szFileName);
    merged.usProjectNum = old.usProjectNum;
    // An open project keeps its entry in the shared table under the new name.
    if (ST4I_FindOpenProject(list->directory.c_str(), old.szName, old.szFileName) == ST4_ERR_ALREADY_OPEN) {
        ST4I_UnregisterOpenProject(list->directory.c_str(), old.szName, old.szFileName);
        // The entry just given back makes room for it.
        (void)ST4I_RegisterOpenProject(list->directory.c_str(), merged.szName, merged.szFileName);
    }
    return ST4I_WriteControlFileSafe(merged);
}

short ST4_GetNextDBName(ST4_PROJECT& project)
{
    ST4I_SESSION* session = nullptr;
    const short rc = ST4I_GetCurrentSession(session);
    if (rc != ST4_OK) {
        return rc;
    }
    for (int i = 1; i <= 998; ++i) {
        std::snprintf(project.szFileName, sizeof project.szFileName, "%s%04d", "PRJ", i);
        if (!ST4I_FileExists(ST4I_ControlFilePath(session->directory, project.szFileName))) {
            return ST4_OK;
        }
    }
    std::snprintf(project.szFileName, sizeof project.szFileName, "%s%04d", "PRJ", 999);
    return ST4_ERR_CREATE;
}

short ST4_GetPrjParam(short handle, ST4_PROJECT* project)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc == ST4_OK) {
        if (project == nullptr) {
            return ST4_ERR_NULL;
        }
        ST4I_CopyCallerPart(*project, ST4I_Lib().current->project);
    }
    return rc;
}

short ST4_GetPrjUpdate(short handle, double* lastUpdate)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc == ST4_OK) {
        if (lastUpdate == nullptr) {
            return ST4_ERR_NULL;
        }
        *lastUpdate = ST4I_Lib().current->project.dLastUpdate;
    }
    return rc;
}

short ST4_ForceProjectListRefresh(bool rebuild)
{
    ST4I_TASKCONTEXT* context = nullptr;
    if (const short rc = ST4I_GetTaskContext(context); rc != ST4_OK) {
        return rc;
    }
    for (int i = 0; i < 3; ++i) {
        if (context->lists[std::size_t(i)].directory == context->workDir) {
            ST4I_FreeProjectList(*context, i);
        }
    }
    if (!rebuild) {
        return ST4_OK;
    }
    ST4I_PROJECTLIST* list = nullptr;
    return ST4I_ReadProjectList(list);  // a list not built is built again by the next call
}
