/*
 * Takes coordinate corrections from a grid file and interpolates them at a point, directly for the
 * forward way and by iteration for the inverse. The reader keeps a main window of nodes and a list
 * of sub-grid windows. For a point it checks the area, loads the window around it, chooses main
 * grid or sub-grid and passes that cache to an interpolation object, which finds the cell and
 * applies the method named in the header. The file must be opened and then made active before
 * points are asked for, since the header steers all of this.
 */
#include "CVT_Tessel.h"

#include "API_HandleT.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_Error.h"
#include "CVT_ProjectionMath.h"
#include "CVT_TesselImpl.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationSetImpl.h"

#include <cmath>
#include <memory>

// Both handle templates are instantiated here, where their implementation classes are complete.
template class API::HandleT<CVT::TesselC, CVT::TesselImplC>;
template class API::HandleT<CVT::TesselInterpolationC, CVT::TesselInterpolationImplC>;

namespace CVT {

namespace {

double degreesFromRadians(double value)
{
    return value * (1.0 / kPi) * 180.0;
}

double radiansFromDegrees(double value)
{
    return value * kPi * 0.005555555555555556;
}

[[noreturn]] void failTessel(const char* text)
{
    ErrorC::throwSpecializedError(ErrorC::kTesselFailure, text, false);
}

[[noreturn]] void outside()
{
    ErrorC::throwSpecializedError(ErrorC::kOutsideTessel, "Point is outside of the grid", false);
}

// A converter over the reader's ellipsoid and datum transformation alone
// (no geoid, no grid model, no residual distribution: heights pass as they
// are), for the steps between cartesian and ellipsoidal coordinates.
class LocalDatumC {
public:
    LocalDatumC(const EllipsoidImplC* ellipsoid, const TransformationImplC* datum)
    {
        TransformationSetImplC set;
        set.setReferenceEllipsoid(ellipsoid);
        set.setDatumTransformation(datum);
        m_converter.initializeFromTransformationSet(set);
    }

    // To WGS84 or local ellipsoidal coordinates, by the header's side.
    void toEllipsoidal(bool wgs84Side, const double in[3], double out[3])
    {
        // The converter's signatures ask for these three; their values after the call are not
        // used.
        bool ortho = false;
        float undulation = 0.0f;
        bool valid = false;
        if (wgs84Side) {
            m_converter.transformLocalCartesian2WGS84Ellipsoidal(in, ortho, undulation, valid, out);
        } else {
            m_converter.convertLocalCartesian2LocalEllipsoidal(in, ortho, undulation, valid, out);
        }
    }

