/*
 * Defines four instrument records, each as an SDI handle for callers and an ODM class that stores
 * the data. One field table per record drives both: expanded with different helper macros it
 * yields the handle's declarations, the stored members with their defaults, the accessors and the
 * constructor parameters. The order of the sections matters. The tables come first, then forward
 * declarations of the ODM classes for the handles to name, then the handles with their nested
 * enums, and last the ODM classes, which borrow those enums.
 */
#pragma once
// Total-station records: one observation, one instrument setup, a set of
// atmospheric and projection corrections, and an instrument calibration.

#include "API_Base.h"
#include "ODM_WString.h"
#include "SDI_RecordFields.h"

#include <cstdint>

// Fields in stored order (after the reflector name, which leads the record).
#define SDI_REXA_MEAS_FIELDS(FIRST, F, S)                                                                              \
    FIRST(double, TimeStamp, timeStamp, 0.0)                                                                           \
    F(double, HorizontalAngle, horizontalAngle, 0.0)                                                                   \
    F(double, VerticalAngle, verticalAngle, 0.0)                                                                       \
    F(double, SlopeDistance, slopeDistance, 0.0)                                                                       \
    F(double, HorizontalDistance, horizontalDistance, 0.0)                                                             \
    F(double, HeightDiff, heightDiff, 0.0)                                                                             \
    F(float, ReflectorHeight, reflectorHeight, 0.0f)                                                                   \
    F(double, OffsetUp, offsetUp, 0.0)                                                                                 \
    F(double, OffsetRight, offsetRight, 0.0)                                                                           \
    F(double, OffsetLength, offsetLength, 0.0)                                                                         \
    F(double, InclinationLength, inclinationLength, 0.0)                                                               \
    F(double, InclinationCross, inclinationCross, 0.0)                                                                 \
    F(float, ReflectorConstant, reflectorConstant, 0.0f)                                                               \
    F(float, AbsDistanceAccuracy, absDistanceAccuracy, 0.0f)                                                           \
    F(float, RelDistanceAccuracy, relDistanceAccuracy, 0.0f)                                                           \
    F(float, TargetCenteringPositionAccuracy, targetCenteringPositionAccuracy, 0.0f)                                   \
    F(float, TargetCenteringHeightAccuracy, targetCenteringHeightAccuracy, 0.0f)                                       \
    F(DataSourceKindT, ReflectorHeightSource, reflectorHeightSource, {})                                               \
    F(DataSourceKindT, SlopeDistanceSource, slopeDistanceSource, {})                                                   \
    F(DataSourceKindT, HorizontalDistanceSource, horizontalDistanceSource, {})                                         \
    F(DataSourceKindT, OffsetSource, offsetSource, {})                                                                 \
    F(EDMKindT, EDMKind, edmKind, {})                                                                                  \
    F(ReflectorKindT, ReflectorKind, reflectorKind, {})                                                                \
    F(EDMModeT, EDMMode, edmMode, {})                                                                                  \
    F(LockonModeEnumT, LockonMode, lockonMode, {})                                                                     \
    S(StatusT, MeasurementStatus, measurementStatus, {})                                                               \
    F(FaceKindT, FaceKind, faceKind, {})

// Row order is also the order of the constructor parameters. Swapping two neighbouring double
// rows, such as HorizOrientationCorrection and DeltaAzimuthCorrection, still lets existing
// constructor calls compile but sends their values to the wrong fields, so check the callers after
// any reordering.
#define SDI_REXA_SETUP_FIELDS(FIRST, F, S)                                                                             \
    FIRST(double, CreationTime, creationTime, 0.0)                                                                     \
    S(InstrumentSetupStatusT, SetupStatus, setupStatus, {})                                                            \
    F(uint8_t, SetupMethod, setupMethod, 0)                                                                            \
    F(double, HorizOrientationCorrection, horizOrientationCorrection, 0.0)                                             \
    F(double, DeltaAzimuthCorrection, deltaAzimuthCorrection, 0.0)                                                     \
    F(double, DeltaAngleRightCorrection, deltaAngleRightCorrection, 0.0)                                               \
    F(double, StdDevOrientationCorr, stdDevOrientationCorr, 0.0)                                                       \
    F(float, InstrumentHeight, instrumentHeight, 0.0f)                                                                 \
    F(float, StationCenteringPositionAccuracy, stationCenteringPositionAccuracy, 0.0f)                                 \
    F(float, StationCenteringHeightAccuracy, stationCenteringHeightAccuracy, 0.0f)                                     \
    F(DataSourceKindT, HorizOrientationCorrSource, horizOrientationCorrSource, {})                                     \
    F(DataSourceKindT, DeltaAzimuthCorrSource, deltaAzimuthCorrSource, {})                                             \
    F(DataSourceKindT, InstrHeightSource, instrHeightSource, {})

