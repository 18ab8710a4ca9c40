/*
 * Fits a plane to points, derives two coordinate systems from it and measures signed distances to
 * it. CalcBestFit sets the plane and the rotations of both systems; OrientBySidePoint may then
 * reverse the normal, which renews the rotations. SetOrigin computes the translations from the
 * rotations in force, so it belongs after both, and has to be called again when either has run.
 * The free functions at the end read job points and bring them into the local grid, the form in
 * which the plane takes its coordinates.
 */
#include "REP_Plane.h"

#include "REP_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_TransformOperands.h"
#include "GMP_Vector.h"
#include "MAT_Survey.h"
#include "SDI_Position.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/CTT_Compare.h"
#include "utilkit/String.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace REP {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double HALF_PI = std::numbers::pi / 2.0;
constexpr double ONE_DEGREE = 0.017453292519943295;
constexpr double DEGREES_179 = 3.12413936106985;
constexpr double DEGREES_89 = 1.5533430342749535;
constexpr double DEGREES_91 = 1.5882496193148399;
constexpr double SIDE_POINT_TOLERANCE = 1e-7;

constexpr unsigned long MSG_TOO_FEW = 6303;
constexpr unsigned long MSG_NO_PLANE = 6308;
constexpr unsigned long MSG_NOT_3D = 6309;
constexpr unsigned long MSG_NO_GRID = 6302;
constexpr unsigned long MSG_NO_HEIGHT = 6307;

double adjust(double angle)
{
    return MAT::AdjustAngle(angle, 0.0, TWO_PI);
}

MAT::MatrixC column(double x, double y, double z)
{
    return MAT::MatrixC(3, 1, {x, y, z});
}

MAT::MatrixC columnOf(const MAT::MatrixC& points, std::size_t i)
{
    return column(points(0, i), points(1, i), points(2, i));
}

void showBox(unsigned long number, const StringC& text)
{
    (void)ABL::ShowMessageBox(BOX::INFO, number, ABL::MsgInfoC(text), BOX::MASK_CONT); // acknowledged only
}

void showToken(unsigned long number, unsigned short token)
{
    showBox(number, StringC(TXT::APP, token));
}

GMP::VectorC normalOf(const GMP::PlaneC& plane)
{
    GMP::VectorC normal;
    (void)plane.QueryNormal(normal); // an empty plane leaves the zero vector
    return normal;
}

// One step of a position's conversion into the local grid; `failure`
// tells which, for the message.
enum class GridStepT { OK, NOT_3D, NO_GRID, NO_HEIGHT };

// Works on a copy, so the caller's position changes only when every step succeeds. The inner catch
// separates a failed grid conversion from the other coordinate system errors, which are reported
// as a missing height.
GridStepT toLocalGrid(SDI::PositionC& position)
{
    if (position.GetNumOfDimensions() != 3) {
        return GridStepT::NOT_3D;
    }
    SDI::PositionC converted;
    try {
        CVT::ActiveCoordSysC system;
        try {
            system.Convert2LocalGridPosition(position, converted);
        } catch (const CVT::ErrorC&) {
            return GridStepT::NO_GRID;
        }
        // An orthometric height is preferred. If there is none, an ellipsoidal height is accepted
        // and the height kind is set explicitly.
        if (!system.Transform2OrthoHgt(converted)) {
            if (!system.Transform2EllipsHgt(converted)) {
                return GridStepT::NO_HEIGHT;
            }
            converted.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(2));
        }
    } catch (const CVT::ErrorC&) {
        return GridStepT::NO_HEIGHT;
    }
    position = converted;
    return GridStepT::OK;
}

} // namespace

MAT::MatrixC CrossProduct(const MAT::MatrixC& a, const MAT::MatrixC& b)
{
    if (a.GetRows() != 3 || a.GetCols() != 1 || b.GetRows() != 3 || b.GetCols() != 1) {
        return MAT::MatrixC(3, 1);
    }
    return column(a(1, 0) * b(2, 0) - a(2, 0) * b(1, 0), a(2, 0) * b(0, 0) - a(0, 0) * b(2, 0),
                  a(0, 0) * b(1, 0) - a(1, 0) * b(0, 0));
}

double DotProduct(const MAT::MatrixC& a, const MAT::MatrixC& b)
{
    // A wrong shape gives 0, which a caller cannot tell from two perpendicular vectors.
    if (a.GetRows() != 3 || a.GetCols() != 1 || b.GetRows() != 3 || b.GetCols() != 1) {
        return 0.0;
    }
    return a(0, 0) * b(0, 0) + a(1, 0) * b(1, 0) + a(2, 0) * b(2, 0);
}