    void toCartesian(bool wgs84Side, const double in[3], double out[3])
    {
        bool ortho = false;
        float undulation = 0.0f;
        bool valid = false;
        if (wgs84Side) {
            m_converter.transformWGS84Ellipsoidal2LocalCartesian(in, undulation, valid, ortho, out);
        } else {
            m_converter.convertLocalEllipsoidal2LocalCartesian(in, ortho, undulation, valid, out);
        }
    }

private:
    ConverterImplC m_converter;
};

// Catmull-Rom weights of the nodes at −1, 0, +1, +2 for an offset s.
void catmullRom(double s, double w[4])
{
    // The weights add up to 1 for every s, so a constant field is reproduced. s = 0 gives 0, 1, 0,
    // 0 and s = 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625.
    const double s2 = s * s;
    const double s3 = s2 * s;
    w[0] = -s / 2 + s2 - s3 / 2;
    w[1] = 1 - 2.5 * s2 + 1.5 * s3;
    w[2] = s / 2 + 2 * s2 - 1.5 * s3;
    w[3] = -s2 / 2 + s3 / 2;
}

double inverseTolerance(uint8_t method)
{
    // The argument is the header's method field, not interpolMethod, which selects the formula.
    if (method == 1 || method == 4) {
        return 1e-4;
    }
    // Method 2, and every other method, whose zero tolerance could never
    // be met: the finest tolerance of the known methods.
    return 1e-10;
}

} // namespace

// --- interpolation

TesselInterpolationImplC::~TesselInterpolationImplC() = default;

API::BaseC* TesselInterpolationImplC::GetApiBase() const
{
    return lazyApiBase<TesselInterpolationC>();
}

// Sets cellRow and cellColumn to the node the formulas count from, and reloads the window when the
// nodes they need are not all in it. After three refused attempts the point counts as outside.
void TesselInterpolationImplC::locate()
{
    TesselDiffValueCacheImplC& c = *cache;
    const double gNS = c.spacingNS();
    const double gEW = c.spacingEW();
    const uint32_t method = c.header().interpolMethod;
    const double x = point.getOrd1();
    const double y = point.getOrd2();
    // The first reload grows the window past its edges; a second one starts
    // a default window around the point, which every block fits into.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int32_t r = truncToInt32((x - c.smallestNorth) / gNS);
        int32_t col = truncToInt32((y - c.smallestEast) / gEW);
        // In signed 64 bits rows - 3 simply turns negative for a tiny window, and no index is
        // accepted.
        const int64_t rows = c.rowCount;
        const int64_t columns = c.columnCount;
        bool accepted = false;
        if (method == 4) {
            // The cubic block reaches from r - 1 to r + 2. With 10 rows, r may run from 1 to 7.
            accepted = r >= 1 && r <= rows - 3 && col >= 1 && col <= columns - 3;
        } else if (method == 8) {
            // Centre the 3 x 3 block on the node nearest to the point.
            if (x - (c.smallestNorth + r * gNS) <= 0.5 * gNS && r > INT32_MIN) {
                // With the point 2.3 spacings from the southern edge, r goes from 2 to 1 and the
                // block 1 to 3 is centred on node 2; at 2.7 it stays 2 and the centre is node 3.
                // The test against INT32_MIN keeps the decrement from overflowing.
                --r;
            }
            if (y - (c.smallestEast + col * gEW) <= 0.5 * gEW && col > INT32_MIN) {
                --col;
            }
            accepted = r >= 0 && r <= rows - 3 && col >= 0 && col <= columns - 3;
        } else {
            // Bilinear interpolation needs just the node and its next neighbour in both
            // directions.
            accepted = r >= 0 && r <= rows - 2 && col >= 0 && col <= columns - 2;
        }
        if (accepted) {
            cellRow = r;
            cellColumn = col;
            return;
        }
        c.positionNorth = x;
        c.positionEast = y;
        if (attempt == 0) {
            // An index just outside the accepted range shows which side lacks nodes: for method 4,
            // r = 0 misses the row to the south and r = rows - 2 the second row to the north. Just
            // the edges concerned are moved, by one spacing, before the reload.
            if (method == 4) {
                c.smallestNorth += r == 0 ? gNS : 0.0;
                c.largestNorth -= r == rows - 2 ? gNS : 0.0;
                c.smallestEast += col == 0 ? gEW : 0.0;
                c.largestEast -= col == columns - 2 ? gEW : 0.0;
            } else if (method == 8) {
                c.smallestNorth += r == -1 ? gNS : 0.0;
                c.largestNorth -= r >= rows - 2 ? gNS : 0.0;
                c.smallestEast += col == -1 ? gEW : 0.0;
                c.largestEast -= col >= columns - 2 ? gEW : 0.0;
            }
        } else {
            // Dropping the nodes and restoring the default size keeps the earlier window from
            // influencing this load.
            c.nodes.clear();
            c.rowCount = TesselDiffValueCacheImplC::kDefaultSize;
            c.columnCount = TesselDiffValueCacheImplC::kDefaultSize;
        }
        c.load();
        if (!c.loaded) {
            failTessel("The File is not open");
        }
    }
    outside();
}

double TesselInterpolationImplC::bilinear(unsigned k) const
{
    const TesselDiffValueCacheImplC& c = *cache;
    const TesselRasterPntDiffValueImplC& a = c.node(cellRow, cellColumn);
    const TesselRasterPntDiffValueImplC& b = c.node(cellRow + 1, cellColumn);
    const TesselRasterPntDiffValueImplC& cc = c.node(cellRow, cellColumn + 1);
    const TesselRasterPntDiffValueImplC& d = c.node(cellRow + 1, cellColumn + 1);
    // t runs northwards and u eastwards from the south-western node a. For t = 0.25 and u = 0.5
    // the weights of a, b, cc and d are 0.375, 0.125, 0.375 and 0.125.
    const double t = (point.getOrd1() - a.north) / c.spacingNS();
    const double u = (point.getOrd2() - a.east) / c.spacingEW();
    return (1 - t) * (1 - u) * c.value(a, k) + t * (1 - u) * c.value(b, k) + (1 - t) * u * c.value(cc, k) +
           t * u * c.value(d, k);
}

