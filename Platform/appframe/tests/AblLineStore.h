#pragma once
// What the kill sweeps of points stored into an open line check of the
// line when read back: the line holds exactly the stored points, in order,
// and its geometry is that of the points it holds.
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_LinesAreasManager.h"

#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Polyline2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace ABL::TEST {

// What the line was found holding.
enum class LineHeldT { None, OnePoint, Segment, Broken };

// Checks the line `name` against the unique ids of the points stored into
// it, in store order: no line only without stored points, the line's points
// those, its geometry none below two points and one segment for two.
inline LineHeldT checkLineHolds(ODM::DbDatabaseC* database, const char16_t* name,
                                const std::vector<unsigned long>& stored)
{
    const ODM::DbFeatureRefC line = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(name, database, false);
    if (line.IsNull()) {
        EXPECT_TRUE(stored.empty()) << "a point stored before its line";
        return LineHeldT::None;
    }
    std::vector<unsigned long> held;
    for (const ODM::DbTechnicalPointRefC& point : ABL::LinesAreasManagerC::GetPoints(line)) {
        held.push_back(point->GetUniqueId());
    }
    EXPECT_EQ(held, stored) << "a point without its place in the line, or the other way round";
    const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = line->GetGeometry();
    const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(geometry.Get());
    if (held.size() < 2) {
        EXPECT_FALSE(geometry) << "a geometry without its second point";
        return LineHeldT::OnePoint;
    }
    if (polyline == nullptr) {
        ADD_FAILURE() << "the second point without the line's geometry";
        return LineHeldT::Broken;
    }
    EXPECT_EQ(polyline->GetSegmentCount(), 1u);
    return LineHeldT::Segment;
}

} // namespace ABL::TEST
