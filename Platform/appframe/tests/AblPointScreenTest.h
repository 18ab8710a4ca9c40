#pragma once
// The point screens' tests: a headless screen over a real job on the
// CompactFlash card of a fresh root, with the job's points stored and read
// back by id, and the job reopened as a restart would.
#include "AblJobFixture.h"
#include "AblPointStore.h"
#include "AblTestSystem.h"

#include "uikit/GUI_AppMgnt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ABL::TEST {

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
        EXPECT_TRUE(AddDialog(1, m_page, true));
        EXPECT_TRUE(SetActiveDialog(1, true));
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

    // Stores the points in the order given, each in a commit of its own; a
    // second point of an id shares the id's abstract point. Their unique
    // ids, in order.
    std::vector<unsigned long> store(const std::vector<std::pair<std::u16string, SDI::PositionC>>& points)
    {
        std::vector<unsigned long> ids;
        for (const auto& [id, position] : points) {
            ids.push_back(storeMeasurement(m_database, id.c_str(), position, 0.0));
        }
        return ids;
    }

    // P1, a WGS84 point B7, N without coordinates, A2 and a second P1, in
    // this order.
    std::vector<unsigned long> storeListPoints()
    {
        return store({{u"P1", localPosition(100.0, 200.0, 10.0)},
                      {u"B7", wgs84Position(0.8, 0.2, 400.0)},
                      {u"N", SDI::PositionC()},
                      {u"A2", localPosition(110.0, 210.0, 11.0)},
                      {u"P1", localPosition(101.0, 201.0, 12.0)}});
    }

    // A screen's refusal: the message it logged with its answer (none when
    // null) since `loggedBefore` lines, and the text on the message line
    // (not looked at when null).
    void expectRefused(std::size_t loggedBefore, const char* logged, const char* message)
    {
        EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the screen stays open";
        const std::vector<std::string> texts = system.LoggedTexts();
        if (logged != nullptr) {
            ASSERT_EQ(texts.size(), loggedBefore + 1);
            EXPECT_EQ(texts.back(), logged);
        } else {
            EXPECT_EQ(texts.size(), loggedBefore);
        }
        if (message != nullptr) {
            EXPECT_EQ(ScreenTest::Utf8(Screen().message), message);
        }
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