double TesselInterpolationImplC::cubicConvolution(unsigned k) const
{
    const TesselDiffValueCacheImplC& c = *cache;
    // Relies on interpolate having moved cellRow and cellColumn to the south-western corner of the
    // 4 x 4 block, so the point's own cell starts one node further in.
    const TesselRasterPntDiffValueImplC& reference = c.node(cellRow + 1, cellColumn + 1);
    const double u = (point.getOrd2() - reference.east) / c.spacingEW();
    // v is measured from the northern node, and the weights are read backwards below. As the
    // weights are symmetric, this equals taking them at the northward offset: an offset of 0.25
    // gives the first row -0.0703125 either way.
    const double v = 1 - (point.getOrd1() - reference.north) / c.spacingNS();
    double column[4];
    double rowReversed[4];
    catmullRom(u, column);
    catmullRom(v, rowReversed);
    double sum = 0.0;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            sum += rowReversed[3 - a] * column[b] * c.value(c.node(cellRow + a, cellColumn + b), k);
        }
    }
    return sum;
}

double TesselInterpolationImplC::biquadratic(unsigned k) const
{
    const TesselDiffValueCacheImplC& c = *cache;
    double n[3][3];
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            n[a][b] = c.value(c.node(cellRow + a, cellColumn + b), k);
        }
    }
    // locate centred the block on the nearest node, so both offsets lie within half a spacing.
    const TesselRasterPntDiffValueImplC& centre = c.node(cellRow + 1, cellColumn + 1);
    // The qualifier is needed because the member function of the same name hides the free one.
    return CVT::biquadratic(n, (point.getOrd1() - centre.north) / c.spacingNS(),
                            (point.getOrd2() - centre.east) / c.spacingEW());
}

// Order and sign of the results depend on the method: 1 and 8 swap the two values, 4 swaps and
// negates them, 2 negates three values in their own order. Only method 2 writes o[2]; otherwise
// the caller's third element stays as it was.
void TesselInterpolationImplC::interpolate(double* o)
{
    if (cache == nullptr) {
        failTessel("The File is not open");
    }
    const uint32_t method = cache->header().interpolMethod;
    // Tested before locate, which would treat an unknown method like the bilinear one and might
    // load a window for it.
    if (method != 1 && method != 2 && method != 4 && method != 8) {
        failTessel("Wrong Interpolation Method");
    }
    locate();
    switch (method) {
    case 1: {
        const double first = bilinear(0);
        o[0] = bilinear(1);
        o[1] = first;
        break;
    }
    case 2: {
        const double v[3] = {bilinear(0), bilinear(1), bilinear(2)};
        o[0] = -v[0];
        o[1] = -v[1];
        o[2] = -v[2];
        break;
    }
    case 4:
        // Moves from the point's cell to the corner of the 4 x 4 block. The indices stay at 0 or
        // above because locate accepts no less than 1 here; the next locate sets them afresh.
        cellRow -= 1;
        cellColumn -= 1;
        {
            const double first = cubicConvolution(0);
            o[0] = -cubicConvolution(1);
            o[1] = -first;
        }
        break;
    default: {
        const double first = biquadratic(0);
        o[0] = biquadratic(1);
        o[1] = first;
        break;
    }
    }
}

