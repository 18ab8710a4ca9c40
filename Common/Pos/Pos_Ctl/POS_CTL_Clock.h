#pragma once
// The engine's present GPS time. Every store reads "now" here, so that one
// place decides where the time comes from.
#include "Pos/Pos_Ctl/POS_Records.h"

namespace POS::CTL {

using TimeSourceT = POS_GPS_TIME (*)();

POS_GPS_TIME currentTime();
// null restores the system clock.
void setTimeSource(TimeSourceT source);

} // namespace POS::CTL
