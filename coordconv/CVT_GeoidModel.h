#pragma once
// Geoid model definition: a name, the geoid file and the coordinate system
// and datum kind for which the file is valid.

#include "API_Base.h"
#include "SDI_Position.h"

namespace CVT {

class GeoidModelImplC;

class GeoidModelC : public API::HandleT<GeoidModelC, GeoidModelImplC> {
public:
    // Longest file name kept; a longer one is refused with 60.
    static constexpr unsigned kMaxFileName = 321;

    // Empty names, system kind 2, datum kind 0.
    GeoidModelC();
    GeoidModelC(const char16_t* name, const char* fileName, SDI::CoordinateReferenceSystemC::CoordSystemKindT system,
                SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum);
    explicit GeoidModelC(API::ImplObjectC* impl);
    GeoidModelC(const GeoidModelC& other);
    GeoidModelC& operator=(const GeoidModelC& other);
    ~GeoidModelC() override;

    // At most 32 characters are kept.
    const char16_t* GetName() const;
    void SetName(const char16_t* name);
    const char* GetFileName() const;
    void SetFileName(const char* fileName);
    SDI::CoordinateReferenceSystemC::CoordSystemKindT GetSystemKind() const;
    void SetSystemKind(SDI::CoordinateReferenceSystemC::CoordSystemKindT kind);
    SDI::CoordinateReferenceSystemC::GeodeticDatumKindT GetDatumKind() const;
    void SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT kind);
};

} // namespace CVT
