#include "ODB/Odb_Ool/ODM_Projection.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Ool/ODM_Projection";

std::unique_ptr<ProjectionParamC> projectionBlockOf(const ProjectionParamC* parameters)
{
    return std::unique_ptr<ProjectionParamC>(parameters != nullptr ? parameters->clone() : new UndefinedPrjParamC());
}

}  // namespace

ProjectionC::ProjectionC() : m_parameters(new UndefinedPrjParamC()) {}

ProjectionC::ProjectionC(const char16_t* name, double modificationTime, uint8_t status,
                         const ProjectionParamC* parameters)
    : m_modificationTime(modificationTime), m_status(status)
{
    takeText(m_name, name, "", kSource, __LINE__);
    m_parameters = projectionBlockOf(parameters);
}

ProjectionC::ProjectionC(const ObjectIdC& storedId, const char16_t* name, double modificationTime, uint8_t status,
                         const ProjectionParamC* parameters)
    : PersistentObjectT(storedId), m_modificationTime(modificationTime), m_status(status)
{
    takeText(m_name, name, "", kSource, __LINE__);
    m_parameters = projectionBlockOf(parameters);
}

ProjectionC::ProjectionC(const ProjectionC& other)
    : PersistentObjectT(other),
      m_name(other.m_name),
      m_modificationTime(other.m_modificationTime),
      m_status(other.m_status),
      m_parameters(projectionBlockOf(other.m_parameters.get()))
{
}

ProjectionC& ProjectionC::operator=(const ProjectionC& other)
{
    if (&other != this) {
        std::unique_ptr<ProjectionParamC> parameters = projectionBlockOf(other.m_parameters.get());
        beginAssignment({}, kSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_name = other.m_name;
        m_modificationTime = other.m_modificationTime;
        m_status = other.m_status;
        m_parameters = std::move(parameters);
    }
    return *this;
}

ProjectionC::~ProjectionC()
{
    record_before_image();
}

void ProjectionC::setName(const char16_t* name)
{
    assignText(m_name, name, "", kSource, __LINE__);
}

void ProjectionC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

void ProjectionC::modifyStatus(uint8_t set, uint8_t clear)
{
    modifyStatusWord(m_status, set, clear);
}

void ProjectionC::setProjectionParameters(const ProjectionParamC* parameters)
{
    std::unique_ptr<ProjectionParamC> replacement = projectionBlockOf(parameters);
    mark_modified();
    m_parameters = std::move(replacement);
}

void ProjectionC::release_owned_parts()
{
    m_parameters.reset();
}

}  // namespace ODM