double VectorLength(const MAT::MatrixC& a)
{
    if (a.GetCols() != 1) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < a.GetRows(); ++i) {
        sum += a(i, 0) * a(i, 0);
    }
    return std::sqrt(sum);
}

// CalcBestFit sizes its matrix by this count and fills it with the same test, so the two
// conditions must stay identical; a looser one there would write past the last column.
uint32_t UsablePointCount(const GMP::MultipointC& points)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < points.GetPointCount(); ++i) {
        const GMP::Point3DC* point = points.GetPoint(i);
        if (points.IsEnabled(i) && point != nullptr && GMP::HasAllCoordinates(*point)) {
            ++count;
        }
    }
    return count;
}

// Takes one point per column. It decides whether the points fix a plane, so that CalcBestFit never
// normalises a zero normal.
bool PlaneC::CheckPointDistribution(const MAT::MatrixC& points)
{
    const std::size_t m = points.GetRows() == 3 ? points.GetCols() : 0;
    if (m < 2) {
        return false;
    }
    // Two points define a vertical plane, so they must differ in plan. From (0,0,0) to (3,4,1) the
    // cross product with the vertical is (4,-3,0), length 5, which passes; two points above each
    // other give 0 and fail.
    if (m == 2) {
        return !CTT::Equal(VectorLength(CrossProduct(columnOf(points, 1) - columnOf(points, 0), column(0, 0, 1))), 0.0);
    }
    // One bend between successive legs is enough. For (0,0,0), (1,0,0), (2,0,0), (2,1,0) the first
    // pair of legs gives 0 and the second gives (0,0,1), so the result is true.
    for (std::size_t i = 2; i < m; ++i) {
        const MAT::MatrixC d = columnOf(points, i - 1) - columnOf(points, i - 2);
        const MAT::MatrixC e = columnOf(points, i) - columnOf(points, i - 1);
        if (!CTT::Equal(VectorLength(CrossProduct(d, e)), 0.0)) {
            return true;
        }
    }
    return false;
}

// Two points give a vertical plane through both, three the exact plane, and more a best fit. Every
// failure empties the plane, so an earlier result cannot be mistaken for the new one. With
// `report` false the failures are silent.
bool PlaneC::CalcBestFit(const GMP::MultipointC* points, bool report)
{
    if (points == nullptr) {
        SetEmpty();
        return false;
    }
    const uint32_t n = UsablePointCount(*points);
    if (n < 2) {
        if (report) {
            showToken(MSG_TOO_FEW, TXT::MSG_TOO_FEW_POINTS);
        }
        SetEmpty();
        return false;
    }
    MAT::MatrixC p(3, n);
    std::size_t k = 0;
    for (uint32_t i = 0; i < points->GetPointCount(); ++i) {
        const GMP::Point3DC* point = points->GetPoint(i);
        if (points->IsEnabled(i) && point != nullptr && GMP::HasAllCoordinates(*point)) {
            p(0, k) = point->GetX();
            p(1, k) = point->GetY();
            p(2, k) = point->GetZ();
            ++k;
        }
    }
    if (!CheckPointDistribution(p)) {
        if (report) {
            showToken(MSG_NO_PLANE, TXT::MSG_NO_PLANE);
        }
        SetEmpty();
        return false;
    }
    MAT::MatrixC normal(3, 1);
    MAT::MatrixC origin(3, 1);
    if (n > 3) {
        // Orthogonal regression: the normal is the direction of least
        // scatter about the centroid.
        for (std::size_t r = 0; r < 3; ++r) {
            double sum = 0.0;
            for (std::size_t c = 0; c < n; ++c) {
                sum += p(r, c);
            }
            origin(r, 0) = sum / n;
        }
        MAT::MatrixC d(3, n);
        for (std::size_t r = 0; r < 3; ++r) {
            for (std::size_t c = 0; c < n; ++c) {
                d(r, c) = p(r, c) - origin(r, 0);
            }
        }
        // The 3 by 3 scatter matrix of the centred points. Each eigenvalue is the sum of squared
        // offsets along its eigenvector, so with values 8, 0.02 and 5 the second column becomes
        // the normal.
        const MAT::MatrixC s = d * d.Transpose();
        MAT::MatrixC vectors(3, 3);
        MAT::MatrixC values(3, 1);
        (void)s.CalcEigenvalueSym(vectors, values); // symmetric by construction
        std::size_t least = 0;
        for (std::size_t i = 1; i < 3; ++i) {
            if (values(i, 0) < values(least, 0)) {
                least = i;
            }
        }
        normal = columnOf(vectors, least);
    } else {
        const MAT::MatrixC d = columnOf(p, 1) - columnOf(p, 0);
        // With two points the vertical stands in for the second leg, which makes the normal
        // horizontal and the plane vertical.
        const MAT::MatrixC e = n == 2 ? column(0, 0, 1) : columnOf(p, 2) - columnOf(p, 1);
        normal = CrossProduct(d, e);
        origin = columnOf(p, 0);
    }
    (void)normal.Norm(); // not zero: the distribution check passed
    // The point carries the spatial reference of the input, so the plane stays in the same system
    // as its points.
    GMP::Point3DC point(points->GetSpatialReference());
    point.SetCoords(origin(0, 0), origin(1, 0), origin(2, 0));
    (void)Create(point, GMP::VectorC(normal(0, 0), normal(1, 0), normal(2, 0))); // a complete point, a unit normal
    CalcLocalSystems();
    return true;
}