// ScaleFactorCentralMeridian defaults to 1.0, the neutral value for a factor, while the ppm rows
// default to 0, which ConvertPPMToScaleFactor likewise turns into 1. Row names become public
// accessor names: AtmoshericPPM yields GetAtmoshericPPM and SetAtmoshericPPM, so renaming a row
// breaks callers.
#define SDI_REXA_CORRECTION_FIELDS(FIRST, F, S)                                                                        \
    FIRST(double, CreationTime, creationTime, 0.0)                                                                     \
    F(double, ReferenceRadius, referenceRadius, 0.0)                                                                   \
    F(double, OffsetCentralMeridian, offsetCentralMeridian, 0.0)                                                       \
    F(double, ScaleFactorCentralMeridian, scaleFactorCentralMeridian, 1.0)                                             \
    F(double, DryTemp, dryTemp, 0.0)                                                                                   \
    F(double, WetTemp, wetTemp, 0.0)                                                                                   \
    F(double, Pressure, pressure, 0.0)                                                                                 \
    F(double, RefractionCoefficient, refractionCoefficient, 0.0)                                                       \
    F(float, AtmoshericPPM, atmoshericPPM, 0.0f)                                                                       \
    F(float, ProjectionPPM, projectionPPM, 0.0f)                                                                       \
    F(float, HeightReductionPPM, heightReductionPPM, 0.0f)                                                             \
    F(float, IndividualPPM, individualPPM, 0.0f)                                                                       \
    S(RexaCorrectionFlagT, CorrectionFlag, correctionFlag, {})

// This table has no S row, so whatever macro is passed as S expands to nothing here. If a status
// row is added, the handle constructor needs SDI_PARAM_BITS, and its definition SDI_ARG_BITS, to
// match the other records.
#define SDI_REXA_CALIBRATION_FIELDS(FIRST, F, S)                                                                       \
    FIRST(double, CreationTime, creationTime, 0.0)                                                                     \
    F(double, CompensatorLongitudinalIndexError, compensatorLongitudinalIndexError, 0.0)                               \
    F(double, CompensatorTransversalIndexError, compensatorTransversalIndexError, 0.0)                                 \
    F(double, VerticalIndexError, verticalIndexError, 0.0)                                                             \
    F(double, HzCollimationError, hzCollimationError, 0.0)                                                             \
    F(double, TiltingAxisError, tiltingAxisError, 0.0)                                                                 \
    F(double, HorizontalLockonError, horizontalLockonError, 0.0)                                                       \
    F(double, VerticalLockonError, verticalLockonError, 0.0)

namespace ODM {
// These declarations break a circle: the handles name the ODM classes as template arguments, while
// the ODM classes need the complete handle classes for their enum types.
class RexaMeasDataC;
class RexaSetupDataC;
class RexaCorrectionDataC;
class RexaCalibrationDataC;
} // namespace ODM

namespace SDI {

class RexaMeasDataC : public API::HandleT<RexaMeasDataC, ODM::RexaMeasDataC> {
public:
    // Enumerators belong to the job database and the applications.
    enum DataSourceKindT : int32_t {};
    // With a fixed base type an enum can hold any 32-bit value even without enumerators, so
    // numbers defined elsewhere survive a cast in and out. The {} default in the field table makes
    // such a field 0.
    enum EDMKindT : int32_t {};
    enum ReflectorKindT : int32_t {};
    enum EDMModeT : int32_t {};
    enum LockonModeEnumT : int32_t {};
    // Unsigned, unlike the kinds around it, because it holds a set of bits. The handle's interface
    // passes it as unsigned long; where that type is 64 bits wide, the cast to StatusT keeps the
    // low 32 bits.
    enum StatusT : uint32_t {};
    enum FaceKindT : int32_t {};

    using HandleT::HandleT;
    // A name longer than 16 characters, or null, leaves the name empty.
    RexaMeasDataC(const char16_t* reflectorName SDI_REXA_MEAS_FIELDS(SDI_PARAM, SDI_PARAM, SDI_PARAM_BITS));

