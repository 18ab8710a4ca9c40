#pragma once
// Reader of a country-specific grid (field) file: forward and inverse
// corrections at a point, interpolated from the node window it keeps.

#include "API_Base.h"

#include <cstdint>

namespace CVT {

class EllipsoidC;
class TransformationC;
class TesselFileBodyC;
class TesselImplC;
class TesselInterpolationImplC;

class TesselC : public API::HandleT<TesselC, TesselImplC> {
public:
    TesselC();
    explicit TesselC(API::ImplObjectC* impl);
    // Copies refer to the same open file, which closes with the last of them.
    TesselC(const TesselC& other);
    TesselC& operator=(const TesselC& other);
    ~TesselC() override;

    // Names longer than 255 and modes longer than 4 characters are refused (70).
    void TESSEL_OpenTesselFile(const char* fileName, const char* mode);
    void TESSEL_CloseTesselFile();
    bool TESSEL_bTesselFileIsOpen() const;
    void TESSEL_SetTesselActive();
    void TESSEL_GetTesselFileBodyData(const char* fileName, TesselFileBodyC& body);
    void TESSEL_GetDiffValues(const double southWest[3], const double northEast[3]);
    void TESSEL_FixMaxDiffValueCache(uint32_t size);
    // corrections: two doubles, three for a three-value grid.
    void TESSEL_InterpoFwd(const double point[3], double* corrections);
    // corrections: three doubles, the starting values on entry.
    void TESSEL_InterpoBck(const double point[3], double* corrections);
    void SetRefEllipsoid(const EllipsoidC* ellipsoid);
    void SetDatumTrafo(const TransformationC* transformation);
};

class TesselInterpolationC : public API::HandleT<TesselInterpolationC, TesselInterpolationImplC> {
public:
    TesselInterpolationC();
    explicit TesselInterpolationC(API::ImplObjectC* impl);
    TesselInterpolationC(const TesselInterpolationC& other);
    TesselInterpolationC& operator=(const TesselInterpolationC& other);
    ~TesselInterpolationC() override;

    // Usable as the reader fills it; an empty one fails with 70.
    void TESSEL_Interpolate(double* corrections);
    void TESSEL_InverseInterpolate(double* corrections);
};

} // namespace CVT
