#pragma once
// The typed view of the results for one target point of a total-station
// set-up: the deltas in azimuth, horizontal and slope distance, east, north
// and height, a use flag and an error flag (texts) and the point that
// served as the target. Its text getters follow the contract of
// DbSetupApplResultsAccessorC (a buffer of TEXT_BUFFER_SIZE wide
// characters, cleared for an absent key).
#include "Api/ODM_DbGenericResultAccessor.h"

namespace ODM {

class DbSetupPointResultAccessorC : public DbGenericResultAccessorC {
public:
    static constexpr unsigned TEXT_BUFFER_SIZE = 33;

    explicit DbSetupPointResultAccessorC(DbGenericResultC* block = nullptr) : DbGenericResultAccessorC(block) {}
    DbSetupPointResultAccessorC(const DbSetupPointResultAccessorC& other) = default;
    DbSetupPointResultAccessorC& operator=(const DbSetupPointResultAccessorC& other) = default;
    ~DbSetupPointResultAccessorC() override = default;

    // "SetupTargetResults".
    const char* GetAccessorName() const override;
    // Writes nothing.
    void InitDefaults() override {}

    double GetDeltaAzimuth() const;
    void SetDeltaAzimuth(double value);
    double GetDeltaHorizDist() const;
    void SetDeltaHorizDist(double value);
    double GetDeltaSlopeDist() const;
    void SetDeltaSlopeDist(double value);
    double GetDeltaEast() const;
    void SetDeltaEast(double value);
    double GetDeltaNorth() const;
    void SetDeltaNorth(double value);
    double GetDeltaHeight() const;
    void SetDeltaHeight(double value);
    void GetUseFlag(char16_t* buffer) const;
    void SetUseFlag(const char16_t* text);
    void GetErrorFlag(char16_t* buffer) const;
    void SetErrorFlag(const char16_t* text);
    DbTechnicalPointRefC GetTargetSourceRef() const;
    void SetTargetSourceRef(const DbTechnicalPointRefC& point);

private:
    static constexpr const char* c_szKEY_TARGET_DELTA_AZIMUTH = "_STP_DeltAz";
    static constexpr const char* c_szKEY_TARGET_DELTA_HORIZ_DIST = "_STP_DeltHzDist";
    static constexpr const char* c_szKEY_TARGET_DELTA_SLOPE_DIST = "_STP_DeltSlDist";
    static constexpr const char* c_szKEY_TARGET_DELTA_EAST = "_STP_DeltEast";
    static constexpr const char* c_szKEY_TARGET_DELTA_NORTH = "_STP_DeltNorth";
    static constexpr const char* c_szKEY_TARGET_DELTA_HEIGHT = "_STP_DeltHt";
    static constexpr const char* c_szKEY_TARGET_USE_FLAG = "_STP_UseFlag";
    static constexpr const char* c_szKEY_TARGET_ERROR_FLAG = "_STP_ErrorFlag";
    static constexpr const char* c_szKEY_TARGET_SOURCE_REF = "_STP_SourceRef";
};

}  // namespace ODM
