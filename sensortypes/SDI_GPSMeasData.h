/*
 * Pairs implementation classes, which own the fields and the arithmetic, with handle classes
 * derived from API::HandleT that forward to them. A measurement and a reference station embed
 * their parts by value and record in a bit mask which of them hold data. Code that writes the
 * public fields directly has to keep those masks in step, since the getters go by the bits and not
 * by the values. The same class name means a handle in SDI but an implementation object in ODM, so
 * the namespace matters wherever both are visible.
 */
#pragma once
// GNSS measurement annotations: antenna height, dilutions of precision, the
// measurement annotation of a GNSS point and the data of the reference
// station whose corrections were used. Producers fill the implementation
// objects directly, so their fields are public.

#include "API_Base.h"
#include "ODM_Position.h"
#include "SDI_GPSTime.h"

#include <cstdint>

namespace SDI {

class GPSAntHeightC;
class GPSDOPsC;
class GPSMeasDataC;
class GPSRefStationDataC;
// These two are used here only as reference parameters, so a declaration is enough. They are
// different types from the ODM classes of the same names that GPSRefStationDataImplC holds by
// value.
class CoordinateReferenceSystemC;
class CoordinatePointC;

// Plain value of three components, copied as a whole.
class VelocityC {
public:
    VelocityC() = default;
    VelocityC(double v1, double v2, double v3) : m_v{v1, v2, v3} {}
    // The index must be 0 to 2 here and in set(); it goes straight to the array.
    double get(int i) const { return m_v[i]; }
    void set(int i, double v) { m_v[i] = v; }

private:
    double m_v[3] = {0.0, 0.0, 0.0};
};

// The height can only be interpreted together with the vertical flag. A default object is a
// vertical height of 0, which getVertAntHeight() returns unchanged.
class GPSAntHeightImplC : public API::ImplObjectC {
public:
    GPSAntHeightImplC() = default;
    explicit GPSAntHeightImplC(API::BaseC* handle);

    // The vertical height; a slant height is reduced by the horizontal offset.
    float getVertAntHeight() const;

    API::BaseC* GetApiBase() const override;

    float height = 0.0f;
    bool vertical = true;
    // Used only when vertical is false.
    float horizontalOffset = 0.0f;
};

// Stores three values and computes PDOP and GDOP from them on each call, so the derived figures
// cannot go out of step with the stored ones.
class GPSDOPsImplC : public API::ImplObjectC {
public:
    // Reserves the top of the range as a marker, which leaves 65534, or 6553.4, as the largest
    // value that can be stored. A 0 is an ordinary value.
    static constexpr uint16_t kNotAvailable = 0xFFFF;

    GPSDOPsImplC() = default;
    explicit GPSDOPsImplC(API::BaseC* handle);

    // Each -1.0 when a value it needs is not available.
    double getHDOP() const;
    double getVDOP() const;
    double getTDOP() const;
    double getGDOP() const;
    double getPDOP() const;

    // Yields the base of the SDI::GPSDOPsC handle type, which is paired with this class.
    API::BaseC* GetApiBase() const override;

    // Tenths.
    uint16_t hdop = kNotAvailable;
    // Starting at the marker makes each getter of a fresh object return -1.0 instead of a perfect
    // 0.
    uint16_t vdop = kNotAvailable;
    uint16_t tdop = kNotAvailable;
};

// Keeps two separate bit sets: availabilityMask says which optional parts hold data, flags
// describes the measurement itself. Their values overlap, so 0x02 is kHasAntHeight in one and
// kInstantaneous in the other; a constant must be used with its own field.
class GPSMeasDataImplC : public API::ImplObjectC {
public:
    // Availability mask.
    static constexpr uint16_t kHasAntHeight = 0x02;
    static constexpr uint16_t kHasDOPs = 0x04;
    static constexpr uint16_t kHasSatInfo = 0x08;
    static constexpr uint16_t kHasVelocity = 0x10;
    static constexpr uint16_t kHasConfIndic = 0x20;
    // Flags.
    static constexpr uint16_t kPredicted = 0x01;
    static constexpr uint16_t kInstantaneous = 0x02;
    static constexpr uint16_t kHeightFixed = 0x04;
    static constexpr uint16_t kStatic = 0x08;
    // Sizes the sideOffsets array and bounds the copy in setSideOffsets(), so both change
    // together.
    static constexpr unsigned char kMaxSideOffsets = 2;

