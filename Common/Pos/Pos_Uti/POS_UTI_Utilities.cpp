/*
 * Computes quality figures, velocity components, channel tables and antenna point conversions for
 * the positioning code. Geodetic points are latitude and longitude in radians and height in
 * metres, and radii supplies the local curvature for turning metres into angles and back. The
 * channel functions share usableChannel as their filter and index tables by PRN - 1 and signal.
 * convertPoint builds on verticalAntennaHeight and horizontalShift to move a point between ground
 * mark, antenna reference and L1 phase centre. Results go to the caller's structures; only the
 * channel sorting consults another store, for the satellites' elevation order.
 */
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CPI;

namespace {

constexpr double UTILITIES_PI = 3.141592653589793;
// Semi-major axis in metres and flattening of the ellipsoid that radii works on.
constexpr double A = 6378137.0;
constexpr double F = 0.003352810664747;
// Upper limit for reported sigmas, so a very poor solution still gives a bounded figure.
constexpr double MAX_SIGMA = 999.99;
constexpr uint32_t VALID_MEASUREMENT = 0x80;

// Curvature radii along the meridian (m) and across it (n), by way of the polar radius c and the
// second eccentricity. At the equator n equals A and m is smaller; at the poles v is 1 and both
// equal c.
void radii(double latitude, double* m, double* n)
{
    const double e2 = (2.0 * F - F * F) / ((1.0 - F) * (1.0 - F));
    const double c = A / (1.0 - F);
    const double cosLat = std::cos(latitude);
    const double v = std::sqrt(1.0 + e2 * cosLat * cosLat);
    *m = c / (v * v * v);
    *n = c / v;
}

// Must hold before a channel is used as an index: PRN 0 would give row -1, and an invalid signal
// has no column.
bool usableChannel(const POS_OBS_CHANNEL& c)
{
    return c.uiPrn >= 1 && c.uiPrn <= POS_MAX_PRN && POS_ChannelSignal(c) != POS_SIG_INVALID;
}

} // namespace

// 3D sigma from the diagonal of the cofactor matrix. The cast makes the whole sum run in double.
double POS_UTI_GetCQ(const POS_PNT_ERR& e)
{
    return std::min(MAX_SIGMA, e.m0 * std::sqrt(static_cast<double>(e.q11) + e.q22 + e.q33));
}

void POS_UTI_GetPosErr(double value, POS_PNT_ERR* error)
{
    // Splits one 3D sigma evenly over three axes, so POS_UTI_GetCQ gives it back: 3.0 makes each
    // term 9 / 3 = 3, and the root of their sum is 3.0.
    const float q = static_cast<float>(value * value / 3.0);
    *error = POS_PNT_ERR{1.0f, q, 0.0f, 0.0f, q, 0.0f, q};
}

long POS_UTI_CalcHorVelocityAndBearing(const POS_VELOCITY& v, POS_UTI_HOR_VERT_VELO& out)
{
    out.vert = v.up;
    out.hor = static_cast<float>(std::sqrt(static_cast<double>(v.north) * v.north + static_cast<double>(v.east) * v.east));
    double bearing = std::atan2(static_cast<double>(v.east), static_cast<double>(v.north));
    // atan2 yields -pi to pi; the shift makes it a clockwise bearing from north starting at 0. Due
    // west comes out as -pi/2 and becomes 3/2 pi.
    if (bearing < 0.0) {
        bearing += 2.0 * UTILITIES_PI;
    }
    out.bearing = static_cast<float>(bearing);
    return RC_OK;
}

