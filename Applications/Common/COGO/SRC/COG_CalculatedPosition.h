#pragma once
// The classification of a point the line, arc and segmentation runs
// compute: coordinate class 35, sub-class 7, the run's coordinate source
// for position and height, and the instrument group of the controller's
// instrument (3 with a GNSS receiver, else 1).
//
// JoinOpenFeatures adds a point just stored to the job's open coding lines
// and areas, in a transaction of its own after the point's: all of it or,
// when one cannot take it, none (a job error is logged under `logSource`
// and shown in box 7777). The point stays stored either way.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"

namespace COG {

void MarkCalculated(SDI::PositionC& position, long source);
void JoinOpenFeatures(const ODM::DbTechnicalPointRefC& point, const char* logSource);

} // namespace COG
