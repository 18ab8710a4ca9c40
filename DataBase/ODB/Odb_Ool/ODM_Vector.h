#pragma once
// A measured or computed vector between two technical points: its id, the
// horizontal distance and how it was obtained (mode 0: there is none), a
// bearing, a slope given by the value its kind names (percentage, H or V),
// the height difference, the slope angle and a time stamp. What the modes,
// kinds and bearing members mean is up to the applications that set them.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class VectorC : public PersistentObjectT<VectorC> {
public:
    static constexpr unsigned MAX_VECTOR_ID_SIZE = 16;
    // The storage sorts vectors by unique id (0) or vector id (1).
    static constexpr int32_t c_sortKeyCount = 2;

    using HorizDistModeT = int32_t;
    using SlopeDefinitionKindT = int32_t;

    struct BearingC {
        int32_t first = 0;
        double value = 0.0;
        int32_t second = 0;
        float fraction = 0.0f;

        // The integers exactly, the float and the double tolerantly.
        [[nodiscard]] bool isEqual(const BearingC& other) const;
    };

    VectorC() = default;
    // An id over MAX_VECTOR_ID_SIZE characters: 20027, no object.
    explicit VectorC(const char16_t* vectorId);
    // Every value; a point reference into another job than the copy's is
    // cleared.
    VectorC(const VectorC& other);
    // As the mapper loads it; an id over the limit: 20027, no object.
    VectorC(const ObjectIdC& storedId, const char16_t* vectorId, const d_RefC<TechnicalPointC>& basePoint,
            const d_RefC<TechnicalPointC>& endPoint, HorizDistModeT horizDistMode, double horizDistance,
            const BearingC& bearing, SlopeDefinitionKindT slopeDefKind, float percentage, float h, float v,
            double heightDiff, double slopeAngle, double timeStamp);
    // Marks a stored target modified; 20015, nothing changed, for a point
    // in another job than the target's. Id and state stay the target's.
    VectorC& operator=(const VectorC& other);
    ~VectorC() override;

    const char16_t* getVectorId() const { return m_wstrVectorId.wcstr(); }
    void setVectorId(const char16_t* vectorId);
    d_RefC<TechnicalPointC> getBasePoint() const { return m_basePoint; }
    void setBasePoint(const d_RefC<TechnicalPointC>& point);
    bool hasBasePoint() const { return !m_basePoint.is_null(); }
    d_RefC<TechnicalPointC> getEndPoint() const { return m_endPoint; }
    void setEndPoint(const d_RefC<TechnicalPointC>& point);
    bool hasEndPoint() const { return !m_endPoint.is_null(); }
    HorizDistModeT getHorizDistMode() const { return m_horizDistMode; }
    void setHorizDistMode(HorizDistModeT mode);
    bool hasHorizDistance() const { return m_horizDistMode != 0; }
    double getHorizDistance() const { return m_horizDistance; }
    void setHorizDistance(double distance);
    BearingC getBearing() const { return m_bearing; }
    void setBearing(const BearingC& bearing);
    SlopeDefinitionKindT getSlopeDefKind() const { return m_slopeDefKind; }
    void setSlopeDefKind(SlopeDefinitionKindT kind);
    float getPercentage() const { return m_percentage; }
    void setPercentage(float percentage);
    float getH() const { return m_h; }
    void setH(float h);
    float getV() const { return m_v; }
    void setV(float v);
    double getHeightDiff() const { return m_heightDiff; }
    void setHeightDiff(double heightDiff);
    double getSlopeAngle() const { return m_slopeAngle; }
    void setSlopeAngle(double slopeAngle);
    double getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(double timeStamp);

    // Modes and kinds exactly, with `compareReferences` both points, the id
    // exactly, the numbers tolerantly (one step of a float or double apart
    // is equal).
    [[nodiscard]] bool isEqual(const VectorC& other, bool compareReferences) const;

    void release_owned_parts() override;
    bool sync_references() override;

private:
    WStringC<MAX_VECTOR_ID_SIZE> m_wstrVectorId;
    d_RefC<TechnicalPointC> m_basePoint;
    d_RefC<TechnicalPointC> m_endPoint;
    HorizDistModeT m_horizDistMode = 0;
    double m_horizDistance = 0.0;
    BearingC m_bearing;
    SlopeDefinitionKindT m_slopeDefKind = 0;
    float m_percentage = 0.0f;
    float m_h = 0.0f;
    float m_v = 0.0f;
    double m_heightDiff = 0.0;
    double m_slopeAngle = 0.0;
    double m_timeStamp = 0.0;
};

}  // namespace ODM
