/*
 * Reads a geoid raster file and interpolates the separation between geoid and ellipsoid at a
 * point. The header must be read first, since it supplies the extent, spacing, encoding and start
 * of the raster for later reads. A query keeps a small window of raster nodes in memory, reloads
 * it when the point leaves its inner part, and interpolates biquadratically in the nearest 3 × 3
 * block. Failures are reported as ErrorC, with separate numbers for points outside the area and
 * for unusable data. The handle classes at the end forward to these implementation objects.
 */
#include "CVT_Geoid.h"

#include "API_HandleT.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_Error.h"
#include "CVT_GeoidImpl.h"
#include "ODM_Position.h"

#include <algorithm>
#include <cmath>

template class API::HandleT<CVT::GeoidC, CVT::GeoidImplC>;
template class API::HandleT<CVT::GeoidRasterPntC, CVT::GeoidRasterPntImplC>;

namespace CVT {

namespace {

constexpr RecordKindT kGeoidRecord = {0x9CAE, 100, "Wrong record identifier from geoid file",
                                      "Wrong version number of Geoid file"};
// Markers for nodes without data; they are compared with the stored value before the base value is
// added.
constexpr int16_t kMissingShort = 32767;
constexpr float kMissingFloat = 9999.0f;
constexpr int kTextField = 31;
// Offsets within one interpolation cell of the 3 × 3 block centre.
constexpr double kMaxCellOffset = 1.0 + 1e-9;

[[noreturn]] void outsideFile()
{
    ErrorC::throwSpecializedError(ErrorC::kOutsideGeoid, "Point is outside of Geoid file", false);
}

// Going through unsigned char keeps bytes from 0x80 upwards positive, so 0xE4 becomes U+00E4
// instead of a sign-extended value. The output needs room for 32 characters, as a full field has
// no terminator of its own.
void widen(const char* bytes, char16_t* out)
{
    int n = 0;
    while (n < kTextField && bytes[n] != '\0') {
        out[n] = static_cast<char16_t>(static_cast<unsigned char>(bytes[n]));
        ++n;
    }
    out[n] = 0;
}

// Window index of the 3 × 3 block start for a coordinate, the block centred
// on the nearest node and kept inside the window.
int blockStart(double value, double first, double spacing)
{
    // With first = 50 and spacing 1, the value 53.4 gives i = 3 with remainder 0.4, so the block
    // starts at 2 and is centred on 53. The value 53.7 keeps i = 3 and is centred on 54.
    int i = truncToInt32((value - first) / spacing);
    if (value - (first + i * spacing) <= 0.5 * spacing) {
        --i;
    }
    return std::clamp(i, 0, GeoidImplC::kWindow - 3);
}

} // namespace

// --- header

GeoidFileBodyImplC::GeoidFileBodyImplC() = default;

GeoidFileBodyImplC::GeoidFileBodyImplC(const GeoidFileBodyImplC& other) : API::ImplObjectC(other)
{
    *this = other;
}

GeoidFileBodyImplC& GeoidFileBodyImplC::operator=(const GeoidFileBodyImplC& other)
{
    if (this != &other) {
        record = other.record;
        fileCreated = other.fileCreated;
        std::copy(std::begin(other.geoidDescript), std::end(other.geoidDescript), std::begin(geoidDescript));
        // The ellipsoid is owned through a unique pointer, so it has to be cloned rather than
        // copied with the other fields.
        setEllips(other.m_ellips.get());
        lower = other.lower;
        left = other.left;
        upper = other.upper;
        right = other.right;
        gridSpaceNS = other.gridSpaceNS;
        gridSpaceEW = other.gridSpaceEW;
        coordType = other.coordType;
        sepType = other.sepType;
        baseValue = other.baseValue;
        scaleValue = other.scaleValue;
        numSepLonEast = other.numSepLonEast;
        numTotalSep = other.numTotalSep;
    }
    return *this;
}

GeoidFileBodyImplC::~GeoidFileBodyImplC() = default;

API::BaseC* GeoidFileBodyImplC::GetApiBase() const
{
    return lazyApiBase<GeoidFileBodyC>();
}

void GeoidFileBodyImplC::setEllips(const EllipsoidImplC* ellipsoid)
{
    // Stores a private copy, so the caller keeps ownership of its argument; null removes the
    // ellipsoid.
    m_ellips = ellipsoid != nullptr ? std::make_unique<EllipsoidImplC>(*ellipsoid) : nullptr;
}

uint32_t GeoidFileBodyImplC::recordSize() const
{
    // A separation takes 2 bytes as an integer or 4 as a float, and a height scale adds 2 more.
    // With bit 4 set in both types a record has 6 bytes. This must match what readRasterPoint
    // reads.
    return 2 + ((sepType & 4) != 0 ? 2 : 0) + ((coordType & 4) != 0 ? 2 : 0);
}

GeoidRasterPntImplC::~GeoidRasterPntImplC() = default;

API::BaseC* GeoidRasterPntImplC::GetApiBase() const
{
    return lazyApiBase<GeoidRasterPntC>();
}

// --- reader

GeoidImplC::GeoidImplC() : file(ErrorC::kGeoidFailure)
{
}

// The file closes when the last reader sharing it goes.
GeoidImplC::~GeoidImplC() = default;

API::BaseC* GeoidImplC::GetApiBase() const
{
    return lazyApiBase<GeoidC>();
}

void GeoidImplC::openGeoidFile(const char* fileName, const char* mode)
{
    file.open(fileName, mode);
}

void GeoidImplC::closeGeoidFile()
{
    file.close();
}

GeoidFileBodyImplC& GeoidImplC::readGeoidFileBody()
{
    // Without an open file the header from an earlier read, or the initial one, is returned
    // unchanged.
    if (!file.isOpen()) {
        return header;
    }
    // Fields are read into a local header that replaces the member only after the last check, so
    // an exception midway leaves the previous header intact. The order of the reads is the file
    // layout and must not be changed.
    GeoidFileBodyImplC h;
    h.record = file.readRecordHeader(kGeoidRecord);
    h.fileCreated = file.readF64();
    char text[kTextField];
    file.readBytes(text, kTextField);
    widen(text, h.geoidDescript);
    h.coordType = file.readU8();
    if (h.coordType >= 8) {
        file.fail("Wrong Coordinate Type");
    }
    // The ellipsoid block is present only when bit 1 is set; reading or skipping it wrongly would
    // shift the fields that follow.
    if ((h.coordType & 1) != 0) {
        file.readBytes(text, kTextField);
        char16_t name[kTextField + 1];
        widen(text, name);
        const double a = file.readF64();
        const double f = file.readF64();
        const EllipsoidImplC ellipsoid(name, a, f);
        h.setEllips(&ellipsoid);
    }
    h.lower = file.readF64();
    h.left = file.readF64();
    h.upper = file.readF64();
    h.right = file.readF64();
    h.gridSpaceNS = file.readF64();
    h.gridSpaceEW = file.readF64();
    h.sepType = file.readU8();
    if (h.sepType > 4) {
        file.fail("Wrong Representation of Geoid-Ellipsoid Separations");
    }
    h.baseValue = file.readF32();
    // Bit 4 of the coordinate type announces height scales in the raster, and only then does the
    // header contain their common factor.
    if ((h.coordType & 4) != 0) {
        h.scaleValue = file.readF64();
    }
    h.numSepLonEast = file.readU32();
    h.numTotalSep = file.readU32();
    if (h.record.versNo != 1) {
        file.fail("Wrong version number of Geoid file");
    }
    // The header's counts and spacings drive every raster read: refuse what
    // the file cannot hold.
    if (!(h.gridSpaceNS > 0.0) || !(h.gridSpaceEW > 0.0) || !std::isfinite(h.gridSpaceNS) ||
        !std::isfinite(h.gridSpaceEW)) {
        file.fail("Wrong grid spacing of Geoid file");
    }
    // Calculated in 64 bits because a 32-bit count multiplied by up to 6 bytes can exceed 32 bits
    // and would slip past the size check.
    const uint64_t rasterEnd = static_cast<uint64_t>(file.position()) +
                               static_cast<uint64_t>(h.numTotalSep) * h.recordSize();
    // Requires at least one complete row and a raster that ends inside the file.
    if (h.numSepLonEast == 0 || h.numTotalSep < h.numSepLonEast || rasterEnd > file.size()) {
        file.fail("Raster does not fit the Geoid file");
    }
    // The raster follows the header directly, so the current position is the origin for the
    // offsets in readRasterPoint.
    firstPointPos = static_cast<uint32_t>(file.position());
    header = h;
    return header;
}

GeoidFileBodyImplC& GeoidImplC::getGeoidFileBody(const char* fileName)
{
    file.open(fileName, "rb");
    // Only the header and the raster position survive this call; raster points can be read again
    // once the file has been opened anew.
    readGeoidFileBody();
    file.close();
    return header;
}

void GeoidImplC::readRasterPoint(int32_t row, int32_t column, GeoidRasterPntImplC& point)
{
    // Checked before the try block so that the number for an outside point reaches the caller;
    // errors raised inside the block are turned into a general geoid failure.
    if (row < 0 || static_cast<uint32_t>(row) >= header.rows() || column < 0 ||
        static_cast<uint32_t>(column) >= header.numSepLonEast) {
        ErrorC::throwSpecializedError(ErrorC::kOutsideGeoid, "Raster Point is outside of Geoid file", false);
    }
    try {
        // Records are stored row by row. With 10 columns and 2-byte records, row 2 and column 3
        // lie (2 · 10 + 3) · 2 = 46 bytes after the raster start.
        const uint64_t offset = firstPointPos + (static_cast<uint64_t>(row) * header.numSepLonEast +
                                                 static_cast<uint64_t>(column)) * header.recordSize();
        // Limited before the cast so that a large offset cannot turn into a negative seek
        // position.
        file.seek(static_cast<int32_t>(std::min<uint64_t>(offset, INT32_MAX)), 0);
        if ((header.sepType & 4) != 0) {
            const float f = file.readF32();
            point.valid = f != kMissingFloat;
            point.separation = f + header.baseValue;
        } else {
            const auto v = static_cast<int16_t>(file.readU16());
            point.valid = v != kMissingShort;
            // The bit selects the unit of the stored integer: with base value 40, a stored 1234
            // means 41.234 under bit 1 and 52.34 under bit 2.
            if ((header.sepType & 1) != 0) {
                point.separation = static_cast<float>(v * 0.001 + header.baseValue);
            } else if ((header.sepType & 2) != 0) {
                point.separation = static_cast<float>(v * 0.01 + header.baseValue);
            } else {
                point.separation = 0.0f;
            }
        }
        point.heightScale = 0.0;
        if ((header.coordType & 4) != 0) {
            point.heightScale = static_cast<int16_t>(file.readU16()) * header.scaleValue;
        }
    } catch (const ErrorC&) {
        ErrorC::throwSpecializedError(ErrorC::kGeoidFailure, "Error in Read raster point from file", false);
    }
    point.row = row;
    point.column = column;
    // Row 0 lies on the lower edge and column 0 on the left edge, with latitude and longitude
    // growing with the index.
    point.latitude = row * header.gridSpaceNS + header.lower;
    point.longitude = column * header.gridSpaceEW + header.left;
}

void GeoidImplC::loadWindow(double phi, double lambda)
{
    // The window is kept inside the raster at both edges, so points near the
    // border of the area are served too.
    const int32_t rows = static_cast<int32_t>(std::min<uint32_t>(header.rows(), INT32_MAX));
    const int32_t columns = static_cast<int32_t>(std::min<uint32_t>(header.numSepLonEast, INT32_MAX));
    // Starts three nodes before the point's cell. With a window of 8 and 100 rows, cell 10 starts
    // at 7, cell 1 at 0 and cell 98 at 92. A raster with fewer rows or columns than the window
    // also starts at 0, but then the read runs past its edge and loading fails.
    const int32_t r0 = std::max(0, std::min(truncToInt32((phi - header.lower) / header.gridSpaceNS) - 3, rows - kWindow));
    const int32_t c0 =
        std::max(0, std::min(truncToInt32((lambda - header.left) / header.gridSpaceEW) - 3, columns - kWindow));
    // Cleared before the nodes are overwritten, so a read that fails halfway cannot leave a
    // mixture of old and new nodes marked as usable.
    windowLoaded = false;
    try {
        for (int i = 0; i < kWindow; ++i) {
            for (int j = 0; j < kWindow; ++j) {
                readRasterPoint(r0 + i, c0 + j, node(i, j));
            }
        }
    } catch (const ErrorC&) {
        // The error is not passed on; getUndulation sees the flag still cleared and reports the
        // point as outside.
        return;
    }
    windowLoaded = true;
}

float GeoidImplC::getUndulation(bool orthometric, const double point[3])
{
    const double phi = point[0];
    const double lambda = point[1];
    const double h = point[2];
    // Written as a negated conjunction so that a NaN coordinate, for which each comparison is
    // false, is refused as well.
    if (!(phi >= header.lower && phi <= header.upper && lambda >= header.left && lambda <= header.right)) {
        outsideFile();
    }
    const int lastRow = static_cast<int>(header.rows()) - 1;
    const int lastColumn = static_cast<int>(header.numSepLonEast) - 1;
    if (windowLoaded) {
        // Outside the inner 6 × 6 block, unless the window already lies at
        // that edge of the raster.
        const GeoidRasterPntImplC& inner0 = node(1, 1);
        const GeoidRasterPntImplC& inner1 = node(kWindow - 2, kWindow - 2);
        if ((phi < inner0.latitude && node(0, 0).row > 0) ||
            (phi > inner1.latitude && node(kWindow - 1, 0).row < lastRow) ||
            (lambda < inner0.longitude && node(0, 0).column > 0) ||
            (lambda > inner1.longitude && node(0, kWindow - 1).column < lastColumn)) {
            windowLoaded = false;
        }
    }
    double p = 0.0;
    double q = 0.0;
    int i = 0;
    int j = 0;
    // At most two rounds: if the block found in the present window does not surround the point,
    // the window is reloaded once, and a second miss counts as outside.
    for (int attempt = 0;; ++attempt) {
        if (!windowLoaded) {
            loadWindow(phi, lambda);
            if (!windowLoaded) {
                outsideFile();
            }
        }
        i = blockStart(phi, node(0, 0).latitude, header.gridSpaceNS);
        j = blockStart(lambda, node(0, 0).longitude, header.gridSpaceEW);
        // Offsets from the block's centre node in units of the grid spacing. They normally stay
        // within ±0.5, but reach 1 where the block is held back at the window's edge, for example
        // on the last row of the raster.
        p = (phi - node(i + 1, j + 1).latitude) / header.gridSpaceNS;
        q = (lambda - node(i + 1, j + 1).longitude) / header.gridSpaceEW;
        if (std::fabs(p) <= kMaxCellOffset && std::fabs(q) <= kMaxCellOffset) {
            break;
        }
        if (attempt == 1) {
            outsideFile();
        }
        windowLoaded = false;
    }

    double separations[3][3];
    double scales[3][3];
    float smallest = node(i, j).separation;
    float largest = smallest;
    bool valid = true;
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            const GeoidRasterPntImplC& n = node(i + a, j + b);
            // All nine nodes must hold data, since the interpolation draws on the whole block.
            valid = valid && n.valid;
            smallest = std::min(smallest, n.separation);
            largest = std::max(largest, n.separation);
            separations[a][b] = n.separation;
            scales[a][b] = n.heightScale;
        }
    }
    // A large difference between neighbouring nodes is refused like a missing one, because a
    // quadratic surface through such a jump gives no usable value.
    if (!valid || largest - smallest > kMaxSpread) {
        ErrorC::throwSpecializedError(ErrorC::kGeoidFailure, "Invalid values inside biquadrat interpolation", false);
    }
    const double n0 = biquadratic(separations, p, q);
    // Without height scales the separation does not depend on the height, and the interpolated
    // value is final.
    if ((header.coordType & 4) == 0) {
        return static_cast<float>(n0);
    }
    const double s = biquadratic(scales, p, q);
    if (!orthometric) {
        // For an ellipsoidal height h the separation changes linearly with it: N = n0 − h · s.
        return static_cast<float>(n0 - h * s);
    }
    // Here h is the orthometric height H, while the scale applies to the ellipsoidal one. Solving
    // N = n0 − (H + N) · s gives the ellipsoidal height (H + n0) / (1 + s), from which H is
    // subtracted. With H = 1000, n0 = 50 and s = 0.001 that is 1048.951 − 1000 = 48.951.
    return static_cast<float>((h + n0) / (s + 1.0) - static_cast<float>(h));
}

