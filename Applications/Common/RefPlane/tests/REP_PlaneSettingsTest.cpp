// The plane's summary written when measuring starts: "REPApplSettings" on
// the run's application record and one "REPPlaneDefPnts" per definition
// point ("Def Point 1", ...), read back from the job: the figures only from
// four points, the use and limit flags (a point at exactly the limit is not
// out of it), and nothing written for a task of no name.
#include "RefPlaneJob.h"

#include "REP_ConfigController.h"
#include "REP_RefPlaneModel.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbVariant.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace RepTest;

// `keys` has every key whatever its type; `numbers` and `texts` have only the doubles and wide
// strings. A value of another type, such as an unsigned count, therefore shows up in `keys` alone.
struct RecordT {
    std::set<std::string> keys;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
};

// A null block gives an empty record, so callers can pass a peeked pointer on unchecked and test
// for "nothing written" with `keys.empty()`.
RecordT readRecord(const ODM::DbGenericResultC* block)
{
    RecordT record;
    if (block == nullptr) {
        return record;
    }
    // The accessor works on a non-const block, so it walks a local copy. The copy is declared
    // first and so outlives it.
    ODM::DbGenericResultC copy(*block);
    ODM::DbGenericResultAccessorC accessor(&copy);
    char key[64] = {};
    ODM::DbVariantC value;
    for (bool more = accessor.GetFirstVariant(key, value); more; more = accessor.GetNextVariant(key, value)) {
        record.keys.insert(key);
        if (value.GetValueType() == ODM::VariantC::VT_Double) {
            record.numbers[key] = value.GetDoubleVal();
        } else if (value.GetValueType() == ODM::VariantC::VT_WString) {
            unsigned length = 0;
            const char16_t* text = value.GetWStringVal(&length);
            record.texts[key] = ScreenTest::Utf8(std::u16string(text, length));
        }
    }
    return record;
}

class RefPlaneSettingsTest : public RefPlaneJobTest {
protected:
    // The settings and the definition points' records of `application`.
    void Read(unsigned long application, RecordT& settings, std::map<std::string, RecordT>& points)
    {
        // The transaction spans all uses of the database references. What the caller gets is
        // copied into plain strings and numbers, which stay valid after the commit.
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbApplicationRefC record = ABL::TEST::applicationOf(m_job, application);
        settings = readRecord(record->PeekGenericSettings());
        for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_job)) {
            // The job collects the results of several runs under the same role names, so only
            // those of `application` count. Without this, "Def Point 1" of one run would overwrite
            // that of another in the map, and the three-point run would also show points 4 and 5.
            // The null check must come first, as a result may have no application.
            if (!result->GetApplication().IsNull() && result->GetApplication()->GetUniqueId() == application) {
                points[result->GetRoleName()] = readRecord(result->PeekGenericPointResData());
            }
        }
        transaction.Commit();
    }
    // The limit reaches the measuring model only through the stored settings record; no test hands
    // it over directly.
    void SetLimit(double limit)
    {
        REP::ConfigControllerC config;
        config.GetConfigModel()->SetDistanceLimit(limit);
        ASSERT_TRUE(config.StoreConfigData());
    }
    // A plane of the first `count` definition points, the second switched
    // off when `disableSecond`, given to a measuring model.
    ODM::DbFeatureRefC Plane(const char16_t* name, std::size_t count, bool disableSecond)
    {
        auto model = std::make_unique<REP::PlaneNewEditModelC>(m_job);
        model->SetMultipoint(std::make_unique<GMP::MultipointC>());
        // The order matters: the cursor is built on the model's multipoint, which must be set
        // before, and the points are added once the model has its cursor.
        m_cursor = std::make_unique<ABL::GeometryPointIteratorC>(model->GetMultipoint(), m_job);
        model->SetCursor(m_cursor.get());
        for (std::size_t i = 0; i < count; ++i) {
            model->AddPoint(m_points[i]);
        }
        if (disableSecond) {
            // The index counts from 0 and the range is 1 to 1, so just the second point is
            // switched off, the one later stored as "Def Point 2".
            EXPECT_EQ(model->GetMultipoint()->EnablePoint(false, 1, 1), GMP::S_OK);
        }
        model->SetName(StringC(name));
        model->SetSidePoint(m_side);
        EXPECT_TRUE(model->StorePlane());
        // The cursor is a fixture member, but the multipoint it walks goes with the local model;
        // it is released before the model is.
        m_cursor.reset();
        return model->GetPlaneRef();
    }
};

