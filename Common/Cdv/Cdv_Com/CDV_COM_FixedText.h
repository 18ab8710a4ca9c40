#pragma once
// The devices' texts live in fixed arrays: settings, command texts,
// addresses and the fields of replies.

#include <cstddef>
#include <cstdio>

namespace CDV::COM {

// Copies at most `kept` characters of `from` (null is empty), never more
// than the array holds with its terminator, and terminates.
template <std::size_t N>
void copyText(char (&to)[N], const char* from, std::size_t kept = N - 1)
{
    std::snprintf(to, N, "%.*s", static_cast<int>(kept < N - 1 ? kept : N - 1), from != nullptr ? from : "");
}

} // namespace CDV::COM