long POS_UTI_CalcVelBearingAndCQ(const POS_VELOCITY& v, const POS_PNT_ERR& q, POS_UTI_HOR_VERT_VELO_CQ* out)
{
    *out = POS_UTI_HOR_VERT_VELO_CQ{};
    const double n = v.north;
    const double e = v.east;
    const double h2 = n * n + e * e;
    out->hor = static_cast<float>(std::sqrt(h2));
    // Both quality formulas divide by the speed, so a standing receiver takes the other branch.
    if (h2 > 0.0) {
        double bearing = std::atan2(e, n);
        if (bearing < 0.0) {
            bearing += 2.0 * UTILITIES_PI;
        }
        out->bearing = static_cast<float>(bearing);
        // Propagates the north/east covariance along the direction of travel. fabs keeps the root
        // real if rounding turns a nearly zero sum negative. For n = 2, e = 0, q11 = 0.04 and m0 =
        // 1 this is sqrt(0.16) / 2 = 0.2.
        out->hor_cq = static_cast<float>(
            std::min(MAX_SIGMA, q.m0 * std::sqrt(std::fabs(e * e * q.q22 + 2.0 * n * e * q.q12 + n * n * q.q11)) /
                                    std::sqrt(h2)));
        // The same covariance across the direction of travel, divided by the speed once more to
        // get an angle: n = 2, e = 0, q22 = 0.04 and m0 = 1 give 0.4 / 4 = 0.1 rad.
        out->bearing_cq = static_cast<float>(
            std::min(UTILITIES_PI, q.m0 * std::sqrt(std::fabs(e * e * q.q11 - 2.0 * n * e * q.q12 + n * n * q.q22)) / h2));
    } else {
        // Without movement there is no direction; the bearing is set to 0 and its quality to pi,
        // the largest value the other branch can report.
        out->bearing = 0.0f;
        out->hor_cq = static_cast<float>(std::min(MAX_SIGMA, q.m0 * std::sqrt(static_cast<double>(q.q11) + q.q22)));
        out->bearing_cq = static_cast<float>(UTILITIES_PI);
    }
    out->vert = v.up;
    out->vert_cq = static_cast<float>(std::min(MAX_SIGMA, q.m0 * std::sqrt(static_cast<double>(q.q33))));
    return RC_OK;
}

void POS_UTI_GetObsChanAssignment(const POS_OBSERVATION& observation, POS_OBS_CHAN_ASSIGN table[32])
{
    // 0xFF marks a signal without a channel, as 0 is a real channel index.
    std::memset(table, 0xFF, sizeof(POS_OBS_CHAN_ASSIGN) * 32);
    for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
        const POS_OBS_CHANNEL& c = observation.chan[i];
        if (usableChannel(c)) {
            // Channels count here even without a valid measurement. If a satellite's signal occurs
            // twice, the later channel wins.
            table[c.uiPrn - 1].chan[POS_ChannelSignal(c)] = static_cast<uint8_t>(i);
        }
    }
}

void POS_UTI_CalcObsNumSats(const POS_OBSERVATION& observation, POS_OBS_NUM_SATS* counts)
{
    // One bit per satellite, so several signals on one band count once: a PRN valid on L1CA, L1P
    // and L2 adds 1 to each count. Without a valid measurement it enters num_sats alone.
    uint32_t seen = 0, l1 = 0, l2 = 0;
    for (const POS_OBS_CHANNEL& c : observation.chan) {
        if (!usableChannel(c)) {
            continue;
        }
        const uint32_t bit = 1u << (c.uiPrn - 1);
        seen |= bit;
        if (c.flags & VALID_MEASUREMENT) {
            (POS_ChannelSignal(c) == POS_SIG_L2 ? l2 : l1) |= bit;
        }
    }
    counts->num_sats = static_cast<uint8_t>(__builtin_popcount(seen));
    counts->num_l1 = static_cast<uint8_t>(__builtin_popcount(l1));
    counts->num_l2 = static_cast<uint8_t>(__builtin_popcount(l2));
}

