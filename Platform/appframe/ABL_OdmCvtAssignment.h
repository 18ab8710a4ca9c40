#pragma once
// Turns the coordinate-system records of a job database into the
// definitions coordinate conversion converts with: a projection record into
// a projection, a transformation record into a transformation, a
// transformation set into a whole coordinate system. Each result is a new
// object the caller frees.
//
// Decisions of this stand-in:
// - Parameter blocks are copied field by field into the block of the same
//   kind number; enumerated fields (hemisphere, angle choice, country kind,
//   model and height kinds) keep their numbers. A kind number neither side
//   knows raises CVT::ErrorC (projection or transformation failure) naming
//   it; nothing is made.
// - A transformation brings its stored control point pairs along, in the
//   order of their unique ids, each with its status, both points and the
//   destination residual; a transient transformation has none.
// - A hybrid transformation's location and height parts are read through
//   their references and converted the same way; a part the hybrid does
//   not name stays an undefined transformation.
// - A transformation set becomes a coordinate system of the same kind,
//   name, target datum and residual distribution kind; each part it names
//   (reference ellipsoid, geoid model, TESSEL model, projection, datum,
//   projected and local transformations) is read and converted, a part it
//   does not name stays absent. Model file names are taken as stored: the
//   callers complete them with the file search of their drives.
// - Reading parts through references needs the job's active transaction
//   of the calling task, which the caller holds; the job database's errors
//   (ODM::DbErrorC) reach the caller unchanged.
namespace CVT {
class ProjectionC;
class TransformationC;
class TransformationSetC;
}

namespace ODM {
class DbProjectionC;
class DbTransformationC;
class DbTransformationSetC;
}

namespace ABL {

class OdmCvtAssignmentC {
public:
    [[nodiscard]] CVT::ProjectionC* OdmProjection2CvtProjection(const ODM::DbProjectionC& projection) const;
    [[nodiscard]] CVT::TransformationC* OdmTransformation2CvtTransformation(
        const ODM::DbTransformationC& transformation) const;
    [[nodiscard]] CVT::TransformationSetC* OdmTrfSet2CvtTrsSet(const ODM::DbTransformationSetC& set) const;
};

} // namespace ABL
