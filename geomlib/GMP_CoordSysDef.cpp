/*
 * Holds one shared definition made of a transformation set, two directory strings and a target
 * reference derived from the set. The target is worked out on the first request and cached until
 * another set is stored. The directories pass through two helpers that check sizes before copying.
 */
#include "GMP_CoordSysDef.h"

#include "GMP_GeoTransformationSet.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

#include <cstring>

namespace GMP {

namespace {

// A plain pointer holding one reference: it stays usable while the process
// ends, whichever static goes first.
CoordSysDefI* g_active = nullptr;

int32_t StoreDirectory(char* target, uint32_t capacity, const char* directory)
{
    if (directory == nullptr) {
        return E_POINTER;
    }
    // The terminator needs a place too: with a capacity of 260, 259 characters fit, while 260 are
    // refused and the old value stays.
    if (std::strlen(directory) >= capacity) {
        return E_INVALIDARG;
    }
    std::strcpy(target, directory);
    return S_OK;
}

int32_t CopyDirectory(const char* source, char* buffer, uint32_t size)
{
    if (buffer == nullptr) {
        return E_INVALIDARG;
    }
    const std::size_t length = std::strlen(source);
    // A directory that was never set has length 0, so it still needs one byte and comes back as an
    // empty string.
    if (size < length + 1) {
        return E_FAIL;
    }
    std::memcpy(buffer, source, length + 1);
    return S_OK;
}

} // namespace

CoordSysDefImpl::CoordSysDefImpl() : m_set(std::make_unique<GeoTransformationSetC>())
{
}

CoordSysDefImpl::~CoordSysDefImpl() = default;

int32_t CoordSysDefImpl::SetGeoidDirectory(const char* directory)
{
    return StoreDirectory(m_geoidDirectory, kDirectoryBuffer, directory);
}

int32_t CoordSysDefImpl::GetGeoidDirectory(char* buffer, uint32_t size) const
{
    return CopyDirectory(m_geoidDirectory, buffer, size);
}

int32_t CoordSysDefImpl::SetTESSELDirectory(const char* directory)
{
    return StoreDirectory(m_tesselDirectory, kDirectoryBuffer, directory);
}

int32_t CoordSysDefImpl::GetTESSELDirectory(char* buffer, uint32_t size) const
{
    return CopyDirectory(m_tesselDirectory, buffer, size);
}

RefCountPtrC<SpatialReferenceC> CoordSysDefImpl::GetSpatialReference()
{
    if (!m_target) {
        const RefCountPtrC<SpatialReferenceC> to = m_set->GetToSpatialReference();
        if (!to || to->GetType() == SpatialReferenceC::eGeographic) {
            m_target = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
        } else {
            m_target = to;
        }
    }
    return m_target;
}

const GeoTransformationSetC* CoordSysDefImpl::GetGeoTransformationSet() const
{
    return m_set.get();
}

int32_t CoordSysDefImpl::SetGeoTransformationSet(const GeoTransformationSetC& set)
{
    m_set = std::make_unique<GeoTransformationSetC>(set);
    // The cached target belongs to the previous set; without this reset GetSpatialReference would
    // go on returning it.
    m_target = nullptr;
    return S_OK;
}

RefCountPtrC<CoordSysDefI> GetActiveCoordSysDef()
{
    if (g_active == nullptr) {
        g_active = new CoordSysDefImpl();
        g_active->AddRef();
    }
    return g_active;
}

void ReleaseActiveCoordSysDef()
{
    CoordSysDefI* active = g_active;
    // Cleared before the release, so that the global never names a destroyed object; the next
    // request builds a new definition with empty directories.
    g_active = nullptr;
    if (active != nullptr) {
        active->Release();
    }
}

} // namespace GMP
