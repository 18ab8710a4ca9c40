#pragma once
// The reference line and arc screens on the headless screen, over a job on
// the CF card (a temporary drive) that is the data job, holding the points
// A, B (30 m north of A) and D (15 m north and 15 m east of A), in this
// order: in the local grid, or, for the map, in WGS84 near 47.4 N 8.5 E (the
// map shows points it can place in WGS84).
#include "STO_RefLineNewEditModel.h"
#include "STO_RefLineNewEditScreen.h"

#include "StoRefLineJob.h"

#include "GblConfigScreenFixture.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/tests/AblJobFixture.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_PresentationLoop.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace StoRefLine {

class ScreenFixture : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        GUI::ConfigC::SetFormatAngleHoriz(0); // gon
        using Jobs = ABL::TEST::JobFixture;
        const auto device = ABL::AppSystemInfoC::DEVICE_CF_CARD;
        m_info = Jobs::createJob("refline", device);
        ASSERT_TRUE(Jobs::system().ActivateDataJob(m_info, device));
        m_database = Jobs::system().GetDataJobDatabase(false);
        ASSERT_NE(m_database, nullptr);
        addPoint(u"A", placeAt(5000.0, 2000.0, 100.0));
        addPoint(u"B", placeAt(5030.0, 2000.0, 103.0));
        addPoint(u"D", placeAt(5015.0, 2015.0, 101.0));
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }

    // In the local grid, or in WGS84 with (5000, 2000, 100) at 47.4 N 8.5 E
    // 500 m, a metre north or east taken on a sphere of 6371 km.
    SDI::PositionC placeAt(double north, double east, double height) const
    {
        if (!m_wgs84) {
            return gridAt(north, east, height);
        }
        constexpr double degree = std::numbers::pi / 180.0;
        constexpr double metre = 1.0 / 6371000.0;
        return ABL::TEST::measuredAt(47.4 * degree + (north - 5000.0) * metre,
                                     8.5 * degree + (east - 2000.0) * metre / std::cos(47.4 * degree),
                                     400.0 + height);
    }

    void addPoint(const char16_t* id, const SDI::PositionC& position)
    {
        m_points[id] = ABL::TEST::storeMeasurement(m_database, id, position, double(m_points.size() + 1));
    }
    unsigned long uniqueIdOf(const char16_t* id) const { return m_points.at(id); }

    // The new/edit screen of `kind` opened alone: new, or for `stored`.
    STO::ManageReferenceNewEditControllerC* openNewEdit(STO::ManageKindT kind, const ODM::DbFeatureRefC& stored = {})
    {
        auto* model = new STO::ManageReferenceNewEditModelC();
        model->SetDatabase(m_database);
        model->SetManageKind(kind);
        model->SetNewMode(stored.IsNull());
        model->SetFeatureRef(stored);
        auto* screen = new STO::ManageReferenceNewEditControllerC(model);
        OpenScreen(screen);
        return screen;
    }

    // The feature named `name` (a copy) read from the job, or nullptr.
    std::unique_ptr<ODM::DbFeatureC> featureNamed(const char16_t* name)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbFeatureRefC found = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(StringC(name), m_database, false);
        std::unique_ptr<ODM::DbFeatureC> feature;
        if (!found.IsNull()) {
            feature = std::make_unique<ODM::DbFeatureC>(*found.Ptr());
        }
        transaction.Commit();
        return feature;
    }

    bool shows(const std::string& message)
    {
        for (const std::string& text : m_system.LoggedTexts()) {
            if (text.rfind(message, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    bool m_wgs84 = false;
    ODM::DbDatabaseInfoC m_info;
    ODM::DbDatabaseC* m_database = nullptr;
    std::map<std::u16string, unsigned long> m_points;
};

} // namespace StoRefLine