void TesselInterpolationImplC::inverseInterpolate(double* b)
{
    if (cache == nullptr) {
        failTessel("The File is not open");
    }
    const TesselFileBodyImplC& header = cache->header();
    const double eps = inverseTolerance(header.method);
    const uint32_t method = header.interpolMethod;
    if (method != 1 && method != 2 && method != 4 && method != 8) {
        failTessel("Wrong Interpolation Method");
    }
    if (method == 2 && ellipsoid == nullptr) {
        failTessel("No ellipsoid is set!");
    }
    const unsigned values = method == 2 ? 3 : 2;
    // A starting buffer of ones marks corrections already found.
    if (std::fabs(b[0] - 1.0) < eps || std::fabs(b[1] - 1.0) < eps || (values == 3 && std::fabs(b[2] - 1.0) < eps)) {
        // One component close to 1 is enough; buffer and point are then left as they are.
        return;
    }
    const bool wgs84Side = (header.coordType & 4) != 0;
    std::unique_ptr<LocalDatumC> steps;
    // Built once before the loop, and only for three-value corrections, which are the ones that
    // need the cartesian detour.
    if (values == 3) {
        steps = std::make_unique<LocalDatumC>(ellipsoid, datum);
    }
    for (int iteration = 0; iteration < kMaxInverseIterations; ++iteration) {
        // With two values b[2] is not read, and a change of 0 in its place passes the convergence
        // test below.
        const double previous[3] = {b[0], b[1], values == 3 ? b[2] : 0.0};
        // This locates the cell anew, so an estimate that has moved into another cell or out of
        // the window is still served.
        interpolate(b);
        double change[3] = {b[0] - previous[0], b[1] - previous[1], values == 3 ? b[2] - previous[2] : 0.0};
        if (values == 2) {
            point.setOrd1(point.getOrd1() - change[0]);
            point.setOrd2(point.getOrd2() - change[1]);
        } else {
            // Three-value corrections are cartesian: move the point there.
            const double ell[3] = {radiansFromDegrees(point.getOrd1()), radiansFromDegrees(point.getOrd2()),
                                   point.getOrd3()};
            double cart[3];
            // The point is kept in degrees, while the converter steps take and return radians,
            // hence the conversion on both sides.
            steps->toCartesian(wgs84Side, ell, cart);
            for (int i = 0; i < 3; ++i) {
                cart[i] -= change[i];
            }
            double back[3];
            steps->toEllipsoidal(wgs84Side, cart, back);
            point.setOrd1(degreesFromRadians(back[0]));
            point.setOrd2(degreesFromRadians(back[1]));
            point.setOrd3(back[2]);
        }
        // Tested after the move, so on return both the point and b include the last change.
        if (std::fabs(change[0]) < eps && std::fabs(change[1]) < eps && std::fabs(change[2]) < eps) {
            return;
        }
    }
    // Reached when the rounds are used up; b then holds the result of the last one.
    failTessel("Tessel inverse does not converge");
}

// --- reader

TesselImplC::TesselImplC() = default;

TesselImplC::TesselImplC(const TesselImplC& other) : API::ImplObjectC(other)
{
    *this = other;
}

// The ellipsoid and the datum are owned through unique pointers, so they are cloned by the
// setters. The copy constructor relies on this function as well.
TesselImplC& TesselImplC::operator=(const TesselImplC& other)
{
    if (this != &other) {
        numSubGrids = other.numSubGrids;
        field = other.field;
        mainCache = other.mainCache;
        subGrids = other.subGrids;
        currentSubGrid = other.currentSubGrid;
        setRefEllipsoid(other.ellipsoid.get());
        setDatumTrafo(other.datum.get());
    }
    return *this;
}

// The open file closes with the last object that shares it (copies of the
// reader and its caches); a close failure has nowhere to go here.
TesselImplC::~TesselImplC() = default;

API::BaseC* TesselImplC::GetApiBase() const
{
    return lazyApiBase<TesselC>();
}

// Opening does not read the header; setTesselActive has to follow.
void TesselImplC::openTesselFile(const char* fileName, const char* mode)
{
    field.setPathFileName(fileName);
    field.setMode(mode);
    field.open();
}

void TesselImplC::setTesselActive()
{
    if (!field.file.isOpen()) {
        failTessel("The fieldfile is not open");
    }
    // Fills the header that the area check, the spacing and the choice of method depend on.
    field.readFileBody();
    field.bodyIsRead = true;
}

// Works on the reader's own field: the path is replaced and the file is closed at the end, so the
// reader has to be opened again before further use.
void TesselImplC::getTesselFileBodyData(const char* fileName, TesselFileBodyImplC& body)
{
    field.fileError = 0;
    field.setPathFileName(fileName);
    field.open();
    body = field.readFileBody();
    field.close();
}

void TesselImplC::setRefEllipsoid(const EllipsoidImplC* value)
{
    // The reader keeps its own copy, so the caller's object may go away; null removes the one
    // held.
    ellipsoid = value != nullptr ? std::make_unique<EllipsoidImplC>(*value) : nullptr;
}

void TesselImplC::setDatumTrafo(const TransformationImplC* value)
{
    datum = value != nullptr ? std::make_unique<TransformationImplC>(*value) : nullptr;
}

