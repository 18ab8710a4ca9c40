#pragma once
// Whether a process of this machine still lives, for the named objects that
// remember who holds them. A process is known by its pid and the time it
// started: the system gives a pid again to a later process, and that one is
// not the holder that died.
#include <cstdint>

namespace OS {

// Kept in shared memory by the record layer: every byte is a field.
struct ProcessIdentity {
    std::int32_t pid = 0;
    std::uint32_t reserved = 0;
    std::uint64_t startTime = 0;  // in clock ticks after boot; 0 when unknown
};
static_assert(sizeof(ProcessIdentity) == 16);

// The calling process.
ProcessIdentity currentProcess();

// Whether the process `pid` lives (a process that ended and is not yet
// reaped by its parent counts as gone).
bool processAlive(std::int32_t pid);

// Whether that very process lives: its pid lives and started at the time
// remembered (when both start times are known).
bool processAlive(const ProcessIdentity& process);

}  // namespace OS
