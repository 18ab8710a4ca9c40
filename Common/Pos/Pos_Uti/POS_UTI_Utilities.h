#pragma once
// Stateless helpers of the engine and its callers: quality figures,
// velocity and bearing, satellite counts and channel tables of an epoch,
// channel order by elevation, local offsets and the conversions of a point
// between ground mark, antenna reference point and phase centres.
#include "Pos/Pos_Ctl/POS_Records.h"

double POS_UTI_GetCQ(const POS_PNT_ERR& error);
void POS_UTI_GetPosErr(double value, POS_PNT_ERR* error);
long POS_UTI_CalcHorVelocityAndBearing(const POS_VELOCITY& velocity, POS_UTI_HOR_VERT_VELO& out);
long POS_UTI_CalcVelBearingAndCQ(const POS_VELOCITY& velocity, const POS_PNT_ERR& cofactors,
                                 POS_UTI_HOR_VERT_VELO_CQ* out);
void POS_UTI_GetObsChanAssignment(const POS_OBSERVATION& observation, POS_OBS_CHAN_ASSIGN table[32]);
void POS_UTI_CalcObsNumSats(const POS_OBSERVATION& observation, POS_OBS_NUM_SATS* counts);
void POS_UTI_SortChannels(uint8_t maxSats, uint8_t count, POS_OBSERVATION* epochs);
long POS_UTI_CalcOffsets(const POS_COORDS& from, const POS_COORDS& to, POS_PNT_HORZ_OFFSET* offset,
                         float* heightDifference);
long POS_UTI_L1ToL2PhaseCenter(const POS_COORDS& l1, const POS_ANT_INFO& antenna, POS_COORDS* l2);

namespace POS::UTI {

void trackingTable(const POS_OBSERVATION& observation, POS_OBS_COSTAS_CN0 table[32]);
// RC_NA without a usable antenna height.
[[nodiscard]] long verticalAntennaHeight(const POS_POINT& point, double* height);
// Moves a geodetic point (radians, m) by metres east and north on the ellipsoid.
void horizontalShift(double east, double north, POS_COORDS* point);
// Converts a geodetic point between the kinds of POS_POINT_KIND with the
// antenna; RC_NA when the antenna height or the coordinates are missing.
[[nodiscard]] long convertPoint(POS_POINT* point, const POS_ANT_INFO& antenna, uint8_t fromKind, uint8_t toKind);
// Height of the antenna top above a geodetic ground mark.
[[nodiscard]] long pointToAntennaTop(const POS_POINT& groundMark, double* height);
// Height of the antenna's height reference below an L1 phase-centre height.
double l1PhaseCentreToHeightReference(double phaseCentreHeight, const POS_ANT_INFO& antenna);

} // namespace POS::UTI
