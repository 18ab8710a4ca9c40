#pragma once
// The job points a line or arc calculation uses, read from their input
// lines (each in a job transaction of its own; a job error counts as no
// point chosen) and brought into the local grid of the active system.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace ABL {
class DataManagementPointCtrlC;
}

namespace COG {

struct ElementPointT {
    long line;                      // the input line's id
    ODM::DbTechnicalPointRefC* ref; // where the chosen point is kept
    SDI::PositionC position;        // its local grid position, once read
};

struct PointReadT {
    enum FailureT { READ, MISSING, NO_PLANE, NOT_CONVERTED };
    FailureT failure = READ;
    std::size_t index = 0;   // the point that failed
    long conversionKind = 0; // the conversion's error kind (NOT_CONVERTED)
};

// Reads `points` in order, the line of each by `lineOf`; stops at the first
// that is not chosen, has no plane position or cannot be converted.
[[nodiscard]] PointReadT ReadLocalGridPoints(std::vector<ElementPointT>& points,
                                             const std::function<ABL::DataManagementPointCtrlC*(long)>& lineOf);

} // namespace COG
