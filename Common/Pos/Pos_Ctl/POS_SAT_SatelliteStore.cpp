/*
 * Keeps the almanac, the latest two issues of each satellite's ephemeris, the health overrides and
 * an elevation table, and computes satellite positions from orbit data. Each of the four stores
 * has its own mutex; new almanacs, ephemerides, mask values and visible counts are announced
 * through subjects. Almanac, ephemeris and override health are merged by getUsableFlags;
 * setElevationTable applies the result, re-sorts the satellites and recounts those above the
 * elevation mask. The position functions read no store and share one Kepler form. init() has to
 * run before the elevation functions, because it seeds the PRN lists that later serve as table
 * indices.
 */
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"

#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cmath>
#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;

namespace {

constexpr double SATELLITE_STORE_PI = 3.141592653589793;
// These are the constants of the GPS interface. Broadcast elements are fitted with them, so
// replacing one by a more exact value would make the positions worse.
constexpr double GM = 3.986005e14;
constexpr double EARTH_RATE = 7.2921151467e-5;
// GPS orbits have a semi-major axis of about 2.66e7 m. A zeroed record gives 0, is refused by this
// limit and so does not reach the division by a cubed in the mean motion.
constexpr double MIN_SEMI_MAJOR_AXIS = 2e7;
constexpr uint32_t EPHEMERIS_SPAN_MS = 10800000;
constexpr uint32_t LAST_HOURS_OF_WEEK_MS = 21600000;
constexpr uint8_t VALID = 2;

struct AlmanacStoreT {
    BSS::TSK::MutexC lock;
    POS_SAT_ALMANAC almanac{};
    bool stored = false;
};

// Indexed by PRN minus 1, with valid 0 for an empty slot. previous holds the issue that current
// replaced, so a request by iode still finds its ephemeris just after an update.
struct EphemerisStoreT {
    BSS::TSK::MutexC lock;
    POS_SAT_EPHEMERIS current[32]{};
    POS_SAT_EPHEMERIS previous[32]{};
};

struct OverrideStoreT {
    BSS::TSK::MutexC lock;
    POS_SAT_HEALTH_OVERRIDES overrides{};
};

struct ElevationStoreT {
    BSS::TSK::MutexC lock;
    POS_SAT_ELEV_AZIMUTH table[32]{};
    // PRNs by rising elevation, highest last. This list and work must remain permutations of 1 to
    // 32, since each value less 1 indexes table.
    uint8_t prns[32]{};
    uint8_t work[32]{};
    double minElevation = 0.0;
    uint8_t visible = 0;
};

AlmanacStoreT& almanacStore()
{
    static AlmanacStoreT store;
    return store;
}
EphemerisStoreT& ephemerisStore()
{
    static EphemerisStoreT store;
    return store;
}
OverrideStoreT& overrideStore()
{
    static OverrideStoreT store;
    return store;
}
ElevationStoreT& elevationStore()
{
    static ElevationStoreT store;
    return store;
}

// Byte k of an almanac page (byte 0 is the status).
uint8_t pageByte(const POS_SAT_ALM_PAGE& page, int k) { return k == 0 ? page.status : page.words[k - 1]; }
// Byte k of an almanac satellite entry (byte 0 id, 1 status).
uint8_t entryByte(const POS_SAT_ALM_ENTRY& entry, int k)
{
    return k == 0 ? entry.id : (k == 1 ? entry.status : entry.words[k - 2]);
}

// The value must have no bits above the given width. Flipping the sign bit and subtracting it
// again extends it: for 24 bits 0xFFFFFF becomes 0x7FFFFF, and less 0x800000 that is -1.
int32_t signExtend(uint32_t value, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

uint32_t entryUnsigned(const POS_SAT_ALM_ENTRY& e, int first, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | entryByte(e, first + i);
    }
    return value;
}

double pageSigned8(const POS_SAT_ALM_PAGE& page, int k) { return static_cast<int8_t>(pageByte(page, k)); }

// ref_time is left out because the store derives it. memcmp is exact here since the compared
// structs consist of bytes and have no padding.
bool sameAlmanacData(const POS_SAT_ALMANAC& a, const POS_SAT_ALMANAC& b)
{
    return std::memcmp(a.sat, b.sat, sizeof a.sat) == 0 &&
           std::memcmp(&a.iono_utc, &b.iono_utc, sizeof a.iono_utc) == 0 &&
           std::memcmp(&a.health1, &b.health1, sizeof a.health1) == 0 &&
           std::memcmp(&a.health2, &b.health2, sizeof a.health2) == 0;
}

struct UtcParamsT {
    signed char deltaTls;
    signed char deltaTlsf;
    POS_GPS_TIME refTime;
    POS_GPS_TIME leapTime;
    double a0;
    double a1;
};

UtcParamsT decodeUtc(const POS_SAT_ALM_PAGE& p, uint16_t almanacWeek)
{
    auto u = [&](int k) { return static_cast<uint32_t>(pageByte(p, k)); };
    UtcParamsT utc;
    utc.a1 = signExtend(u(10) | u(11) << 8 | u(12) << 16, 24) * std::ldexp(1.0, -50);
    // A0 is split over two words, 24 high bits in bytes 13 to 15 and the low 8 in byte 18. Joined
    // it fills 32 bits, so the cast alone supplies the sign.
    const uint32_t a0 = (u(13) | u(14) << 8 | u(15) << 16) << 8 | u(18);
    utc.a0 = static_cast<int32_t>(a0) * std::ldexp(1.0, -30);
    utc.refTime = POS_GPS_TIME(POS::SAT::expandWeek(pageByte(p, 16), almanacWeek), u(17) * 4096000u);
    utc.leapTime = POS_GPS_TIME(POS::SAT::expandWeek(pageByte(p, 20), almanacWeek), u(19) * 86400000u);
    utc.deltaTls = static_cast<signed char>(pageByte(p, 21));
    utc.deltaTlsf = static_cast<signed char>(pageByte(p, 24));
    return utc;
}

// Picks the nearer of two weeks when only seconds of week are known: time 3600 against toe 597600
// gives -594000, which becomes 10800 s.
double satelliteWrapHalfWeek(double dt)
{
    if (dt > 302400.0) {
        return dt - 604800.0;
    }
    if (dt < -302400.0) {
        return dt + 604800.0;
    }
    return dt;
}

struct KeplerT {
    double sqrtA, e, m0, deltaN, omega, omega0, omegaDot, incl, idot;
    double cuc, cus, crc, crs, cic, cis;
    double tRef; // toe or toa
};

long keplerPosition(const KeplerT& k, double tk, double xyz[3])
{
    const double a = k.sqrtA * k.sqrtA;
    if (a < MIN_SEMI_MAJOR_AXIS) {
        return POS_RC_SAT_BAD_ORBIT;
    }
    const double n = std::sqrt(GM / (a * a * a)) + k.deltaN;
    const double m = k.m0 + n * tk;
    double e = m;
    // Solves Kepler's equation by repeated substitution. The error shrinks by about the
    // eccentricity in each pass, so at 0.01 ten passes reach double precision; strongly elongated
    // orbits would need more.
    for (int i = 0; i < 10; ++i) {
        e = m + k.e * std::sin(e);
    }
    const double nu = std::atan2(std::sqrt(1.0 - k.e * k.e) * std::sin(e), std::cos(e) - k.e);
    const double phi = nu + k.omega;
    const double s2 = std::sin(2.0 * phi);
    const double c2 = std::cos(2.0 * phi);
    const double u = phi + k.cus * s2 + k.cuc * c2;
    const double r = a * (1.0 - k.e * std::cos(e)) + k.crs * s2 + k.crc * c2;
    const double i = k.incl + k.idot * tk + k.cis * s2 + k.cic * c2;
    // omega0 refers to the start of the week, so the Earth's turn over tRef + tk is taken off to
    // reach the Earth-fixed frame. With tRef 7200 s and tk 0 that is about 0.525 rad.
    const double omega = k.omega0 + (k.omegaDot - EARTH_RATE) * tk - EARTH_RATE * k.tRef;
    const double x = r * std::cos(u);
    const double y = r * std::sin(u);
    xyz[0] = x * std::cos(omega) - y * std::cos(i) * std::sin(omega);
    xyz[1] = x * std::sin(omega) + y * std::cos(i) * std::cos(omega);
    xyz[2] = y * std::sin(i);
    return RC_OK;
}

BSS::TSK::SubjectC g_almanacSubject;
BSS::TSK::SubjectC g_ephemerisSubject;
BSS::TSK::SubjectC g_visibleSubject;
BSS::TSK::SubjectC g_minElevSubject;

// Elevation lock held.
void siftDown(uint8_t* list, const POS_SAT_ELEV_AZIMUTH* table, int i, int last)
{
    // Restores a max-heap by elevation in list[0..last] when just the entry at i may be out of
    // place. Larger children move up into the gap and the entry is written once at the end; equal
    // elevations stop the descent.
    const uint8_t moving = list[i];
    const float elevation = table[moving - 1].elev;
    for (;;) {
        int child = 2 * i + 1;
        if (child > last) {
            break;
        }
        if (child + 1 <= last && table[list[child + 1] - 1].elev > table[list[child] - 1].elev) {
            ++child;
        }
        if (!(elevation < table[list[child] - 1].elev)) {
            break;
        }
        list[i] = list[child];
        i = child;
    }
    list[i] = moving;
}

// Elevation lock held.
void recount(ElevationStoreT& s)
{
    uint8_t count = 0;
    // Walks down from the highest satellite and stops at the first one below the mask, which is
    // right only while prns is sorted. Observers hear of a changed count with the lock still held.
    for (int k = 31; k >= 0; --k) {
        if (!(s.table[s.prns[k] - 1].elev >= s.minElevation)) {
            break;
        }
        ++count;
    }
    if (count != s.visible) {
        s.visible = count;
        g_visibleSubject.notify(count, 0);
    }
}

void healthFromEphemerides(const POS_GPS_TIME& t, int16_t health[32])
{
    EphemerisStoreT& s = ephemerisStore();
    GuardC guard(s.lock);
    for (int i = 0; i < 32; ++i) {
        const POS_SAT_EPHEMERIS& e = s.current[i];
        health[i] = (e.valid != 0 && POS::SAT::checkEphemerisAge(e, t) == RC_OK) ? e.health : int16_t(-1);
    }
}

// Almanac health bytes per PRN; -1 where the almanac gives none.
void healthFromAlmanac(int16_t health[32])
{
    AlmanacStoreT& s = almanacStore();
    GuardC guard(s.lock);
    for (int i = 0; i < 32; ++i) {
        const POS_SAT_ALM_ENTRY& e = s.almanac.sat[i];
        // Widened to 16 bits so that a health byte of 255 stays distinct from -1.
        health[i] = (s.stored && e.status == VALID) ? entryByte(e, 8) : int16_t(-1);
    }
}

} // namespace

