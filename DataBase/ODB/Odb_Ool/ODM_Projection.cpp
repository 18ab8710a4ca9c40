/*
 * Builds and assigns projections so that each holds its own parameter block: blockOf turns the
 * given block into a clone, or into an undefined block for null.
 */
#include "ODB/Odb_Ool/ODM_Projection.h"

namespace ODM {

ProjectionC::ProjectionC(const char16_t* name, double modificationTime, uint8_t status,
                         const ProjectionParamC* parameters)
    : ParameterisedObjectT(name, modificationTime, status)
{
    holdBlock(blockOf(parameters));
}

ProjectionC::ProjectionC(const ObjectIdC& storedId, const char16_t* name, double modificationTime, uint8_t status,
                         const ProjectionParamC* parameters)
    : ParameterisedObjectT(storedId, name, modificationTime, status)
{
    holdBlock(blockOf(parameters));
}

ProjectionC& ProjectionC::operator=(const ProjectionC& other)
{
    if (&other != this) {
        // The argument is evaluated first, so the clone exists before assignFrom starts to change
        // the target.
        assignFrom(other, blockOf(other.heldBlock()));
    }
    return *this;
}

ProjectionC::~ProjectionC()
{
    // Must run before the base destructors, while this is still a whole projection.
    record_before_image();
}

}  // namespace ODM
