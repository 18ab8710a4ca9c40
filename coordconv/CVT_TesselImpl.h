#pragma once
// Implementation objects of the grid reader and its interpolation.

#include "CVT_Tessel.h"
#include "CVT_TesselDiffValueCacheImpl.h"

#include "ODM_Position.h"

#include <memory>
#include <vector>

namespace CVT {

class EllipsoidImplC;
class TransformationImplC;

class TesselInterpolationImplC : public API::ImplObjectC {
public:
    // Inverse iterations stop when every correction has settled, at most
    // this many interpolations.
    static constexpr int kMaxInverseIterations = 50;

    ~TesselInterpolationImplC() override;
    API::BaseC* GetApiBase() const override;

    void interpolate(double* corrections);
    void inverseInterpolate(double* corrections);

    ODM::CoordinatePointC point;
    TesselDiffValueCacheImplC* cache = nullptr;
    const EllipsoidImplC* ellipsoid = nullptr;
    const TransformationImplC* datum = nullptr;
    int32_t cellRow = 0;
    int32_t cellColumn = 0;

private:
    void locate();
    double bilinear(unsigned k) const;
    double cubicConvolution(unsigned k) const;
    double biquadratic(unsigned k) const;
};

class TesselImplC : public API::ImplObjectC {
public:
    TesselImplC();
    TesselImplC(const TesselImplC& other);
    TesselImplC& operator=(const TesselImplC& other);
    ~TesselImplC() override;
    API::BaseC* GetApiBase() const override;

    void openTesselFile(const char* fileName, const char* mode);
    void closeTesselFile() { field.close(); }
    bool tesselFileIsOpen() const { return field.file.isOpen(); }
    void setTesselActive();
    void getTesselFileBodyData(const char* fileName, TesselFileBodyImplC& body);
    void getDiffValues(const double southWest[3], const double northEast[3]);
    void fixMaxDiffValueCache(uint32_t size) { mainCache.setMaxSize(size); }
    void interpoFwd(const double point[3], double* corrections);
    void interpoBck(const double point[3], double* corrections);
    void setRefEllipsoid(const EllipsoidImplC* ellipsoid);
    void setDatumTrafo(const TransformationImplC* transformation);

    int32_t numSubGrids = 0;
    TesselFieldFileImplC field;
    TesselDiffValueCacheImplC mainCache;
    std::vector<TesselDiffValueCacheImplC> subGrids;
    int32_t currentSubGrid = 0;
    std::unique_ptr<EllipsoidImplC> ellipsoid;
    std::unique_ptr<TransformationImplC> datum;

private:
    // Fails 71 when (x, y) lies outside the header's area.
    void checkInArea(double x, double y) const;
    // Keeps or reloads the main window so that it holds (x, y) inside.
    void ensureMainWindow(double x, double y);
    // The cache to interpolate in: the point's sub-grid or the main window.
    TesselDiffValueCacheImplC& chooseCache(double x, double y);
    bool selectSubGrid();
    void findOrAddSubGrid(int32_t identifier);
    void loadWholeSubGrid(int32_t identifier);
};

} // namespace CVT