namespace POS::SAT {

BSS::TSK::SubjectC* getAlmanacSubject() { return &g_almanacSubject; }
BSS::TSK::SubjectC* getEphemerisSubject() { return &g_ephemerisSubject; }
BSS::TSK::SubjectC* getVisibleSatsSubject() { return &g_visibleSubject; }
BSS::TSK::SubjectC* getMinElevSubject() { return &g_minElevSubject; }

// Puts the low byte into near's block of 256 weeks, then shifts by one block if that lands too far
// off. For near 2050 and week8 255 the first result is 2303; the difference 2 - 255 = -253 takes
// off 256, leaving 2047.
uint16_t expandWeek(uint8_t week8, uint16_t near)
{
    int week = (near & 0xFF00) | week8;
    const int diff = (near % 256) - week8;
    if (diff >= 128) {
        week += 256;
    } else if (diff < -127) {
        week -= 256;
    }
    return static_cast<uint16_t>(week);
}

long init()
{
    {
        AlmanacStoreT& s = almanacStore();
        GuardC guard(s.lock);
        s.almanac = POS_SAT_ALMANAC{};
        s.stored = false;
    }
    {
        EphemerisStoreT& s = ephemerisStore();
        GuardC guard(s.lock);
        std::memset(s.current, 0, sizeof s.current);
        std::memset(s.previous, 0, sizeof s.previous);
    }
    {
        OverrideStoreT& s = overrideStore();
        GuardC guard(s.lock);
        s.overrides = POS_SAT_HEALTH_OVERRIDES{};
        s.overrides.automatic = 1;
    }
    {
        ElevationStoreT& s = elevationStore();
        GuardC guard(s.lock);
        for (int i = 0; i < 32; ++i) {
            s.table[i] = POS_SAT_ELEV_AZIMUTH{0, static_cast<float>(-SATELLITE_STORE_PI), 0.0f, 0};
            s.prns[i] = static_cast<uint8_t>(i + 1);
            s.work[i] = static_cast<uint8_t>(i == 0 ? 32 : i);
        }
        s.minElevation = 10.0 / 57.29577951308232;
        s.visible = 0;
    }
    return RC_OK;
}

long cleanup() { return RC_OK; }

long checkEphemerisAge(const POS_SAT_EPHEMERIS& ephemeris, const POS_GPS_TIME& t)
{
    const POS_GPS_TIME reference(ephemeris.week, ephemeris.toe * 1000u);
    const POS_GPS_TIME diff = POS_GPS_TIME::absDiff(reference, t);
    // The week is tested too, because the milliseconds hold just the remainder: a difference of
    // exactly one week would otherwise look like 0. A difference of exactly 3 h still passes,
    // before or after toe.
    if (diff.getWeek() != 0 || diff.getMilliseconds() > EPHEMERIS_SPAN_MS) {
        return POS_RC_SAT_EPH_TOO_OLD;
    }
    return RC_OK;
}

long satPosFromEphemeris(const POS_SAT_EPHEMERIS& e, double secondsOfWeek, double xyz[3])
{
    // The values are positional and must follow the member order of KeplerT.
    const KeplerT k{e.sqrt_a, e.e,     e.m0,  e.delta_n, e.omega, e.omega0, e.omega_dot, e.i0,
                    e.idot,   e.cuc,   e.cus, e.crc,     e.crs,   e.cic,    e.cis,       static_cast<double>(e.toe)};
    return keplerPosition(k, satelliteWrapHalfWeek(secondsOfWeek - e.toe), xyz);
}

long satPosFromAlmanac(const POS_SAT_ALM_ORBIT_DATA& a, uint16_t week, double secondsOfWeek, double xyz[3])
{
    const double toa = a.ref_time.getMilliseconds() * 0.001;
    const KeplerT k{a.sqrt_a, a.e, a.m0, 0.0, a.omega, a.omega0, a.omega_dot, a.incl, 0.0,
                    0.0,      0.0, 0.0,  0.0, 0.0,     0.0,      toa};
    // Full weeks are used instead of wrapping, as an almanac may be applied weeks away from its
    // toa. Week 2050, second 0, against week 2049, toa 405504 gives 604800 - 405504 = 199296 s.
    const double tk = 604800.0 * (static_cast<int>(week) - static_cast<int>(a.ref_time.getWeek())) + (secondsOfWeek - toa);
    return keplerPosition(k, tk, xyz);
}

long getIonoParams(IonoParamsT* params)
{
    AlmanacStoreT& s = almanacStore();
    GuardC guard(s.lock);
    const POS_SAT_ALM_PAGE& p = s.almanac.iono_utc;
    if (!s.stored || p.status != VALID) {
        return RC_NA;
    }
    params->refTime = s.almanac.ref_time;
    // Each word is stored lowest byte first, so alpha 0 sits behind alpha 1, in byte 2. Scaling
    // alone is applied: the coefficients keep their broadcast units per semicircle, not per
    // radian.
    params->alpha[0] = pageSigned8(p, 2) * std::ldexp(1.0, -30);
    params->alpha[1] = pageSigned8(p, 1) * std::ldexp(1.0, -27);
    params->alpha[2] = pageSigned8(p, 6) * std::ldexp(1.0, -24);
    params->alpha[3] = pageSigned8(p, 5) * std::ldexp(1.0, -24);
    params->beta[0] = pageSigned8(p, 4) * std::ldexp(1.0, 11);
    params->beta[1] = pageSigned8(p, 9) * std::ldexp(1.0, 14);
    params->beta[2] = pageSigned8(p, 8) * std::ldexp(1.0, 16);
    params->beta[3] = pageSigned8(p, 7) * std::ldexp(1.0, 16);
    return RC_OK;
}

void getUsableFlags(bool usable[32])
{
    int16_t almanac[32];
    int16_t ephemeris[32];
    healthFromAlmanac(almanac);
    healthFromEphemerides(BSS::TIM::GpsC::getCurrentTime(), ephemeris);
    POS_SAT_HEALTH_OVERRIDES overrides;
    POS_SAT_GetHealthOverrideForPos(&overrides);
    for (int i = 0; i < 32; ++i) {
        const uint8_t forced = overrides.prn[i][0];
        if (overrides.automatic != 0 || forced == 0) {
            // Missing health (-1) does not exclude a satellite; a value above 0 from either source
            // does.
            usable[i] = almanac[i] <= 0 && ephemeris[i] <= 0;
        } else {
            usable[i] = forced == 1;
        }
    }
}

void getEphemerisHealth(const POS_GPS_TIME& t, int16_t health[32]) { healthFromEphemerides(t, health); }

void setElevationTable(const POS_SAT_ELEV_AZIMUTH table[32])
{
    bool usable[32];
    // Taken before the elevation lock, so that this path does not hold two store locks at once.
    getUsableFlags(usable);
    ElevationStoreT& s = elevationStore();
    GuardC guard(s.lock);
    for (int i = 0; i < 32; ++i) {
        s.table[i] = table[i];
        if (!usable[i]) {
            s.table[i].valid = 0;
        }
        if (s.table[i].valid == 0) {
            // Sends the unusable satellites to the low end of the order, where the count of
            // visible ones does not reach them.
            s.table[i].elev = static_cast<float>(-SATELLITE_STORE_PI);
        }
    }
    bool ordered = true;
    // Tests the new elevations against the old order; if it still holds, the sort is skipped.
    for (int k = 31; k > 0 && ordered; --k) {
        ordered = s.table[s.prns[k] - 1].elev >= s.table[s.prns[k - 1] - 1].elev;
    }
    if (!ordered) {
        for (int i = 16; i >= 0; --i) {
            siftDown(s.work, s.table, i, 31);
        }
        std::memcpy(s.prns, s.work, sizeof s.prns);
        // The top of the heap is the highest remaining satellite. Swapping it to the end k and
        // repairing the shorter heap leaves prns in rising order, as recount() expects.
        for (int k = 31; k >= 1; --k) {
            const uint8_t top = s.prns[0];
            s.prns[0] = s.prns[k];
            s.prns[k] = top;
            siftDown(s.prns, s.table, 0, k - 1);
        }
    }
    recount(s);
}

} // namespace POS::SAT

