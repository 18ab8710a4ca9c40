/*
 * Tests for a prefix; null fails even an empty one.
 */
#include "os/FixedText.h"

namespace OS {

bool startsWith(const char* text, std::string_view prefix)
{
    return text != nullptr && std::string_view(text).starts_with(prefix);
}

} // namespace OS
