/*
 * Counts the bytes of a ROM image listing and compares the sum with the length the listing
 * declares. Each line is read into a buffer, and parseDataLine cuts it up and returns its number
 * of values. The length line ends the reading, so it has to follow the data it describes.
 */
#include "Cmn/CMN_LDR_LoadRomImage.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t PATH_SIZE = 261;
constexpr size_t LOAD_ROM_IMAGE_LINE_SIZE = 256;

// A data line: four blanks, then "0x.." values separated by commas. Stores
// the values of the line and returns their count; parsing stops at the
// first token that is not a hexadecimal value.
unsigned long parseDataLine(char* line, unsigned char* bytes)
{
    if (std::strlen(line) <= 5 || std::strncmp(line, "    0x", 6) != 0) {
        return 0;
    }
    unsigned long count = 0;
    char* save = nullptr;
    // strtok_r overwrites the separators in the line, so the caller cannot use its text
    // afterwards. "    0x12, 0xA5," stores two bytes and returns 2.
    for (char* token = strtok_r(line, ", \t\r\n", &save); token != nullptr && count < LOAD_ROM_IMAGE_LINE_SIZE;
         token = strtok_r(nullptr, ", \t\r\n", &save)) {
        if (std::strncmp(token, "0x", 2) != 0) {
            break;
        }
        bytes[count++] = static_cast<unsigned char>(std::strtoul(token, nullptr, 16));
    }
    return count;
}

} // namespace

void CMN_LDR_LoadRomImage()
{
    char path[PATH_SIZE];
    std::snprintf(path, sizeof path, "%s/RomImage", BSS::HAL::PathMapC::getCFCardPath());
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::printf("Error: Could not open RomImage!\r\n");
        return;
    }
    std::printf("... erasing ...\r\n");
    std::printf("... programming ...\r\n");
    char line[LOAD_ROM_IMAGE_LINE_SIZE + 1];
    unsigned char bytes[LOAD_ROM_IMAGE_LINE_SIZE];
    unsigned long total = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strstr(line, "ulSeg0Length") != nullptr) {
            const char* equals = std::strchr(std::strstr(line, "ulSeg0Length"), '=');
            // strtoul skips the blanks and stops at the first non-digit, so "= 1024;" gives 1024.
            // Without an equals sign the length counts as 0.
            const unsigned long declared = equals ? std::strtoul(equals + 1, nullptr, 10) : 0;
            if (declared != total) {
                std::printf("Error: invalid image length (f:%lu / c:%lu)!\r\n", declared, total);
            }
            break;
        }
        // Every line overwrites the same byte buffer; only the count is carried on.
        total += parseDataLine(line, bytes);
    }
    std::fclose(file);
    std::printf("... done\r\n");
}
