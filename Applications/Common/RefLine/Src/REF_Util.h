#pragma once
// What the reference line steps read of the job by reference: a feature's
// id, a point's id and whether the point is usable, and a copy of a
// feature, and the height of the terrain model under a position. Each runs in a job-database transaction of its own (joining the
// task's when one is active). A job-database error is logged (two lines,
// level 100) and the operation answers what it has: GetFeatureIdText shows
// the error as well (message 9997) and answers the empty text.
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbRefAny.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "GMP_RefCountPtr.h"
#include "SDI_Position.h"
#include "utilkit/String.h"

#include <memory>

namespace GMP {
class TerrainModelC;
}

namespace ODM {
class DbFeatureC;
}

namespace REF {

// The feature's id; empty for a null reference.
[[nodiscard]] StringC GetFeatureIdText(const ODM::DbFeatureRefC& feature);
// `id` becomes the point id of the point's abstract point (emptied first);
// true when the point is in the job and usable (bit 0 of its status clear).
[[nodiscard]] bool GetPointIdOfTechPoint(StringC& id, const ODM::DbTechnicalPointRefC& point);
// A copy of the feature the reference holds; null for a null reference or on
// an error.
[[nodiscard]] std::unique_ptr<ODM::DbFeatureC> GetFeatureOfRef(const ODM::DbRefAnyC& reference);
// The terrain model's height under the position's plan coordinates becomes
// its third ordinate (height kind 2, orthometric); without a model, outside
// it or on a job-database error (message 10010002) the third ordinate is 0
// and the position has no height. True when the model gave a height.
[[nodiscard]] bool DropPositionOnDtm(const GMP::RefCountPtrC<GMP::TerrainModelC>& terrain, SDI::PositionC& position);

} // namespace REF
