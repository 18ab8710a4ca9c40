// The work directory of a task and the compaction of a code list or of the
// transformation-set file.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "os/ReplaceFile.h"

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t kLongestWorkDir = 170;

// The sum of the sizes of the files "<fileName>.*" of `directory`; 3334 when
// there is none or one of them cannot be examined (the sum would be short).
short projectFilesSize(const std::string& directory, const char* fileName, unsigned long& size)
{
    const std::vector<std::string> files = ST4I_FindFiles(directory, std::string(fileName) + ".*");
    if (files.empty()) {
        return ST4_ERR_INVALID_DATA;
    }
    for (const std::string& file : files) {
        std::uint32_t one = 0;
        if (ST4I_GetFileSize(directory + file, one) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        size += one;
    }
    return ST4_OK;
}

// Adds the sizes of the attached files `names` of `directory`; 3347 when one
// of them is missing (the sum leaves it out).
short attachedFilesSize(const std::string& directory, const std::vector<std::string>& names, unsigned long& size)
{
    short rc = ST4_OK;
    for (const std::string& name : names) {
        std::uint32_t one = 0;
        if (ST4I_GetFileSize(directory + name, one) != 0) {
            rc = ST4_ERR_NOT_FOUND;
            continue;
        }
        size += one;
    }
    return rc;
}

// The listed project that `project` names, not open anywhere; its caller's
// part is copied into `project`.
short findClosedProject(ST4_PROJECT& project, std::string& directory, ST4_PROJECT& found)
{
    if (!ST4I_Lib().initialised) {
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
    found = list->nodes[std::size_t(node)];
    directory = list->directory;
    rc = ST4I_FindOpenProject(directory.c_str(), found.szName, found.szFileName);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_CopyCallerPart(project, found);
    return ST4_OK;
}

// The one enumeration of a project's files of the process.
struct FileEnumeration {
    std::string directory;
    std::string fileName;
    std::vector<std::string> files;
    std::size_t next = 0;
};

FileEnumeration& enumeration()
{
    static FileEnumeration state;
    return state;
}

// The listed project of `fileName` whose files may be enumerated; an open
// project is refused only when it is registered without a job name.
short findEnumeratedProject(const char* fileName, std::string& directory, ST4_PROJECT& found)
{
    if (!ST4I_Lib().initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    if (fileName == nullptr || std::strlen(fileName) >= sizeof(ST4_PROJECT::szFileName)) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    ST4_PROJECT project{};
    std::snprintf(project.szFileName, sizeof project.szFileName, "%s", fileName);
    ST4I_PROJECTLIST* list = nullptr;
    short rc = ST4I_ReadProjectList(list);
    if (rc != ST4_OK) {
        return rc;
    }
    rc = ST4I_FindOpenProject(list->directory.c_str(), "", project.szFileName);
    if (rc != ST4_OK) {
        return rc;
    }
    int node = -1;
    if (ST4I_FindProjectInList(project, node) != ST4_OK) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    directory = list->directory;
    found = list->nodes[std::size_t(node)];
    return ST4_OK;
}

// The next file of the enumeration that is still there (one gone since the
// directory was read is passed over): 0 with its path and size, the size
// 0xFFFFFFFF when 32 bits do not hold it or it cannot be read (the name is
// what callers go by); 3343 when its path does not fit the name (left
// empty), the next call going on after it. 3334 after the last.
short nextFileOfEnumeration(ST4_FILEINFO& info)
{
    FileEnumeration& state = enumeration();
    info.szName[0] = 0;
    info.ulSize = 0;
    while (state.next < state.files.size()) {
        const std::string path = state.directory + state.files[state.next++];
        std::uint32_t size = 0;
        const int examined = ST4I_GetFileSize(path, size);
        if (examined == ENOENT || examined == ENOTDIR) {
            continue;
        }
        if (path.size() >= sizeof info.szName) {
            return ST4_ERR_PATH;
        }
        std::snprintf(info.szName, sizeof info.szName, "%s", path.c_str());
        info.ulSize = examined == 0 ? size : UINT32_MAX;
        return ST4_OK;
    }
    return ST4_ERR_INVALID_DATA;
}

// The control-point pairs of "TRFSET.DAT" that belong to transformation
// `transform`.
unsigned long controlPairsOf(std::uint32_t transform)
{
    ST4_TRF_CONTROL pair{};
    pair.ulTrfNum = transform;
    ST4_ITERATORSTATE state{};
    unsigned long count = 0;
    short rc = ST4_Find(0, pair, state, ST4_KEY_TRF_NUMBER, ST4_COMP_EQUAL, 0);
    while (rc == ST4_OK && pair.ulTrfNum == transform) {
        ++count;
        rc = ST4_Read(0, pair, state, ST4_SEQ_NEXT, 0);
    }
    return count;
}

// The bytes a transformation set with `pairs` control-point pairs occupies.
unsigned long trafoSetEstimate(unsigned long pairs)
{
    struct Step {
        unsigned long upTo;
        unsigned long bytes;
    };
    static constexpr Step steps[] = {{0, 11264},   {20, 21000},   {50, 31000},  {100, 52000},
                                     {200, 82000}, {300, 134000}, {500, 205000}};
    for (const Step& step : steps) {
        if (pairs <= step.upTo) {
            return step.bytes;
        }
    }
    return 410 * pairs;
}

std::string codeListPath(const std::string& directory, const char* fileName)
{
    return ST4I_WithSeparator(directory) + fileName + "." + ST4I_SlotExtension(ST4I_SLOT_CODELIST);
}

}  // namespace

short ST4_SetWorkDB(const char* path)
{
    if (!ST4I_Lib().initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    if (path == nullptr || *path == 0 || std::strlen(path) > kLongestWorkDir) {
        return ST4_ERR_PATH;
    }
    if (!ST4I_FileExists(path) && ST4I_MakeDirectories(path) != 0) {
        return ST4_ERR_PATH;
    }
    ST4I_TASKCONTEXT* context = nullptr;
    const short rc = ST4I_GetTaskContext(context);
    if (rc != ST4_OK) {
        return rc;
    }
    const std::string dir = ST4I_WithSeparator(path);
    std::snprintf(context->workDir, sizeof context->workDir, "%s", dir.c_str());
    return ST4_OK;
}

short ST4_GetWorkDB(char* buffer)
{
    if (!ST4I_Lib().initialised) {
        return ST4_ERR_NOT_INITIALISED;
    }
    if (buffer == nullptr) {
        return ST4_ERR_NULL;
    }
    ST4I_TASKCONTEXT* context = nullptr;
    const short rc = ST4I_GetTaskContext(context);
    if (rc != ST4_OK) {
        return rc;
    }
    std::memcpy(buffer, context->workDir, std::strlen(context->workDir) + 1);
    return ST4_OK;
}

short ST4Compact(ST4_DBTYPE kind, const char* name, const char* targetDirectory)
{
    std::string reason;
    return ST4CompactWithReason(kind, name, targetDirectory, reason);
}

short ST4CompactWithReason(ST4_DBTYPE kind, const char* name, const char* targetDirectory, std::string& reason)
{
    if (targetDirectory == nullptr || *targetDirectory == 0) {
        reason = "No directory is given for the compacted copy.";
        return ST4_ERR_CREATE;
    }
    const std::string target = ST4I_WithSeparator(targetDirectory);
    char work[172] = {};
    if (ST4_GetWorkDB(work) != ST4_OK) {
        reason = "The storage has no work directory.";
        return ST4_ERR_NOT_INITIALISED;
    }
    const std::string source = ST4I_WithSeparator(work);
    int slot = 0;
    std::string file;
    if (kind == ST4_DBTYPE_CODELISTFILE) {
        if (name == nullptr || *name == 0) {
            reason = "No project is named for its code list.";
            return ST4_ERR_PARAMETER;
        }
        slot = ST4I_SLOT_CODELIST;
        file = std::string(name) + "." + ST4I_SlotExtension(slot);
    } else if (kind == ST4_DBTYPE_GLOBALTRFSET) {
        slot = ST4I_SLOT_TRFSET;
        file = "TRFSET.DAT";
    } else {
        reason = "Only a code list or the global coordinate systems are compacted.";
        return ST4_ERR_NOT_IMPLEMENTED;
    }
    std::vector<std::uint8_t> buffer(31124);
    KRF_Context from;
    const std::string sourcePath = ST4I_HostPath(source + file);
    // The file is only read, by a reader that holds it exclusively: closing
    // a writer counts a change in the file's header even when it wrote
    // nothing, and a compaction, failed or into another directory, leaves
    // the file as it was. A file a writer that died left is read as its
    // journal or its check makes it, and is repaired by its next writer.
    if (ST4I_OpenRecordFile(&from, sourcePath, buffer, 'E', 1, ST4I_IndexDefs(slot)) != 0) {
        reason = "The file cannot be opened on its own (missing, damaged or in use): " + sourcePath;
        return ST4_ERR_NOT_INITIALISED;
    }
    // Compacted into the directory it is in, the file is replaced: the copy
    // is built aside under a hidden name (outside the listings of "<name>.*")
    // and renamed over the file while the file is still held exclusively, so
    // no writer comes between; a compaction that dies leaves the file as it
    // was. Into another directory the copy is a new file there.
    // A target that cannot be compared with the file (mostly: there is no
    // such file in the target directory) is not the file: the copy goes
    // there as a new file, whose create then decides.
    std::error_code sameFile;
    const bool inPlace = std::filesystem::equivalent(sourcePath, ST4I_HostPath(target + file), sameFile);
    const std::string targetPath = inPlace ? target + "." + file + ".compact" : target + file;
    if (inPlace && ST4I_FileExists(targetPath) && ST4I_RemoveFile(targetPath) != 0) {
        // left by a compaction that died; what cannot go blocks the copy
        (void)KRF_CloseFile(&from);  // the failed removal is what the caller hears of
        reason = "The copy an earlier compaction left cannot be removed: " + targetPath;
        return ST4_ERR_CREATE;
    }
    KRF_Context to;
    if (KRF_CreateFileEx(&to, targetPath.c_str(), buffer.data(), int(buffer.size()), 'E', 1, ST4I_IndexDefs(slot)) !=
        0) {
        (void)KRF_CloseFile(&from);  // the failed create is what the caller hears of
        reason = "The compacted copy cannot be created: " + targetPath;
        return ST4_ERR_CREATE;
    }
    // The first of what went wrong after the copy was made.
    short rc = ST4_OK;
    std::string failure;
    for (const ST4I_INDEXPOSITION* p = ST4I_IndexPositions(slot); p->position != 0 && rc == ST4_OK; ++p) {
        if (KRF_AddIndex(&to, p->position, p->index) != 0) {
            rc = ST4_ERR_INVALID_DATA;
            failure = "The compacted copy cannot take its indexes: " + targetPath;
        }
    }
    if (rc == ST4_OK && KRF_CompactCopy(&from, nullptr, &to) != 0) {
        rc = ST4_ERR_INVALID_DATA;
        failure = "The records cannot be copied out of " + sourcePath;
    }
    if (KRF_CloseFile(&to) != 0 && failure.empty()) {
        failure = "The compacted copy cannot be closed: " + targetPath;
    } else if (inPlace && rc == ST4_OK) {
        if (ST4I_RenameFile(targetPath, sourcePath) != 0) {
            failure = "The compacted copy cannot take the place of " + sourcePath;
        } else if (OS::flushDirectoryOf(sourcePath.c_str()) != 0) {
            failure = "The directory of the compacted file cannot be flushed: " + sourcePath;
        }
    }
    if (KRF_CloseFile(&from) != 0 && failure.empty()) {
        failure = "The compacted file cannot be closed: " + sourcePath;
    }
    if (inPlace && ST4I_FileExists(targetPath)) {
        (void)ST4I_RemoveFile(targetPath);  // a copy that did not take the file's place; the failure is reported
    }
    if (!failure.empty()) {
        reason = failure;
        return rc != ST4_OK ? rc : ST4_ERR_CREATE;
    }
    if (kind == ST4_DBTYPE_CODELISTFILE && !inPlace) {
        // The rest of the project goes along unchanged (compacted in place,
        // it is there already): the control file and every other file slot,
        // the quad-tree (X22) and feature geometry (X24) data files among
        // them. A file that exists and does not copy fails the compaction.
        std::vector<std::string> others = {std::string(name) + ".XCF"};
        for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
            if (slot != ST4I_SLOT_CODELIST) {
                others.push_back(std::string(name) + "." + ST4I_SlotExtension(slot));
            }
        }
        for (const std::string& other : others) {
            if (ST4I_FileExists(source + other) && ST4I_CopyFile(source + other, target + other) != 0) {
                reason = "A file of the project cannot be copied along: " + target + other;
                return ST4_ERR_CREATE;
            }
        }
    }
    return ST4_OK;
}

short ST4_GetSizeOfFile(const char* path, unsigned long& size)
{
    size = 0;
    std::uint32_t bytes = 0;
    if (path == nullptr || ST4I_GetFileSize(path, bytes) != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    size = bytes;
    return ST4_OK;
}

short ST4_GetSizeOfProject(ST4_PROJECT& project, unsigned long& size, std::uint16_t flag)
{
    size = 0;
    if (flag > 1) {
        return ST4_ERR_PARAMETER;
    }
    std::string directory;
    ST4_PROJECT found{};
    short rc = findClosedProject(project, directory, found);
    if (rc == ST4_OK) {
        rc = projectFilesSize(directory, found.szFileName, size);
    }
    if (rc != ST4_OK || flag == 0 || found.aucSlotState[ST4I_SLOT_ATTACHMENTS] < ST4I_SLOT_PRESENT) {
        return rc;
    }
    std::vector<std::string> names;
    rc = ST4I_ProjectAttachedFileNames(found, names);
    return rc == ST4_OK ? attachedFilesSize(directory, names, size) : rc;
}

short ST4_GetSizeOfOpenProject(short handle, unsigned long& size, std::uint16_t flag)
{
    size = 0;
    if (flag > 1) {
        return ST4_ERR_PARAMETER;
    }
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    const ST4I_LIBRARY& lib = ST4I_Lib();
    const std::string directory = lib.currentContext->workDir;
    rc = projectFilesSize(directory, lib.current->project.szFileName, size);
    if (rc != ST4_OK || flag == 0 || lib.current->project.aucSlotState[ST4I_SLOT_ATTACHMENTS] < ST4I_SLOT_PRESENT) {
        return rc;
    }
    std::vector<std::string> names;
    rc = ST4I_AttachedFileNames(handle, names);
    return rc == ST4_OK ? attachedFilesSize(directory, names, size) : rc;
}

short ST4_GetSizeOfCodelist(ST4_PROJECT& project, unsigned long& size)
{
    size = 0;
    std::string directory;
    ST4_PROJECT found{};
    const short rc = findClosedProject(project, directory, found);
    if (rc != ST4_OK) {
        return rc;
    }
    return ST4_GetSizeOfFile(codeListPath(directory, found.szFileName).c_str(), size);
}

short ST4_CopyCodelist(const char* destinationName, const char* destinationDirectory, const char* sourceName,
                       const char* sourceDirectory)
{
    if (destinationName == nullptr || destinationDirectory == nullptr || sourceName == nullptr ||
        sourceDirectory == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    const std::string destination = codeListPath(destinationDirectory, destinationName);
    const std::string source = codeListPath(sourceDirectory, sourceName);
    if (!ST4I_FileExists(source)) {
        return ST4_ERR_INVALID_DATA;
    }
    // A failed copy leaves the destination's code list as it was.
    return ST4I_CopyFile(source, ST4I_HostPath(destination)) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

short ST4_GetFirstFileOfProject(const char* fileName, ST4_FILEINFO& info, std::uint16_t flag)
{
    if (flag > 1) {
        return ST4_ERR_PARAMETER;
    }
    FileEnumeration& state = enumeration();
    state = FileEnumeration{};
    ST4_PROJECT found{};
    short rc = findEnumeratedProject(fileName, state.directory, found);
    if (rc != ST4_OK) {
        return rc;
    }
    state.fileName = fileName;
    state.files = ST4I_FindFiles(state.directory, state.fileName + ".*");
    if (flag == 1 && found.aucSlotState[ST4I_SLOT_ATTACHMENTS] >= ST4I_SLOT_PRESENT) {
        // The attached files follow the project's own; missing ones are passed over.
        rc = ST4I_ProjectAttachedFileNames(found, state.files);
        if (rc != ST4_OK) {
            state = FileEnumeration{};
            return rc;
        }
    }
    return nextFileOfEnumeration(info);
}

short ST4_GetNextFileOfProject(const char* fileName, ST4_FILEINFO& info, std::uint16_t flag)
{
    if (flag > 1) {
        return ST4_ERR_PARAMETER;
    }
    std::string directory;
    ST4_PROJECT found{};
    const short rc = findEnumeratedProject(fileName, directory, found);
    if (rc != ST4_OK) {
        return rc;
    }
    const FileEnumeration& state = enumeration();
    if (strcasecmp(state.fileName.c_str(), fileName) != 0 || state.directory != directory) {
        return ST4_ERR_INVALID_DATA;  // no enumeration of this project runs
    }
    return nextFileOfEnumeration(info);
}

short ST4_GetSizeOfTrafoSet(short handle, unsigned long& size, std::uint16_t flag, unsigned long setId)
{
    size = 0;
    if (handle != 0) {
        const short rc = ST4I_CheckProjectHandle(handle);
        if (rc != ST4_OK) {
            return rc;
        }
        const ST4I_LIBRARY& lib = ST4I_Lib();
        const std::string path = std::string(lib.currentContext->workDir) + lib.current->project.szFileName + "." +
                                 ST4I_SlotExtension(ST4I_SLOT_COORDSYS);
        (void)ST4_GetSizeOfFile(path.c_str(), size);
        return ST4_OK;  // a project without its own set occupies nothing
    }
    ST4I_SESSION* session = nullptr;
    const short rc = ST4I_GetCurrentSession(session);
    if (rc != ST4_OK) {
        return rc;
    }
    const std::string path = std::string(session->directory) + "TRFSET.DAT";
    if (!ST4I_FileExists(path)) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    if (flag == 1) {
        return ST4_GetSizeOfFile(path.c_str(), size);
    }
    ST4_TRFSET set{};
    set.ulTrfSetNum = std::uint32_t(setId);
    ST4_ITERATORSTATE state{};
    if (ST4_Find(0, set, state, ST4_KEY_TRFSET_NUMBER, ST4_COMP_EQUAL, 0) != ST4_OK) {
        return ST4_ERR_NO_DATA;
    }
    unsigned long pairs = 0;
    for (const std::uint32_t transform : {set.ulRef3, set.ulRef4, set.ulRef5}) {
        pairs += transform != 0 ? controlPairsOf(transform) : 0;
    }
    size = trafoSetEstimate(pairs);
    return ST4_OK;
}
