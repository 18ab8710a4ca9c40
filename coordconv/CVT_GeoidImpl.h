/*
 * Holds the data behind the geoid handles and the state of the reader. A reader contains its file
 * object, one header and a window of 64 nodes by value, so copying it copies header and nodes,
 * while the copied GridFileC goes on sharing the same stream. The header in turn is sole owner of
 * its ellipsoid.
 */
#pragma once
// Implementation objects of the geoid header, raster node and reader.

#include "CVT_Geoid.h"
#include "CVT_GeoidFileBody.h"
#include "CVT_GridFile.h"

#include <memory>

namespace CVT {

class EllipsoidImplC;

class GeoidFileBodyImplC : public API::ImplObjectC {
public:
    GeoidFileBodyImplC();
    // A defaulted copy would be deleted, since the unique_ptr to the ellipsoid cannot be copied.
    GeoidFileBodyImplC(const GeoidFileBodyImplC& other);
    GeoidFileBodyImplC& operator=(const GeoidFileBodyImplC& other);
    // Must be defined where EllipsoidImplC is complete, because destroying m_ellips deletes it.
    ~GeoidFileBodyImplC() override;

    API::BaseC* GetApiBase() const override;

    void setEllips(const EllipsoidImplC* ellipsoid);
    EllipsoidImplC* ellips() const { return m_ellips.get(); }
    // Bytes of one raster record.
    uint32_t recordSize() const;
    // A zero row length gives 0 rows instead of a division by zero. An incomplete last row is
    // dropped: 1000 separations at 300 per row give 3.
    uint32_t rows() const { return numSepLonEast != 0 ? numTotalSep / numSepLonEast : 0; }

    RecordHeaderT record;
    double fileCreated = 0.0;
    char16_t geoidDescript[GeoidFileBodyC::kDescriptLength + 1] = {};
    double lower = 0.0;
    double left = 0.0;
    double upper = 0.0;
    double right = 0.0;
    double gridSpaceNS = 0.0;
    double gridSpaceEW = 0.0;
    uint8_t coordType = 0;
    uint8_t sepType = 0;
    float baseValue = 0.0f;
    double scaleValue = 0.0;
    uint32_t numSepLonEast = 0;
    uint32_t numTotalSep = 0;

private:
    std::unique_ptr<EllipsoidImplC> m_ellips;
};

class GeoidRasterPntImplC : public API::ImplObjectC {
public:
    GeoidRasterPntImplC() = default;
    GeoidRasterPntImplC(const GeoidRasterPntImplC& other) = default;
    GeoidRasterPntImplC& operator=(const GeoidRasterPntImplC& other) = default;
    ~GeoidRasterPntImplC() override;

    API::BaseC* GetApiBase() const override;

    int32_t row = 0;
    int32_t column = 0;
    float separation = 0.0f;
    double heightScale = 0.0;
    bool valid = false;
    double latitude = 0.0;
    double longitude = 0.0;
};

class GeoidImplC : public API::ImplObjectC {
public:
    static constexpr int kWindow = 8;
    // The largest spread of separations one interpolation accepts (m).
    static constexpr double kMaxSpread = 50.0;

    // GridFileC has no default constructor, so this one must pass it an error number.
    GeoidImplC();
    GeoidImplC(const GeoidImplC& other) = default;
    GeoidImplC& operator=(const GeoidImplC& other) = default;
    ~GeoidImplC() override;

    API::BaseC* GetApiBase() const override;

    void openGeoidFile(const char* fileName, const char* mode);
    void closeGeoidFile();
    bool geoidFileIsOpen() const { return file.isOpen(); }
    GeoidFileBodyImplC& readGeoidFileBody();
    GeoidFileBodyImplC& getGeoidFileBody(const char* fileName);
    // Point: first coordinate, second coordinate, height.
    float getUndulation(bool orthometric, const double point[3]);

    GridFileC file;
    uint32_t firstPointPos = 0;
    GeoidFileBodyImplC header;
    GeoidRasterPntImplC window[kWindow * kWindow];
    // Copied together with the window, so flag and nodes stay in agreement in a copied reader.
    bool windowLoaded = false;

private:
    void readRasterPoint(int32_t row, int32_t column, GeoidRasterPntImplC& node);
    void loadWindow(double phi, double lambda);
    // Nodes lie row by row; i and j must be in 0 to 7, and node(2, 3) is window[19].
    GeoidRasterPntImplC& node(int i, int j) { return window[i * kWindow + j]; }
};

} // namespace CVT