// Rearranges the channels of all epochs by satellite elevation and cuts them to maxSats
// satellites. The channel layout is taken from the first epoch alone, so every epoch must hold the
// same satellite and signal at the same index.
void POS_UTI_SortChannels(uint8_t maxSats, uint8_t count, POS_OBSERVATION* epochs)
{
    if (count == 0) {
        return;
    }
    uint8_t ascending[32];
    POS_SAT_SortPrnByElev(ascending);

    POS_OBS_CHAN_ASSIGN table[32];
    std::memset(table, 0xFF, sizeof table);
    for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
        const POS_OBS_CHANNEL& c = epochs[0].chan[i];
        // Stricter than POS_UTI_GetObsChanAssignment: a signal without a valid measurement in the
        // first epoch is left out of every epoch.
        if (usableChannel(c) && (c.flags & VALID_MEASUREMENT)) {
            table[c.uiPrn - 1].chan[POS_ChannelSignal(c)] = static_cast<uint8_t>(i);
        }
    }

    for (int k = 0; k < count; ++k) {
        POS_OBSERVATION& epoch = epochs[k];
        // By PRN, each satellite's signals in a fixed order.
        POS_OBS_CHANNEL byPrn[POS_OBS_CHANNELS]{};
        int n = 0;
        for (int p = 0; p < 32 && n < POS_OBS_CHANNELS; ++p) {
            const POS_OBS_CHAN_ASSIGN& a = table[p];
            const bool hasCa = a.chan[POS_SIG_L1CA] != 0xFF;
            // C/A, L2, P where C/A is tracked, otherwise P, L2; 0xFF fills the unused third place.
            const uint8_t order[3] = {hasCa ? uint8_t(POS_SIG_L1CA) : uint8_t(POS_SIG_L1P), uint8_t(POS_SIG_L2),
                                      hasCa ? uint8_t(POS_SIG_L1P) : uint8_t(0xFF)};
            for (uint8_t signal : order) {
                if (signal == 0xFF || a.chan[signal] == 0xFF || n >= POS_OBS_CHANNELS) {
                    continue;
                }
                const POS_OBS_CHANNEL& c = epoch.chan[a.chan[signal]];
                // A signal that is invalid in this epoch leaves an empty channel, which matches no
                // PRN in the elevation pass and so drops out.
                byPrn[n++] = (c.flags & VALID_MEASUREMENT) ? c : POS_OBS_CHANNEL{};
            }
        }
        // By elevation, highest first, at most maxSats satellites.
        POS_OBS_CHANNEL sorted[POS_OBS_CHANNELS]{};
        int m = 0;
        int taken = 0;
        for (int i = 31; i >= 0; --i) {
            if (taken >= maxSats) {
                break;
            }
            const uint8_t prn = ascending[i];
            bool any = false;
            for (int j = 0; j < n && m < POS_OBS_CHANNELS; ++j) {
                // The range check also keeps a 0 in the elevation list from matching the emptied
                // channels.
                if (byPrn[j].uiPrn == prn && prn >= 1 && prn <= POS_MAX_PRN) {
                    sorted[m++] = byPrn[j];
                    any = true;
                }
            }
            if (any) {
                // Counts satellites, not channels, so a satellite keeps all its signals together.
                // Those with no channel in this epoch don't use up the limit.
                ++taken;
            }
        }
        // Overwrites the whole channel array: satellites beyond the limit or absent from the
        // elevation list are gone, and the remaining places are empty.
        std::memcpy(epoch.chan, sorted, sizeof sorted);
    }
}

long POS_UTI_CalcOffsets(const POS_COORDS& from, const POS_COORDS& to, POS_PNT_HORZ_OFFSET* offset,
                         float* heightDifference)
{
    double m = 0.0, n = 0.0;
    radii(from.c[0], &m, &n);
    double dLon = to.c[1] - from.c[1];
    // Takes the short way round the date line: from 179 to -179 degrees the difference is -358,
    // which becomes +2.
    if (dLon > UTILITIES_PI) {
        dLon -= 2.0 * UTILITIES_PI;
    } else if (dLon < -UTILITIES_PI) {
        dLon += 2.0 * UTILITIES_PI;
    }
    // Angles become metres with the radii at the starting point, raised by its height, so the
    // result suits short distances.
    offset->east = static_cast<float>((n + from.c[2]) * dLon * std::cos(from.c[0]));
    offset->north = static_cast<float>((to.c[0] - from.c[0]) * (m + from.c[2]));
    *heightDifference = static_cast<float>(to.c[2] - from.c[2]);
    return RC_OK;
}