long POS_SAT_SetAlmanac(const POS_SAT_ALMANAC& almanac)
{
    const POS_SAT_ALM_PAGE& health = almanac.health1;
    if (health.status != VALID) {
        return POS_RC_SAT_ALM_MISMATCH;
    }
    const uint8_t toa = pageByte(health, 2);
    for (const POS_SAT_ALM_ENTRY& e : almanac.sat) {
        // Entries of another toa would be propagated from the wrong reference time, so one such
        // entry refuses the whole almanac before anything is stored.
        if (e.status == VALID && entryByte(e, 7) != toa) {
            return POS_RC_SAT_ALM_MISMATCH;
        }
    }
    const uint16_t week = POS::SAT::expandWeek(pageByte(health, 1), BSS::TIM::GpsC::getCurrentTime().getWeek());
    bool changed = false;
    bool utcDecoded = false;
    UtcParamsT utc{};
    {
        AlmanacStoreT& s = almanacStore();
        GuardC guard(s.lock);
        if (!s.stored || !sameAlmanacData(s.almanac, almanac)) {
            s.almanac = almanac;
            s.almanac.ref_time = POS_GPS_TIME(week, toa * 4096000u);
            s.stored = true;
            changed = true;
            if (almanac.iono_utc.status == VALID) {
                utc = decodeUtc(almanac.iono_utc, week);
                utcDecoded = true;
            }
        }
    }
    // Runs after the lock is released, so an observer can read the almanac back; the UTC
    // parameters are set before it is told. A repeated almanac skips all this.
    if (changed) {
        if (utcDecoded) {
            BSS::TIM::GpsC::setGpsUTCParameters(utc.deltaTls, utc.deltaTlsf, utc.refTime, utc.a0, utc.a1,
                                                utc.leapTime);
        }
        g_almanacSubject.notify(0, 0);
    }
    return RC_OK;
}

