#pragma once
// The reference plane's records in the job, each a generic result under
// "_" keys found through its owner:
// - "REPPlaneSettings" (PlaneSettingsAccessorC), the block of a plane's
//   feature (type 6): side point, coordinate type, origin point and its
//   local X and Z, offset kind, offset point and offset value;
// - "REPApplSettings" (ApplSettingsAccessorC), the settings of the
//   application record of one measuring run: the task and the plane it
//   measured to;
// - "REPPlaneDefPnts" (PlaneDefPntsAccessorC), one per definition point
//   (a point result "Def Point %d"): local coordinates, use and limit flags,
//   signed distance;
// - "REPMeasurePnts" (MeasurePntsResultAccessorC), one per measured
//   ("measured") or compared ("Compare point") point: distance, height
//   difference and local coordinates.
// Doubles are lengths (quantity 1), longs have none; strings are written
// whole. A setter or getter without a block raises 20003; the getters of
// the plane settings answer the defaults below for an absent key.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbTechnicalPointRef.h"

#include <cstdint>

class StringC;

namespace REP {

class PlaneSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* NAME = "REPPlaneSettings";
    static constexpr int32_t DEFAULT_COORD_TYPE = 1;

    explicit PlaneSettingsAccessorC(ODM::DbGenericResultC* block = nullptr);
    const char* GetAccessorName() const override { return NAME; }
    // Side point and offset point empty, coordinate type 1, origin local X
    // and Z 0, offset kind 0; neither the origin point nor the offset value.
    void InitDefaults() override;

    void SetPositiveSidePointRef(const ODM::DbTechnicalPointRefC& point);
    void SetCoordType(int32_t type);
    void SetOriginPointRef(const ODM::DbTechnicalPointRefC& point);
    void SetOriginLocalX(double x);
    void SetOriginLocalZ(double z);
    void SetOffsetDefKind(int32_t kind);
    void SetOffsetPointRef(const ODM::DbTechnicalPointRefC& point);
    void SetOffsetVal(double value);

    [[nodiscard]] ODM::DbTechnicalPointRefC GetPositiveSidePointRef() const;
    [[nodiscard]] int32_t GetCoordType() const;
    [[nodiscard]] ODM::DbTechnicalPointRefC GetOriginPointRef() const;
    [[nodiscard]] double GetOriginLocalX() const;
    [[nodiscard]] double GetOriginLocalZ() const;
    [[nodiscard]] int32_t GetOffsetDefKind() const;
    [[nodiscard]] ODM::DbTechnicalPointRefC GetOffsetPointRef() const;
    [[nodiscard]] double GetOffsetVal() const;
};

class ApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* NAME = "REPApplSettings";

    explicit ApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr);
    const char* GetAccessorName() const override { return NAME; }
    void InitDefaults() override;

    void SetTaskName(const char* name);
    void SetStationX(double x);
    void SetStationY(double y);
    void SetStationZ(double z);
    void SetPlaneId(const char16_t* id);
    void SetDeltaDLimit(double limit);
    void SetDeltaDMax(double largest);
    void SetStdDev(double rms);
    void SetNoOfPoints(uint32_t count);
    void SetOriginPntId(const char16_t* id);
    void SetOriginX(double x);
    void SetOriginY(double y);
    void SetOriginZ(double z);
    void SetOffsetPntRef(const ODM::DbTechnicalPointRefC& point);
    void SetOffsetValue(double value);
};

class PlaneDefPntsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* NAME = "REPPlaneDefPnts";

    explicit PlaneDefPntsAccessorC(ODM::DbGenericResultC* block = nullptr);
    const char* GetAccessorName() const override { return NAME; }
    void InitDefaults() override;

    void SetXCoordinate(double x);
    void SetYCoordinate(double y);
    void SetZCoordinate(double z);
    void SetUseFlag(const StringC& text);
    void SetOutOfLimit(const StringC& text);
    void SetDeltaDFromPlane(double distance);
};

class MeasurePntsResultAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* NAME = "REPMeasurePnts";

    explicit MeasurePntsResultAccessorC(ODM::DbGenericResultC* block = nullptr);
    const char* GetAccessorName() const override { return NAME; }
    void InitDefaults() override;

    void SetDeltaDFromPlane(double distance);
    void SetDeltaHtFromPlane(double difference);
    void SetXCoordinate(double x);
    void SetYCoordinate(double y);
    void SetZCoordinate(double z);
};

} // namespace REP