void TesselImplC::checkInArea(double x, double y) const
{
    const TesselFileAreaImplC& area = field.header.area;
    // x is compared with the south-north limits and y with the west-east ones, borders included.
    // Written as a negated condition, it also refuses NaN.
    if (!(x >= area.lower && x <= area.upper && y >= area.left && y <= area.right)) {
        outside();
    }
}

void TesselImplC::ensureMainWindow(double x, double y)
{
    const double gNS = field.header.area.gridSpaceNS;
    const double gEW = field.header.area.gridSpaceEW;
    const TesselDiffValueCacheImplC& m = mainCache;
    // The window is reused only if the point keeps one spacing from each edge, which leaves room
    // for the neighbouring nodes. A window from 50 to 59 with spacing 1 serves 51 to 58.
    if (m.loaded && m.smallestNorth + gNS <= x && x <= m.largestNorth - gNS && m.smallestEast + gEW <= y &&
        y <= m.largestEast - gEW) {
        return;
    }
    // Cleared first, so that the test after load reflects this load and not the earlier one.
    mainCache.loaded = false;
    mainCache.positionNorth = x;
    mainCache.positionEast = y;
    mainCache.field = field;
    mainCache.load();
    if (!mainCache.loaded) {
        failTessel("The File is not open");
    }
}

TesselDiffValueCacheImplC& TesselImplC::chooseCache(double x, double y)
{
    if ((field.header.tesselFlag & TesselFileBodyImplC::kSubGrids) != 0) {
        // selectSubGrid takes the point from the main cache, so it has to be stored there before
        // the call.
        mainCache.positionNorth = x;
        mainCache.positionEast = y;
        if (selectSubGrid()) {
            // The reference points into the vector and holds only until another sub-grid is added.
            return subGrids[static_cast<size_t>(currentSubGrid)];
        }
    }
    return mainCache;
}

// The identifier is both the key of the list and the position of the sub-grid's record in the
// file. On return currentSubGrid is the index of the entry, found or new.
void TesselImplC::findOrAddSubGrid(int32_t identifier)
{
    for (size_t i = 0; i < subGrids.size(); ++i) {
        if (subGrids[i].identifier == identifier) {
            currentSubGrid = static_cast<int32_t>(i);
            return;
        }
    }
    // Added only once its record has been read: a record that fails leaves
    // no half-made sub-grid behind.
    TesselDiffValueCacheImplC sub;
    sub.field = mainCache.field;
    sub.field.file.setPosition(identifier);
    sub.identifier = identifier;
    sub.field.readFileArea();
    // The header was copied from the main grid; without clearing this flag the sub-grid would
    // claim to have sub-grids itself.
    sub.field.header.tesselFlag &= static_cast<uint16_t>(~TesselFileBodyImplC::kSubGrids);
    subGrids.push_back(sub);
    numSubGrids = static_cast<int32_t>(subGrids.size());
    currentSubGrid = numSubGrids - 1;
}

// Returns true if the sub-grid at the main cache's position is to answer, with currentSubGrid set
// to it; false leaves the point to the main grid.
bool TesselImplC::selectSubGrid()
{
    const int32_t identifier = mainCache.posInSubRaster();
    if (identifier == TesselDiffValueCacheImplC::kNoSubGrid) {
        return false;
    }
    findOrAddSubGrid(identifier);
    // Taken only after findOrAddSubGrid, whose push_back may move the elements.
    TesselDiffValueCacheImplC& sub = subGrids[static_cast<size_t>(currentSubGrid)];
    const double n = mainCache.positionNorth;
    const double e = mainCache.positionEast;
    if (sub.loaded && (n < sub.smallestNorth + sub.spacingNS() || n > sub.largestNorth - sub.spacingNS() ||
                       e < sub.smallestEast + sub.spacingEW() || e > sub.largestEast - sub.spacingEW())) {
        // The same margin of one spacing as for the main window forces a reload near an edge.
        sub.loaded = false;
    }
    if (!sub.loaded) {
        sub.positionNorth = n;
        sub.positionEast = e;
        sub.load();
        if (!sub.loaded) {
            failTessel("Subgrid is not loaded");
        }
    }
    // On the sub-grid's northern or eastern border the main grid answers.
    const TesselFileAreaImplC& area = sub.header().area;
    return !(std::fabs(n - area.upper) < 1e-10 || std::fabs(e - area.right) < 1e-10);
}

