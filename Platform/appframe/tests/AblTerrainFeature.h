#pragma once
// Features of a job for the terrain layer: a terrain model of given
// triangles (plan X easting, Y northing, Z height) in the job's geometry
// file, or a plain point, each under a feature id that names its layer.
// The job storage offers its geometry file to no caller: the model is
// made in it through the storage's own calls, as the storage's tests do.
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbFeature.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace ABL::TEST {

inline void addTerrainFeature(ODM::DbDatabaseC* database, const char16_t* id,
                              const std::vector<GMP::TriangleC>& triangles)
{
    TransactionManagerC transaction;
    transaction.Begin(true, false);
    const short handle = dynamic_cast<ODM::ST4StorageC&>(*database->GetImpl()->get_storage()).getProjectHandle();
    ASSERT_EQ(ST4_OK, ST4I_CheckProjectHandle(handle));
    if (ST4I_OpenFileSlot(16) != ST4_OK) {
        ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
    }
    GMP::DataFileC* file = ST4I_FeatureGeometryFile();
    ASSERT_NE(file, nullptr);
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain(new GMP::TerrainModelC(file));
    ASSERT_EQ(GMP::S_OK, terrain->SetSpatialReference(new GMP::ProjectedCoordinateSystemC()));
    for (const GMP::TriangleC& triangle : triangles) {
        ASSERT_EQ(GMP::S_OK, terrain->AddTriangle(triangle));
    }
    ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(database);
    feature->SetFeatureId(id);
    feature->SetGeometryType(GMP::GeometryBaseC::eTerrainModel);
    feature->SetGeometry(terrain.Get());
    transaction.Commit();
}

inline void addPointFeature(ODM::DbDatabaseC* database, const char16_t* id, const GMP::Point3DC& where)
{
    TransactionManagerC transaction;
    transaction.Begin(true, false);
    ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(database);
    feature->SetFeatureId(id);
    feature->SetGeometryType(GMP::GeometryBaseC::ePoint3D);
    GMP::RefCountPtrC<GMP::Point3DC> point(new GMP::Point3DC(where));
    ASSERT_EQ(GMP::S_OK, point->SetSpatialReference(new GMP::ProjectedCoordinateSystemC()));
    feature->SetGeometry(point.Get());
    transaction.Commit();
}

} // namespace ABL::TEST
