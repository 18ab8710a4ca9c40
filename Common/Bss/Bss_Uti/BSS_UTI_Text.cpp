/*
 * Tests a C string for a prefix; null text gives false.
 */
#include "Bss/Bss_Uti/BSS_UTI_Text.h"

namespace BSS::UTI {

bool startsWith(const char* text, std::string_view prefix)
{
    return text != nullptr && std::string_view(text).starts_with(prefix);
}

} // namespace BSS::UTI
