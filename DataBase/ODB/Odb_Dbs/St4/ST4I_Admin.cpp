// The work directory of a task and the compaction of a code list or of the
// transformation-set file.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kLongestWorkDir = 170;

std::string withSeparator(std::string path)
{
    if (!ST4I_EndsInSeparator(path.c_str())) {
        path += '/';
    }
    return path;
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
    const std::string dir = withSeparator(path);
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
    if (targetDirectory == nullptr || *targetDirectory == 0) {
        return ST4_ERR_CREATE;
    }
    const std::string target = withSeparator(targetDirectory);
    char work[172] = {};
    if (ST4_GetWorkDB(work) != ST4_OK) {
        return ST4_ERR_NOT_INITIALISED;
    }
    const std::string source = withSeparator(work);
    int slot = 0;
    std::string file;
    if (kind == ST4_DBTYPE_CODELISTFILE) {
        if (name == nullptr || *name == 0) {
            return ST4_ERR_PARAMETER;
        }
        slot = ST4I_SLOT_CODELIST;
        file = std::string(name) + ".X06";
    } else if (kind == ST4_DBTYPE_GLOBALTRFSET) {
        slot = ST4I_SLOT_TRFSET;
        file = "TRFSET.DAT";
    } else {
        return ST4_ERR_NOT_IMPLEMENTED;
    }
    std::vector<std::uint8_t> buffer(31124);
    KRF_Context from;
    const std::string sourcePath = ST4I_HostPath(source + file);
    if (KRF_OpenFileEx(&from, sourcePath.c_str(), buffer.data(), int(buffer.size()), 'E', 2, ST4I_IndexDefs(slot)) !=
        0) {
        return ST4_ERR_NOT_INITIALISED;
    }
    KRF_Context to;
    const std::string targetPath = target + file;
    if (KRF_CreateFileEx(&to, targetPath.c_str(), buffer.data(), int(buffer.size()), 'E', 1, ST4I_IndexDefs(slot)) !=
        0) {
        KRF_CloseFile(&from);
        return ST4_ERR_CREATE;
    }
    short rc = ST4_OK;
    for (const ST4I_INDEXPOSITION* p = ST4I_IndexPositions(slot); p->position != 0 && rc == ST4_OK; ++p) {
        if (KRF_AddIndex(&to, p->position, p->index) != 0) {
            rc = ST4_ERR_INVALID_DATA;
        }
    }
    if (rc == ST4_OK && KRF_CompactCopy(&from, nullptr, &to) != 0) {
        rc = ST4_ERR_INVALID_DATA;
    }
    const bool closed = KRF_CloseFile(&to) == 0 && KRF_CloseFile(&from) == 0;
    if (rc != ST4_OK) {
        return rc;
    }
    if (!closed) {
        return ST4_ERR_CREATE;
    }
    if (kind == ST4_DBTYPE_CODELISTFILE) {
        // The rest of the project goes along unchanged: the control file and
        // every other file slot, the quad-tree (X22) and feature geometry
        // (X24) data files among them. A file that exists and does not copy
        // fails the compaction.
        std::vector<std::string> others = {std::string(name) + ".XCF"};
        for (int nn = 0; nn < ST4I_SLOT_COUNT; ++nn) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, ".X%02d", nn);
            if (nn != ST4I_SLOT_CODELIST) {
                others.push_back(std::string(name) + suffix);
            }
        }
        for (const std::string& other : others) {
            if (ST4I_FileExists(source + other) && ST4I_CopyFile(source + other, target + other) != 0) {
                return ST4_ERR_CREATE;
            }
        }
    }
    return ST4_OK;
}
