#pragma once
// Content revisions: a process-wide number handed out afresh whenever an
// object's contents change, so that a cache keyed by it can never mistake a
// changed object, or a new object at a reused address, for the one it saw.

#include <cstdint>

namespace GMP {

// Never 0 (0 stands for "no object").
uint64_t NewRevision();

} // namespace GMP
