/*
 * Holds the four values of a geoid model as direct members, so the defaulted copy covers them all;
 * set the file name through setFileName, which checks its length.
 */
#pragma once
// Implementation object of CVT::GeoidModelC.

#include "CVT_FixedText.h"
#include "CVT_GeoidModel.h"
#include "CVT_Name.h"

namespace CVT {

class GeoidModelImplC : public API::ImplObjectC {
public:
    GeoidModelImplC() = default;
    GeoidModelImplC(const GeoidModelImplC& other) = default;
    GeoidModelImplC& operator=(const GeoidModelImplC& other) = default;
    ~GeoidModelImplC() override;

    API::BaseC* GetApiBase() const override;

    // Throws 60 when the name does not fit.
    void setFileName(const char* name);

    NameC name;
    FixedTextT<GeoidModelC::kMaxFileName> fileName;
    // These two defaults stay until a constructor or setter replaces them.
    SDI::CoordinateReferenceSystemC::CoordSystemKindT systemKind{2};
    SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datumKind{0};
};

} // namespace CVT
