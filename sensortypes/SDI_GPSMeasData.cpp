/*
 * Implements antenna height, DOP, measurement annotation and reference station objects in two
 * halves: implementation methods that hold the data and arithmetic, then handle methods that
 * forward to them through GetImpl(). The optional parts of a measurement are stored together with
 * a bit in availabilityMask, which the matching getter tests before it copies. The reference
 * station tests its status byte in the same way, but no method here sets that byte, so whoever
 * fills the object must set it.
 */
#include "SDI_GPSMeasData.h"

#include "API_HandleT.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SDI {

// --- GPSAntHeightImplC ------------------------------------------------------

GPSAntHeightImplC::GPSAntHeightImplC(API::BaseC* handle)
{
    SetApiBase(handle);
}

float GPSAntHeightImplC::getVertAntHeight() const
{
    // A slant height shorter than the offset forms no triangle and is returned unreduced, which
    // keeps the square root below from a negative argument.
    if (vertical || height < horizontalOffset) {
        return height;
    }
    // The squares are formed in double because subtracting two nearly equal float squares would
    // lose most of their digits.
    return static_cast<float>(std::sqrt(static_cast<double>(height) * height - static_cast<double>(horizontalOffset) * horizontalOffset));
}

API::BaseC* GPSAntHeightImplC::GetApiBase() const
{
    return lazyApiBase<GPSAntHeightC>();
}

// --- GPSDOPsImplC -----------------------------------------------------------

GPSDOPsImplC::GPSDOPsImplC(API::BaseC* handle)
{
    SetApiBase(handle);
}

namespace {
// Tests the marker before scaling: 12 becomes 1.2, while 0xFFFF would otherwise come out as a
// plausible looking 6553.5.
double tenths(uint16_t v)
{
    return v == GPSDOPsImplC::kNotAvailable ? -1.0 : v * 0.1;
}
} // namespace

double GPSDOPsImplC::getHDOP() const { return tenths(hdop); }
double GPSDOPsImplC::getVDOP() const { return tenths(vdop); }
double GPSDOPsImplC::getTDOP() const { return tenths(tdop); }

// Combines the horizontal and vertical values: 12 and 16 stored give sqrt(144 + 256) = 20, hence
// 2.0.
double GPSDOPsImplC::getPDOP() const
{
    if (hdop == kNotAvailable || vdop == kNotAvailable) {
        return -1.0;
    }
    // Converting to double first matters, since two uint16_t operands multiply as int and a large
    // value squared would overflow it. The tenths are scaled once, after the root.
    return std::sqrt(static_cast<double>(hdop) * hdop + static_cast<double>(vdop) * vdop) * 0.1;
}

// Adds the time term to the PDOP sum: 12, 16 and 15 give sqrt(625) = 25, hence 2.5. With only tdop
// missing this returns -1.0 while getPDOP() still has a value.
double GPSDOPsImplC::getGDOP() const
{
    if (hdop == kNotAvailable || vdop == kNotAvailable || tdop == kNotAvailable) {
        return -1.0;
    }
    return std::sqrt(static_cast<double>(hdop) * hdop + static_cast<double>(vdop) * vdop + static_cast<double>(tdop) * tdop) * 0.1;
}

API::BaseC* GPSDOPsImplC::GetApiBase() const
{
    return lazyApiBase<GPSDOPsC>();
}

// --- GPSMeasDataImplC -------------------------------------------------------

GPSMeasDataImplC::GPSMeasDataImplC(API::BaseC* handle)
{
    SetApiBase(handle);
}

// Value and bit change together. Code that assigns the public antHeight field directly must raise
// kHasAntHeight too, or getAntHeight() keeps returning false.
void GPSMeasDataImplC::setAntHeight(const GPSAntHeightImplC& v)
{
    antHeight = v;
    availabilityMask |= kHasAntHeight;
}

void GPSMeasDataImplC::setDOPs(const GPSDOPsImplC& v)
{
    dops = v;
    availabilityMask |= kHasDOPs;
}

void GPSMeasDataImplC::setConfIndic(unsigned short v)
{
    confIndic = v;
    availabilityMask |= kHasConfIndic;
}

// Both counts share one bit, so they are present or absent as a pair.
void GPSMeasDataImplC::setSatInfo(unsigned char a, unsigned char b)
{
    satCounts[0] = a;
    satCounts[1] = b;
    availabilityMask |= kHasSatInfo;
}

