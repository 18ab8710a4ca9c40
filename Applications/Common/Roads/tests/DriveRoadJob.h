#pragma once
// Road jobs on the card of the simulated drives, as the design tools leave
// them: WriteRoadJob writes a layer "L1" of the lines given, stationed
// along the first line or the one marked centreline, with its station
// equations. MakeRoadJob's layer has two lines of 100 m running east from
// (1000, 2000) at height 100, the centreline "CL" with its own stationing
// over 0 to 100 and an edge "EDGE" 3.5 m to its right. A `complete` layer
// marks CL as its centreline and stations the edge along it, as a task
// needs; otherwise the layer has no centreline and the edge no stationing.
// MakeCurvedRoadJob writes the curved road (CurvedRoad.h): the centreline
// "CL" (station equations 100/150 and 200/180, so that chainages 180 to
// 200 lie in two scopes), "S1" 3.5 m left, "S2" 3.5 m right and excluded
// from the surface, and, when asked, the 2D line "NV" 10 m right.
// MakeRoadJob writes the `equations` given for CL.
#include "CurvedRoad.h"

#include "WYM_ProjectManagement.h"
#include "WYM_StationEquation.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbRoadStationEquation.h"
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbTransaction.h"
#include "GMP_Line.h"
#include "GMP_Polyline3D.h"
#include "appframe/ABL_AppSystemInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace WymTest {

// A line of a road job's layer: its name, its geometry, whether it is the
// layer's centreline, its stationing records along the centreline (none:
// the line has no chainage information) and whether it is excluded from
// the layer's surface.
struct RoadJobLineT {
    const char16_t* name;
    GMP::Polyline3DC polyline;
    bool centreline = false;
    struct StationingT {
        std::uint32_t segment;
        std::uint16_t scope;
        double from, to;
    };
    std::vector<StationingT> stationing;
    bool excluded = false;
};
// A station equation of the centreline.
struct RoadJobEquationT {
    std::uint16_t scope;
    double back, ahead;
};

// A road job `name` on the card with one layer "L1" of `lines`, in their
// order, and the centreline's station equations.
inline void WriteRoadJob(const char16_t* name, const std::vector<RoadJobLineT>& lines,
                         const std::vector<RoadJobEquationT>& equations = {})
{
    constexpr auto CARD = ABL::AppSystemInfoC::DEVICE_CF_CARD;
    ODM::DbDatabaseInfoC info;
    info.SetJobName(name);
    ASSERT_TRUE(WYM::CreateJobDatabase(info, CARD, 1, "test", [name](ODM::DbDatabaseC& database) {
        database.GetJobObject()->SetName(name);
        database.GetJobObject()->SetSubKind(ODM::DbJobC::SubKindT(1));
        return true;
    }));
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(ABL::AppSystemInfoC::Instance()->GetDatabasePath(CARD, 0).c_str());
    ODM::DbDatabaseC database(info.GetDatabaseName());
    database.UseConnection(&connection);
    database.Open(info, ODM::AS_Read_Write);
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbFeatureC* layer = ODM::DbFeatureC::CreateFeature(&database);
    layer->SetFeatureId(u"L1");
    layer->SetFeatureType(2);
    const ODM::DbFeatureRefC layerRef(layer);
    // The lines first, so that every stationing refers to the centreline
    // wherever it stands in the layer's order.
    std::vector<ODM::DbFeatureRefC> lineRefs;
    ODM::DbFeatureRefC centrelineRef;
    std::uint32_t sequence = 0;
    for (const RoadJobLineT& line : lines) {
        ODM::DbFeatureC* child = ODM::DbFeatureC::CreateFeature(&database);
        child->SetFeatureId(line.name);
        child->SetGeometryType(GMP::GeometryBaseC::ePolyline3D);
        child->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::Polyline3DC(line.polyline)));
        const ODM::DbFeatureRefC childRef(child);
        ODM::DbFeatureRelationC* relation = ODM::DbFeatureRelationC::CreateFeatureRelation(&database);
        relation->SetParentFeature(layerRef);
        relation->SetChildFeature(childRef);
        relation->SetChildSequenceNumber(++sequence);
        relation->ModifyRolesOfChildFlag((line.centreline ? 4u : 0u) | (line.excluded ? 8u : 0u), 0);
        if (line.centreline || centrelineRef.IsNull()) {
            centrelineRef = childRef;
        }
        lineRefs.push_back(childRef);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const RoadJobLineT::StationingT& s : lines[i].stationing) {
            ODM::DbRoadStationingC* stationing = ODM::DbRoadStationingC::CreateRoadStationing(&database);
            stationing->SetCenterline(centrelineRef);
            stationing->SetPolyline(lineRefs[i]);
            stationing->SetSegmentNum(s.segment);
            stationing->SetStationScopeId(s.scope);
            stationing->SetStationFrom(WYM::ToStoredStation(s.from));
            stationing->SetStationTo(WYM::ToStoredStation(s.to));
        }
    }
    for (const RoadJobEquationT& e : equations) {
        ODM::DbRoadStationEquationC* record = ODM::DbRoadStationEquationC::CreateRoadStationEquation(&database);
        record->SetCenterline(centrelineRef);
        record->SetStationScopeId(e.scope);
        record->SetStationBack(WYM::ToStoredStation(e.back));
        record->SetStationAhead(WYM::ToStoredStation(e.ahead));
    }
    transaction.Commit();
    database.Close();
}