    // The pointer comes from the record's own string, so copy the text if it must outlast a rename
    // or the record itself.
    const char16_t* GetReflectorName() const;
    void SetReflectorName(const char16_t* name);
    // F rows become pairs such as GetEDMKind and SetEDMKind. The one S row gives
    // GetMeasurementStatus and ModifyMeasurementStatus instead, so callers change chosen bits
    // without having to read the others first.
    SDI_REXA_MEAS_FIELDS(SDI_HANDLE_FIELD, SDI_HANDLE_FIELD, SDI_HANDLE_STATUS)
    bool IsEqual(const RexaMeasDataC& other) const;
};

// Reuses the source enum of RexaMeasDataC, so a data source read from an observation can be stored
// in a setup without a cast. The alias is also what lets the bare name DataSourceKindT in the
// field table resolve inside this class.
class RexaSetupDataC : public API::HandleT<RexaSetupDataC, ODM::RexaSetupDataC> {
public:
    using DataSourceKindT = RexaMeasDataC::DataSourceKindT;
    enum InstrumentSetupStatusT : uint32_t {};

    using HandleT::HandleT;
    // The status is the second parameter, right after the creation time, and not at the end as in
    // the correction record.
    RexaSetupDataC(SDI_REXA_SETUP_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM_BITS));

    SDI_REXA_SETUP_FIELDS(SDI_HANDLE_FIELD, SDI_HANDLE_FIELD, SDI_HANDLE_STATUS)
    bool IsEqual(const RexaSetupDataC& other) const;
};

class RexaCorrectionDataC : public API::HandleT<RexaCorrectionDataC, ODM::RexaCorrectionDataC> {
public:
    enum RexaCorrectionFlagT : uint32_t {};

    using HandleT::HandleT;
    // Three double meridian and radius values, then four double weather and refraction values,
    // precede four float ppm values and the flags. Numbers convert silently between double and
    // float, so an argument in the wrong place still compiles.
    RexaCorrectionDataC(SDI_REXA_CORRECTION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM_BITS));

    SDI_REXA_CORRECTION_FIELDS(SDI_HANDLE_FIELD, SDI_HANDLE_FIELD, SDI_HANDLE_STATUS)
    bool IsEqual(const RexaCorrectionDataC& other) const;
    // 1 + ppm * 1e-6 and back; the record is not read.
    static double ConvertPPMToScaleFactor(double ppm);
    // Static, like its counterpart, so either conversion can be used without creating a correction
    // record.
    static double ConvertScaleFactorToPPM(double scale);
};

class RexaCalibrationDataC : public API::HandleT<RexaCalibrationDataC, ODM::RexaCalibrationDataC> {
public:
    using HandleT::HandleT;
    // Takes eight doubles in a row, starting with the creation time; the compiler cannot tell them
    // apart, so follow the table order closely.
    RexaCalibrationDataC(SDI_REXA_CALIBRATION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM));

    SDI_REXA_CALIBRATION_FIELDS(SDI_HANDLE_FIELD, SDI_HANDLE_FIELD, SDI_HANDLE_STATUS)
    bool IsEqual(const RexaCalibrationDataC& other) const;
};

} // namespace SDI

namespace ODM {

// The aliases repeat the handle's enum names so that the same field table compiles in this class
// too. A new enum type in the table therefore needs a declaration in the handle and an alias here.
class RexaMeasDataC : public API::ImplObjectC {
public:
    using DataSourceKindT = SDI::RexaMeasDataC::DataSourceKindT;
    using EDMKindT = SDI::RexaMeasDataC::EDMKindT;
    using ReflectorKindT = SDI::RexaMeasDataC::ReflectorKindT;
    using EDMModeT = SDI::RexaMeasDataC::EDMModeT;
    using LockonModeEnumT = SDI::RexaMeasDataC::LockonModeEnumT;
    using StatusT = SDI::RexaMeasDataC::StatusT;
    using FaceKindT = SDI::RexaMeasDataC::FaceKindT;

    RexaMeasDataC() = default;
    explicit RexaMeasDataC(API::BaseC* handle);
    // Unlike the handle's constructor, this one takes the status as StatusT, as the conversion
    // from unsigned long has already been made by the handle.
    RexaMeasDataC(const char16_t* reflectorName SDI_REXA_MEAS_FIELDS(SDI_PARAM, SDI_PARAM, SDI_PARAM));

