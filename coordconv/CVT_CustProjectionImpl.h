#pragma once
// Implementation object of CVT::CustProjectionC.

#include "CVT_CustProjection.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class CustProjectionImplC : public API::ImplObjectC {
public:
    CustProjectionImplC() = default;
    explicit CustProjectionImplC(const CustomizedPrjParamImplC& parameters) : m_parameters(parameters) {}
    CustProjectionImplC(const CustProjectionImplC& other) = default;
    CustProjectionImplC& operator=(const CustProjectionImplC& other) = default;
    ~CustProjectionImplC() override;

    API::BaseC* GetApiBase() const override;

    // Throws 20 "Wrong Customized Projection Type" for a kind without formulas.
    void geo2Grid(double lat, double lon, double& north, double& east) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    CustomizedPrjParamImplC m_parameters;
};

} // namespace CVT
