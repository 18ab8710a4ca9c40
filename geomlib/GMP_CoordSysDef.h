#pragma once
// The active coordinate system of the process: the transformation set in
// use, the target reference that goes with it, and the directories of the
// geoid and TESSEL grid files.

#include "GMP_RefCount.h"
#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <memory>

namespace GMP {

class GeoTransformationSetC;
class SpatialReferenceC;

class CoordSysDefI : public RefCountC {
public:
    // E_POINTER for null, E_INVALIDARG for 260 characters or more.
    [[nodiscard]] virtual int32_t SetGeoidDirectory(const char* directory) = 0;
    // E_INVALIDARG for a null buffer, E_FAIL when it is too small.
    [[nodiscard]] virtual int32_t GetGeoidDirectory(char* buffer, uint32_t size) const = 0;
    [[nodiscard]] virtual int32_t SetTESSELDirectory(const char* directory) = 0;
    [[nodiscard]] virtual int32_t GetTESSELDirectory(char* buffer, uint32_t size) const = 0;
    // The target reference; an unknown grid reference when the set has no
    // target or a geographic one.
    virtual RefCountPtrC<SpatialReferenceC> GetSpatialReference() = 0;
    // Owned by the definition.
    virtual const GeoTransformationSetC* GetGeoTransformationSet() const = 0;
    [[nodiscard]] virtual int32_t SetGeoTransformationSet(const GeoTransformationSetC& set) = 0;
};

class CoordSysDefImpl : public CoordSysDefI {
public:
    CoordSysDefImpl();
    ~CoordSysDefImpl() override;

    [[nodiscard]] int32_t SetGeoidDirectory(const char* directory) override;
    [[nodiscard]] int32_t GetGeoidDirectory(char* buffer, uint32_t size) const override;
    [[nodiscard]] int32_t SetTESSELDirectory(const char* directory) override;
    [[nodiscard]] int32_t GetTESSELDirectory(char* buffer, uint32_t size) const override;
    RefCountPtrC<SpatialReferenceC> GetSpatialReference() override;
    const GeoTransformationSetC* GetGeoTransformationSet() const override;
    [[nodiscard]] int32_t SetGeoTransformationSet(const GeoTransformationSetC& set) override;

private:
    static constexpr uint32_t kDirectoryBuffer = 260;

    char m_geoidDirectory[kDirectoryBuffer] = {};
    char m_tesselDirectory[kDirectoryBuffer] = {};
    std::unique_ptr<GeoTransformationSetC> m_set;
    RefCountPtrC<SpatialReferenceC> m_target;
};

// The process-wide definition, created on first use.
RefCountPtrC<CoordSysDefI> GetActiveCoordSysDef();
// Drops the process-wide definition (library unload).
void ReleaseActiveCoordSysDef();

} // namespace GMP