double PlaneC::NormalInclination() const
{
    return normalOf(*this).GetInclination();
}

// The inclination is counted from the vertical axis, so a normal near 0 or 180 degrees means a
// horizontal plane. Both ends are tested because the normal may point up or down.
bool PlaneC::IsHorizontal() const
{
    const double inclination = std::fabs(NormalInclination());
    return inclination < ONE_DEGREE || inclination > DEGREES_179;
}

bool PlaneC::IsVertical() const
{
    const double inclination = std::fabs(NormalInclination());
    return DEGREES_89 <= inclination && inclination <= DEGREES_91;
}

// Finds two successive turns that bring the normal onto an axis: `a` moves it into the YZ plane,
// then `b` turns it about X onto the Z axis for the map system, or onto the Y axis for the local
// one.
void PlaneC::CalcSystemRotations(GMP::RotationC& a, GMP::RotationC& b, bool mapSystem) const
{
    a.SetRotations(0, 0, 0);
    b.SetRotations(0, 0, 0);
    const GMP::VectorC n = normalOf(*this);
    // The azimuth of a nearly vertical normal is poorly determined, so a small turn about Y
    // removes its X part instead. With X positive and an inclination of 179.5 degrees the angle is
    // 359.5, half a degree backwards, and the normal keeps pointing down.
    if (IsHorizontal()) {
        const GMP::VectorC v(n.GetX(), 0.0, n.GetZ());
        const double i = v.GetInclination();
        double angle = 0.0;
        if (v.GetX() >= 0.0) {
            angle = i < HALF_PI ? i : i + std::numbers::pi;
        } else {
            angle = i < HALF_PI ? TWO_PI - i : std::numbers::pi - i;
        }
        a.SetYRotation(angle);
    } else {
        a.SetZRotation(TWO_PI - n.GetAzimuth());
    }
    const GMP::Point3DC in(n.GetX(), n.GetY(), n.GetZ());
    // The second angle depends on where the first turn leaves the normal, so that turn is carried
    // out here.
    GMP::Point3DC r(in);
    (void)a.Rotate(1, &in, &r, nullptr); // complete coordinates
    const GMP::VectorC rv(r.GetX(), r.GetY(), r.GetZ());
    // The base is the inclination the normal should end with, up to its sign: 0 lies on Z and 90
    // degrees on Y. With a normal at 30 degrees and Y positive, the map system gets -30, adjusted
    // to 330, and the local system gets 60.
    const double base = mapSystem ? 0.0 : HALF_PI;
    const double i = rv.GetInclination();
    b.SetXRotation(adjust(rv.GetY() < 0.0 ? base + i : base - i));
}