long POS_UTI_L1ToL2PhaseCenter(const POS_COORDS& l1, const POS_ANT_INFO& a, POS_COORDS* l2)
{
    *l2 = l1;
    if (a.flags & POS_ANT_PCO_VALID) {
        // Only the difference between the two phase centres is applied, as l1 already contains the
        // L1 offset. Without valid offsets l2 stays a copy of l1.
        l2->c[2] += static_cast<double>(a.l2_pco_up) - a.l1_pco_up;
        POS::UTI::horizontalShift(static_cast<double>(a.l2_pco_e) - a.l1_pco_e,
                                  static_cast<double>(a.l2_pco_n) - a.l1_pco_n, l2);
    }
    return RC_OK;
}

namespace POS::UTI {

void trackingTable(const POS_OBSERVATION& observation, POS_OBS_COSTAS_CN0 table[32])
{
    std::memset(table, 0, sizeof(POS_OBS_COSTAS_CN0) * 32);
    for (const POS_OBS_CHANNEL& c : observation.chan) {
        if (!usableChannel(c)) {
            continue;
        }
        POS_OBS_COSTAS_CN0& entry = table[c.uiPrn - 1];
        const uint8_t signal = POS_ChannelSignal(c);
        const bool valid = (c.flags & VALID_MEASUREMENT) != 0;
        // 0 stays for an untracked signal, 1 means tracked without a valid measurement, 2 valid.
        // The signal strength is passed on only when its own availability bit is set too.
        entry.state[signal] = valid ? 2 : 1;
        entry.cn0[signal] = (valid && (c.unAvFlags & 0x10)) ? c.sn : 0;
    }
}

long verticalAntennaHeight(const POS_POINT& p, double* height)
{
    if (!(p.valid1 & POS_V1_ANT_HEIGHT)) {
        return RC_NA;
    }
    // Kind 1 is a slant height to the antenna's edge and can't be reduced without the radius.
    // Slant 1.5 with radius 0.9 gives a vertical 1.2; a slant no longer than the radius gives 0
    // instead of the root of a negative number.
    if (p.ant_height_kind == 1) {
        if (!(p.valid3 & POS_V3_ANT_RADIUS)) {
            return RC_NA;
        }
        const double h = p.ant_height;
        const double r = p.ant_radius;
        *height = h > r ? std::sqrt(h * h - r * r) : 0.0;
        return RC_OK;
    }
    *height = p.ant_height;
    return RC_OK;
}

void horizontalShift(double east, double north, POS_COORDS* point)
{
    double& lat = point->c[0];
    double& lon = point->c[1];
    const double h = point->c[2];
    double m = 0.0, n = 0.0;
    radii(lat, &m, &n);
    // Leaves the point alone if a radius plus height is not positive; written as a negation, it
    // catches NaN as well.
    if (!(m + h > 0.0) || !(n + h > 0.0)) {
        return;
    }
    const double cosLat = std::cos(lat);
    lon += cosLat != 0.0 ? east / ((n + h) * cosLat) : east / (n + h);
    // Brings the longitude back to -pi to pi after a step over the date line.
    lon = std::remainder(lon, 2.0 * UTILITIES_PI);
    lat += north / (m + h);
    // A step over a pole comes down on the opposite meridian: latitude 91 degrees becomes 89 and
    // the longitude turns by 180, in the direction that keeps it in range.
    if (lat > UTILITIES_PI / 2.0 || lat < -UTILITIES_PI / 2.0) {
        lat = lat > 0.0 ? UTILITIES_PI - lat : -UTILITIES_PI - lat;
        lon += lon < 0.0 ? UTILITIES_PI : -UTILITIES_PI;
    }
}

// Describes both kinds by their offset from the ground mark and applies the difference. From
// ground mark to phase centre with vertical height 1.45, vert_offset 0.05 and L1 offset 0.1, a
// height of 300 becomes 301.6. The failure checks come before any change, so on RC_NA the point is
// as it was.
long convertPoint(POS_POINT* p, const POS_ANT_INFO& a, uint8_t fromKind, uint8_t toKind)
{
    if (fromKind == toKind) {
        return RC_OK;
    }
    const bool pco = (a.flags & POS_ANT_PCO_VALID) != 0;
    const double pcoUp = pco ? a.l1_pco_up : 0.0;
    const double pcoE = pco ? a.l1_pco_e : 0.0;
    const double pcoN = pco ? a.l1_pco_n : 0.0;
    const bool own = (p->valid3 & POS_V3_HORZ_OFFSET) != 0;
    const double ownE = own ? p->horz_offset.east : 0.0;
    const double ownN = own ? p->horz_offset.north : 0.0;
    // Antenna height and the point's own horizontal offset matter only if the ground mark is one
    // end. Between the other two kinds they would cancel, so a missing height is no obstacle
    // there.
    const bool viaGround = fromKind == POS_PK_GROUND_MARK || toKind == POS_PK_GROUND_MARK;
    double vertical = 0.0;
    if (viaGround && verticalAntennaHeight(*p, &vertical) != RC_OK) {
        return RC_NA;
    }
    if (fromKind == POS_PK_GROUND_MARK && !(p->valid1 & POS_V1_COORDS)) {
        return RC_NA;
    }
    // Height and horizontal shift from the ground mark up to each kind.
    auto up = [&](uint8_t kind, double* dh, double* de, double* dn) {
        *dh = 0.0;
        *de = 0.0;
        *dn = 0.0;
        if (kind == POS_PK_GROUND_MARK) {
            return;
        }
        if (viaGround) {
            *dh = a.vert_offset + vertical;
            *de = ownE;
            *dn = ownN;
        }
        if (kind == POS_PK_L1_PHASE_CENTRE) {
            *dh += pcoUp;
            *de += pcoE;
            *dn += pcoN;
        }
    };
    double fh, fe, fn, th, te, tn;
    up(fromKind, &fh, &fe, &fn);
    up(toKind, &th, &te, &tn);
    p->coords.c[2] += th - fh;
    const double east = te - fe;
    const double north = tn - fn;
    // With no horizontal difference latitude and longitude keep their exact values.
    if (east != 0.0 || north != 0.0) {
        horizontalShift(east, north, &p->coords);
    }
    if (toKind == POS_PK_GROUND_MARK) {
        // The ground mark has just been computed, so its coordinates are flagged valid; a later
        // conversion from it depends on this flag.
        p->valid1 |= POS_V1_COORDS;
    }
    return RC_OK;
}

long pointToAntennaTop(const POS_POINT& groundMark, double* height)
{
    double vertical = 0.0;
    const long rc = verticalAntennaHeight(groundMark, &vertical);
    // height is written only on success; otherwise the caller's value stays.
    if (rc == RC_OK) {
        *height = groundMark.coords.c[2] + vertical;
    }
    return rc;
}

double l1PhaseCentreToHeightReference(double phaseCentreHeight, const POS_ANT_INFO& a)
{
    // Takes the phase centre down to the level pointToAntennaTop computes from the ground mark:
    // 301.6 - 0.05 - 0.1 = 301.45, which is 300 + 1.45.
    return phaseCentreHeight - a.vert_offset - ((a.flags & POS_ANT_PCO_VALID) ? a.l1_pco_up : 0.0f);
}

} // namespace POS::UTI
