#pragma once
// Nodes of a field-file grid as read from the file (stored values still
// raw) and the window of nodes a grid reader keeps around the current point.

#include "API_Base.h"

#include <cstdint>

namespace CVT {

class TesselDiffValueImplC;
class TesselRasterPntDiffValueImplC;
class TesselDiffValueCacheImplC;

class TesselDiffValueC : public API::HandleT<TesselDiffValueC, TesselDiffValueImplC> {
public:
    TesselDiffValueC();
    explicit TesselDiffValueC(API::ImplObjectC* impl);
    TesselDiffValueC(const TesselDiffValueC& other);
    TesselDiffValueC& operator=(const TesselDiffValueC& other);
    ~TesselDiffValueC() override;

    uint8_t GetLengthDiffValues() const;
    void SetLengthDiffValues(uint8_t value);
    // LengthDiffValues bytes.
    const uint8_t* GetDiffValues() const;
    // Copies LengthDiffValues bytes.
    void SetDiffValues(const uint8_t* values);
    uint8_t GetNumValues() const;
    void SetNumValues(uint8_t value);
    // NumValues bytes.
    const uint8_t* GetValueType() const;
    // Copies NumValues bytes.
    void SetValueType(const uint8_t* types);
};

class TesselRasterPntDiffValueC
    : public API::HandleT<TesselRasterPntDiffValueC, TesselRasterPntDiffValueImplC> {
public:
    TesselRasterPntDiffValueC();
    explicit TesselRasterPntDiffValueC(API::ImplObjectC* impl);
    TesselRasterPntDiffValueC(const TesselRasterPntDiffValueC& other);
    TesselRasterPntDiffValueC& operator=(const TesselRasterPntDiffValueC& other);
    ~TesselRasterPntDiffValueC() override;

    int32_t GetRow() const;
    void SetRow(int32_t value);
    int32_t GetColumn() const;
    void SetColumn(int32_t value);
    int32_t GetSubGridPos() const;
    void SetSubGridPos(int32_t value);
    bool GetSubGridCorner() const;
    void SetSubGridCorner(bool value);
    bool GetPointValid() const;
    void SetPointValid(bool value);
    double GetNorth() const;
    void SetNorth(double value);
    double GetEast() const;
    void SetEast(double value);
    // The node's own stored values, valid while the node lives.
    TesselDiffValueC& GetTesselDiffValue() const;
    void SetTesselDiffValue(const TesselDiffValueC& values);
};

class TesselDiffValueCacheC : public API::HandleT<TesselDiffValueCacheC, TesselDiffValueCacheImplC> {
public:
    TesselDiffValueCacheC();
    explicit TesselDiffValueCacheC(API::ImplObjectC* impl);
    TesselDiffValueCacheC(const TesselDiffValueCacheC& other);
    TesselDiffValueCacheC& operator=(const TesselDiffValueCacheC& other);
    ~TesselDiffValueCacheC() override;

    void Load();
    void LoadRectangle();
    int32_t PosInSubRaster() const;
    void SetMaxSize(uint32_t size);
    // The node read last, kept by the cache until the next read.
    TesselRasterPntDiffValueC& ReadRasterPoint(int32_t column, int32_t row);
};

} // namespace CVT
