#pragma once
// A reference ellipsoid of a job's coordinate systems: its name, axis,
// flattening, time of last change and eight status bits.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class EllipsoidC : public PersistentObjectT<EllipsoidC> {
public:
    static constexpr unsigned MAX_ELLIPSOID_NAME_SIZE = 32;
    // The storage sorts ellipsoids by unique id (0) or name (1).
    static constexpr int32_t c_sortKeyCount = 2;

    EllipsoidC() = default;
    // A name over MAX_ELLIPSOID_NAME_SIZE characters: 20027, no object.
    EllipsoidC(const char16_t* name, double semiMajorAxis, double flattening, double lastModified, uint8_t status);
    EllipsoidC(const EllipsoidC& other);
    // As the mapper loads it; the name is checked as by the value constructor.
    EllipsoidC(const ObjectIdC& storedId, const char16_t* name, double semiMajorAxis, double flattening,
               double lastModified, uint8_t status);
    // Copies the attributes and marks a stored target modified, so the
    // change is written; id and state stay the target's.
    EllipsoidC& operator=(const EllipsoidC& other);
    ~EllipsoidC() override;

    const char16_t* getName() const { return m_wstrName.wcstr(); }
    void setName(const char16_t* name);
    double getSemiMajorAxis() const { return m_semiMajorAxis; }
    void setSemiMajorAxis(double axis);
    double getFlattening() const { return m_flattening; }
    void setFlattening(double flattening);
    double getLastModified() const { return m_lastModified; }
    void setLastModified(double time);
    uint8_t getStatus() const { return static_cast<uint8_t>(m_status); }
    void modifyStatus(uint8_t set, uint8_t clear);

    bool sync_references() override { return true; }

private:
    WStringC<MAX_ELLIPSOID_NAME_SIZE> m_wstrName;
    double m_semiMajorAxis = 0.0;
    double m_flattening = 0.0;
    double m_lastModified = 0.0;
    // Eight flag bits, kept in a word of 32 as the job keeps them.
    uint32_t m_status = 0;
};

}  // namespace ODM
