/*
 * Holds the plain attributes of a stored geoid model and passes changes to the helpers inherited
 * from PersistentObjectT. Both value constructors set the plain members first and then check the
 * two texts in takeTexts, while the setters go through an assign helper each. Assignment announces
 * itself with beginAssignment before it touches a member, and the destructor calls
 * record_before_image while the members still exist.
 */
#include "ODB/Odb_Ool/ODM_GeoidModel.h"

namespace ODM {

namespace {

constexpr const char* kGeoidModelSource = "DataBase/ODB/Odb_Ool/ODM_GeoidModel";

}  // namespace

GeoidModelC::GeoidModelC(const char16_t* name, const char* fileName, CoordSystemKindT systemKind,
                         GeodeticDatumKindT datumKind, double lastModified)
    : m_systemKind(systemKind), m_datumKind(datumKind), m_lastModified(lastModified)
{
    // When a text is too long this raises inside the constructor, so the destructor, and with it
    // record_before_image, does not run for the failed object.
    takeTexts(name, fileName);
}

GeoidModelC::GeoidModelC(const GeoidModelC& other)
    : PersistentObjectT(other),
      m_wstrName(other.m_wstrName),
      m_strFileName(other.m_strFileName),
      m_systemKind(other.m_systemKind),
      m_datumKind(other.m_datumKind),
      m_lastModified(other.m_lastModified)
{
}

GeoidModelC::GeoidModelC(const ObjectIdC& storedId, const char16_t* name, const char* fileName,
                         CoordSystemKindT systemKind, GeodeticDatumKindT datumKind, double lastModified)
    : PersistentObjectT(storedId), m_systemKind(systemKind), m_datumKind(datumKind), m_lastModified(lastModified)
{
    takeTexts(name, fileName);
}

GeoidModelC& GeoidModelC::operator=(const GeoidModelC& other)
{
    if (&other != this) {
        // Comes before the first write, so if it raises, the target is unchanged. The list is
        // empty because a geoid model holds no references to other records.
        beginAssignment({}, kGeoidModelSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_wstrName = other.m_wstrName;
        m_strFileName = other.m_strFileName;
        m_systemKind = other.m_systemKind;
        m_datumKind = other.m_datumKind;
        m_lastModified = other.m_lastModified;
    }
    return *this;
}

GeoidModelC::~GeoidModelC()
{
    // Called here and not left to a base destructor, since by then the attributes of this class
    // would already be destroyed.
    record_before_image();
}

void GeoidModelC::takeTexts(const char16_t* name, const char* fileName)
{
    // A name of 32 characters fits, one of 33 raises 20027. The file name is then not looked at.
    takeText(m_wstrName, name,
             "GeoidModelC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_GEOIDMODEL_NAME_SIZE'\n",
             kGeoidModelSource, __LINE__);
    m_strFileName = checkedFileName(
        fileName, "GeoidModelC::Constructor()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n",
        kGeoidModelSource, __LINE__);
}

void GeoidModelC::setName(const char16_t* name)
{
    assignText(m_wstrName, name,
               "GeoidModelC::setName()\nString attribute 'm_wstrName' has max size 'MAX_GEOIDMODEL_NAME_SIZE'\n",
               kGeoidModelSource, __LINE__);
}

void GeoidModelC::setFileName(const char* fileName)
{
    assignFileName(m_strFileName, fileName,
                   "GeoidModelC::setFileName()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n",
                   kGeoidModelSource, __LINE__);
}

void GeoidModelC::setSystemKind(CoordSystemKindT kind)
{
    assignValue(m_systemKind, kind);
}

void GeoidModelC::setDatumKind(GeodeticDatumKindT kind)
{
    assignValue(m_datumKind, kind);
}

void GeoidModelC::setLastModified(double time)
{
    assignValue(m_lastModified, time);
}

}  // namespace ODM
