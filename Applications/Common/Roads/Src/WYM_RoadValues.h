#pragma once
// The value classes every road quantity travels in: a number, a grade, a
// short value, a text, a point and a chainage, each with its validity, so
// that a value missing in the design, not measured or not computable
// reaches the screens as a missing value instead of as a number.
//
// Decisions:
// - A default or Init-ed value holds 0 (the empty text, the empty point)
//   and is invalid; a NaN never makes a DoubleC valid, while GradeC's
//   operator=(double) marks any angle valid, NaN included.
// - DoubleC(x)/0 is a valid infinity; 0/0 is invalid.
// - GradeC::GetGrade of an angle within 1e-10 of 0 (a vertical face) is
//   invalid instead of dividing by zero; SetGrade of a grade below 1e-10 in
//   magnitude stores the level angle pi/2.
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "utilkit/String.h"

#include <cstdint>

namespace WYM {

class DoubleC {
public:
    DoubleC() = default;
    DoubleC(double value, bool valid);
    DoubleC(const DoubleC& other) = default;
    DoubleC& operator=(const DoubleC& other) = default;
    virtual ~DoubleC() = default;

    void Init();
    DoubleC& operator=(double value);
    void SetValid(bool valid) { m_valid = valid; }
    bool IsValid() const { return m_valid; }
    double GetDbl() const { return m_value; }
    double& GetDbl() { return m_value; }

    // Valid and within 1e-10 of x.
    bool operator==(double x) const;
    bool operator<(const DoubleC& o) const { return m_value < o.m_value; }
    bool operator>(const DoubleC& o) const { return m_value > o.m_value; }
    bool operator<=(const DoubleC& o) const { return m_value <= o.m_value; }
    bool operator>=(const DoubleC& o) const { return m_value >= o.m_value; }
    bool operator<(double x) const { return m_value < x; }
    bool operator>(double x) const { return m_value > x; }
    bool operator<=(double x) const { return m_value <= x; }
    bool operator>=(double x) const { return m_value >= x; }

    DoubleC operator+(const DoubleC& o) const;
    DoubleC operator-(const DoubleC& o) const;
    DoubleC operator*(const DoubleC& o) const;
    DoubleC operator/(const DoubleC& o) const;
    DoubleC operator+(double x) const;
    DoubleC operator-(double x) const;
    DoubleC operator*(double x) const;
    DoubleC operator/(double x) const;
    DoubleC& operator+=(const DoubleC& o);
    DoubleC& operator-=(const DoubleC& o);
    DoubleC& operator+=(double x);
    DoubleC& operator-=(double x);
    DoubleC operator-() const;
    DoubleC dfabs() const;
    static DoubleC dfabs(const DoubleC& d) { return d.dfabs(); }

    virtual void ChangeSign();
    virtual void SetPositive();
    virtual void SetNegative();

private:
    double m_value = 0.0;
    bool m_valid = false;
};

// An angle in radians whose tangent is the horizontal per vertical
// distance: pi/2 is level, pi - a the same slope in the other sense.
class GradeC : public DoubleC {
public:
    GradeC() = default;
    GradeC(const GradeC& other) = default;
    GradeC(const DoubleC& value) : DoubleC(value) {}
    GradeC& operator=(const GradeC& other) = default;
    GradeC& operator=(const DoubleC& value);
    GradeC& operator=(double angle);
    ~GradeC() override = default;

    DoubleC GetSlopeHV() const;
    void SetSlopeHV(double x);
    DoubleC GetGrade() const;
    void SetGrade(double g);

    void ChangeSign() override;
    void SetPositive() override;
    void SetNegative() override;
};

class ShortC {
public:
    ShortC() = default;
    ShortC(short value, bool valid) : m_value(value), m_valid(valid) {}
    ShortC(const ShortC& other) = default;
    ShortC& operator=(const ShortC& other) = default;
    virtual ~ShortC() = default;

    void Init();
    ShortC& operator=(short value);
    short GetSht() const { return m_value; }
    short& GetSht() { return m_value; }
    bool IsValid() const { return m_valid; }

private:
    short m_value = 0;
    bool m_valid = false;
};

class StrC : public StringC {
public:
    StrC() = default;
    StrC(const StringC& text, bool valid) : StringC(text), m_valid(valid) {}
    StrC(const StrC& other) = default;
    StrC& operator=(const StrC& other) = default;
    StrC& operator=(const StringC& text);
    virtual ~StrC() = default;

