#pragma once
// Field file of a country-specific grid model: its header (area, spacing,
// node counts and the base values that say how stored values are read), the
// object that reads it, and the sub-grid records inside it.

#include "API_Base.h"

#include <cstdint>
#include <cstdio>

namespace CVT {

class TesselFileAreaImplC;
class TesselFileBaseValueImplC;
class TesselFileBodyImplC;
class TesselFieldFileImplC;

class TesselFileAreaC : public API::HandleT<TesselFileAreaC, TesselFileAreaImplC> {
public:
    TesselFileAreaC();
    explicit TesselFileAreaC(API::ImplObjectC* impl);
    TesselFileAreaC(const TesselFileAreaC& other);
    TesselFileAreaC& operator=(const TesselFileAreaC& other);
    ~TesselFileAreaC() override;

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
    uint32_t GetNumNodesNS() const;
    void SetNumNodesNS(uint32_t value);
    uint32_t GetNumNodesEW() const;
    void SetNumNodesEW(uint32_t value);
    uint8_t GetNumBaseValue() const;
    void SetNumBaseValue(uint8_t value);
};

class TesselFileBaseValueC : public API::HandleT<TesselFileBaseValueC, TesselFileBaseValueImplC> {
public:
    TesselFileBaseValueC();
    explicit TesselFileBaseValueC(API::ImplObjectC* impl);
    TesselFileBaseValueC(const TesselFileBaseValueC& other);
    TesselFileBaseValueC& operator=(const TesselFileBaseValueC& other);
    ~TesselFileBaseValueC() override;

    double GetBaseValue() const;
    void SetBaseValue(double value);
    double GetLowerLimit() const;
    void SetLowerLimit(double value);
    double GetUpperLimit() const;
    void SetUpperLimit(double value);
    uint8_t GetValueType() const;
    void SetValueType(uint8_t value);
};

class TesselFileBodyC : public API::HandleT<TesselFileBodyC, TesselFileBodyImplC> {
public:
    TesselFileBodyC();
    explicit TesselFileBodyC(API::ImplObjectC* impl);
    TesselFileBodyC(const TesselFileBodyC& other);
    TesselFileBodyC& operator=(const TesselFileBodyC& other);
    ~TesselFileBodyC() override;

    uint16_t GetSyncWord() const;
    void SetSyncWord(uint16_t value);
    uint32_t GetRecordLength() const;
    void SetRecordLength(uint32_t value);
    uint8_t GetRecordID() const;
    void SetRecordID(uint8_t value);
    uint8_t GetVersNo() const;
    void SetVersNo(uint8_t value);
    const char* GetName() const;
    // At most 31 characters are kept.
    void SetName(const char* name);
    double GetFileCreated() const;
    void SetFileCreated(double value);
    uint32_t GetTESSELType() const;
    void SetTESSELType(uint32_t value);
    uint8_t GetMethod() const;
    void SetMethod(uint8_t value);
    uint32_t GetInterpolMethod() const;
    void SetInterpolMethod(uint32_t value);
    uint8_t GetCoordType() const;
    void SetCoordType(uint8_t value);
    uint16_t GetTesselFlag() const;
    void SetTesselFlag(uint16_t value);
    const char* GetOrigFileName() const;
    // At most 63 characters are kept.
    void SetOrigFileName(const char* name);
    // 32 bytes.
    const uint8_t* GetSpareFlags() const;
    void SetSpareFlags(const uint8_t* flags);
    // The header's own area, valid while the header lives.
    TesselFileAreaC& GetTesselFileArea() const;
    void SetTesselFileArea(const TesselFileAreaC& area);
    // The first base value, or null without base values.
    TesselFileBaseValueC* GetTesselBaseValue() const;
    // Replaces the first base value (adding it to an empty header).
    void SetTesselBaseValue(const TesselFileBaseValueC& value);
};

class TesselFieldFileC : public API::HandleT<TesselFieldFileC, TesselFieldFileImplC> {
public:
    TesselFieldFileC();
    explicit TesselFieldFileC(API::ImplObjectC* impl);
    // The copy shares the open file; it is closed once.
    TesselFieldFileC(const TesselFieldFileC& other);
    TesselFieldFileC& operator=(const TesselFieldFileC& other);
    ~TesselFieldFileC() override;

    // Opens PathFileName with Mode.
    void Open();
    void Close();
    void FilRead(uint16_t size, uint16_t count, void* destination, uint16_t& itemsRead);
    void FilSeek(int32_t offset, uint8_t origin);
    // Reads the header of the open file; the result is the object's own.
    TesselFileBodyC& ReadFileBody();
    // Reads the sub-grid record at Pos into the header's area and base values.
    TesselFileAreaC& ReadFileArea();

    uint32_t GetFirstPointPos() const;
    void SetFirstPointPos(uint32_t value);
    bool GetBodyIsRead() const;
    void SetBodyIsRead(bool value);
    const char* GetMode() const;
    // A mode longer than 4 characters is refused with 70.
    void SetMode(const char* mode);
    const char* GetPathFileName() const;
    // A name longer than 255 characters is refused with 70.
    void SetPathFileName(const char* name);
    bool GetTESSELFileIsOpen() const;
    std::FILE* GetFileHnd() const;
    int32_t GetPos() const;
    void SetPos(int32_t value);
    uint16_t GetFileError() const;
    void SetFileError(uint16_t value);
    TesselFileBodyC& GetTesselFileBody() const;
    void SetTesselFileBody(const TesselFileBodyC& body);
};

} // namespace CVT