inline void MakeRoadJob(const char16_t* name, bool complete = false, const std::vector<RoadJobEquationT>& equations = {})
{
    std::vector<RoadJobLineT> lines;
    for (const char16_t* line : {u"CL", u"EDGE"}) {
        const bool centreline = std::u16string_view(line) == u"CL";
        const double y = centreline ? 2000.0 : 1996.5;
        GMP::Polyline3DC polyline;
        ASSERT_EQ(0, polyline.AddSegment(GMP::LineC(GMP::Point3DC(1000, y, std::nan("")), GMP::Point3DC(1100, y, std::nan("")))));
        ASSERT_EQ(0, polyline.GetVerticalAlignment()->AddSegment(
                         GMP::LineC(GMP::Point3DC(0, 100, std::nan("")), GMP::Point3DC(100, 100, std::nan("")))));
        RoadJobLineT entry{line, polyline, centreline && complete, {}};
        if (centreline || complete) {
            // Stationed along the centreline: the line has chainage information.
            entry.stationing.push_back({0, 0, 0.0, 100.0});
        }
        lines.push_back(std::move(entry));
    }
    WriteRoadJob(name, lines, equations);
}

// The curved road's job on the card; the peer's description of the design
// and of the lines written goes to `peer` (the peer's string k is the
// curved road's stringline k: 1 is S1, 2 is S2, 4 is NV).
inline void MakeCurvedRoadJob(const char16_t* name, bool with2DLine, std::ostream& peer)
{
    using namespace CurvedRoad;
    const GMP::Polyline3DC centreline = centrelineGeometry();
    writeDesign(peer);
    // Distances 0..100 are chainages 0..100, 100..150 are 150..200 (scope
    // 1), 150..270 are 180..300 (scope 2).
    std::vector<RoadJobLineT> lines{
        {u"CL", centreline, true, {{0, 0, 0, 60}, {1, 0, 60, 100}, {2, 1, 150, 200}, {3, 2, 180, 220}, {4, 2, 220, 300}}},
        {u"S1", stringGeometry(centreline, 1, peer), false, {{0, 0, 2, 298}}},
        {u"S2", stringGeometry(centreline, 2, peer), false, {{0, 0, 2, 298}}, true}};
    if (with2DLine) {
        lines.push_back({u"NV", stringGeometry(centreline, 4, peer), false, {{0, 0, 2, 298}}});
    }
    WriteRoadJob(name, lines, {{1, 100, 150}, {2, 200, 180}});
}

} // namespace WymTest