// --- handles

GeoidC::GeoidC() = default;

GeoidC::GeoidC(API::ImplObjectC* impl) : HandleT(impl)
{
}

GeoidC::GeoidC(const GeoidC& other) = default;

GeoidC& GeoidC::operator=(const GeoidC& other) = default;

GeoidC::~GeoidC() = default;

void GeoidC::OpenGeoidFile(const char* fileName, const char* mode)
{
    GetImpl()->openGeoidFile(fileName, mode);
}

void GeoidC::CloseGeoidFile()
{
    GetImpl()->closeGeoidFile();
}

bool GeoidC::GeoidFileIsOpen() const
{
    return GetImpl()->geoidFileIsOpen();
}

GeoidFileBodyC& GeoidC::ReadGeoidFileBody()
{
    // Hands out the handle of the reader's own header object, not of a copy, so the caller must
    // not use it beyond the reader's lifetime.
    return *static_cast<GeoidFileBodyC*>(GetImpl()->readGeoidFileBody().GetApiBase());
}

GeoidFileBodyC& GeoidC::GetGeoidFileBody(const char* fileName)
{
    return *static_cast<GeoidFileBodyC*>(GetImpl()->getGeoidFileBody(fileName).GetApiBase());
}

float GeoidC::GetUndulation(bool orthometric, const SDI::CoordinatePointC& point)
{
    // The ordinates are taken as latitude, longitude and height and must be in the units of the
    // file's limits, since they are compared with them directly.
    const double p[3] = {point.GetOrd1(), point.GetOrd2(), point.GetOrd3()};
    return GetImpl()->getUndulation(orthometric, p);
}