long POS_SAT_GetAlmanac(POS_SAT_ALMANAC* almanac)
{
    AlmanacStoreT& s = almanacStore();
    GuardC guard(s.lock);
    if (!s.stored) {
        return RC_NA;
    }
    *almanac = s.almanac;
    return RC_OK;
}

long POS_SAT_GetAlmRefTime(POS_GPS_TIME* refTime)
{
    AlmanacStoreT& s = almanacStore();
    GuardC guard(s.lock);
    if (!s.stored) {
        return RC_NA;
    }
    *refTime = s.almanac.ref_time;
    return RC_OK;
}

long POS_SAT_GetAlmOrbitData(uint8_t prn, POS_SAT_ALM_ORBIT_DATA* data)
{
    if (prn < 1 || prn > 32) {
        return RC_NA;
    }
    AlmanacStoreT& s = almanacStore();
    GuardC guard(s.lock);
    const POS_SAT_ALM_ENTRY& e = s.almanac.sat[prn - 1];
    if (!s.stored || e.status != VALID) {
        return RC_NA;
    }
    if (entryByte(e, 7) != pageByte(s.almanac.health1, 2)) {
        return POS_RC_SAT_ALM_MISMATCH;
    }
    // Holds the three low bits of both clock terms: bits 2 to 4 belong to af0, bits 5 to 7 to af1.
    // The eight high bits come from bytes 25 and 24.
    const uint8_t b23 = entryByte(e, 23);
    data->prn = entryByte(e, 0);
    data->status = entryByte(e, 1);
    data->ref_time = s.almanac.ref_time;
    data->health = entryByte(e, 8);
    data->e = entryUnsigned(e, 2, 2) * std::ldexp(1.0, -21);
    // Broadcast angles are in semicircles, and the inclination is an offset from 0.3 of them: a
    // raw 0 means 0.3 * pi, or 54 degrees.
    data->incl = (signExtend(entryUnsigned(e, 5, 2), 16) * std::ldexp(1.0, -19) + 0.3) * SATELLITE_STORE_PI;
    data->omega_dot = static_cast<float>(signExtend(entryUnsigned(e, 9, 2), 16) * std::ldexp(1.0, -38) * SATELLITE_STORE_PI);
    data->sqrt_a = entryUnsigned(e, 11, 3) * std::ldexp(1.0, -11);
    data->omega0 = signExtend(entryUnsigned(e, 14, 3), 24) * std::ldexp(1.0, -23) * SATELLITE_STORE_PI;
    data->omega = signExtend(entryUnsigned(e, 17, 3), 24) * std::ldexp(1.0, -23) * SATELLITE_STORE_PI;
    data->m0 = signExtend(entryUnsigned(e, 20, 3), 24) * std::ldexp(1.0, -23) * SATELLITE_STORE_PI;
    data->af0 = static_cast<float>(
        signExtend((static_cast<uint32_t>(entryByte(e, 25)) << 3) | ((b23 >> 2) & 7u), 11) * std::ldexp(1.0, -20));
    data->af1 = static_cast<float>(
        signExtend((static_cast<uint32_t>(entryByte(e, 24)) << 3) | ((b23 >> 5) & 7u), 11) * std::ldexp(1.0, -38));
    return RC_OK;
}

