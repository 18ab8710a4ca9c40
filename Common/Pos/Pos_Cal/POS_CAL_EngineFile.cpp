/*
 * Builds card paths for the engine's text files, opens them, and reads them line by line. The
 * configuration name maps to one fixed file, while other names are checked before they are placed
 * under the folder. A failed open leaves a null handle, which the line and end functions treat as
 * the end of the file.
 */
#include "Pos/Pos_Cal/POS_CAL_EngineFile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <cstring>

namespace POS::CAL {

const char* const ENGINE_CONFIG_NAME = "*** rizuziv.def ***";

namespace {

constexpr size_t PATH_CHARS = 256;

bool climbsOut(const char* name)
{
    // Only a whole path part of two dots counts: "a/../b" is refused, while "a..b" passes.
    for (const char* p = name; (p = std::strstr(p, "..")) != nullptr; p += 2) {
        const bool startsPart = p == name || p[-1] == '/' || p[-1] == '\\';
        const bool endsPart = p[2] == '\0' || p[2] == '/' || p[2] == '\\';
        if (startsPart && endsPart) {
            return true;
        }
    }
    return false;
}

} // namespace

int16_t openEngineFile(const char* name, const char* mode, std::FILE** file)
{
    *file = nullptr;
    char path[PATH_CHARS];
    const char* card = BSS::HAL::PathMapC::getCFCardPath();
    int written = 0;
    if (std::strcmp(name, ENGINE_CONFIG_NAME) == 0) {
        written = std::snprintf(path, sizeof path, "%sDBG/RIZ_UZIV.DEF", card);
    } else if (name[0] == '/' || name[0] == '\\' || climbsOut(name)) {
        return 1;
    } else {
        written = std::snprintf(path, sizeof path, "%sDBG/NSW/%s", card, name);
    }
    // A cut-off path could name a different file, so a result that does not fit is refused.
    if (written < 0 || static_cast<size_t>(written) >= sizeof path) {
        return 1;
    }
    *file = std::fopen(path, mode);
    return *file != nullptr ? 0 : 1;
}

char* readEngineLine(char* buffer, int size, std::FILE* file)
{
    return file != nullptr ? std::fgets(buffer, size, file) : nullptr;
}

bool isEngineFileEnd(std::FILE* file) { return file == nullptr || std::feof(file) != 0; }

} // namespace POS::CAL
