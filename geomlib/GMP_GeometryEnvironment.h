#pragma once
// Process-wide state of the geometry library: the swap data file, the three
// shared default spatial references and the cached active coordinate system
// definition. Set up at library load, torn down at unload.

#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace GMP {

class DataFileC;
class SpatialReferenceC;

class GeometryEnvironmentC {
public:
    // Creates what is missing: the instance and each null default reference.
    static void Initialize();
    // Deletes the instance (and a named swap file), resets the record engine,
    // releases the defaults and the active definition, drops the shared converter.
    static void UnInitialize();
    // Initialises first when there is no instance yet.
    static GeometryEnvironmentC* Instance();

    // The shared default of a spatial reference kind (0 unknown, 1 geographic,
    // 2 projected); null when missing.
    static RefCountPtrC<SpatialReferenceC> GetDefaultSpatialReference(uint8_t kind);

    [[nodiscard]] int32_t SetSwapFilename(const char* name);
    const char* GetSwapFilename() const;
    // With create: an open swap file (a named one opened or created, an
    // unnamed one made under a new temporary name); null when that fails.
    DataFileC* GetSwapFile(bool create);

    GeometryEnvironmentC(const GeometryEnvironmentC&) = delete;
    GeometryEnvironmentC& operator=(const GeometryEnvironmentC&) = delete;

private:
    GeometryEnvironmentC();
    ~GeometryEnvironmentC();

    DataFileC* m_swapFile;
};

} // namespace GMP