long POS_SAT_NewEphemeris(const POS_SAT_EPHEMERIS& ephemeris)
{
    // A record that cannot be stored is reported, not passed off as taken.
    if (ephemeris.prn < 1 || ephemeris.prn > 32 || ephemeris.valid == 0) {
        return RC_NA;
    }
    EphemerisStoreT& s = ephemerisStore();
    GuardC guard(s.lock);
    const int i = ephemeris.prn - 1;
    POS_SAT_EPHEMERIS& current = s.current[i];
    POS_SAT_EPHEMERIS& previous = s.previous[i];
    // A repeat of either held issue is accepted without a notice and without moving the slots;
    // otherwise rebroadcasts would push the older issue out.
    if ((current.valid != 0 && current.iode == ephemeris.iode) ||
        (previous.valid != 0 && previous.iode == ephemeris.iode)) {
        return RC_OK;
    }
    previous = current;
    current = ephemeris;
    const POS_GPS_TIME now = BSS::TIM::GpsC::getCurrentTime();
    // Near the end of a week a toe in the first 6 h belongs to the next one. In week 2050 at
    // second 600000, toe 3600 is stored under week 2051 and is 8400 s ahead, not 596400 s back.
    if (ephemeris.toe <= 21600 && now.getWeek() == ephemeris.week &&
        now.getMilliseconds() >= SDI::GPSTimeC::MSECS_PER_WEEK - LAST_HOURS_OF_WEEK_MS) {
        ++current.week;
    }
    g_ephemerisSubject.notify(ephemeris.prn, static_cast<uint8_t>(ephemeris.iode));
    return RC_OK;
}

