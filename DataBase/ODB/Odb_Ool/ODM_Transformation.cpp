/*
 * Manages the parameter block of a transformation through construction, copying, assignment and
 * release. Most of the special handling concerns hybrid 3D blocks, which refer to two further
 * transformations, one for location and one for height.
 */
#include "ODB/Odb_Ool/ODM_Transformation.h"

#include "Api/ODM_DbError.h"

namespace ODM {

TransformationC::TransformationC(const char16_t* name, double modificationTime, uint8_t status,
                                 const TransformationParamC* parameters)
    : ParameterisedObjectT(name, modificationTime, status)
{
    holdBlock(blockToHold(parameters));
}

// Takes the block through blockOf directly, so the reference database checks of blockToHold do not
// run for an object with a stored id.
TransformationC::TransformationC(const ObjectIdC& storedId, const char16_t* name, double modificationTime,
                                 uint8_t status, const TransformationParamC* parameters)
    : ParameterisedObjectT(storedId, name, modificationTime, status)
{
    holdBlock(blockOf(parameters));
}

TransformationC::TransformationC(const TransformationC& other) : ParameterisedObjectT(other)
{
    // A missing block or one of another kind gives null here and needs no adjustment.
    if (auto* hybrid = dynamic_cast<Hybrid3dTrfParamC*>(heldBlock())) {
        hybrid->setLocationTransformation(keptForCopy(hybrid->getLocationTransformation()));
        hybrid->setHeightTransformation(keptForCopy(hybrid->getHeightTransformation()));
    }
}

TransformationC& TransformationC::operator=(const TransformationC& other)
{
    if (&other != this) {
        // The block is checked against this object's database before assignFrom starts, so a
        // refused reference leaves the target unchanged.
        assignFrom(other, blockToHold(other.heldBlock()));
    }
    return *this;
}

TransformationC::~TransformationC()
{
    // Runs in this destructor's body, while the members and the base part still exist.
    record_before_image();
}

std::unique_ptr<TransformationParamC> TransformationC::blockToHold(const TransformationParamC* parameters) const
{
    if (const auto* hybrid = dynamic_cast<const Hybrid3dTrfParamC*>(parameters)) {
        const d_RefC<TransformationC> location = hybrid->getLocationTransformation();
        const d_RefC<TransformationC> height = hybrid->getHeightTransformation();
        checkReferenceDatabase(*this, height, "", c_source, __LINE__);
        checkReferenceDatabase(*this, location, "", c_source, __LINE__);
        // Both references must also fit each other, not only this object; otherwise 20015 is
        // raised.
        if (!location.get_object_id().is_compatible_database(height.get_object_id())) {
            DbErrorC::throwSpecializedError(20015, "", "", c_source, __LINE__);
        }
    }
    return blockOf(parameters);
}

void TransformationC::release_owned_parts()
{
    m_controlPointPairs.releaseHandle();
    ParameterisedObjectT::release_owned_parts();
}

bool TransformationC::sync_references()
{
    auto* hybrid = dynamic_cast<Hybrid3dTrfParamC*>(heldBlock());
    // Without a hybrid block there is nothing to synchronise, which counts as success.
    return hybrid == nullptr || hybrid->syncReferenceIds();
}

}  // namespace ODM