void GPSMeasDataImplC::setVelocity(const VelocityC& v)
{
    velocity = v;
    availabilityMask |= kHasVelocity;
}

bool GPSMeasDataImplC::getAntHeight(GPSAntHeightImplC& out) const
{
    if ((availabilityMask & kHasAntHeight) == 0) {
        return false;
    }
    out = antHeight;
    return true;
}

bool GPSMeasDataImplC::getDOPs(GPSDOPsImplC& out) const
{
    if ((availabilityMask & kHasDOPs) == 0) {
        return false;
    }
    out = dops;
    return true;
}

// A stored 0 is a real value here; only the return value tells it from an absent one.
bool GPSMeasDataImplC::getConfIndic(unsigned short& out) const
{
    if ((availabilityMask & kHasConfIndic) == 0) {
        return false;
    }
    out = confIndic;
    return true;
}

bool GPSMeasDataImplC::getSatInfo(unsigned char& a, unsigned char& b) const
{
    if ((availabilityMask & kHasSatInfo) == 0) {
        return false;
    }
    a = satCounts[0];
    b = satCounts[1];
    return true;
}

bool GPSMeasDataImplC::getVelocity(VelocityC& out) const
{
    if ((availabilityMask & kHasVelocity) == 0) {
        return false;
    }
    out = velocity;
    return true;
}

// Replaces the earlier offsets. Values beyond the second are dropped, so a count of 5 stores 2,
// and a count of 0 empties the list without reading values.
void GPSMeasDataImplC::setSideOffsets(const short* values, unsigned char count)
{
    // Must come before the loop, which relies on it to stay inside sideOffsets. std::min needs
    // both arguments of one type, so kMaxSideOffsets is an unsigned char like count.
    count = std::min(count, kMaxSideOffsets);
    for (unsigned char i = 0; i < count; ++i) {
        sideOffsets[i] = values[i];
    }
    sideOffsetCount = count;
}

// Checks against the stored count, not the array size: after a list of two is replaced by a list
// of one, the second slot still holds its old value but reads as 0. Use getNumSideOffsets() to
// tell a stored 0 from a missing entry.
short GPSMeasDataImplC::getSideOffset(unsigned char index) const
{
    return index < sideOffsetCount ? sideOffsets[index] : 0;
}

API::BaseC* GPSMeasDataImplC::GetApiBase() const
{
    return lazyApiBase<GPSMeasDataC>();
}

// --- GPSRefStationDataImplC -------------------------------------------------

GPSRefStationDataImplC::GPSRefStationDataImplC()
{
    // The array has no initializer in the class, so without this its contents would be
    // indeterminate.
    std::memset(antennaDescription, 0, sizeof(antennaDescription));
}

// Delegates to the default constructor so that the antenna description is zeroed on this path as
// well.
GPSRefStationDataImplC::GPSRefStationDataImplC(API::BaseC* handle) : GPSRefStationDataImplC()
{
    SetApiBase(handle);
}

API::BaseC* GPSRefStationDataImplC::GetApiBase() const
{
    return lazyApiBase<GPSRefStationDataC>();
}

} // namespace SDI

// Explicit instantiations must stand in a namespace that encloses the template, so SDI is closed
// before them and reopened afterwards. They emit the members of the four handle bases in this
// translation unit.
template class API::HandleT<SDI::GPSAntHeightC, SDI::GPSAntHeightImplC>;
template class API::HandleT<SDI::GPSDOPsC, SDI::GPSDOPsImplC>;
template class API::HandleT<SDI::GPSMeasDataC, SDI::GPSMeasDataImplC>;
template class API::HandleT<SDI::GPSRefStationDataC, SDI::GPSRefStationDataImplC>;

