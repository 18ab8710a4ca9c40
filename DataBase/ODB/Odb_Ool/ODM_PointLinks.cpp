/*
 * Moves an object's link from the abstract point `previous` to its replacement, choosing the link
 * by the interface the object implements; a null object fails both casts and nothing happens.
 */
#include "ODB/Odb_Ool/ODM_PointLinks.h"

namespace ODM {

void repointAbstractPointLink(d_ObjectC* object, const ObjectIdC& previous, const d_Ref_AnyC& replacement)
{
    if (auto* point = dynamic_cast<TechnicalPointLinksI*>(object)) {
        if (point->getAbstractPoint().get_object_id() == previous) {
            point->setAbstractPoint(replacement);
        }
    } else if (auto* code = dynamic_cast<CodeInstanceOwnerI*>(object)) {
        // An owner of another type is left alone, even when its id equals `previous`.
        if (code->getOwnerType() == CodeInstanceOwnerI::c_abstractPointOwner
            && code->getOwner().get_object_id() == previous) {
            code->setOwner(replacement, CodeInstanceOwnerI::c_abstractPointOwner);
        }
    }
}

}  // namespace ODM
