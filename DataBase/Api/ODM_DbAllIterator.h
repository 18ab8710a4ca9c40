#pragma once
// Everything one application run logged, walked as one sequence: its
// total-station measurements, point results, free codes and feature
// results merged by time, and before each measurement the instrument,
// set-up, calibration and correction it needs when they differ from the
// ones walked last. An application's SelectAllRelatedItems fills it; a
// new iterator has no application, and Reset then raises 20014.
//
// The exclude mask keeps kinds out of the walk: the bit of item type n is
// 1 << (n - 1). The walk goes forward only (StepBack raises 20001); the
// current-item getters and Advance raise 20010 when it stands on no item.
// A copy stands where the source stands and then moves on its own.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFeatureResultRef.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "Api/ODM_DbIterator_Ref_Base.h"
#include "Api/ODM_DbPointResultRef.h"
#include "Api/ODM_DbRexaCalibrationRef.h"
#include "Api/ODM_DbRexaCorrectionRef.h"
#include "Api/ODM_DbRexaInstrumentSetupRef.h"
#include "Api/ODM_DbRexaMeasurementRef.h"
#include "ODB/Odb_Ool/ODM_AllIterator.h"

namespace ODM {

class DbAllIteratorC : public DbIterator_Ref_BaseC {
public:
    using ItemTypeEnumT = AllIteratorC::ItemTypeEnumT;
    using enum AllIteratorC::ItemTypeEnumT;

    // Without application.
    DbAllIteratorC();
    // Wraps `impl` and takes it over.
    explicit DbAllIteratorC(API::ImplObjectC* impl);
    DbAllIteratorC(const DbAllIteratorC& other);
    DbAllIteratorC& operator=(const DbAllIteratorC& other);
    ~DbAllIteratorC() override = default;

    // 20003 without an all-records iterator object.
    [[nodiscard]] AllIteratorC* GetImpl() const;

    [[nodiscard]] ItemTypeEnumT GetTypeOfCurrentItem() const;
    [[nodiscard]] unsigned long GetExcludeMask() const;
    // mask = (mask OR set) AND NOT clear; it takes effect at the next Reset.
    void ModifyExcludeMask(unsigned long set, unsigned long clear);
    [[nodiscard]] DbApplicationRefC GetCreatorApplication() const;

    // The current element of each kind, whatever kind the current item is.
    [[nodiscard]] DbInstrumentInfoRefC GetCurrentInstrumentInfo() const;
    [[nodiscard]] DbRexaInstrumentSetupRefC GetCurrentRexaInstrumentSetup() const;
    [[nodiscard]] DbRexaCalibrationRefC GetCurrentRexaCalibration() const;
    [[nodiscard]] DbRexaCorrectionRefC GetCurrentRexaCorrection() const;
    [[nodiscard]] DbRexaMeasurementRefC GetCurrentRexaMeasurement() const;
    [[nodiscard]] DbPointResultRefC GetCurrentPointResult() const;
    [[nodiscard]] DbFreeCodeRefC GetCurrentFreeCode() const;
    [[nodiscard]] DbFeatureResultRefC GetCurrentFeatureResult() const;
};

}  // namespace ODM
