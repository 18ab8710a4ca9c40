#pragma once
// Everything one application run logged, as one walk: its measurements,
// point results, free codes and feature results merged by time stamp, and
// before each measurement the instrument, set-up, calibration and
// correction it needs when they differ from the ones last walked past.
//
// The four kinds are selected by the application (sorted by application,
// then time) and merged by time; at equal times a measurement goes before
// a point result, a point result before a free code, a free code before a
// feature result. A kind has a candidate while its sub-selection stands
// on an element; the time stamp, whatever its value, only orders.
//
// A bit of the exclude mask per item type (0x01 instrument .. 0x80 feature
// result) keeps that kind out of the walk. Excluded measurements still
// bring their set-ups, calibrations and corrections in their time order.
// A set-up or calibration that changed becomes the current one even while
// its kind is excluded; instruments and corrections are not followed while
// theirs is.
//
// The walk is a resumable sequence: m_step says where it stopped. A reset
// takes the application's instrument and set-up as the current ones and
// forgets the calibration and correction, so that every walk gives the
// same sequence.
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ODM {

class DbAbortTesterI;
class d_DatabaseC;

class AllIteratorC : public d_Iterator_Ref_BaseC {
public:
    enum ItemTypeEnumT : int32_t {
        IT_None = 0,
        IT_InstrumentInfo = 1,
        IT_RexaInstrumentSetup = 2,
        IT_RexaCalibration = 3,
        IT_RexaCorrection = 4,
        IT_RexaMeasurement = 5,
        IT_PointResult = 6,
        IT_FreeCode = 7,
        IT_FeatureResult = 8,
    };
    // The exclude bit of each item type.
    static constexpr uint32_t excludeBitOf(ItemTypeEnumT type) { return 1u << (type - 1); }

    AllIteratorC();
    // Extents and sub-selections copied; the copy stands where the source
    // stands.
    AllIteratorC(const AllIteratorC& other);
    AllIteratorC& operator=(const AllIteratorC& other);
    d_Iterator_Ref_BaseC& operator=(const d_Iterator_Ref_BaseC& other) override;
    ~AllIteratorC() override;

    // Its exported handle, DbAllIteratorC, made on first request.
    API::BaseC* GetApiBase() const override;

    // 20033 for null. Forgets the selection, the position and the
    // application; the exclude mask stays.
    void setDatabase(d_DatabaseC* database);
    void setCreatorApplication(const d_RefC<ApplicationC>& application) { m_application = application; }
    d_RefC<ApplicationC> getCreatorApplication() const { return m_application; }
    uint32_t getExcludeMask() const { return m_excludeMask; }
    void modifyExcludeMask(uint32_t set, uint32_t clear) { m_excludeMask = (m_excludeMask | set) & ~clear; }
    ItemTypeEnumT getTypeOfCurrentItem() const { return m_type; }

    // Selects the application's items (20014 without application) and
    // stands on the first one.
    void selectRelatedItems(DbAbortTesterI* abortTester);

    // 20014 without application; the flag goes to the sub-selections.
    void reset(bool flag) override;
    [[nodiscard]] bool not_done() const override { return m_type != IT_None; }
    // 20010 without a current item.
    void advance() override;
    // Always 20001: the walk goes forward only.
    void step_back() override;

    // The current object of each kind, whatever kind the current item is;
    // 20010 without a current item.
    [[nodiscard]] d_RefC<InstrumentInfoC> getCurrentInstrumentInfo() const;
    [[nodiscard]] d_RefC<RexaInstrumentSetupC> getCurrentRexaInstrumentSetup() const;
    [[nodiscard]] d_RefC<RexaCalibrationC> getCurrentRexaCalibration() const;
    [[nodiscard]] d_RefC<RexaCorrectionC> getCurrentRexaCorrection() const;
    [[nodiscard]] d_RefC<RexaMeasurementC> getCurrentRexaMeasurement() const;
    [[nodiscard]] d_RefC<PointResultC> getCurrentPointResult() const;
    [[nodiscard]] d_RefC<FreeCodeC> getCurrentFreeCode() const;
    [[nodiscard]] d_RefC<FeatureResultC> getCurrentFeatureResult() const;

private:
    // Candidate slots of the four time-ordered kinds.
    enum CandidateT { C_Measurement = 0, C_PointResult, C_FreeCode, C_FeatureResult, C_Count };

    bool excluded(ItemTypeEnumT type) const { return (m_excludeMask & excludeBitOf(type)) != 0; }
    void deleteExtents();
    void copyFrom(const AllIteratorC& other);
    // Takes each kind's element and time from its sub-selection; a done
    // one leaves its reference alone when `keepDoneReferences`, else
    // clears it.
    void gatherCandidates(bool keepDoneReferences);
    void takeMeasurementCandidate(bool keepDoneReference);
    // The kind of the earliest candidate, IT_None when there is none.
    ItemTypeEnumT earliestItemType() const;
    // Runs the sequence from m_step to its next item (IT_None: the end).
    ItemTypeEnumT generate();
    // Whether `next` differs from `current` (and is not null); it then
    // becomes the current one.
    template <class T>
    static bool takeChanged(d_RefC<T>& current, const d_RefC<T>& next);
    void requireCurrent(const char* caller) const;

    d_DatabaseC* m_database = nullptr;
    bool m_hasCurrent = false;
    uint32_t m_excludeMask = 0;
    ItemTypeEnumT m_type = IT_None;
    int32_t m_step = 0;
    d_RefC<ApplicationC> m_application;
    d_RefC<InstrumentInfoC> m_instrumentInfo;
    d_RefC<RexaInstrumentSetupC> m_setup;
    d_RefC<RexaCalibrationC> m_calibration;
    d_RefC<RexaCorrectionC> m_correction;
    d_RefC<RexaMeasurementC> m_measurement;
    d_RefC<PointResultC> m_pointResult;
    d_RefC<FreeCodeC> m_freeCode;
    d_RefC<FeatureResultC> m_featureResult;
    // The candidates' time stamps, empty for none.
    std::array<std::optional<double>, C_Count> m_times{};
    std::unique_ptr<d_ExtentC<RexaMeasurementC>> m_measurementExtent;
    std::unique_ptr<d_ExtentC<PointResultC>> m_pointResultExtent;
    std::unique_ptr<d_ExtentC<FreeCodeC>> m_freeCodeExtent;
    std::unique_ptr<d_ExtentC<FeatureResultC>> m_featureResultExtent;
    d_IteratorC<d_RefC<RexaMeasurementC>> m_measurements;
    d_IteratorC<d_RefC<PointResultC>> m_pointResults;
    d_IteratorC<d_RefC<FreeCodeC>> m_freeCodes;
    d_IteratorC<d_RefC<FeatureResultC>> m_featureResults;
};

}  // namespace ODM