namespace SDI {

// Gives the height as stored, slant or vertical according to the flag; GetVertAntHeight() does the
// reduction.
void GPSAntHeightC::GetHeight(float& height, bool& vertical) const
{
    height = GetImpl()->height;
    vertical = GetImpl()->vertical;
}

// Leaves the horizontal offset as it was. A slant height also needs SetHorzOffset(), because with
// an offset of 0 the vertical height equals the slant height.
void GPSAntHeightC::SetHeight(float height, bool vertical)
{
    GetImpl()->height = height;
    GetImpl()->vertical = vertical;
}

float GPSAntHeightC::GetHorzOffset() const { return GetImpl()->horizontalOffset; }
void GPSAntHeightC::SetHorzOffset(float v) { GetImpl()->horizontalOffset = v; }
float GPSAntHeightC::GetVertAntHeight() const { return GetImpl()->getVertAntHeight(); }

double GPSDOPsC::GetHDOP() const { return GetImpl()->getHDOP(); }
double GPSDOPsC::GetVDOP() const { return GetImpl()->getVDOP(); }
double GPSDOPsC::GetTDOP() const { return GetImpl()->getTDOP(); }
double GPSDOPsC::GetGDOP() const { return GetImpl()->getGDOP(); }
double GPSDOPsC::GetPDOP() const { return GetImpl()->getPDOP(); }

// Neither time has an availability bit, so a time that was not filled in is returned as its
// default.
GPSTimeC GPSMeasDataC::GetTime() const { return GetImpl()->time; }
GPSTimeC GPSMeasDataC::GetOccupationTime() const { return GetImpl()->occupationTime; }
bool GPSMeasDataC::IsPredicted() const { return GetImpl()->isPredicted(); }
bool GPSMeasDataC::IsInstantaneous() const { return GetImpl()->isInstantaneous(); }
bool GPSMeasDataC::IsHeightFixed() const { return GetImpl()->isHeightFixed(); }
bool GPSMeasDataC::IsStatic() const { return GetImpl()->isStatic(); }
// Copies into the implementation object behind out. That object must exist even if the part is
// absent, as it is dereferenced before the bit is tested.
bool GPSMeasDataC::GetAntHeight(GPSAntHeightC& out) const { return GetImpl()->getAntHeight(*out.GetImpl()); }
bool GPSMeasDataC::GetDOPs(GPSDOPsC& out) const { return GetImpl()->getDOPs(*out.GetImpl()); }
bool GPSMeasDataC::GetConfIndic(unsigned short& out) const { return GetImpl()->getConfIndic(out); }
bool GPSMeasDataC::GetSatInfo(unsigned char& a, unsigned char& b) const { return GetImpl()->getSatInfo(a, b); }
bool GPSMeasDataC::GetVelocity(VelocityC& out) const { return GetImpl()->getVelocity(out); }
unsigned char GPSMeasDataC::GetNumSideOffsets() const { return GetImpl()->getNumSideOffsets(); }
short GPSMeasDataC::GetSideOffset(unsigned char index) const { return GetImpl()->getSideOffset(index); }
// Goes through setAntHeight() rather than the field, so the availability bit is raised too.
void GPSMeasDataC::SetAntHeight(const GPSAntHeightC& v) { GetImpl()->setAntHeight(*v.GetImpl()); }
void GPSMeasDataC::SetSideOffsets(const short* values, unsigned char count) { GetImpl()->setSideOffsets(values, count); }

unsigned short GPSRefStationDataC::GetReferenceId() const { return GetImpl()->referenceId; }
unsigned char GPSRefStationDataC::GetRefPositionType() const { return GetImpl()->refPositionType; }
bool GPSRefStationDataC::HasCoords() const { return (GetImpl()->status & GPSRefStationDataImplC::kHasCoords) != 0; }
// Reports its bit independently of kHasCoords, so ask HasCoords() first.
bool GPSRefStationDataC::AreCoordsCoarse() const { return (GetImpl()->status & GPSRefStationDataImplC::kCoordsCoarse) != 0; }
bool GPSRefStationDataC::HasAntHeight() const { return (GetImpl()->status & GPSRefStationDataImplC::kHasAntHeight) != 0; }

// The reference system has no bit of its own: it counts as present exactly when the coordinates
// do.
bool GPSRefStationDataC::GetCRS(CoordinateReferenceSystemC& out) const
{
    if (!HasCoords()) {
        return false;
    }
    *out.GetImpl() = GetImpl()->crs;
    return true;
}

bool GPSRefStationDataC::GetCoords(CoordinatePointC& out) const
{
    if (!HasCoords()) {
        return false;
    }
    *out.GetImpl() = GetImpl()->coords;
    return true;
}

// Tests the station's own status bit, not the availability mask of a measurement.
bool GPSRefStationDataC::GetAntHeight(GPSAntHeightC& out) const
{
    if (!HasAntHeight()) {
        return false;
    }
    *out.GetImpl() = GetImpl()->antHeight;
    return true;
}

// The raw byte behind the three queries above: 0x03 means antenna height and coordinates present,
// with the coarse bit clear.
unsigned char GPSRefStationDataC::GetRefStatus() const { return GetImpl()->status; }
unsigned char GPSRefStationDataC::GetMeasuringPoint() const { return GetImpl()->measuringPoint; }

} // namespace SDI