    GPSMeasDataImplC() = default;
    explicit GPSMeasDataImplC(API::BaseC* handle);

    bool isPredicted() const { return (flags & kPredicted) != 0; }
    bool isInstantaneous() const { return (flags & kInstantaneous) != 0; }
    bool isHeightFixed() const { return (flags & kHeightFixed) != 0; }
    bool isStatic() const { return (flags & kStatic) != 0; }
    // The flag setters only add bits and do not exclude one another: height fixed and static
    // together give 0x0C. Clearing a flag takes a direct write to flags.
    void setPredictedFlag() { flags |= kPredicted; }
    void setInstantaneousFlag() { flags |= kInstantaneous; }
    void setHeightFixedFlag() { flags |= kHeightFixed; }
    void setStaticFlag() { flags |= kStatic; }

    // The five setters below replace the stored part and raise its bit. None of them clears a bit,
    // so making a part absent again means changing availabilityMask directly.
    void setAntHeight(const GPSAntHeightImplC& v);
    void setDOPs(const GPSDOPsImplC& v);
    void setConfIndic(unsigned short v);
    void setSatInfo(unsigned char a, unsigned char b);
    void setVelocity(const VelocityC& v);
    // Each copies the part out and returns true when it is present; the
    // output stays untouched otherwise.
    bool getAntHeight(GPSAntHeightImplC& out) const;
    bool getDOPs(GPSDOPsImplC& out) const;
    bool getConfIndic(unsigned short& out) const;
    bool getSatInfo(unsigned char& a, unsigned char& b) const;
    bool getVelocity(VelocityC& out) const;

    // At most two values are kept.
    void setSideOffsets(const short* values, unsigned char count);
    unsigned char getNumSideOffsets() const { return sideOffsetCount; }
    short getSideOffset(unsigned char index) const;

    API::BaseC* GetApiBase() const override;

    GPSTimeC time;
    GPSTimeC occupationTime;
    // The entry has neither an accessor nor an availability bit in this class, so users read the
    // fields directly.
    uint8_t referenceEntryCount = 0;
    uint32_t referenceEntry[2] = {0, 0}; // 16-bit identifier widened, then a 32-bit value
    // Zero at the start, so the defaults of the optional parts below are not reported as data.
    uint16_t availabilityMask = 0;
    uint16_t flags = 0;
    GPSAntHeightImplC antHeight;
    // Takes the place of an availability bit for the offsets: 0 means there are none. It must not
    // exceed kMaxSideOffsets, because getSideOffset() trusts it as the bound of the array.
    uint8_t sideOffsetCount = 0;
    int16_t sideOffsets[kMaxSideOffsets] = {0, 0};
    GPSDOPsImplC dops;
    uint16_t confIndic = 0;
    uint8_t satCounts[2] = {0, 0};
    VelocityC velocity;
};

// The status byte decides which parts are meaningful. One bit, kHasCoords, covers both crs and
// coords, so a producer should fill the two before setting it.
class GPSRefStationDataImplC : public API::ImplObjectC {
public:
    // The antenna height bit is 0x01 here but 0x02 in GPSMeasDataImplC, so masks cannot be passed
    // from one class to the other.
    static constexpr uint8_t kHasAntHeight = 0x01;
    static constexpr uint8_t kHasCoords = 0x02;
    static constexpr uint8_t kCoordsCoarse = 0x04;
    static constexpr unsigned kAntennaDescriptionSize = 31; // 30 characters and the terminator

    // Defined out of line because it has to zero antennaDescription, the one built-in field
    // without an initializer.
    GPSRefStationDataImplC();
    explicit GPSRefStationDataImplC(API::BaseC* handle);

    API::BaseC* GetApiBase() const override;

