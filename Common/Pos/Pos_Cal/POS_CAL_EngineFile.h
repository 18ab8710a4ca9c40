#pragma once
// The engine's text files: the debug configuration "DBG/RIZ_UZIV.DEF" and
// the files it names, all on the CF card. Names are confined to the card's
// "DBG/NSW/" folder: an absolute name or one that climbs out with ".." is
// not opened, since the names come from an editable file.
#include <cstdint>
#include <cstdio>

namespace POS::CAL {

// The name that stands for the debug configuration file.
extern const char* const ENGINE_CONFIG_NAME; // "*** rizuziv.def ***"

// 0 opened, 1 not opened (*file null).
[[nodiscard]] int16_t openEngineFile(const char* name, const char* mode, std::FILE** file);
// fgets; null for a null file or at its end.
char* readEngineLine(char* buffer, int size, std::FILE* file);
bool isEngineFileEnd(std::FILE* file);

} // namespace POS::CAL
