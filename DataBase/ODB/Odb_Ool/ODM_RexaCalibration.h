#pragma once
// The calibration of a total station in force for its measurements: the
// calibration values and the instrument they belong to.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "SDI_RexaData.h"

namespace ODM {

class RexaCalibrationC : public PersistentObjectT<RexaCalibrationC> {
public:
    RexaCalibrationC() = default;
    RexaCalibrationC(const RexaCalibrationC& other);
    // As the mapper loads it.
    RexaCalibrationC(const ObjectIdC& storedId, const RexaCalibrationDataC& data,
                     const d_RefC<InstrumentInfoC>& instrumentInfo);
    // Marks a stored target modified; 20015 for a reference into another job.
    RexaCalibrationC& operator=(const RexaCalibrationC& other);
    ~RexaCalibrationC() override;

    RexaCalibrationDataC getRexaCalibrationData() const { return m_data; }
    void setRexaCalibrationData(const RexaCalibrationDataC& data);
    d_RefC<InstrumentInfoC> getInstrumentInfo() const { return m_instrumentInfo; }
    void setInstrumentInfo(const d_RefC<InstrumentInfoC>& instrumentInfo);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    RexaCalibrationDataC m_data;
    d_RefC<InstrumentInfoC> m_instrumentInfo;
};

}  // namespace ODM