    void Init();
    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
};

// Easting is the point's x, northing its y, height its z; a coordinate not
// known is the geometry model's quiet NaN.
class Pt3DC : public GMP::Point3DC {
public:
    Pt3DC();
    Pt3DC(const GMP::Point3DC& point) : GMP::Point3DC(point) {}
    Pt3DC(const Pt3DC& other) = default;
    Pt3DC(const DoubleC& e, const DoubleC& n);
    Pt3DC(const DoubleC& e, const DoubleC& n, const DoubleC& h);
    Pt3DC(double e, double n, const double* h);
    ~Pt3DC() override = default;

    Pt3DC& operator=(const Pt3DC& other);
    Pt3DC& operator=(const GMP::Point3DC& other);
    Pt3DC& operator=(const GMP::Point3DC* other);

    DoubleC GetE() const;
    DoubleC GetN() const;
    DoubleC GetH() const;
    void SetENH(const DoubleC* e, const DoubleC* n, const DoubleC* h);
    void SetH(const DoubleC& h) { SetENH(nullptr, nullptr, &h); }
    void InvalidateH();
    bool IsValid() const { return !IsEmpty(); }
    void Init() { SetEmpty(); }
};

// The station shown to the user (it jumps at station equations), the
// continuous distance along the centreline and the stationing scope the
// station belongs to (0xFFFF none).
class ChainageC {
public:
    static constexpr std::uint16_t NO_SCOPE = 0xFFFF;

    ChainageC() = default;
    ChainageC(double chainage, std::uint16_t scope);
    explicit ChainageC(double chainage) : ChainageC(chainage, NO_SCOPE) {}
    explicit ChainageC(const DoubleC& chainage) : ChainageC(chainage.GetDbl(), NO_SCOPE) {}
    ChainageC(const ChainageC& other) = default;
    ChainageC& operator=(const ChainageC& other) = default;
    virtual ~ChainageC() = default;

    void Init();
    void SetChainage(const DoubleC& chainage) { m_chainage = chainage; }
    void SetChainage(double chainage) { m_chainage = chainage; }
    DoubleC GetChainage() const { return m_chainage; }
    DoubleC& GetChainage() { return m_chainage; }
    bool IsChainageValid() const { return m_chainage.IsValid(); }
    void SetDistance(const DoubleC& distance) { m_distance = distance; }
    void SetDistance(double distance) { m_distance = distance; }
    DoubleC GetDistance() const { return m_distance; }
    DoubleC& GetDistance() { return m_distance; }
    bool IsDistanceValid() const { return m_distance.IsValid(); }
    void SetScopeId(std::uint16_t scope) { m_scope = scope; }
    std::uint16_t GetScopeId() const { return m_scope; }
    bool IsScopeIdValid() const { return m_scope != NO_SCOPE; }
    void SetValid(bool valid);
    bool IsValid() const { return IsChainageValid() && IsDistanceValid() && IsScopeIdValid(); }

private:
    DoubleC m_chainage;
    DoubleC m_distance;
    std::uint16_t m_scope = NO_SCOPE;
};

// True when every non-null argument is valid.
bool IsValidValue(const DoubleC* a, const DoubleC* b = nullptr, const DoubleC* c = nullptr, const DoubleC* d = nullptr);

// Plane distance and direction (radians counter-clockwise from the easting
// axis, in [0, 2 pi)) of the vector from p2 to p1; heights are ignored.
double WYM_RectToPolar(const Pt3DC* p1, const Pt3DC* p2, double* angle, double* distance);
double WYM_RectToPolar(const GMP::Point3DC* p1, const GMP::Point3DC* p2, double* angle, double* distance);
double WYM_RectToPolar(double e1, double n1, double e2, double n2, double* angle, double* distance);
// Invalid, outputs untouched, unless all four coordinates are valid.
DoubleC WYM_RectToPolar(const DoubleC& e1, const DoubleC& n1, const DoubleC& e2, const DoubleC& n2, DoubleC* angle,
                        DoubleC* distance);

// Hands a valid value to `set` (a record's setter); an invalid one is left out.
template <class Set>
void putValid(const DoubleC& value, Set set)
{
    if (value.IsValid()) {
        set(value.GetDbl());
    }
}

template <class Set>
void putValid(const StrC& text, Set set)
{
    if (text.IsValid()) {
        set(text.c_str());
    }
}

} // namespace WYM
