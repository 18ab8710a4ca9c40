#pragma once
// What a stored staked point keeps of its stake-out (the "StakeOutPointResult"
// record, STO_DbStakeOutPointResultAccessor.h): the differences of the
// model at the moment of storing, each only when it was computed, "Cut" or
// "Fill" with the height difference, the height offset, whether the design
// height came from a terrain model, and the design point staked.
//
// The design point is either the model's own design position (typed in or
// handed over, already in the stake-out's grid; its id is the id the stored
// point gets) or a point of the data job, whose position is brought into
// the local grid of the active coordinate system. A data-job point that
// cannot be brought there keeps its id and heights but no coordinates:
// latitude and longitude are no northing and easting.
//
// The caller writes the record inside the transaction that stores the point.
#include "STO_DbStakeOutPointResultAccessor.h"
#include "STO_StakeoutModel.h"

#include "SDI_Position.h"
#include "utilkit/String.h"

#include <optional>

namespace STO {

class PointResultRecordC {
public:
    struct DesignPointT {
        StringC id;
        // Null when the data job's point could not be read: no design values.
        std::optional<SDI::PositionC> position;
        bool fromDataJob = false;
    };

    static void Write(DbStakeOutPointResultAccessorC& record, const StakeoutModelC& model,
                      const DesignPointT& design, bool dtmHeight);
};

} // namespace STO
