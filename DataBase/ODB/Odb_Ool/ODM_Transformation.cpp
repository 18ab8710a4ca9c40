#include "ODB/Odb_Ool/ODM_Transformation.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Ool/ODM_Transformation";

std::unique_ptr<TransformationParamC> transformationBlockOf(const TransformationParamC* parameters)
{
    return std::unique_ptr<TransformationParamC>(parameters != nullptr ? parameters->clone()
                                                                       : new UndefinedTrfParamC());
}

}  // namespace

TransformationC::TransformationC() : m_parameters(new UndefinedTrfParamC()) {}

TransformationC::TransformationC(const char16_t* name, double modificationTime, uint8_t status,
                                 const TransformationParamC* parameters)
    : m_modificationTime(modificationTime), m_status(status)
{
    takeText(m_name, name, "", kSource, __LINE__);
    m_parameters = blockToHold(parameters);
}

TransformationC::TransformationC(const ObjectIdC& storedId, const char16_t* name, double modificationTime,
                                 uint8_t status, const TransformationParamC* parameters)
    : PersistentObjectT(storedId), m_modificationTime(modificationTime), m_status(status)
{
    takeText(m_name, name, "", kSource, __LINE__);
    m_parameters = transformationBlockOf(parameters);
}

TransformationC::TransformationC(const TransformationC& other)
    : PersistentObjectT(other),
      m_name(other.m_name),
      m_modificationTime(other.m_modificationTime),
      m_status(other.m_status),
      m_parameters(transformationBlockOf(other.m_parameters.get()))
{
    if (auto* hybrid = dynamic_cast<Hybrid3dTrfParamC*>(m_parameters.get())) {
        hybrid->setLocationTransformation(keptForCopy(hybrid->getLocationTransformation()));
        hybrid->setHeightTransformation(keptForCopy(hybrid->getHeightTransformation()));
    }
}

TransformationC& TransformationC::operator=(const TransformationC& other)
{
    if (&other != this) {
        std::unique_ptr<TransformationParamC> parameters = blockToHold(other.m_parameters.get());
        beginAssignment({}, kSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_name = other.m_name;
        m_modificationTime = other.m_modificationTime;
        m_status = other.m_status;
        m_parameters = std::move(parameters);
    }
    return *this;
}

TransformationC::~TransformationC()
{
    record_before_image();
}

void TransformationC::setName(const char16_t* name)
{
    assignText(m_name, name, "", kSource, __LINE__);
}

void TransformationC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

void TransformationC::modifyStatus(uint8_t set, uint8_t clear)
{
    modifyStatusWord(m_status, set, clear);
}

void TransformationC::setTransformationParameters(const TransformationParamC* parameters)
{
    std::unique_ptr<TransformationParamC> replacement = blockToHold(parameters);
    mark_modified();
    m_parameters = std::move(replacement);
}

std::unique_ptr<TransformationParamC> TransformationC::blockToHold(const TransformationParamC* parameters) const
{
    if (const auto* hybrid = dynamic_cast<const Hybrid3dTrfParamC*>(parameters)) {
        const d_RefC<TransformationC> location = hybrid->getLocationTransformation();
        const d_RefC<TransformationC> height = hybrid->getHeightTransformation();
        checkReferenceDatabase(*this, height, "", kSource, __LINE__);
        checkReferenceDatabase(*this, location, "", kSource, __LINE__);
        if (!location.get_object_id().is_compatible_database(height.get_object_id())) {
            DbErrorC::throwSpecializedError(20015, "", "", kSource, __LINE__);
        }
    }
    return transformationBlockOf(parameters);
}

void TransformationC::release_owned_parts()
{
    m_controlPointPairs.releaseHandle();
    m_parameters.reset();
}

void TransformationC::sync_references()
{
    if (auto* hybrid = dynamic_cast<Hybrid3dTrfParamC*>(m_parameters.get())) {
        hybrid->syncReferenceIds();
    }
}

}  // namespace ODM