void TesselImplC::interpoFwd(const double in[3], double* corrections)
{
    double x = in[0];
    double y = in[1];
    // With this bit set the point comes in radians, while area and nodes are compared in degrees.
    if ((field.header.method & 1) != 0) {
        x = degreesFromRadians(x);
        y = degreesFromRadians(y);
    }
    checkInArea(x, y);
    ensureMainWindow(x, y);
    TesselDiffValueCacheImplC& chosen = chooseCache(x, y);
    TesselInterpolationImplC interpolation;
    interpolation.point = ODM::CoordinatePointC(x, y, in[2]);
    interpolation.cache = &chosen;
    try {
        interpolation.interpolate(corrections);
    } catch (const ErrorC&) {
        // If the main grid itself failed there is nothing left to fall back on, so the error goes
        // to the caller.
        if (&chosen == &mainCache) {
            throw;
        }
        // A sub-grid that cannot answer leaves the point to the main grid.
        interpolation.cache = &mainCache;
        interpolation.point = ODM::CoordinatePointC(x, y, in[2]);
        interpolation.interpolate(corrections);
    }
}

void TesselImplC::interpoBck(const double in[3], double* corrections)
{
    const TesselFileBodyImplC& header = field.header;
    double p[3] = {in[0], in[1], in[2]};
    if ((header.method & 1) != 0) {
        // The input is a cartesian position.
        if (ellipsoid == nullptr) {
            failTessel("No ellipsoid is set!");
        }
        double ell[3];
        // coordType bit 4 says whether the grid refers to WGS84 or to the local ellipsoid.
        LocalDatumC(ellipsoid.get(), datum.get()).toEllipsoidal((header.coordType & 4) != 0, in, ell);
        p[0] = degreesFromRadians(ell[0]);
        p[1] = degreesFromRadians(ell[1]);
        p[2] = ell[2];
        // The iteration measures changes against this buffer, so it has to begin at zero. Without
        // the method bit the caller's values are the start.
        corrections[0] = corrections[1] = corrections[2] = 0.0;
    }
    checkInArea(p[0], p[1]);
    ensureMainWindow(p[0], p[1]);
    TesselDiffValueCacheImplC& chosen = chooseCache(p[0], p[1]);
    TesselInterpolationImplC interpolation;
    interpolation.point = ODM::CoordinatePointC(p[0], p[1], p[2]);
    interpolation.cache = &chosen;
    // The interpolation object borrows both pointers; the reader still owns them.
    interpolation.ellipsoid = ellipsoid.get();
    interpolation.datum = datum.get();
    try {
        interpolation.inverseInterpolate(corrections);
    } catch (const ErrorC&) {
        if (&chosen == &mainCache) {
            throw;
        }
        interpolation.cache = &mainCache;
        // The failed attempt may have moved the point, so it is set back to the input position
        // before the main grid is tried.
        interpolation.point = ODM::CoordinatePointC(p[0], p[1], p[2]);
        interpolation.inverseInterpolate(corrections);
    }
}

void TesselImplC::loadWholeSubGrid(int32_t identifier)
{
    if (identifier == TesselDiffValueCacheImplC::kNoSubGrid) {
        return;
    }
    findOrAddSubGrid(identifier);
    TesselDiffValueCacheImplC& sub = subGrids[static_cast<size_t>(currentSubGrid)];
    if (!sub.loaded) {
        const TesselFileAreaImplC& area = sub.header().area;
        // loadRectangle spans the area between the position and the corner, here the north-eastern
        // and south-western ends of the whole sub-grid.
        sub.positionNorth = area.upper;
        sub.positionEast = area.right;
        sub.cornerNorth = area.lower;
        sub.cornerEast = area.left;
        sub.loadRectangle();
    }
}

