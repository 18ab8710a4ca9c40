#pragma once
// A real job for the reference line and arc tests: named points in the local
// grid (northing, easting, orthometric height), a point with a height only,
// and features stored under a name; the message log read back.
#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TransactionManager.h"

#include <map>
#include <string>
#include <vector>

namespace StoRefLine {

using CrsT = SDI::CoordinateReferenceSystemC;

inline SDI::PositionC gridAt(double north, double east, double height)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    position.SetCoords(SDI::CoordinatePointC(north, east, height));
    return position;
}

inline SDI::PositionC heightOnly(double height)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{4}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    position.SetCoords(SDI::CoordinatePointC(0.0, 0.0, height));
    return position;
}

class JobFixture : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        ABL::TEST::SurveyJobFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        ABL::TEST::SurveyJobFixture::TearDown();
    }

    ODM::DbTechnicalPointRefC addPoint(const char16_t* id, const SDI::PositionC& position)
    {
        const unsigned long uniqueId = ABL::TEST::storeMeasurement(m_database, id, position, ++m_time);
        m_points[id] = uniqueId;
        return point(id);
    }
    // The point of `id` in the job as it is open now.
    ODM::DbTechnicalPointRefC point(const char16_t* id) { return ABL::TEST::pointOf(m_database, m_points.at(id)); }
    unsigned long uniqueIdOf(const char16_t* id) const { return m_points.at(id); }

    // A feature of `type` without geometry named `name`, committed.
    void addFeature(const char16_t* name, unsigned char type)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbFeatureC source;
        source.SetFeatureId(name);
        source.SetFeatureType(type);
        (void)ODM::DbFeatureC::CreateFeature(m_database, &source);
        transaction.Commit();
    }

    // The feature named `name` (a copy), or nullptr.
    std::unique_ptr<ODM::DbFeatureC> featureNamed(const char16_t* name)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureIteratorC all;
        ODM::DbFeatureExtentC(m_database, true).Select(nullptr, nullptr, all, nullptr);
        ODM::DbFeatureRefC element;
        std::unique_ptr<ODM::DbFeatureC> found;
        while (!found && all.Next(element)) {
            if (std::u16string(element->GetFeatureId()) == name) {
                found = std::make_unique<ODM::DbFeatureC>(*element.Ptr());
            }
        }
        transaction.Commit();
        return found;
    }

    // The messages logged since `from` ("Message <n>: <text> - answer ...").
    std::vector<std::string> messagesSince(std::size_t from)
    {
        std::vector<std::string> messages;
        const std::vector<std::string> logged = m_system.LoggedTexts();
        for (std::size_t i = from; i < logged.size(); ++i) {
            if (logged[i].rfind("Message ", 0) == 0) {
                messages.push_back(logged[i]);
            }
        }
        return messages;
    }
    std::size_t logMark() { return m_system.LoggedTexts().size(); }

    std::map<std::u16string, unsigned long> m_points;
    double m_time = 0.0;
};

} // namespace StoRefLine