long POS_SAT_GetEphemeris(uint8_t prn, int16_t iode, POS_SAT_EPHEMERIS* ephemeris)
{
    if (prn < 1 || prn > 32) {
        return RC_NA;
    }
    EphemerisStoreT& s = ephemerisStore();
    GuardC guard(s.lock);
    const POS_SAT_EPHEMERIS& current = s.current[prn - 1];
    const POS_SAT_EPHEMERIS& previous = s.previous[prn - 1];
    // The whole issue of data is compared, so that a request never matches
    // an ephemeris whose issue only agrees in the low byte.
    if (current.valid != 0 && (iode == -1 || iode == current.iode)) {
        *ephemeris = current;
        return RC_OK;
    }
    // A request for the current ephemeris (-1) does not fall back to the older one.
    if (previous.valid != 0 && iode != -1 && iode == previous.iode) {
        *ephemeris = previous;
        return RC_OK;
    }
    return RC_NA;
}

long POS_SAT_GetHealth(POS_SAT_HEALTH* withOverrides, POS_SAT_HEALTH* broadcast)
{
    int16_t almanac[32];
    int16_t ephemeris[32];
    healthFromAlmanac(almanac);
    healthFromEphemerides(BSS::TIM::GpsC::getCurrentTime(), ephemeris);
    POS_SAT_HEALTH_OVERRIDES overrides;
    POS_SAT_GetHealthOverrideForPos(&overrides);
    POS_SAT_HEALTH b{};
    for (int i = 0; i < 32; ++i) {
        if (almanac[i] > 0) {
            b.prn[i] = 2;
        } else if (almanac[i] == 0) {
            b.prn[i] = 1;
        }
        // An unhealthy report from either source wins; 0 remains where neither says anything.
        if (ephemeris[i] > 0) {
            b.prn[i] = 2;
        } else if (ephemeris[i] == 0 && b.prn[i] == 0) {
            b.prn[i] = 1;
        }
    }
    POS_SAT_HEALTH w = b;
    if (overrides.automatic == 0) {
        for (int i = 0; i < 32; ++i) {
            if (overrides.prn[i][0] != 0) {
                w.prn[i] = overrides.prn[i][0] == 1 ? 1 : 2;
            }
        }
    }
    if (broadcast != nullptr) {
        *broadcast = b;
    }
    if (withOverrides != nullptr) {
        *withOverrides = w;
    }
    return RC_OK;
}

