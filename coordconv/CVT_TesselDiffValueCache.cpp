/*
 * Keeps a rectangular window of grid nodes around the current point and reads it from the field
 * file. Loading, growing and shrinking first settle the window's first row, first column and size,
 * then readWindow fills the nodes row by row through readRasterPoint, which copies the stored
 * bytes without decoding them. Decoding waits until value is called, so an unusable number fails
 * when it is asked for and not when the window loads. The field's header and first node position
 * must be in place before any read, and the current position before a window is placed around it.
 */
#include "CVT_TesselDiffValueCache.h"

#include "API_HandleT.h"
#include "CVT_Error.h"
#include "CVT_FieldAccessor.h"
#include "CVT_TesselDiffValueCacheImpl.h"

#include <cstring>

// The public header only declares the Impl classes, so the handle templates are instantiated here,
// where their full definitions are included.
template class API::HandleT<CVT::TesselDiffValueC, CVT::TesselDiffValueImplC>;
template class API::HandleT<CVT::TesselRasterPntDiffValueC, CVT::TesselRasterPntDiffValueImplC>;
template class API::HandleT<CVT::TesselDiffValueCacheC, CVT::TesselDiffValueCacheImplC>;

namespace CVT {

namespace {

// The offset advances even when the marker does not fit, so later markers are never written at the
// place of an earlier value.
template <class T>
void putMarker(std::vector<uint8_t>& bytes, size_t& at, T marker)
{
    if (at + sizeof(T) <= bytes.size()) {
        std::memcpy(bytes.data() + at, &marker, sizeof(T));
    }
    at += sizeof(T);
}

// Rows or columns a window spans: trunc(span / spacing) + extra, never negative.
uint32_t spanCount(double span, double spacing, int32_t extra)
{
    // The sum is formed in 64 bits so that adding extra cannot overflow. A span of 2.5 with
    // spacing 1 and extra 4 gives 2 + 4 = 6.
    const int64_t count = static_cast<int64_t>(truncToInt32(span / spacing)) + extra;
    return count > 0 ? static_cast<uint32_t>(count) : 0u;
}

} // namespace

TesselDiffValueImplC::~TesselDiffValueImplC() = default;

API::BaseC* TesselDiffValueImplC::GetApiBase() const
{
    return lazyApiBase<TesselDiffValueC>();
}

TesselRasterPntDiffValueImplC::~TesselRasterPntDiffValueImplC() = default;

API::BaseC* TesselRasterPntDiffValueImplC::GetApiBase() const
{
    return lazyApiBase<TesselRasterPntDiffValueC>();
}

TesselDiffValueCacheImplC::~TesselDiffValueCacheImplC() = default;

API::BaseC* TesselDiffValueCacheImplC::GetApiBase() const
{
    return lazyApiBase<TesselDiffValueCacheC>();
}

int32_t TesselDiffValueCacheImplC::startIndex(double coordinate, double origin, double spacing, int32_t back)
{
    // With origin 45, spacing 0.5 and back 3, coordinate 50.7 gives trunc(11.4) - 3 = 8. The
    // callers pass a positive back, so only the lower 32-bit bound can be passed.
    const int64_t index = static_cast<int64_t>(truncToInt32((coordinate - origin) / spacing)) - back;
    return index < INT32_MIN ? INT32_MIN : static_cast<int32_t>(index);
}

double TesselDiffValueCacheImplC::value(const TesselRasterPntDiffValueImplC& n, unsigned k) const
{
    const TesselFileBodyImplC& h = header();
    // The order matters: valueOffset reads the base values up to k without a check of its own, so
    // k is compared with their count first. In a grid with sub-grids the closing position field is
    // not part of the stored bytes; with types 4, 4, 2 there are 8 bytes, and k = 2 would need 12
    // and fails.
    if (k >= n.values.numValues || k >= h.baseValues.size() || h.valueOffset(k + 1) > n.values.diffValues.size()) {
        ErrorC::throwSpecializedError(ErrorC::kTesselFailure, "Tessel conv factor is invalid", false);
    }
    return h.decodeValue(k, n.values.diffValues.data());
}

// Takes the column before the row, the reverse of node. The result is the single m_lastRead
// object, so a caller that needs it beyond the next read must copy it, as readWindow does.
TesselRasterPntDiffValueImplC& TesselDiffValueCacheImplC::readRasterPoint(int32_t column, int32_t row)
{
    const TesselFileBodyImplC& h = field.header;
    const TesselFileAreaImplC& area = h.area;
    const bool subGrids = (h.tesselFlag & TesselFileBodyImplC::kSubGrids) != 0;
    const uint32_t recordLength = h.recordLength();
    const uint32_t valueLength = h.valueLength();
    // The header's count and its list of base values can be set separately, so the smaller of the
    // two bounds the loops.
    const size_t count = std::min<size_t>(area.numBaseValue, h.baseValues.size());

    TesselRasterPntDiffValueImplC& n = m_lastRead;
    // The object is reused for each read, so what the previous node left behind is cleared first.
    n.subGridPos = 0;
    n.subGridCorner = false;
    n.pointValid = false;
    n.values.lengthDiffValues = static_cast<uint8_t>(valueLength);
    n.values.diffValues.assign(valueLength, 0);
    n.values.numValues = area.numBaseValue;
    n.values.valueType.assign(area.numBaseValue, 0);
    for (size_t i = 0; i < count; ++i) {
        n.values.valueType[i] = h.baseValues[i].valueType;
    }

    if (row < 0 || static_cast<uint32_t>(row) >= area.numNodesNS || column < 0 ||
        static_cast<uint32_t>(column) >= area.numNodesEW) {
        // Outside the grid: markers that no decoding accepts.
        size_t at = 0;
        // Each marker equals the limit that decodeValue compares with for that type. The branches
        // test the bits in the same order as typeLength, which keeps the offsets in step.
        for (size_t i = 0; i < count; ++i) {
            const uint8_t type = h.baseValues[i].valueType;
            if ((type & 1) != 0) {
                putMarker<int16_t>(n.values.diffValues, at, 32767);
            } else if ((type & 2) != 0) {
                // The last value of a grid with sub-grids is the sub-grid position, which has no
                // room in diffValues.
                if (!(subGrids && i + 1 == count)) {
                    putMarker<int32_t>(n.values.diffValues, at, 2147483647);
                }
            } else if ((type & 4) != 0) {
                putMarker<float>(n.values.diffValues, at, 1e20f);
            } else if ((type & 8) != 0) {
                putMarker<double>(n.values.diffValues, at, 1e100);
            }
        }
        // Valid here means that the node is settled, not that it has usable values. A window that
        // overlaps the grid's edge can therefore still load.
        n.pointValid = true;
    } else if (field.fileError == 0) {
        // Nodes are stored row by row from the south-west. With the first node at 400, 100 columns
        // and 8-byte records, row 2, column 5 lies at 400 + 205 * 8 = 2040.
        const uint64_t offset = field.firstPointPos +
                                (static_cast<uint64_t>(row) * area.numNodesEW + static_cast<uint64_t>(column)) *
                                    recordLength;
        // The seek takes a signed 32-bit offset, so the range is tested before narrowing.
        if (offset > static_cast<uint64_t>(INT32_MAX)) {
            field.file.fail("Raster does not fit the field file");
        }
        field.file.seek(static_cast<int32_t>(offset), 0);
        if (valueLength > 0) {
            field.file.readBytes(n.values.diffValues.data(), static_cast<uint16_t>(valueLength));
        }
        // The position follows the values directly, so this read relies on the file standing just
        // behind them.
        if (subGrids) {
            n.subGridPos = field.file.readI32();
            n.subGridCorner = n.subGridPos != kNoSubGrid;
        }
        n.pointValid = true;
    }
    n.row = row;
    n.column = column;
    // Computed from the indices for nodes outside the grid as well, so the window's bounds stay
    // evenly spaced.
    n.north = row * area.gridSpaceNS + area.lower;
    n.east = column * area.gridSpaceEW + area.left;
    return n;
}

void TesselDiffValueCacheImplC::readWindow()
{
    // Set again only as the last step, so a half-read window is not marked as loaded.
    loaded = false;
    nodes.assign(static_cast<size_t>(rowCount) * columnCount, TesselRasterPntDiffValueImplC());
    const auto index = [](int32_t first, uint32_t offset) {
        const int64_t i = static_cast<int64_t>(first) + offset;
        return i > INT32_MAX ? INT32_MAX : static_cast<int32_t>(i);
    };
    for (uint32_t i = 0; i < rowCount; ++i) {
        for (uint32_t j = 0; j < columnCount; ++j) {
            nodes[static_cast<size_t>(i) * columnCount + j] = readRasterPoint(index(firstColumn, j), index(firstRow, i));
        }
    }
    // A row or column count of zero leaves no nodes, and back must not be called then. Clearing
    // the nodes makes the next load start afresh.
    if (nodes.empty() || !nodes.back().pointValid) {
        nodes.clear();
        return;
    }
    // Rows run north and columns east, so the first node is the south-west corner and the last the
    // north-east one.
    smallestNorth = nodes.front().north;
    smallestEast = nodes.front().east;
    largestNorth = nodes.back().north;
    largestEast = nodes.back().east;
    loaded = true;
}

void TesselDiffValueCacheImplC::load()
{
    const TesselFileAreaImplC& area = field.header.area;
    const double gNS = spacingNS();
    const double gEW = spacingEW();
    const double n = positionNorth;
    const double e = positionEast;
    // A window without nodes or without extent in one direction cannot be grown, so it is placed
    // anew with its present counts.
    bool fresh = nodes.empty() || smallestNorth == largestNorth || smallestEast == largestEast;
    if (!fresh) {
        // Grow towards the point, keeping what the window covers.
        uint64_t rows = rowCount;
        uint64_t columns = columnCount;
        int32_t row0 = firstRow;
        int32_t column0 = firstColumn;
        // With lower 0, spacing 1 and rows 10 to 17, a point at 7.5 adds 2 + 4 = 6 rows and starts
        // at 7 - 3 = 4, giving rows 4 to 17. A point at 18.5 adds 1 + 3 = 4 rows and keeps the
        // start, giving 10 to 21.
        if (n <= smallestNorth) {
            rows += spanCount(smallestNorth - n, gNS, 4);
            row0 = startIndex(n, area.lower, gNS, 3);
        } else if (n >= largestNorth) {
            rows += spanCount(n - largestNorth, gNS, 3);
        }
        if (e <= smallestEast) {
            columns += spanCount(smallestEast - e, gEW, 4);
            column0 = startIndex(e, area.left, gEW, 3);
        } else if (e >= largestEast) {
            columns += spanCount(e - largestEast, gEW, 3);
        }
        if (rows * columns > kMaxWindowNodes) {
            rowCount = kDefaultSize;
            columnCount = kDefaultSize;
            fresh = true;
        } else {
            rowCount = static_cast<uint32_t>(rows);
            columnCount = static_cast<uint32_t>(columns);
            firstRow = row0;
            firstColumn = column0;
        }
    }
    // Going back three nodes centres the default window of eight: for a point inside the grid,
    // four rows lie at or south of it and four north.
    if (fresh) {
        firstRow = startIndex(n, area.lower, gNS, 3);
        firstColumn = startIndex(e, area.left, gEW, 3);
    }
    // Nodes already held are read from the file again as well.
    readWindow();
}

// The corner is the south-west end and the position the north-east end. With lower 0 and spacing
// 1, 10.2 to 12.6 gives 2 + 3 = 5 rows from 10 - 1 = 9, so rows 9 to 13.
void TesselDiffValueCacheImplC::loadRectangle()
{
    const TesselFileAreaImplC& area = field.header.area;
    rowCount = spanCount(positionNorth - cornerNorth, spacingNS(), 3);
    columnCount = spanCount(positionEast - cornerEast, spacingEW(), 3);
    firstRow = startIndex(cornerNorth, area.lower, spacingNS(), 1);
    firstColumn = startIndex(cornerEast, area.left, spacingEW(), 1);
    readWindow();
}

void TesselDiffValueCacheImplC::resize(uint32_t rows, uint32_t columns)
{
    rowCount = rows;
    columnCount = columns;
    firstRow = startIndex(positionNorth, field.header.area.lower, spacingNS(), 3);
    firstColumn = startIndex(positionEast, field.header.area.left, spacingEW(), 3);
    readWindow();
}

// Only shrinks: a larger size is just recorded, and load limits its growth by kMaxWindowNodes
// instead. A window of 20 rows and 12 columns cut to 8 is read twice, first as 20 by 8, then as 8
// by 8.
void TesselDiffValueCacheImplC::setMaxSize(uint32_t size)
{
    if (size < columnCount) {
        resize(rowCount, size);
    }
    if (size < rowCount) {
        resize(size, columnCount);
    }
    maxSize = size;
}

int32_t TesselDiffValueCacheImplC::posInSubRaster() const
{
    if (nodes.empty()) {
        return kNoSubGrid;
    }
    // Truncation picks the south-west node of the cell, and that node's sub-grid is the one
    // reported. From 10 with spacing 0.5, a position of 11.3 gives row 2.
    const int32_t r = truncToInt32((positionNorth - smallestNorth) / spacingNS());
    const int32_t c = truncToInt32((positionEast - smallestEast) / spacingEW());
    if (r < 0 || static_cast<uint32_t>(r) >= rowCount || c < 0 || static_cast<uint32_t>(c) >= columnCount) {
        return kNoSubGrid;
    }
    const TesselRasterPntDiffValueImplC& n = node(r, c);
    return n.subGridCorner ? n.subGridPos : kNoSubGrid;
}

// --- handles

#define CVT_TESSEL_CACHE_HANDLE(Class)                     \
    Class::Class() = default;                              \
    Class::Class(API::ImplObjectC* impl) : HandleT(impl)   \
    {                                                      \
    }                                                      \
    Class::Class(const Class& other) = default;            \
    Class& Class::operator=(const Class& other) = default; \
    Class::~Class() = default;

CVT_TESSEL_CACHE_HANDLE(TesselDiffValueC)
CVT_TESSEL_CACHE_HANDLE(TesselRasterPntDiffValueC)
CVT_TESSEL_CACHE_HANDLE(TesselDiffValueCacheC)

#undef CVT_TESSEL_CACHE_HANDLE

CVT_FIELD(TesselDiffValueC, LengthDiffValues, uint8_t, lengthDiffValues)
CVT_FIELD(TesselDiffValueC, NumValues, uint8_t, numValues)

const uint8_t* TesselDiffValueC::GetDiffValues() const
{
    return GetImpl()->diffValues.data();
}

void TesselDiffValueC::SetDiffValues(const uint8_t* values)
{
    // The length must be set beforehand, since it decides how many bytes are copied. The source
    // must not lie inside this object's own bytes, which assign does not allow.
    TesselDiffValueImplC& v = *GetImpl();
    v.diffValues.assign(values, values + v.lengthDiffValues);
}

const uint8_t* TesselDiffValueC::GetValueType() const
{
    return GetImpl()->valueType.data();
}

void TesselDiffValueC::SetValueType(const uint8_t* types)
{
    // NumValues must be set first, for the same reason as the length in SetDiffValues.
    TesselDiffValueImplC& v = *GetImpl();
    v.valueType.assign(types, types + v.numValues);
}

CVT_FIELD(TesselRasterPntDiffValueC, Row, int32_t, row)
CVT_FIELD(TesselRasterPntDiffValueC, Column, int32_t, column)
CVT_FIELD(TesselRasterPntDiffValueC, SubGridPos, int32_t, subGridPos)
CVT_FIELD(TesselRasterPntDiffValueC, SubGridCorner, bool, subGridCorner)
CVT_FIELD(TesselRasterPntDiffValueC, PointValid, bool, pointValid)
CVT_FIELD(TesselRasterPntDiffValueC, North, double, north)
CVT_FIELD(TesselRasterPntDiffValueC, East, double, east)

TesselDiffValueC& TesselRasterPntDiffValueC::GetTesselDiffValue() const
{
    return handleOf<TesselDiffValueC>(GetImpl()->values);
}

void TesselRasterPntDiffValueC::SetTesselDiffValue(const TesselDiffValueC& values)
{
    GetImpl()->values = *values.GetImpl();
}

void TesselDiffValueCacheC::Load()
{
    GetImpl()->load();
}

void TesselDiffValueCacheC::LoadRectangle()
{
    GetImpl()->loadRectangle();
}

int32_t TesselDiffValueCacheC::PosInSubRaster() const
{
    return GetImpl()->posInSubRaster();
}

void TesselDiffValueCacheC::SetMaxSize(uint32_t size)
{
    GetImpl()->setMaxSize(size);
}

TesselRasterPntDiffValueC& TesselDiffValueCacheC::ReadRasterPoint(int32_t column, int32_t row)
{
    return handleOf<TesselRasterPntDiffValueC>(GetImpl()->readRasterPoint(column, row));
}

} // namespace CVT
