/*
 * Gives callers typed access to the header values of a geoid file, which live in a
 * GeoidFileBodyImplC behind the handle. GeoidC returns such an object when it reads a file, and
 * the setters allow one to be filled by hand.
 */
#pragma once
// The header of a geoid file in memory.

#include "API_Base.h"

#include <cstdint>

namespace CVT {

// Forward declarations are enough, since both classes appear here only as pointers or template
// arguments.
class GeoidFileBodyImplC;
class EllipsoidC;

class GeoidFileBodyC : public API::HandleT<GeoidFileBodyC, GeoidFileBodyImplC> {
public:
    // Counts characters without the terminator; the implementation's array has 63 elements.
    static constexpr unsigned kDescriptLength = 62;

    GeoidFileBodyC();
    explicit GeoidFileBodyC(API::ImplObjectC* impl);
    GeoidFileBodyC(const GeoidFileBodyC& other);
    GeoidFileBodyC& operator=(const GeoidFileBodyC& other);
    ~GeoidFileBodyC() override;

    // The value types of these pairs must match those in the CVT_FIELD lines.
    uint16_t GetSyncWord() const;
    void SetSyncWord(uint16_t value);
    uint32_t GetRecordLength() const;
    void SetRecordLength(uint32_t value);
    uint8_t GetRecordID() const;
    void SetRecordID(uint8_t value);
    uint8_t GetVersNo() const;
    void SetVersNo(uint8_t value);
    double GetFileCreated() const;
    void SetFileCreated(double value);
    const char16_t* GetGeoidDescript() const;
    // At most 62 characters are kept.
    void SetGeoidDescript(const char16_t* text);
    // The header's ellipsoid, or null; it belongs to the header.
    EllipsoidC* GetEllips() const;
    // Stores a copy; null removes it.
    void SetEllips(const EllipsoidC* ellipsoid);
    double GetLower() const;
    void SetLower(double value);
    double GetLeft() const;
    void SetLeft(double value);
    double GetUpper() const;
    void SetUpper(double value);
    double GetRight() const;
    void SetRight(double value);
    double GetGridSpaceNS() const;
    void SetGridSpaceNS(double value);
    double GetGridSpaceEW() const;
    void SetGridSpaceEW(double value);
    uint8_t GetCoordType() const;
    void SetCoordType(uint8_t value);
    uint8_t GetSepType() const;
    void SetSepType(uint8_t value);
    float GetBaseValue() const;
    void SetBaseValue(float value);
    double GetScaleValue() const;
    void SetScaleValue(double value);
    // Together with the total this fixes the number of rows: 1200 separations at 40 per row give
    // 30.
    uint32_t GetNumSepLonEast() const;
    void SetNumSepLonEast(uint32_t value);
    uint32_t GetNumTotalSep() const;
    void SetNumTotalSep(uint32_t value);
};

} // namespace CVT
