#pragma once
// Overwriting memory that held a secret - a SIM code, an A-key, a link
// password - before it is let go or reused. The zeros are written through
// explicit_bzero, which the compiler may not drop as dead stores even when
// the memory is freed right after.
#include <cstddef>
#include <string>
#include <string.h>

namespace GBL {

inline void WipeSecret(void* memory, std::size_t size) { ::explicit_bzero(memory, size); }

template <std::size_t N>
void WipeSecret(char (&text)[N])
{
    WipeSecret(text, N);
}

// The characters are zeroed and the text left empty.
inline void WipeSecret(std::string& text)
{
    WipeSecret(text.data(), text.size());
    text.clear();
}

} // namespace GBL
