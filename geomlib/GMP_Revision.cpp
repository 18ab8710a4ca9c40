/*
 * Counts up one atomic from 1, so concurrent callers get distinct numbers.
 */
#include "GMP_Revision.h"

#include <atomic>

namespace GMP {

uint64_t NewRevision()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace GMP