long POS_SAT_SetHealthOverrideForPos(const POS_SAT_HEALTH_OVERRIDES& overrides)
{
    OverrideStoreT& s = overrideStore();
    GuardC guard(s.lock);
    s.overrides = overrides;
    return RC_OK;
}

long POS_SAT_GetHealthOverrideForPos(POS_SAT_HEALTH_OVERRIDES* overrides)
{
    OverrideStoreT& s = overrideStore();
    GuardC guard(s.lock);
    *overrides = s.overrides;
    return RC_OK;
}

long POS_SAT_SetMinSatElevForPos(double radians)
{
    ElevationStoreT& s = elevationStore();
    GuardC guard(s.lock);
    s.minElevation = radians;
    g_minElevSubject.notify(0, 0);
    // The order of prns does not depend on the mask, so counting again is enough and no sort is
    // needed.
    recount(s);
    return RC_OK;
}

long POS_SAT_GetMinSatElev(double* radians)
{
    ElevationStoreT& s = elevationStore();
    GuardC guard(s.lock);
    *radians = s.minElevation;
    return RC_OK;
}

long POS_SAT_GetNumVisibleSats(uint8_t* count)
{
    ElevationStoreT& s = elevationStore();
    GuardC guard(s.lock);
    *count = s.visible;
    return RC_OK;
}

long POS_SAT_GetElevAzimuth(POS_SAT_ELEV_AZIMUTH table[32])
{
    ElevationStoreT& s = elevationStore();
    GuardC guard(s.lock);
    std::memcpy(table, s.table, sizeof s.table);
    return RC_OK;
}

long POS_SAT_SortPrnByElev(uint8_t prns[32], POS_SAT_ELEV_AZIMUTH* table)
{
    // Both copies are made under one lock, so the order belongs to the table returned with it; the
    // highest satellite is prns[31].
    ElevationStoreT& s = elevationStore();
    GuardC guard(s.lock);
    std::memcpy(prns, s.prns, sizeof s.prns);
    if (table != nullptr) {
        std::memcpy(table, s.table, sizeof s.table);
    }
    return RC_OK;
}
