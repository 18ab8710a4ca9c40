#pragma once
// One technical point in an averaging list: the point, its averaging status
// as found and as being edited, three positions (the point's own, the one in
// the target reference system, and a scratch one: the best conversion while
// the target is chosen, later the position in the local grid) and what the
// last calculation left for the point (differences, limit flags).
//
// Its handle is made on first request (GetApiBase) and owned by the entry.
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_Position.h"

#include <cstdint>

namespace ODM {

class TechnicalPointC;

class AveragePointListEntryC : public API::ImplObjectC {
public:
    // Averaging status bits (original and temporary).
    static constexpr uint32_t c_statusExcluded = 0x1;
    static constexpr uint32_t c_statusAlwaysUse = 0x2;
    // Internal state bits.
    static constexpr uint32_t c_internalExcludedBySystem = 0x2;
    static constexpr uint32_t c_internalNotConvertible = 0x4;
    static constexpr uint32_t c_internalNotInLocalGrid = 0x8;
    // Result state bits.
    static constexpr uint32_t c_resultBeyondHorizontal = 0x2;
    static constexpr uint32_t c_resultBeyondVertical = 0x4;

    AveragePointListEntryC() = default;
    // Null gives the default entry.
    explicit AveragePointListEntryC(const TechnicalPointC* point);
    AveragePointListEntryC(const AveragePointListEntryC& other);
    AveragePointListEntryC& operator=(const AveragePointListEntryC&) = delete;
    ~AveragePointListEntryC() override = default;

    API::BaseC* GetApiBase() const override;

    [[nodiscard]] bool differsTempStatusFromOrigStatus() const
    {
        return m_ulTempAveragingStatus != m_ulOrigAveragingStatus;
    }

    d_RefC<TechnicalPointC> m_oTechPoint;
    uint32_t m_ulOrigAveragingStatus = 0;
    uint32_t m_ulTempAveragingStatus = 0;
    PositionC m_oOrigPosition;
    PositionC m_oHomoPosition;
    PositionC m_oCachePosition;
    double m_dTimeStamp = 0.0;
    double m_dDiffOrd1 = 0.0;
    double m_dDiffOrd2 = 0.0;
    double m_dDiffOrd3 = 0.0;
    double m_dDiffPos = 0.0;
    double m_dDiffHgt = 0.0;
    uint32_t m_ulAveragingResultState = 0;
    uint32_t m_ulAveragingInternalState = 0;
};

}  // namespace ODM
