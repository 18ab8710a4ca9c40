/*
 * Implements the arithmetic, sign, grade and coordinate rules of the road values, carrying
 * validity along with each number. Binary operators combine the validity of their operands, so one
 * missing input makes the result missing. Points have no flags: Pt3DC stores an unknown coordinate
 * as NaN, and its getters and setters translate between that and DoubleC. GradeC keeps an angle in
 * the inherited number and converts to and from grades on request. The polar functions at the end
 * share one plain double version that does the computing.
 */
#include "WYM_RoadValues.h"

#include "GMP_Numeric.h"

#include <cmath>
#include <numbers>

namespace WYM {

namespace {

constexpr double PI = std::numbers::pi;

// An invalid result still carries its number: a valid 2 plus an invalid 3 holds 5 but is invalid,
// so test IsValid before using GetDbl.
DoubleC checked(double value, bool valid)
{
    return DoubleC(value, valid && !std::isnan(value));
}

} // namespace

DoubleC::DoubleC(double value, bool valid) : m_value(value), m_valid(valid && !std::isnan(value)) {}

void DoubleC::Init()
{
    m_value = 0.0;
    m_valid = false;
}

// Assigning a number makes even an Init-ed value valid again, unless the number is NaN.
DoubleC& DoubleC::operator=(double value)
{
    m_value = value;
    m_valid = !std::isnan(value);
    return *this;
}

bool DoubleC::operator==(double x) const
{
    // An invalid value equals nothing, so a default DoubleC compared with 0.0 gives false although
    // it holds 0.
    return m_valid && std::fabs(m_value - x) < 1e-10;
}

DoubleC DoubleC::operator+(const DoubleC& o) const { return checked(m_value + o.m_value, m_valid && o.m_valid); }
DoubleC DoubleC::operator-(const DoubleC& o) const { return checked(m_value - o.m_value, m_valid && o.m_valid); }
DoubleC DoubleC::operator*(const DoubleC& o) const { return checked(m_value * o.m_value, m_valid && o.m_valid); }
DoubleC DoubleC::operator/(const DoubleC& o) const { return checked(m_value / o.m_value, m_valid && o.m_valid); }
DoubleC DoubleC::operator+(double x) const { return checked(m_value + x, m_valid && !std::isnan(x)); }
DoubleC DoubleC::operator-(double x) const { return checked(m_value - x, m_valid && !std::isnan(x)); }
DoubleC DoubleC::operator*(double x) const { return checked(m_value * x, m_valid && !std::isnan(x)); }
DoubleC DoubleC::operator/(double x) const { return checked(m_value / x, m_valid && !std::isnan(x)); }

DoubleC& DoubleC::operator+=(const DoubleC& o)
{
    m_value += o.m_value;
    // Once a running sum has met an invalid term it stays invalid, whatever valid terms follow.
    m_valid = m_valid && o.m_valid;
    return *this;
}

DoubleC& DoubleC::operator-=(const DoubleC& o)
{
    m_value -= o.m_value;
    m_valid = m_valid && o.m_valid;
    return *this;
}

DoubleC& DoubleC::operator+=(double x)
{
    m_value += x;
    m_valid = m_valid && !std::isnan(x);
    return *this;
}

DoubleC& DoubleC::operator-=(double x)
{
    m_value -= x;
    m_valid = m_valid && !std::isnan(x);
    return *this;
}

DoubleC DoubleC::operator-() const { return checked(-m_value, true); }
DoubleC DoubleC::dfabs() const { return checked(std::fabs(m_value), true); }

void DoubleC::ChangeSign() { m_value = -m_value; }

void DoubleC::SetPositive()
{
    if (m_value < 0) {
        ChangeSign();
    }
}

void DoubleC::SetNegative()
{
    if (m_value > 0) {
        ChangeSign();
    }
}

// The number is taken as an angle in radians, together with its validity; a grade has to go
// through SetGrade instead.
GradeC& GradeC::operator=(const DoubleC& value)
{
    DoubleC::operator=(value);
    return *this;
}

GradeC& GradeC::operator=(double angle)
{
    GetDbl() = angle;
    SetValid(true);
    return *this;
}

DoubleC GradeC::GetSlopeHV() const { return checked(std::tan(GetDbl()), true); }

void GradeC::SetSlopeHV(double x) { GetDbl() = std::atan(x); }

DoubleC GradeC::GetGrade() const
{
    // In floating point tan(pi/2) is huge but finite, so the division would leave a tiny residue;
    // a level slope returns exactly 0.
    if (std::fabs(GetDbl() - PI / 2) < 1e-10) {
        return DoubleC(0.0, IsValid());
    }
    if (std::fabs(GetDbl()) < 1e-10) {
        return DoubleC(); // a vertical face has no finite grade
    }
    return DoubleC(1.0 / std::tan(GetDbl()), IsValid());
}

void GradeC::SetGrade(double g)
{
    // A grade of 0.02 becomes atan(50), about 1.5508. Near zero the angle is set directly, which
    // also keeps a grade of -0.0 from ending at -pi/2. The validity flag is left as it was.
    GetDbl() = std::fabs(g) < 1e-10 ? PI / 2 : std::atan(1.0 / g);
}

// Mirrors the angle about level, which reverses the sign of its tangent: 1.5508 (grade 0.02)
// becomes 1.5908 (grade -0.02), and pi/2 stays level.
void GradeC::ChangeSign() { GetDbl() = PI - GetDbl(); }

void GradeC::SetPositive()
{
    if (GetDbl() > PI / 2) {
        ChangeSign();
    }
}

void GradeC::SetNegative()
{
    if (GetDbl() < PI / 2) {
        ChangeSign();
    }
}

void ShortC::Init()
{
    m_value = 0;
    m_valid = false;
}

ShortC& ShortC::operator=(short value)
{
    m_value = value;
    m_valid = true;
    return *this;
}

StrC& StrC::operator=(const StringC& text)
{
    StringC::operator=(text);
    // Even an empty text counts as a valid value once assigned; Init is what makes it missing
    // again.
    m_valid = true;
    return *this;
}

void StrC::Init()
{
    Empty();
    m_valid = false;
}

Pt3DC::Pt3DC() { SetEmpty(); }

Pt3DC::Pt3DC(const DoubleC& e, const DoubleC& n)
{
    // SetENH skips the null height, so the point must be emptied first for its height to be
    // unknown.
    SetEmpty();
    SetENH(&e, &n, nullptr);
}

Pt3DC::Pt3DC(const DoubleC& e, const DoubleC& n, const DoubleC& h)
{
    SetEmpty();
    SetENH(&e, &n, &h);
}

Pt3DC::Pt3DC(double e, double n, const double* h)
    : GMP::Point3DC(e, n, h != nullptr ? *h : GMP::GetQuietNAN4Double())
{
}

Pt3DC& Pt3DC::operator=(const Pt3DC& other)
{
    if (&other != this) {
        GMP::Point3DC::operator=(other);
    }
    return *this;
}

Pt3DC& Pt3DC::operator=(const GMP::Point3DC& other)
{
    if (&other != this) {
        GMP::Point3DC::operator=(other);
    }
    return *this;
}

Pt3DC& Pt3DC::operator=(const GMP::Point3DC* other)
{
    // A null pointer leaves the point as it is; it does not empty it.
    if (other != nullptr) {
        *this = *other;
    }
    return *this;
}

namespace {

DoubleC coordinate(double value)
{
    // A missing coordinate comes back as a default DoubleC, so its number reads 0 and the NaN does
    // not leak into later arithmetic.
    return std::isnan(value) ? DoubleC() : DoubleC(value, true);
}

double stored(const DoubleC& value)
{
    // The number inside an invalid DoubleC is dropped here, since NaN is the point's only mark for
    // a missing coordinate.
    return value.IsValid() ? value.GetDbl() : GMP::GetQuietNAN4Double();
}

} // namespace

DoubleC Pt3DC::GetE() const { return coordinate(GetX()); }
DoubleC Pt3DC::GetN() const { return coordinate(GetY()); }
DoubleC Pt3DC::GetH() const { return coordinate(GetZ()); }

// A null argument leaves its coordinate alone, while an invalid value erases it: SetH with an
// invalid height keeps easting and northing and makes the height unknown.
void Pt3DC::SetENH(const DoubleC* e, const DoubleC* n, const DoubleC* h)
{
    if (e != nullptr) {
        SetX(stored(*e));
    }
    if (n != nullptr) {
        SetY(stored(*n));
    }
    if (h != nullptr) {
        SetZ(stored(*h));
    }
}

void Pt3DC::InvalidateH() { SetZ(GMP::GetQuietNAN4Double()); }

// Only the station is set. The distance stays invalid, so IsValid is false until SetDistance has
// supplied one and a scope is known.
ChainageC::ChainageC(double chainage, std::uint16_t scope) : m_scope(scope) { m_chainage = chainage; }

void ChainageC::Init()
{
    m_chainage.Init();
    m_distance.Init();
    m_scope = NO_SCOPE;
}

// The scope has no flag and is not touched, so after SetValid(true) a chainage with NO_SCOPE is
// still not valid as a whole.
void ChainageC::SetValid(bool valid)
{
    m_chainage.SetValid(valid);
    m_distance.SetValid(valid);
}

bool IsValidValue(const DoubleC* a, const DoubleC* b, const DoubleC* c, const DoubleC* d)
{
    for (const DoubleC* value : {a, b, c, d}) {
        // Null stands for an argument not given and is skipped.
        if (value != nullptr && !value->IsValid()) {
            return false;
        }
    }
    return true;
}

double WYM_RectToPolar(double e1, double n1, double e2, double n2, double* angle, double* distance)
{
    const double dE = e1 - e2;
    const double dN = n1 - n2;
    const double d = std::sqrt(dE * dE + dN * dN);
    if (angle != nullptr) {
        // With no easting difference the direction is straight north or south. Coincident points
        // also take the second case: distance 0, angle 3 pi/2.
        if (dE != 0.0) {
            double a = std::atan2(dN, dE);
            // atan2 returns negative angles below the easting axis; dE = 1, dN = -1 gives -0.785,
            // which becomes 5.498.
            if (a < 0) {
                a += 2 * PI;
            }
            *angle = a;
        } else {
            *angle = dN > 0 ? PI / 2 : 3 * PI / 2;
        }
    }
    if (distance != nullptr) {
        *distance = d;
    }
    return d;
}

double WYM_RectToPolar(const Pt3DC* p1, const Pt3DC* p2, double* angle, double* distance)
{
    // Both points must be non-null. An unknown coordinate is not refused here as in the DoubleC
    // overload; its NaN passes into the distance.
    return WYM_RectToPolar(p1->GetX(), p1->GetY(), p2->GetX(), p2->GetY(), angle, distance);
}

double WYM_RectToPolar(const GMP::Point3DC* p1, const GMP::Point3DC* p2, double* angle, double* distance)
{
    return WYM_RectToPolar(p1->GetX(), p1->GetY(), p2->GetX(), p2->GetY(), angle, distance);
}

DoubleC WYM_RectToPolar(const DoubleC& e1, const DoubleC& n1, const DoubleC& e2, const DoubleC& n2, DoubleC* angle,
                        DoubleC* distance)
{
    // Checked before computing, because a missing coordinate may hold 0 and would yield a
    // plausible but meaningless distance.
    if (!IsValidValue(&e1, &n1, &e2, &n2)) {
        return DoubleC();
    }
    double a = 0.0;
    const double d = WYM_RectToPolar(e1.GetDbl(), n1.GetDbl(), e2.GetDbl(), n2.GetDbl(), &a, nullptr);
    if (angle != nullptr) {
        *angle = DoubleC(a, true);
    }
    if (distance != nullptr) {
        *distance = DoubleC(d, true);
    }
    return DoubleC(d, true);
}

} // namespace WYM
