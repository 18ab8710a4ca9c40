/*
 * Builds, copies and changes ellipsoid objects on top of the persistent base class. Constructors
 * fill the members directly, while setters and assignment go through base-class helpers so that
 * the change of a stored object is noticed. Both paths check the name against the same limit of 32
 * characters.
 */
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"

namespace ODM {

namespace {

constexpr const char* kEllipsoidSource = "DataBase/ODB/Odb_Ool/ODM_Ellipsoid";
constexpr const char* kEllipsoidConstructorLimit =
    "EllipsoidC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_ELLIPSOID_NAME_SIZE'\n";

}  // namespace

EllipsoidC::EllipsoidC(const char16_t* name, double semiMajorAxis, double flattening, double lastModified,
                       uint8_t status)
    : m_semiMajorAxis(semiMajorAxis), m_flattening(flattening), m_lastModified(lastModified), m_status(status)
{
    // A name of 33 characters throws here; the destructor body below then does not run, since
    // construction never finished.
    takeText(m_wstrName, name, kEllipsoidConstructorLimit, kEllipsoidSource, __LINE__);
}

EllipsoidC::EllipsoidC(const EllipsoidC& other)
    : PersistentObjectT(other),
      m_wstrName(other.m_wstrName),
      m_semiMajorAxis(other.m_semiMajorAxis),
      m_flattening(other.m_flattening),
      m_lastModified(other.m_lastModified),
      m_status(other.m_status)
{
}

EllipsoidC::EllipsoidC(const ObjectIdC& storedId, const char16_t* name, double semiMajorAxis, double flattening,
                       double lastModified, uint8_t status)
    : PersistentObjectT(storedId),
      m_semiMajorAxis(semiMajorAxis),
      m_flattening(flattening),
      m_lastModified(lastModified),
      m_status(status)
{
    takeText(m_wstrName, name, kEllipsoidConstructorLimit, kEllipsoidSource, __LINE__);
}

EllipsoidC& EllipsoidC::operator=(const EllipsoidC& other)
{
    if (&other != this) {
        // Must come before the first member changes. The list is empty because an ellipsoid has no
        // references to other objects.
        beginAssignment({}, kEllipsoidSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_wstrName = other.m_wstrName;
        m_semiMajorAxis = other.m_semiMajorAxis;
        m_flattening = other.m_flattening;
        m_lastModified = other.m_lastModified;
        m_status = other.m_status;
    }
    return *this;
}

EllipsoidC::~EllipsoidC()
{
    // Done in this destructor, not left to the base class, because the name and numbers are
    // destroyed as soon as this body ends.
    record_before_image();
}

void EllipsoidC::setName(const char16_t* name)
{
    assignText(m_wstrName, name,
               "EllipsoidC::setName()\nString attribute 'm_wstrName' has max size 'MAX_ELLIPSOID_NAME_SIZE'\n",
               kEllipsoidSource, __LINE__);
}

void EllipsoidC::setSemiMajorAxis(double axis)
{
    assignValue(m_semiMajorAxis, axis);
}

void EllipsoidC::setFlattening(double flattening)
{
    assignValue(m_flattening, flattening);
}

void EllipsoidC::setLastModified(double time)
{
    assignValue(m_lastModified, time);
}

void EllipsoidC::modifyStatus(uint8_t set, uint8_t clear)
{
    // The word type is given explicitly because the masks have 8 bits and the stored word 32;
    // callers can reach bits 0 to 7 only.
    modifyStatusWord<uint32_t>(m_status, set, clear);
}

}  // namespace ODM
