#pragma once
// One total-station observation taken by an application: the measured
// values and their purpose, the technical point it produced, the set-up,
// calibration and correction in force, and an optional generic result
// block of at most 15000 bytes that the measurement owns and watches.
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "SDI_RexaData.h"

#include <cstdint>

namespace ODM {

class RexaMeasurementC : public PersistentObjectT<RexaMeasurementC>, public OwnedGenericResultsT<RexaMeasurementC> {
public:
    // Its values belong to the applications; stored unchanged.
    enum MeasurementPurposeKindT : int32_t {};

    static constexpr uint32_t c_blockCapacity = 15000;
    // The storage's orders of measurements (key 2: application, then time).
    static constexpr int32_t c_sortKeyCount = 3;
    static constexpr int32_t c_applicationTimeSortKey = 2;

    RexaMeasurementC() = default;
    // Every attribute; the block copied.
    RexaMeasurementC(const RexaMeasurementC& other);
    // As the mapper loads it; the measurement takes `block` (or none) over.
    RexaMeasurementC(const ObjectIdC& storedId, const d_RefC<TechnicalPointC>& resultTechPoint,
                     const d_RefC<RexaInstrumentSetupC>& setup, const d_RefC<RexaCalibrationC>& calibration,
                     const d_RefC<ApplicationC>& application, const d_RefC<RexaCorrectionC>& correction,
                     const RexaMeasDataC& data, MeasurementPurposeKindT purpose, GenericResultC* block);
    // Marks a stored target modified; 20015 for a reference into another
    // job, 20020 for a block that does not fit 15000 bytes. Id and state
    // stay the target's.
    RexaMeasurementC& operator=(const RexaMeasurementC& other);
    ~RexaMeasurementC() override;

    d_RefC<TechnicalPointC> getResultTechPoint() const { return m_resultTechPoint; }
    void setResultTechPoint(const d_RefC<TechnicalPointC>& point);
    d_RefC<RexaInstrumentSetupC> getRexaInstrumentSetup() const { return m_setup; }
    void setRexaInstrumentSetup(const d_RefC<RexaInstrumentSetupC>& setup);
    d_RefC<RexaCalibrationC> getRexaCalibration() const { return m_calibration; }
    void setRexaCalibration(const d_RefC<RexaCalibrationC>& calibration);
    d_RefC<ApplicationC> getApplication() const { return m_application; }
    void setApplication(const d_RefC<ApplicationC>& application);
    d_RefC<RexaCorrectionC> getRexaCorrection() const { return m_correction; }
    void setRexaCorrection(const d_RefC<RexaCorrectionC>& correction);
    RexaMeasDataC getRexaMeasData() const { return m_data; }
    void setRexaMeasData(const RexaMeasDataC& data);
    MeasurementPurposeKindT getMeasurementPurpose() const { return m_purpose; }
    void setMeasurementPurpose(MeasurementPurposeKindT purpose);

    [[nodiscard]] GenericResultC* getMeasurementResult(const char* name) { return getBlock(name); }
    // 20020, nothing changed, for a capacity over 15000.
    void setMeasurementResult(GenericResultC* block) { setBlock(block); }
    GenericResultC* peekMeasurementResult() const { return peekBlock(); }

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    d_RefC<TechnicalPointC> m_resultTechPoint;
    d_RefC<RexaInstrumentSetupC> m_setup;
    d_RefC<RexaCalibrationC> m_calibration;
    d_RefC<ApplicationC> m_application;
    d_RefC<RexaCorrectionC> m_correction;
    RexaMeasDataC m_data;
    MeasurementPurposeKindT m_purpose = MeasurementPurposeKindT{0};
};

}  // namespace ODM
