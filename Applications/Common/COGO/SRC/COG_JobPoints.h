#pragma once
// The job points the calculations' input lines propose when they open.
#include "utilkit/String.h"

#include <cstddef>
#include <vector>

namespace COG {

// The ids of the measurement job's first `count` points in the job's point
// list order (technical points with a position); a job with fewer repeats
// its last. None without a job, a point, or when the job cannot be read
// (logged): the lines then start empty.
std::vector<StringC> ProposedPointIds(std::size_t count);

} // namespace COG
