#pragma once
// Implementation objects of the field-file nodes and the node window.

#include "CVT_TesselDiffValueCache.h"
#include "CVT_TesselFieldFileImpl.h"

#include <vector>

namespace CVT {

class TesselDiffValueImplC : public API::ImplObjectC {
public:
    ~TesselDiffValueImplC() override;
    API::BaseC* GetApiBase() const override;

    uint8_t lengthDiffValues = 0;
    std::vector<uint8_t> diffValues;
    uint8_t numValues = 0;
    std::vector<uint8_t> valueType;
};

class TesselRasterPntDiffValueImplC : public API::ImplObjectC {
public:
    ~TesselRasterPntDiffValueImplC() override;
    API::BaseC* GetApiBase() const override;

    int32_t row = 0;
    int32_t column = 0;
    int32_t subGridPos = 0;
    bool subGridCorner = false;
    bool pointValid = false;
    double north = 0.0;
    double east = 0.0;
    TesselDiffValueImplC values;
};

class TesselDiffValueCacheImplC : public API::ImplObjectC {
public:
    // Marks a node without a sub-grid and a window node outside the window.
    static constexpr int32_t kNoSubGrid = 0x7FFFFFFF;
    static constexpr uint32_t kDefaultSize = 8;
    // A window that would grow beyond this many nodes starts again as a
    // default window around the point: wandering points must not make the
    // window hold the whole grid (or more than memory allows).
    static constexpr uint64_t kMaxWindowNodes = 256 * 256;

    ~TesselDiffValueCacheImplC() override;
    API::BaseC* GetApiBase() const override;

    void load();
    void loadRectangle();
    int32_t posInSubRaster() const;
    void setMaxSize(uint32_t size);
    TesselRasterPntDiffValueImplC& readRasterPoint(int32_t column, int32_t row);

    // Window node at row r (0 south) and column c; both inside the window.
    const TesselRasterPntDiffValueImplC& node(int32_t r, int32_t c) const
    {
        return nodes[static_cast<size_t>(r) * columnCount + static_cast<size_t>(c)];
    }
    // The k-th stored value of a node decoded with the header's base values;
    // fails 70 "Tessel conv factor is invalid" when the node lacks it.
    double value(const TesselRasterPntDiffValueImplC& n, unsigned k) const;

    const TesselFileBodyImplC& header() const { return field.header; }
    double spacingNS() const { return field.header.area.gridSpaceNS; }
    double spacingEW() const { return field.header.area.gridSpaceEW; }

    int32_t firstRow = 0;
    int32_t firstColumn = 0;
    uint32_t rowCount = kDefaultSize;
    uint32_t columnCount = kDefaultSize;
    double positionNorth = 0.0;
    double positionEast = 0.0;
    double cornerNorth = 0.0;
    double cornerEast = 0.0;
    bool loaded = false;
    double largestEast = 0.0;
    double smallestEast = 0.0;
    double largestNorth = 0.0;
    double smallestNorth = 0.0;
    TesselFieldFileImplC field;
    std::vector<TesselRasterPntDiffValueImplC> nodes;
    uint32_t maxSize = kDefaultSize;
    // File offset of the sub-grid record a sub-grid window belongs to.
    int32_t identifier = 0;

private:
    // trunc((coordinate − origin) / spacing) − back, kept in 32 bits.
    static int32_t startIndex(double coordinate, double origin, double spacing, int32_t back);
    void resize(uint32_t rows, uint32_t columns);
    void readWindow();

    TesselRasterPntDiffValueImplC m_lastRead;
};

} // namespace CVT
