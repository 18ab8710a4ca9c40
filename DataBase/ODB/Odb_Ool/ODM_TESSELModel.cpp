/*
 * Holds the texts, kind and change time of a persistent record. Both value constructors send their
 * three texts through takeTexts, so a loaded record meets the same limits as a new one. Setters
 * change one attribute each through shared assign helpers, while whole-object assignment calls
 * beginAssignment once and then copies member by member.
 */
#include "ODB/Odb_Ool/ODM_TESSELModel.h"

namespace ODM {

namespace {

constexpr const char* kTESSELModelSource = "DataBase/ODB/Odb_Ool/ODM_TESSELModel";

}  // namespace

TESSELModelC::TESSELModelC(const char16_t* name, const char* fileName, const char* originalFileName,
                           TESSELModelKindT modelKind, double lastModified)
    : m_modelKind(modelKind), m_lastModified(lastModified)
{
    // The texts are taken in the body, when the members already exist empty. A refused text, such
    // as a name of 33 characters against the limit of 32, ends construction, so the destructor and
    // its before-image step do not run.
    takeTexts(name, fileName, originalFileName);
}

TESSELModelC::TESSELModelC(const TESSELModelC& other)
    : PersistentObjectT(other),
      m_wstrName(other.m_wstrName),
      m_strFileName(other.m_strFileName),
      m_strOriginalFileName(other.m_strOriginalFileName),
      m_modelKind(other.m_modelKind),
      m_lastModified(other.m_lastModified)
{
}

TESSELModelC::TESSELModelC(const ObjectIdC& storedId, const char16_t* name, const char* fileName,
                           const char* originalFileName, TESSELModelKindT modelKind, double lastModified)
    : PersistentObjectT(storedId), m_modelKind(modelKind), m_lastModified(lastModified)
{
    takeTexts(name, fileName, originalFileName);
}

TESSELModelC& TESSELModelC::operator=(const TESSELModelC& other)
{
    // Assigning a model to itself must not mark it modified.
    if (&other != this) {
        // Comes before the first member changes. The reference list is empty because a model
        // refers to no other object.
        beginAssignment({}, kTESSELModelSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_wstrName = other.m_wstrName;
        m_strFileName = other.m_strFileName;
        m_strOriginalFileName = other.m_strOriginalFileName;
        m_modelKind = other.m_modelKind;
        m_lastModified = other.m_lastModified;
    }
    return *this;
}

TESSELModelC::~TESSELModelC()
{
    // Called here and not left to the base destructor, because this class's texts and numbers are
    // gone by the time that one runs.
    record_before_image();
}

void TESSELModelC::takeTexts(const char16_t* name, const char* fileName, const char* originalFileName)
{
    // Each text brings its own message, so that an error names the attribute at fault.
    takeText(m_wstrName, name,
             "TESSELModelC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_TESSELMODEL_NAME_SIZE'\n",
             kTESSELModelSource, __LINE__);
    m_strFileName = checkedFileName(
        fileName, "TESSELModelC::Constructor()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n",
        kTESSELModelSource, __LINE__);
    m_strOriginalFileName = checkedFileName(
        originalFileName,
        "TESSELModelC::Constructor()\nString attribute 'm_strOriginalFileName' has max size 'MAX_FILE_NAME_SIZE'\n",
        kTESSELModelSource, __LINE__);
}

void TESSELModelC::setName(const char16_t* name)
{
    assignText(m_wstrName, name,
               "TESSELModelC::setName()\nString attribute 'm_wstrName' has max size 'MAX_TESSELMODEL_NAME_SIZE'\n",
               kTESSELModelSource, __LINE__);
}

void TESSELModelC::setFileName(const char* fileName)
{
    assignFileName(m_strFileName, fileName,
                   "TESSELModelC::setFileName()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n",
                   kTESSELModelSource, __LINE__);
}

void TESSELModelC::setOriginalFileName(const char* fileName)
{
    assignFileName(
        m_strOriginalFileName, fileName,
        "TESSELModelC::setOriginalFileName()\nString attribute 'm_strOriginalFileName' has max size 'MAX_FILE_NAME_SIZE'\n",
        kTESSELModelSource, __LINE__);
}

void TESSELModelC::setModelKind(TESSELModelKindT kind)
{
    // The enum has a fixed 32-bit type and no enumerators, so it can hold any int32_t value, and
    // no range is checked here.
    assignValue(m_modelKind, kind);
}

void TESSELModelC::setLastModified(double time)
{
    assignValue(m_lastModified, time);
}

}  // namespace ODM
