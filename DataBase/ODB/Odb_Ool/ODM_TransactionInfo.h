#pragma once
// The counts of one notification run: the created, modified and deleted
// objects of the unit of work and their sum.
#include <cstdint>

namespace ODM {

struct TransactionInfoC {
    uint32_t created = 0;
    uint32_t modified = 0;
    uint32_t deleted = 0;
    uint32_t total = 0;
};

} // namespace ODM