TEST_F(RefPlaneSettingsTest, TheSummaryHasTheFiguresFromFourPointsAndAFlagPerPoint)
{
    StoreDefinitionPoints();
    SetLimit(0.03);
    REP::GPS::RefPlaneModelC model;
    ASSERT_NE(model.GetJob().Open(ABL::JobHelperC::USAGE_MEAS_JOB), nullptr);

    struct RowT {
        const char16_t* name;
        std::size_t count;
        bool disableSecond;
        bool figures;
    };
    // "Five" has one point switched off, so four remain in use and the figures are still due.
    // Three points fix a plane exactly and leave no scatter to report. The same model is loaded
    // for each row, so "Three" also shows that no figures linger from the planes before it.
    for (const RowT& row : {RowT{u"Five", 5, true, true}, RowT{u"Four", 4, false, true},
                            RowT{u"Three", 3, false, false}}) {
        SCOPED_TRACE(ScreenTest::Utf8(std::u16string(row.name)));
        ASSERT_TRUE(model.LoadPlane(Plane(row.name, row.count, row.disableSecond)));
        const unsigned long application = ABL::TEST::storeApplication(m_job, u"ApplRefPlane", 10036);
        ASSERT_TRUE(model.StorePlaneSettings(ABL::TEST::applicationOf(m_job, application)));
        RecordT settings;
        std::map<std::string, RecordT> points;
        Read(application, settings, points);
        EXPECT_EQ(settings.keys.count("_DeltaDMax"), row.figures ? 1u : 0u);
        EXPECT_EQ(settings.keys.count("_StdDev"), row.figures ? 1u : 0u);
        EXPECT_EQ(settings.keys.count("_StationX"), 0u) << "station keys are never written";
        EXPECT_EQ(settings.keys.count("_OriginPntID"), 1u) << "the origin converts";
        EXPECT_EQ(settings.texts["_PlaneID"], ScreenTest::Utf8(std::u16string(row.name)));
        EXPECT_DOUBLE_EQ(settings.numbers["_DeltaDLimit"], 0.03);
        // A point switched off still gets its record: "Five" has five, with "No" as the use flag
        // of the second.
        ASSERT_EQ(points.size(), row.count);
        for (std::size_t i = 0; i < row.count; ++i) {
            const std::string role = "Def Point " + std::to_string(i + 1);
            ASSERT_EQ(points.count(role), 1u) << role;
            const RecordT& point = points[role];
            EXPECT_EQ(point.texts.at("_UseFlag"), i == 1 && row.disableSecond ? "No" : "Yes") << role;
            const double d = point.numbers.at("_DeltaDFromPlane");
            // The expected flag is worked out from the distance in the same record, with a strict
            // comparison, so it holds whatever scatter the points have.
            EXPECT_EQ(point.texts.at("_OutOfLimit"), std::fabs(d) > 0.03 ? "Yes" : "No") << role;
            EXPECT_NEAR(point.numbers.at("_YCoordinate"), d, 1e-6) << "local Y is the signed distance";
        }
    }
}

TEST_F(RefPlaneSettingsTest, APointAtTheLimitIsNotOutOfIt)
{
    StoreDefinitionPoints();
    REP::GPS::RefPlaneModelC model;
    ASSERT_NE(model.GetJob().Open(ABL::JobHelperC::USAGE_MEAS_JOB), nullptr);
    ASSERT_TRUE(model.LoadPlane(Plane(u"Wall", 5, false)));
    // Stores the summary under a new application record with the given limit, and returns the
    // first point's limit flag and, in `d`, its signed distance.
    const auto flagOfFirst = [&](double limit, double& d) {
        SetLimit(limit);
        const unsigned long application = ABL::TEST::storeApplication(m_job, u"ApplRefPlane", 10036);
        EXPECT_TRUE(model.StorePlaneSettings(ABL::TEST::applicationOf(m_job, application)));
        RecordT settings;
        std::map<std::string, RecordT> points;
        Read(application, settings, points);
        d = points["Def Point 1"].numbers["_DeltaDFromPlane"];
        return points["Def Point 1"].texts["_OutOfLimit"];
    };
    // The first call only serves to learn the distance. With a distance of -0.02, say, the next
    // limit is exactly 0.02 and gives "No"; the one after is the next double below 0.02 and gives
    // "Yes". This needs a first point that lies off the plane, since there is no smaller limit to
    // step to from 0.
    double d = 0;
    (void)flagOfFirst(1.0, d);
    double again = 0;
    EXPECT_EQ(flagOfFirst(std::fabs(d), again), "No") << "at the limit";
    EXPECT_EQ(flagOfFirst(std::nextafter(std::fabs(d), 0.0), again), "Yes") << "a hair beyond it";

    // A task of no name writes nothing and commits nothing.
    model.SetTask(2);
    // A new application record, so that the summaries stored above cannot be mistaken for output
    // of this call.
    const unsigned long application = ABL::TEST::storeApplication(m_job, u"ApplRefPlane", 10036);
    EXPECT_FALSE(model.StorePlaneSettings(ABL::TEST::applicationOf(m_job, application)));
    RecordT settings;
    std::map<std::string, RecordT> points;
    Read(application, settings, points);
    EXPECT_TRUE(settings.keys.empty());
    EXPECT_TRUE(points.empty());
    // The task is kept between runs in the archive, so it is put back to 0 before the model goes.
    model.SetTask(0);
}

} // namespace
