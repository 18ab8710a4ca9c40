/*
 * Gives back one reference through a compare-exchange loop, which stops at 0 instead of letting
 * the count go negative.
 */
#include "utilkit/UTL_RefCounter.h"

namespace UTL {

long RefCounterC::Release()
{
    long count = m_count.load(std::memory_order_relaxed);
    while (count > 0 && !m_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
    }
    const long left = count > 0 ? count - 1 : 0;
    if (left == 0) {
        delete this;
    }
    return left;
}

} // namespace UTL
