#include "ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureMapper.h"

#include <limits>

namespace ODM {

FeatureC& ST4FeatureSearchT::asObject(d_ObjectC* object)
{
    if (object == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", ST4FeatureFilteringT::c_source, __LINE__);
    }
    auto* feature = dynamic_cast<FeatureC*>(object);
    if (feature == nullptr) {
        DbErrorC::throwSpecializedError(20005, "", "", ST4FeatureFilteringT::c_source, __LINE__);
    }
    return *feature;
}

void ST4FeatureSearchT::objectToRecord(FeatureC& feature, ST4_FEATURE& record, BlobsT& blobs)
{
    ST4FeatureMapperC::objectToRecord(feature, record, blobs.blob);
}

void ST4FeatureFilteringT::aimProbe(FeatureC& probe, const FeatureApplicationFilterC& filter, bool last)
{
    probe.setCreatorApplication(filter.getApplication());
    // From the lowest creation time: features created before the epoch of
    // the time scale are the application's too.
    probe.setCreationTime(last ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest());
}

}  // namespace ODM