    uint16_t referenceId = 0;
    uint8_t refPositionType = 0;
    ODM::CoordinateReferenceSystemC crs;
    ODM::CoordinatePointC coords;
    GPSAntHeightImplC antHeight;
    // A writer may fill 30 units at most and has to leave a 0 after the text.
    char16_t antennaDescription[kAntennaDescriptionSize];
    uint8_t antennaType = 0;
    // Holds the kHasAntHeight, kHasCoords and kCoordsCoarse bits. Starting at 0, it marks the
    // antenna height and the coordinates as absent.
    uint8_t status = 0;
    uint8_t measuringPoint = 0;
};

// --- Handles ----------------------------------------------------------------

class GPSAntHeightC : public API::HandleT<GPSAntHeightC, GPSAntHeightImplC> {
public:
    using HandleT::HandleT;
    void GetHeight(float& height, bool& vertical) const;
    void SetHeight(float height, bool vertical);
    float GetHorzOffset() const;
    void SetHorzOffset(float v);
    float GetVertAntHeight() const;
};

class GPSDOPsC : public API::HandleT<GPSDOPsC, GPSDOPsImplC> {
public:
    using HandleT::HandleT;
    double GetHDOP() const;
    double GetVDOP() const;
    double GetTDOP() const;
    double GetGDOP() const;
    double GetPDOP() const;
};

// Apart from the antenna height and the side offsets, this handle's own methods only read. The
// remaining parts are filled in on the implementation object.
class GPSMeasDataC : public API::HandleT<GPSMeasDataC, GPSMeasDataImplC> {
public:
    using HandleT::HandleT;
    GPSTimeC GetTime() const;
    GPSTimeC GetOccupationTime() const;
    bool IsPredicted() const;
    bool IsInstantaneous() const;
    bool IsHeightFixed() const;
    bool IsStatic() const;
    bool GetAntHeight(GPSAntHeightC& out) const;
    bool GetDOPs(GPSDOPsC& out) const;
    bool GetConfIndic(unsigned short& out) const;
    bool GetSatInfo(unsigned char& a, unsigned char& b) const;
    bool GetVelocity(VelocityC& out) const;
    unsigned char GetNumSideOffsets() const;
    short GetSideOffset(unsigned char index) const;
    void SetAntHeight(const GPSAntHeightC& v);
    void SetSideOffsets(const short* values, unsigned char count);
};

// Its own methods only read. The antenna description and antenna type have no accessor here and
// are reached through the implementation object.
class GPSRefStationDataC : public API::HandleT<GPSRefStationDataC, GPSRefStationDataImplC> {
public:
    using HandleT::HandleT;
    unsigned short GetReferenceId() const;
    unsigned char GetRefPositionType() const;
    bool HasCoords() const;
    bool AreCoordsCoarse() const;
    bool HasAntHeight() const;
    bool GetCRS(CoordinateReferenceSystemC& out) const;
    bool GetCoords(CoordinatePointC& out) const;
    bool GetAntHeight(GPSAntHeightC& out) const;
    unsigned char GetRefStatus() const;
    unsigned char GetMeasuringPoint() const;
};

} // namespace SDI

namespace ODM {

// Implementation twins kept for the library's exported interface. They carry
// the same fields and operations as their SDI counterparts; the measurement
// twin leaves the reference entry unused.
class GPSAntHeightC : public SDI::GPSAntHeightImplC {
public:
    using GPSAntHeightImplC::GPSAntHeightImplC;
};

// Does not override GetApiBase(), so the inherited version still works with the SDI handle class
// rather than with this one.
class GPSDOPsC : public SDI::GPSDOPsImplC {
public:
    using GPSDOPsImplC::GPSDOPsImplC;
};

// The antHeight and dops fields it inherits are SDI implementation types, not the twins above. The
// twins can still be passed to setAntHeight() and setDOPs(), since they derive from those types.
class GPSMeasDataC : public SDI::GPSMeasDataImplC {
public:
    using GPSMeasDataImplC::GPSMeasDataImplC;
};

} // namespace ODM