void GeoidC::GetUndulationToPos(SDI::PositionC* position)
{
    const SDI::CoordinatePointC& coords = position->GetCoords();
    // Height kind 2 selects the branch that treats the third ordinate as an orthometric height.
    const bool orthometric = position->GetCRS().GetHeightKind() == SDI::CoordinateReferenceSystemC::HeightKindT{2};
    const float n = GetUndulation(orthometric, coords);
    // The separation is stored together with the position's datum kind, and the position's
    // coordinates are left as they are.
    position->SetUndulationMemento(SDI::UndulationMementoC(n, position->GetCRS().GetDatumKind(), true));
}

GeoidRasterPntC::GeoidRasterPntC() = default;

GeoidRasterPntC::GeoidRasterPntC(API::ImplObjectC* impl) : HandleT(impl)
{
}

GeoidRasterPntC::GeoidRasterPntC(const GeoidRasterPntC& other) = default;

GeoidRasterPntC& GeoidRasterPntC::operator=(const GeoidRasterPntC& other) = default;

GeoidRasterPntC::~GeoidRasterPntC() = default;

int GeoidRasterPntC::operator==(const GeoidRasterPntC& /*other*/) const
{
    return 0;
}

int GeoidRasterPntC::operator!=(const GeoidRasterPntC& /*other*/) const
{
    return 0;
}

} // namespace CVT