// Replaces two successive turns by single sets of X, Y and Z angles. On success `a` and `b` hold
// the two equivalent solutions; on failure both are left as they were.
bool PlaneC::CombineRotations(GMP::RotationC& a, GMP::RotationC& b)
{
    double ra[9];
    double rb[9];
    // Each matrix is copied out before the next step, so the product does not depend on storage
    // owned by the rotation objects.
    const double* ma = a.GetRotationMatrix(false);
    std::copy(ma, ma + 9, ra);
    const double* mb = b.GetRotationMatrix(false);
    std::copy(mb, mb + 9, rb);
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = 0.0;
            for (int k = 0; k < 3; ++k) {
                // The second turn stands on the left, because `a` is applied to a point first.
                m[r][c] += rb[r * 3 + k] * ra[k * 3 + c];
            }
        }
    }
    // The clamp keeps rounding, such as 1.0000000000000002, from making the arc sine undefined. A
    // sine has two angles, theta and 180 degrees minus theta, hence the two solutions.
    const double theta1 = adjust(std::asin(std::clamp(m[2][0], -1.0, 1.0)));
    const double theta2 = adjust(std::numbers::pi - theta1);
    const double c1 = std::cos(theta1);
    const double c2 = std::cos(theta2);
    // At a middle angle of 90 or 270 degrees the X and Z turns act about the same axis and cannot
    // be separated, and the divisions below would be by nearly zero.
    if (CTT::Equal(c1, 0.0) || CTT::Equal(c2, 0.0)) {
        return false;
    }
    const double psi1 = adjust(std::atan2(-m[2][1] / c1, m[2][2] / c1));
    const double phi1 = adjust(std::atan2(-m[1][0] / c1, m[0][0] / c1));
    const double psi2 = adjust(std::atan2(-m[2][1] / c2, m[2][2] / c2));
    const double phi2 = adjust(std::atan2(-m[1][0] / c2, m[0][0] / c2));
    a.SetRotations(psi1, theta1, phi1);
    b.SetRotations(psi2, theta2, phi2);
    return true;
}

// Covers the case CombineRotations cannot resolve by setting the middle angle to 90 degrees
// directly. For the local system the X angle follows from the inclination and from the side to
// which the normal's Y points.
void PlaneC::SetFallbackRotations(GMP::RotationC& a, GMP::RotationC& b, bool mapSystem) const
{
    if (mapSystem) {
        a.SetRotations(0, HALF_PI, 0);
    } else {
        const GMP::VectorC n = normalOf(*this);
        const double inclination = n.GetInclination();
        const double p = adjust(n.GetY() >= 0.0 ? HALF_PI - inclination : inclination + HALF_PI);
        a.SetRotations(p, HALF_PI, HALF_PI);
    }
    b = a;
}

void PlaneC::CalcLocalSystems()
{
    for (bool mapSystem : {false, true}) {
        GMP::RotationC a;
        GMP::RotationC b;
        CalcSystemRotations(a, b, mapSystem);
        if (!CombineRotations(a, b)) {
            SetFallbackRotations(a, b, mapSystem);
        }
        GMP::TransformationC& system = mapSystem ? m_map : m_local;
        GMP::TranslationC translation;
        GMP::RotationC rotation;
        GMP::ScaleC scale;
        // Only the rotation is replaced. The translation and scale are read and written back, so a
        // translation set earlier still belongs to the old rotation until SetOrigin runs.
        system.GetParameters(translation, rotation, scale);
        system.SetParameters(translation, a, scale);
    }
}

// Moves the plane's own point to the foot of `origin` on the plane and sets both translations from
// it. The plane itself does not move, since the normal stays and the new point lies on it.
void PlaneC::SetOrigin(const GMP::Point3DC& origin, double localX, double localZ)
{
    GMP::Point3DC projected(origin);
    if (ProjectPointToPlane(origin, projected) < 0) {
        return; // an empty plane or an incomplete origin: the systems stay
    }
    GMP::Point3DC foot(*GetFromPoint()); // in the plane's own reference
    foot.SetCoords(projected.GetX(), projected.GetY(), projected.GetZ());
    const GMP::VectorC normal = normalOf(*this);
    (void)Create(foot, normal); // the same normal through a point of the plane
    for (bool mapSystem : {false, true}) {
        GMP::TransformationC& system = mapSystem ? m_map : m_local;
        GMP::TranslationC translation;
        GMP::RotationC rotation;
        GMP::ScaleC scale;
        system.GetParameters(translation, rotation, scale);
        GMP::Point3DC turned(foot);
        (void)rotation.Rotate(1, &foot, &turned, nullptr); // a complete foot
        if (mapSystem) {
            // A translation is the wanted coordinate minus the turned one: a foot turned to X = 12
            // with localX = 2 gives -10. In the map system the second axis takes localZ and the
            // third is the one across the plane; in the local system Y is across the plane.
            translation.SetTranslations(localX - turned.GetX(), localZ - turned.GetY(), -turned.GetZ());
            scale.SetScales(1, -1, 1);
        } else {
            translation.SetTranslations(localX - turned.GetX(), -turned.GetY(), localZ - turned.GetZ());
        }
        system.SetParameters(translation, rotation, scale);
    }
}

void PlaneC::TransformToLocal(GMP::Point3DC& point) const
{
    GMP::Point3DC out(point);
    // If the transformation fails, the point keeps its grid coordinates.
    if (m_local.Transform(1, &point, &out) >= 0) {
        point = out;
    }
}

