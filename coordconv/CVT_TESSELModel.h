#pragma once
// Country-specific grid model definition: a name, the field file, the file
// it was made from, and the conversion step at which its corrections apply.

#include "API_Base.h"

#include <cstdint>

namespace CVT {

class TESSELModelImplC;

class TESSELModelC : public API::HandleT<TESSELModelC, TESSELModelImplC> {
public:
    // 0 no corrections; 1 in the datum step; 2 to WGS84 ellipsoidal
    // coordinates; 3 to local grid coordinates.
    enum TESSELModelKindT : int32_t {
        TesselNone = 0,
        TesselDatum = 1,
        TesselWgs84Ellipsoidal = 2,
        TesselLocalGrid = 3,
    };

    // Longest file name kept; a longer one is refused with 70.
    static constexpr unsigned kMaxFileName = 321;

    TESSELModelC();
    TESSELModelC(const char16_t* name, const char* fileName, const char* originalFileName, TESSELModelKindT kind);
    explicit TESSELModelC(API::ImplObjectC* impl);
    TESSELModelC(const TESSELModelC& other);
    TESSELModelC& operator=(const TESSELModelC& other);
    ~TESSELModelC() override;

    // At most 32 characters are kept.
    const char16_t* GetName() const;
    void SetName(const char16_t* name);
    const char* GetFileName() const;
    void SetFileName(const char* fileName);
    const char* GetOriginalFileName() const;
    void SetOriginalFileName(const char* fileName);
    TESSELModelKindT GetModelKind() const;
    void SetModelKind(TESSELModelKindT kind);
};

} // namespace CVT
