#pragma once
// Texts kept in fixed arrays: settings, names, command texts, request and
// record fields, paths.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace OS {

// Copies at most `kept` characters of `from` (null is empty), never more than
// the `size` units at `to` hold with their terminator, terminates, and clears
// the rest of the array: such arrays are stored and sent whole, and nothing of
// an earlier text may stay behind the new one.
template <class Char>
void copyText(Char* to, std::size_t size, const Char* from, std::size_t kept = static_cast<std::size_t>(-1))
{
    if (size == 0) {
        return;
    }
    const std::size_t most = std::min(kept, size - 1);
    std::size_t n = 0;
    while (from != nullptr && n < most && from[n] != Char{}) {
        ++n;
    }
    std::copy_n(from, n, to); // a text copied onto itself stays as it is
    std::fill(to + n, to + size, Char{});
}

template <class Char, std::size_t N>
void copyText(Char (&to)[N], const Char* from, std::size_t kept = N - 1)
{
    copyText(to, N, from, kept);
}

// Whether a text (null is none) begins with `prefix`.
bool startsWith(const char* text, std::string_view prefix);

} // namespace OS
