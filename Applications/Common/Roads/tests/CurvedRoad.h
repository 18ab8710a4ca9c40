#pragma once
// The curved road of the tests: a centreline of line, clothoid, arc,
// clothoid and line (turning left) with a profile of grade, parabola and
// grade, and five stringlines at fixed offsets, four with profiles of their
// own; the lines of road_design_expected.py's input that describe it.
#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_Line.h"
#include "GMP_Parabola2.h"
#include "GMP_Polyline3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <ostream>
#include <vector>

namespace WymTest::CurvedRoad {

// Where the centreline starts, its direction, the element lengths.
constexpr double X0 = 1000, Y0 = 2000, TH0 = 0.3, L1 = 60, LS = 40, R = 150, LA = 50, L2 = 80;
constexpr double TOTAL = L1 + 2 * LS + LA + L2; // 270
// Profiles: h0, g0, a, b, g1 (grade g0 up to a, parabola to b, g1 after).
struct ProfileT {
    const char* name;
    double h0, g0, a, b, g1;
};
inline const ProfileT CENTRELINE_PROFILE{"CL", 100, 0.02, 80, 160, -0.01};
inline const ProfileT STRING_PROFILES[] = {{"S0", 99.8, 0.021, 50, 130, -0.012},
                                           {"S1", 99.9, 0.02, 90, 170, 0.005},
                                           {"S2", 99.95, 0.019, 40, 200, -0.02},
                                           {"S3", 99.7, 0.022, 100, 150, 0.0}};
// The fifth stringline has no profile.
inline const double STRING_OFFSETS[] = {-7, -3.5, 3.5, 7, 10};
inline const char16_t* const STRING_NAMES[] = {u"S0", u"S1", u"S2", u"S3", u"NV"};
constexpr int STRINGS = 5;

inline GMP::Point3DC plan(double x, double y) { return GMP::Point3DC(x, y, std::nan("")); }

// The profile as segments of a vertical alignment over [0, length].
inline void addProfile(GMP::Polyline2DC& vertical, const ProfileT& p, double length)
{
    const double ha = p.h0 + p.g0 * p.a;
    const double hb = ha + p.g0 * (p.b - p.a) + (p.g1 - p.g0) * (p.b - p.a) / 2;
    ASSERT_EQ(0, vertical.AddSegment(GMP::LineC(plan(0, p.h0), plan(p.a, ha))));
    GMP::Parabola2C parabola;
    ASSERT_EQ(0, parabola.Create(plan(p.a, ha), plan(p.b, hb), p.g0, p.g1));
    ASSERT_EQ(0, vertical.AddSegment(parabola));
    ASSERT_EQ(0, vertical.AddSegment(GMP::LineC(plan(p.b, hb), plan(length, hb + p.g1 * (length - p.b)))));
}

inline GMP::Polyline3DC centrelineGeometry()
{
    GMP::Polyline3DC polyline;
    const GMP::Point3DC p0 = plan(X0, Y0);
    const GMP::Point3DC p1 = plan(X0 + L1 * std::cos(TH0), Y0 + L1 * std::sin(TH0));
    EXPECT_EQ(0, polyline.AddSegment(GMP::LineC(p0, p1)));
    GMP::ClothoidC entry;
    EXPECT_EQ(0, entry.CreateEntry(p1, TH0, R, LS, false));
    EXPECT_EQ(0, polyline.AddSegment(entry));
    const GMP::Point3DC p2 = *entry.GetToPoint();
    const double th2 = TH0 + LS / (2 * R);
    const double cx = p2.GetX() - R * std::sin(th2), cy = p2.GetY() + R * std::cos(th2);
    const double th3 = th2 + LA / R;
    const GMP::Point3DC p3 = plan(cx + R * std::sin(th3), cy - R * std::cos(th3));
    GMP::CircularArcC arc;
    EXPECT_EQ(0, arc.Create(p2, p3, R, false));
    EXPECT_EQ(0, polyline.AddSegment(arc));
    GMP::ClothoidC exit;
    EXPECT_EQ(0, exit.CreateExit(p3, th3, R, LS, false));
    EXPECT_EQ(0, polyline.AddSegment(exit));
    const GMP::Point3DC p4 = *exit.GetToPoint();
    const double th4 = th3 + LS / (2 * R);
    EXPECT_EQ(0, polyline.AddSegment(GMP::LineC(p4, plan(p4.GetX() + L2 * std::cos(th4), p4.GetY() + L2 * std::sin(th4)))));
    addProfile(*polyline.GetVerticalAlignment(), CENTRELINE_PROFILE, TOTAL);
    return polyline;
}

// The peer's description of the centreline and the profiles.
inline void writeDesign(std::ostream& peer)
{
    peer << std::setprecision(17) << "geom " << X0 << ' ' << Y0 << ' ' << TH0 << ' ' << L1 << ' ' << LS << ' ' << R
         << ' ' << LA << ' ' << L2 << '\n';
    for (const ProfileT& p : {CENTRELINE_PROFILE, STRING_PROFILES[0], STRING_PROFILES[1], STRING_PROFILES[2],
                              STRING_PROFILES[3]}) {
        peer << "prof " << p.name << ' ' << p.h0 << ' ' << p.g0 << ' ' << p.a << ' ' << p.b << ' ' << p.g1 << '\n';
    }
}

// Stringline k: vertices every 2 m at its offset, from distance 2 to 268,
// with its profile (none for the fifth); its peer line goes to `peer`.
inline GMP::Polyline3DC stringGeometry(const GMP::Polyline3DC& centreline, int k, std::ostream& peer)
{
    std::vector<GMP::Point3DC> vertices;
    for (double d = 2; d <= 268.0001; d += 2) {
        GMP::Point3DC v;
        EXPECT_EQ(0, centreline.ComputePointAlongCurve(d, STRING_OFFSETS[k], v, GMP::CurveC::eProjAlongCurve,
                                                       GMP::CurveC::eExtNone));
        vertices.push_back(plan(v.GetX(), v.GetY()));
    }
    GMP::Polyline3DC string;
    peer << "string " << k << ' ' << (k < 4 ? STRING_PROFILES[k].name : "NONE") << ' ' << vertices.size();
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        EXPECT_EQ(0, string.AddSegment(GMP::LineC(vertices[i], vertices[i + 1])));
    }
    for (const GMP::Point3DC& v : vertices) {
        peer << ' ' << v.GetX() << ' ' << v.GetY();
    }
    peer << '\n';
    if (k < 4) {
        addProfile(*string.GetVerticalAlignment(), STRING_PROFILES[k], string.GetLength());
    }
    return string;
}

} // namespace WymTest::CurvedRoad
