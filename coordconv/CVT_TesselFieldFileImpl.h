#pragma once
// Implementation objects of the field file, its header, area and base values.

#include "CVT_FixedText.h"
#include "CVT_GridFile.h"
#include "CVT_TesselFieldFile.h"

#include <vector>

namespace CVT {

class TesselFileAreaImplC : public API::ImplObjectC {
public:
    ~TesselFileAreaImplC() override;
    API::BaseC* GetApiBase() const override;

    double lower = 0.0;
    double left = 0.0;
    double upper = 0.0;
    double right = 0.0;
    double gridSpaceNS = 0.0;
    double gridSpaceEW = 0.0;
    uint32_t numNodesNS = 0;
    uint32_t numNodesEW = 0;
    uint8_t numBaseValue = 0;
};

class TesselFileBaseValueImplC : public API::ImplObjectC {
public:
    ~TesselFileBaseValueImplC() override;
    API::BaseC* GetApiBase() const override;

    double baseValue = 0.0;
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    uint8_t valueType = 0;
};

class TesselFileBodyImplC : public API::ImplObjectC {
public:
    // TesselFlag bits.
    static constexpr uint16_t kSubGrids = 4;
    static constexpr uint16_t kFactors = 8;

    ~TesselFileBodyImplC() override;
    API::BaseC* GetApiBase() const override;

    // Bytes of one node record: 2, 4 or 8 per base value by its type bits.
    uint32_t recordLength() const;
    // Bytes of a record's difference values (without a sub-grid position).
    uint32_t valueLength() const;
    // The i-th value of a record decoded with the i-th base value; throws 70
    // "Tessel conv factor is invalid" for an unknown type or a value beyond
    // its limits (missing-value markers included).
    double decodeValue(unsigned index, const uint8_t* record) const;
    // Byte offset of the i-th value within a record.
    uint32_t valueOffset(unsigned index) const;

    RecordHeaderT record;
    FixedTextT<31> name;
    double fileCreated = 0.0;
    uint32_t tesselType = 0;
    uint8_t method = 0;
    uint32_t interpolMethod = 0;
    uint8_t coordType = 0;
    uint16_t tesselFlag = 0;
    FixedTextT<63> origFileName;
    uint8_t spareFlags[32] = {};
    TesselFileAreaImplC area;
    std::vector<TesselFileBaseValueImplC> baseValues;
};

class TesselFieldFileImplC : public API::ImplObjectC {
public:
    static constexpr unsigned kMaxPathFileName = 255;
    static constexpr unsigned kMaxMode = 4;

    TesselFieldFileImplC();
    ~TesselFieldFileImplC() override;
    API::BaseC* GetApiBase() const override;

    void open();
    void close() { file.close(); }
    TesselFileBodyImplC& readFileBody();
    TesselFileAreaImplC& readFileArea();
    // Both throw 70 when the text does not fit.
    void setMode(const char* text);
    void setPathFileName(const char* text);

    uint32_t firstPointPos = 0;
    bool bodyIsRead = false;
    FixedTextT<kMaxMode> mode;
    FixedTextT<kMaxPathFileName> pathFileName;
    GridFileC file;
    uint16_t fileError = 0;
    TesselFileBodyImplC header;

private:
    // Reads an area and its base values; refuses what the file cannot hold.
    void readAreaAndBaseValues(TesselFileAreaImplC& area, std::vector<TesselFileBaseValueImplC>& values,
                               const TesselFileBodyImplC& flags);
};

} // namespace CVT
