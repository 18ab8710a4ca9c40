/*
 * Tries to open each candidate for reading, in ascending order, and hands out the number of the
 * first that does not open.
 */
#include "Ccf/CCF_ConfigDirectory.h"

#include <cstdio>

namespace CCF {

bool findFreeConfigSetName(const char* directory, const char* extension, char* name)
{
    char path[CONFIG_PATH_SIZE];
    for (unsigned n = 0; n < 65535; ++n) {
        const int length = std::snprintf(path, sizeof path, "%s%08u%s", directory, n, extension);
        if (length <= 0 || static_cast<unsigned>(length) >= sizeof path) {
            return false;
        }
        if (std::FILE* file = std::fopen(path, "rb")) {
            std::fclose(file);
            continue;
        }
        // Nine bytes hold the eight digits and the terminator.
        std::snprintf(name, 9, "%08u", n);
        return true;
    }
    return false;
}

} // namespace CCF