// Loads all nodes of a rectangle at once, together with the sub-grids that begin in it. The
// corners are copied first, so a conversion to degrees leaves the caller's arrays alone.
void TesselImplC::getDiffValues(const double southWest[3], const double northEast[3])
{
    double p1[2] = {southWest[0], southWest[1]};
    double p2[2] = {northEast[0], northEast[1]};
    if ((field.header.method & 1) != 0) {
        for (double* v : {&p1[0], &p1[1], &p2[0], &p2[1]}) {
            *v = degreesFromRadians(*v);
        }
    }
    checkInArea(p1[0], p1[1]);
    checkInArea(p2[0], p2[1]);
    // Corners in the wrong order are reported as outside; equal ones are allowed.
    if (p2[0] < p1[0] || p2[1] < p1[1]) {
        outside();
    }
    mainCache.positionNorth = p2[0];
    mainCache.positionEast = p2[1];
    mainCache.cornerNorth = p1[0];
    mainCache.cornerEast = p1[1];
    mainCache.field = field;
    mainCache.loadRectangle();
    if (!mainCache.loaded) {
        failTessel("The fieldfile is not open");
    }
    if ((field.header.tesselFlag & TesselFileBodyImplC::kSubGrids) != 0) {
        // Index loop: loading a sub-grid reads through the main window's file.
        for (size_t i = 0; i < mainCache.nodes.size(); ++i) {
            const TesselRasterPntDiffValueImplC& n = mainCache.nodes[i];
            // Only nodes marked as a sub-grid corner trigger a load, not each node that a sub-grid
            // covers.
            if (n.subGridCorner) {
                mainCache.positionNorth = n.north;
                mainCache.positionEast = n.east;
                loadWholeSubGrid(n.subGridPos);
            }
        }
    }
}

// --- handles

TesselC::TesselC() = default;
TesselC::TesselC(API::ImplObjectC* impl) : HandleT(impl) {}
TesselC::TesselC(const TesselC& other) = default;
TesselC& TesselC::operator=(const TesselC& other) = default;
TesselC::~TesselC() = default;

void TesselC::TESSEL_OpenTesselFile(const char* fileName, const char* mode)
{
    GetImpl()->openTesselFile(fileName, mode);
}

void TesselC::TESSEL_CloseTesselFile()
{
    GetImpl()->closeTesselFile();
}

bool TesselC::TESSEL_bTesselFileIsOpen() const
{
    return GetImpl()->tesselFileIsOpen();
}

void TesselC::TESSEL_SetTesselActive()
{
    GetImpl()->setTesselActive();
}

void TesselC::TESSEL_GetTesselFileBodyData(const char* fileName, TesselFileBodyC& body)
{
    // The reader fills the implementation object behind the caller's handle directly.
    GetImpl()->getTesselFileBodyData(fileName, *body.GetImpl());
}

void TesselC::TESSEL_GetDiffValues(const double southWest[3], const double northEast[3])
{
    GetImpl()->getDiffValues(southWest, northEast);
}

void TesselC::TESSEL_FixMaxDiffValueCache(uint32_t size)
{
    GetImpl()->fixMaxDiffValueCache(size);
}

// The array needs room for three values when the grid's interpolation method is 2; the other
// methods write two.
void TesselC::TESSEL_InterpoFwd(const double point[3], double* corrections)
{
    GetImpl()->interpoFwd(point, corrections);
}

void TesselC::TESSEL_InterpoBck(const double point[3], double* corrections)
{
    GetImpl()->interpoBck(point, corrections);
}

void TesselC::SetRefEllipsoid(const EllipsoidC* ellipsoid)
{
    // A null pointer is passed on as null, which clears the ellipsoid, instead of being asked for
    // its implementation.
    GetImpl()->setRefEllipsoid(ellipsoid != nullptr ? ellipsoid->GetImpl() : nullptr);
}

void TesselC::SetDatumTrafo(const TransformationC* transformation)
{
    GetImpl()->setDatumTrafo(transformation != nullptr ? transformation->GetImpl() : nullptr);
}

TesselInterpolationC::TesselInterpolationC() = default;
TesselInterpolationC::TesselInterpolationC(API::ImplObjectC* impl) : HandleT(impl) {}
TesselInterpolationC::TesselInterpolationC(const TesselInterpolationC& other) = default;
TesselInterpolationC& TesselInterpolationC::operator=(const TesselInterpolationC& other) = default;
TesselInterpolationC::~TesselInterpolationC() = default;

void TesselInterpolationC::TESSEL_Interpolate(double* corrections)
{
    // Throws unless a cache has been attached to the implementation object.
    GetImpl()->interpolate(corrections);
}

void TesselInterpolationC::TESSEL_InverseInterpolate(double* corrections)
{
    GetImpl()->inverseInterpolate(corrections);
}

} // namespace CVT
