#pragma once
// The point screens' tests: a headless screen over a real job on the
// CompactFlash card of a fresh root, with the job's points stored and read
// back by id, and the job reopened as a restart would.
#include "AblJobFixture.h"
#include "AblTestSystem.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "SDI_Position.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ABL::TEST {

using CrsT = SDI::CoordinateReferenceSystemC;

// A local grid position (northing, easting, height) or a WGS84 one
// (latitude, longitude, height).
inline SDI::PositionC localPosition(double north, double east, double height)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(north, east, height));
    return position;
}

inline SDI::PositionC wgs84Position(double latitude, double longitude, double height)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(latitude, longitude, height));
    return position;
}

// Shows one dialog as the only screen.
class PageScreenC : public GUI::ControllerC {
public:
    explicit PageScreenC(GUI::BaseDialogC* page) : m_page(page) {}
    void OnInitController() override
    {
        AddDialog(1, m_page, true);
        SetActiveDialog(1, true);
    }

private:
    GUI::BaseDialogC* m_page;
};

class PointScreenTest : public AblScreenTest {
protected:
    using eDevicesT = AppSystemInfoC::eDevicesT;
    static constexpr eDevicesT DEVICE = AppSystemInfoC::DEVICE_CF_CARD;

    void SetUp() override
    {
        AblScreenTest::SetUp();
        m_info = JobFixture::createJob("POINTS", DEVICE);
        m_database = JobFixture::system().AcquireJob(m_info, DEVICE);
        ASSERT_NE(m_database, nullptr) << JobFixture::system().GetLastJobError();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        JobFixture::system().ReleaseJob(m_database);
        JobFixture::system().ClearJobs();
        AblScreenTest::TearDown();
    }

    // Closes the job and opens it again: what a restart finds.
    void reopen()
    {
        JobFixture::system().ReleaseJob(m_database);
        ASSERT_FALSE(JobFixture::isOpen("POINTS", DEVICE));
        m_database = JobFixture::system().AcquireJob(m_info, DEVICE);
        ASSERT_NE(m_database, nullptr) << JobFixture::system().GetLastJobError();
    }

    // Stores the points in one commit, in the order given; a second point
    // of an id shares the id's abstract point. Their unique ids, in order.
    std::vector<unsigned long> store(const std::vector<std::pair<std::u16string, SDI::PositionC>>& points)
    {
        TransactionManagerC transaction;
        transaction.Begin(true, false);
        std::map<std::u16string, ODM::DbAbstractPointRefC> abstractPoints;
        std::vector<ODM::DbTechnicalPointC*> stored;
        for (const auto& [id, position] : points) {
            if (!abstractPoints.contains(id)) {
                abstractPoints[id] = DBCommonFunctionsC::GetAbstractPoint(StringC(id), m_database);
            }
            ODM::DbAbstractPointRefC& abstractPoint = abstractPoints[id];
            if (abstractPoint.IsNull()) {
                ODM::DbAbstractPointC* created = ODM::DbAbstractPointC::CreateAbstractPoint(m_database);
                created->SetPointId(id.c_str());
                abstractPoint = ODM::DbAbstractPointRefC(created);
            }
            ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
            point->SetAbstractPoint(abstractPoint);
            point->SetPosition(position);
            stored.push_back(point);
        }
        transaction.Checkpoint();
        std::vector<unsigned long> ids;
        for (const ODM::DbTechnicalPointC* point : stored) {
            ids.push_back(point->GetUniqueId());
        }
        transaction.Commit();
        return ids;
    }

    // The job's points (not deleted) as (id, position), in the job's order.
    std::vector<std::pair<std::u16string, SDI::PositionC>> points()
    {
        TransactionManagerC transaction;
        transaction.Begin(false, true);
        std::vector<std::pair<std::u16string, SDI::PositionC>> found;
        ODM::DbTechnicalPointExtentC extent(m_database, true);
        ODM::DbTechnicalPointIteratorC all;
        ODM::DbTechnicalPointFilterListC filters(false);
        extent.Select(&filters, nullptr, all, nullptr);
        for (ODM::DbTechnicalPointRefC point; all.Next(point);) {
            const ODM::DbAbstractPointC* abstractPoint = point->GetAbstractPoint().Ptr();
            found.emplace_back(abstractPoint != nullptr ? abstractPoint->GetPointId() : u"", point->GetPosition());
        }
        transaction.Commit();
        return found;
    }

    ODM::DbDatabaseInfoC m_info;
    ODM::DbDatabaseC* m_database = nullptr;
};

} // namespace ABL::TEST