// Gives the base class's distance a sign. A negative result code is passed on with the distance
// unsigned.
int32_t PlaneC::GetClosestDistance(const GMP::Point3DC& point, double& distance, Dimension dimension) const
{
    const int32_t result = GMP::PlaneC::GetClosestDistance(point, distance, dimension);
    if (result < 0) {
        return result;
    }
    if (dimension == eDimHeight) {
        GMP::Point3DC foot(point);
        // A height is negative below the plane: a point at 10.0 whose foot lies at 10.2 is below.
        const bool below = ProjectPointToPlane(point, foot) >= 0 && foot.GetZ() > point.GetZ();
        distance = below ? -std::fabs(distance) : std::fabs(distance);
    } else {
        const GMP::Point3DC* from = GetFromPoint();
        const GMP::VectorC n = normalOf(*this);
        // The dot product with the normal tells the side: positive where the normal points,
        // negative behind it. Reversing the normal therefore reverses the sign of these distances.
        const double side = (point.GetX() - from->GetX()) * n.GetX() + (point.GetY() - from->GetY()) * n.GetY() +
                            (point.GetZ() - from->GetZ()) * n.GetZ();
        distance = side < 0.0 ? -std::fabs(distance) : std::fabs(distance);
    }
    return GMP::S_OK;
}

// Reverses the normal if needed so that the side point ends up at a negative distance. A side
// point on the plane, within the tolerance, cannot decide this, so the plane is emptied and false
// is returned.
bool PlaneC::OrientBySidePoint(const GMP::Point3DC& sidePoint)
{
    double d = 0.0;
    if (GetClosestDistance(sidePoint, d, eDim3D) < 0 || std::fabs(d) <= SIDE_POINT_TOLERANCE) {
        SetEmpty();
        return false;
    }
    if (d > 0.0) {
        const GMP::VectorC n = normalOf(*this);
        const GMP::Point3DC from(*GetFromPoint());
        (void)Create(from, GMP::VectorC(-n.GetX(), -n.GetY(), -n.GetZ())); // the plane's own point
        // Both rotations were derived from the old normal and have to follow the new one.
        CalcLocalSystems();
    }
    return true;
}

bool ConvertToLocalGrid(SDI::PositionC& position)
{
    return toLocalGrid(position) == GridStepT::OK;
}

// On failure `position` is unchanged. With `report` true a message box names the point and the
// step that failed.
bool ConvertPointToLocalGrid(const StringC& pointId, bool report, SDI::PositionC& position)
{
    const GridStepT step = toLocalGrid(position);
    if (step == GridStepT::OK) {
        return true;
    }
    if (report) {
        unsigned short token = TXT::MSG_NOT_3D;
        unsigned long number = MSG_NOT_3D;
        if (step == GridStepT::NO_GRID) {
            token = TXT::MSG_NO_GRID;
            number = MSG_NO_GRID;
        } else if (step == GridStepT::NO_HEIGHT) {
            token = TXT::MSG_NO_HEIGHT;
            number = MSG_NO_HEIGHT;
        }
        StringC text;
        (void)text.Format(StringC(TXT::APP, token), pointId); // the token's own format
        showBox(number, text);
    }
    return false;
}

// Each output pointer may be null if its value is not wanted. After false the outputs must not be
// used, since an error can strike when some are already filled.
bool ReadTechnicalPoint(ODM::DbTechnicalPointRefC point, SDI::PositionC* position, StringC* pointId,
                        unsigned long* uniqueId)
{
    if (point.IsNull()) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // A stored point with the lowest status bit set is refused; this return leaves without a
        // commit.
        if (point.IsInDB() && (point->GetStatus() & 1u) != 0) {
            return false;
        }
        if (position != nullptr) {
            *position = point->GetPosition();
        }
        if (uniqueId != nullptr) {
            *uniqueId = point->GetUniqueId();
        }
        const ODM::DbAbstractPointRefC abstract = point->GetAbstractPoint();
        // A point without an abstract point is still read, but the caller's id stays as it was.
        if (pointId != nullptr && !abstract.IsNull()) {
            *pointId = StringC(abstract->GetPointId());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        return false;
    }
    return true;
}

// The steps run in order and stop at the first failure. Conversion failures are silent here, so a
// caller that has to tell the user why must use ConvertPointToLocalGrid itself.
bool ReadGridPoint(const ODM::DbTechnicalPointRefC& point, GMP::Point3DC& out)
{
    SDI::PositionC position;
    StringC id;
    return ReadTechnicalPoint(point, &position, &id, nullptr) && ConvertPointToLocalGrid(id, false, position) &&
           ABL::DBCommonFunctionsC::MapGridPosition2Point3D(position, out);
}

} // namespace REP
