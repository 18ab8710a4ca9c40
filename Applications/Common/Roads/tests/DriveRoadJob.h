#pragma once
// A road job on the card of the simulated drives, as the design tools
// leave it: one layer "L1" of two lines of 100 m running east from
// (1000, 2000) at height 100, the centreline "CL" with its own stationing
// over 0 to 100 and an edge "EDGE" 3.5 m to its right. A `complete` layer
// marks CL as its centreline and stations the edge along it, as a task
// needs; otherwise the layer has no centreline and the edge no stationing.
#include "WYM_ProjectManagement.h"
#include "WYM_StationEquation.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbTransaction.h"
#include "GMP_Line.h"
#include "GMP_Polyline3D.h"
#include "appframe/ABL_AppSystemInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace WymTest {

inline void MakeRoadJob(const char16_t* name, bool complete = false)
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
    ODM::DbFeatureRefC centrelineRef;
    std::uint32_t sequence = 0;
    for (const char16_t* line : {u"CL", u"EDGE"}) {
        ODM::DbFeatureC* child = ODM::DbFeatureC::CreateFeature(&database);
        child->SetFeatureId(line);
        const bool centreline = std::u16string_view(line) == u"CL";
        const double y = centreline ? 2000.0 : 1996.5;
        GMP::Polyline3DC polyline;
        ASSERT_EQ(0, polyline.AddSegment(GMP::LineC(GMP::Point3DC(1000, y, std::nan("")), GMP::Point3DC(1100, y, std::nan("")))));
        ASSERT_EQ(0, polyline.GetVerticalAlignment()->AddSegment(
                         GMP::LineC(GMP::Point3DC(0, 100, std::nan("")), GMP::Point3DC(100, 100, std::nan("")))));
        child->SetGeometryType(GMP::GeometryBaseC::ePolyline3D);
        child->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::Polyline3DC(polyline)));
        const ODM::DbFeatureRefC childRef(child);
        ODM::DbFeatureRelationC* relation = ODM::DbFeatureRelationC::CreateFeatureRelation(&database);
        relation->SetParentFeature(layerRef);
        relation->SetChildFeature(childRef);
        relation->SetChildSequenceNumber(++sequence);
        relation->ModifyRolesOfChildFlag(centreline && complete ? 4 : 0, 0);
        if (centreline) {
            centrelineRef = childRef;
        }
        if (centreline || complete) {
            // Stationed along the centreline: the line has chainage information.
            ODM::DbRoadStationingC* stationing = ODM::DbRoadStationingC::CreateRoadStationing(&database);
            stationing->SetCenterline(centrelineRef);
            stationing->SetPolyline(childRef);
            stationing->SetStationFrom(WYM::ToStoredStation(0.0));
            stationing->SetStationTo(WYM::ToStoredStation(100.0));
        }
    }
    transaction.Commit();
    database.Close();
}

} // namespace WymTest