    const char16_t* getReflectorName() const { return m_reflectorName.wcstr(); }
    // Builds a fresh string and assigns it, so the old name does not survive a rejected one:
    // setting a 17-character name on a record named "P1" leaves the name empty.
    void setReflectorName(const char16_t* name) { m_reflectorName = WStringC<16>(name); }
    SDI_REXA_MEAS_FIELDS(SDI_IMPL_FIELD, SDI_IMPL_FIELD, SDI_IMPL_STATUS)
    bool isEqual(const RexaMeasDataC& o) const;
    API::BaseC* GetApiBase() const override;

private:
    // The name is kept outside the field table, so the constructors, accessors and isEqual mention
    // it by hand. It is declared first to match its place at the head of the initialiser list.
    WStringC<16> m_reflectorName;
    SDI_REXA_MEAS_FIELDS(SDI_IMPL_MEMBER, SDI_IMPL_MEMBER, SDI_IMPL_MEMBER)
};

class RexaSetupDataC : public API::ImplObjectC {
public:
    using DataSourceKindT = SDI::RexaSetupDataC::DataSourceKindT;
    using InstrumentSetupStatusT = SDI::RexaSetupDataC::InstrumentSetupStatusT;

    // Fields start from the table's last column, so numbers, sources and status bits are 0 in a
    // default setup.
    RexaSetupDataC() = default;
    explicit RexaSetupDataC(API::BaseC* handle);
    RexaSetupDataC(SDI_REXA_SETUP_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM));

    // For SetupStatus the generated modifySetupStatus sets bits first and clears afterwards, so
    // clear wins for a bit named in both. From 0x1, set 0x6 with clear 0x2 goes through 0x7 to
    // 0x5.
    SDI_REXA_SETUP_FIELDS(SDI_IMPL_FIELD, SDI_IMPL_FIELD, SDI_IMPL_STATUS)
    bool isEqual(const RexaSetupDataC& o) const;
    // Overrides the ImplObjectC hook so that code holding only the implementation can get a handle
    // of the right SDI type.
    API::BaseC* GetApiBase() const override;

private:
    SDI_REXA_SETUP_FIELDS(SDI_IMPL_MEMBER, SDI_IMPL_MEMBER, SDI_IMPL_MEMBER)
};

class RexaCorrectionDataC : public API::ImplObjectC {
public:
    using RexaCorrectionFlagT = SDI::RexaCorrectionDataC::RexaCorrectionFlagT;

    // A default record is neutral in scale: factor 1.0 and 0 for the ppm values.
    RexaCorrectionDataC() = default;
    explicit RexaCorrectionDataC(API::BaseC* handle);
    RexaCorrectionDataC(SDI_REXA_CORRECTION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM));

    SDI_REXA_CORRECTION_FIELDS(SDI_IMPL_FIELD, SDI_IMPL_FIELD, SDI_IMPL_STATUS)
    bool isEqual(const RexaCorrectionDataC& o) const;
    API::BaseC* GetApiBase() const override;

private:
    // Members are declared from the same table as the initialisers, so they are initialised in the
    // order in which the constructor lists them.
    SDI_REXA_CORRECTION_FIELDS(SDI_IMPL_MEMBER, SDI_IMPL_MEMBER, SDI_IMPL_MEMBER)
};

class RexaCalibrationDataC : public API::ImplObjectC {
public:
    RexaCalibrationDataC() = default;
    // Explicit, so that a BaseC pointer is not silently turned into a calibration record.
    explicit RexaCalibrationDataC(API::BaseC* handle);
    RexaCalibrationDataC(SDI_REXA_CALIBRATION_FIELDS(SDI_PARAM_FIRST, SDI_PARAM, SDI_PARAM));

    SDI_REXA_CALIBRATION_FIELDS(SDI_IMPL_FIELD, SDI_IMPL_FIELD, SDI_IMPL_STATUS)
    bool isEqual(const RexaCalibrationDataC& o) const;
    API::BaseC* GetApiBase() const override;

private:
    // A row added to the table adds a member here and also takes part in isEqual, the constructors
    // and the accessors without further edits to this class.
    SDI_REXA_CALIBRATION_FIELDS(SDI_IMPL_MEMBER, SDI_IMPL_MEMBER, SDI_IMPL_MEMBER)
};

} // namespace ODM
