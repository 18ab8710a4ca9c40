/*
 * Connects the public handle of a geoid header with the object that holds its data. Most values
 * use macro-made accessors; the description and the ellipsoid need their own code, one to keep a
 * fixed array terminated, the other to convert between handle and implementation pointers.
 */
#include "CVT_GeoidFileBody.h"

#include "API_HandleT.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_FieldAccessor.h"
#include "CVT_GeoidImpl.h"
#include "ODM_WString.h"

// Stands outside namespace CVT because an explicit instantiation must be in a namespace that
// encloses the template's own.
template class API::HandleT<CVT::GeoidFileBodyC, CVT::GeoidFileBodyImplC>;

namespace CVT {

GeoidFileBodyC::GeoidFileBodyC() = default;

GeoidFileBodyC::GeoidFileBodyC(API::ImplObjectC* impl) : HandleT(impl)
{
}

GeoidFileBodyC::GeoidFileBodyC(const GeoidFileBodyC& other) = default;

GeoidFileBodyC& GeoidFileBodyC::operator=(const GeoidFileBodyC& other) = default;

GeoidFileBodyC::~GeoidFileBodyC() = default;

// The last argument is the path inside the implementation object; the first four fields lie one
// level deeper, in its record header.
CVT_FIELD(GeoidFileBodyC, SyncWord, uint16_t, record.syncWord)
CVT_FIELD(GeoidFileBodyC, RecordLength, uint32_t, record.recordLength)
CVT_FIELD(GeoidFileBodyC, RecordID, uint8_t, record.recordId)
CVT_FIELD(GeoidFileBodyC, VersNo, uint8_t, record.versNo)
CVT_FIELD(GeoidFileBodyC, FileCreated, double, fileCreated)
CVT_FIELD(GeoidFileBodyC, Lower, double, lower)
CVT_FIELD(GeoidFileBodyC, Left, double, left)
CVT_FIELD(GeoidFileBodyC, Upper, double, upper)
CVT_FIELD(GeoidFileBodyC, Right, double, right)
CVT_FIELD(GeoidFileBodyC, GridSpaceNS, double, gridSpaceNS)
CVT_FIELD(GeoidFileBodyC, GridSpaceEW, double, gridSpaceEW)
CVT_FIELD(GeoidFileBodyC, CoordType, uint8_t, coordType)
CVT_FIELD(GeoidFileBodyC, SepType, uint8_t, sepType)
CVT_FIELD(GeoidFileBodyC, BaseValue, float, baseValue)
CVT_FIELD(GeoidFileBodyC, ScaleValue, double, scaleValue)
CVT_FIELD(GeoidFileBodyC, NumSepLonEast, uint32_t, numSepLonEast)
CVT_FIELD(GeoidFileBodyC, NumTotalSep, uint32_t, numTotalSep)

const char16_t* GeoidFileBodyC::GetGeoidDescript() const
{
    return GetImpl()->geoidDescript;
}

void GeoidFileBodyC::SetGeoidDescript(const char16_t* text)
{
    char16_t* descript = GetImpl()->geoidDescript;
    // Clears all 63 elements, so a shorter text leaves no rest of the old one and null gives an
    // empty description.
    for (unsigned i = 0; i <= kDescriptLength; ++i) {
        descript[i] = 0;
    }
    if (text != nullptr) {
        // The limit of 62 leaves the zero at index 62 in place as terminator.
        ODM::wstrncpy(descript, text, kDescriptLength);
    }
}

EllipsoidC* GeoidFileBodyC::GetEllips() const
{
    EllipsoidImplC* ellipsoid = GetImpl()->ellips();
    return ellipsoid != nullptr ? static_cast<EllipsoidC*>(ellipsoid->GetApiBase()) : nullptr;
}

void GeoidFileBodyC::SetEllips(const EllipsoidC* ellipsoid)
{
    GetImpl()->setEllips(ellipsoid != nullptr ? ellipsoid->GetImpl() : nullptr);
}

} // namespace CVT
