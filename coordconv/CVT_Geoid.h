#pragma once
// Geoid reader: opens one geoid file, reads its header, keeps an 8 × 8
// window of raster points and interpolates the undulation at a point.

#include "API_Base.h"

namespace SDI {
class CoordinatePointC;
class PositionC;
} // namespace SDI

namespace CVT {

class GeoidImplC;
class GeoidFileBodyC;

class GeoidC : public API::HandleT<GeoidC, GeoidImplC> {
public:
    GeoidC();
    explicit GeoidC(API::ImplObjectC* impl);
    // The copy shares the open file; it is closed once.
    GeoidC(const GeoidC& other);
    GeoidC& operator=(const GeoidC& other);
    ~GeoidC() override;

    void OpenGeoidFile(const char* fileName, const char* mode);
    void CloseGeoidFile();
    bool GeoidFileIsOpen() const;
    // Reads the header of the open file; with a closed file the previous
    // header is returned unchanged.
    GeoidFileBodyC& ReadGeoidFileBody();
    // Opens the file, reads its header and closes it again.
    GeoidFileBodyC& GetGeoidFileBody(const char* fileName);
    // Undulation in metres at (first coordinate, second coordinate, height).
    float GetUndulation(bool orthometric, const SDI::CoordinatePointC& point);
    void GetUndulationToPos(SDI::PositionC* position);
};

class GeoidRasterPntImplC;

// One raster node in memory.
class GeoidRasterPntC : public API::HandleT<GeoidRasterPntC, GeoidRasterPntImplC> {
public:
    GeoidRasterPntC();
    explicit GeoidRasterPntC(API::ImplObjectC* impl);
    GeoidRasterPntC(const GeoidRasterPntC& other);
    GeoidRasterPntC& operator=(const GeoidRasterPntC& other);
    ~GeoidRasterPntC() override;

    // Both answer 0: nodes are not compared.
    int operator==(const GeoidRasterPntC& other) const;
    int operator!=(const GeoidRasterPntC& other) const;
};

} // namespace CVT
