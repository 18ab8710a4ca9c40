#pragma once
// The classification of a point the line, arc and segmentation runs
// compute: coordinate class 35, sub-class 7, the run's coordinate source
// for position and height, and the instrument group of the controller's
// instrument (3 with a GNSS receiver, else 1).
#include "SDI_Position.h"

namespace COG {

void MarkCalculated(SDI::PositionC& position, long source);

} // namespace COG
