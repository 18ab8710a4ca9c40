// The settings record of a reference line task's application record in a
// real job: the task, the reference's kind, name and offsets, its points
// with the height of their kind, length, azimuth and grade of a line, the
// radius of an arc; keys of the other kind of reference stay unwritten. A
// task of neither kind writes nothing.
#include "REF_DbApplSettingsAccessor.h"
#include "REF_GPS_ConfigModel.h"
#include "REF_RefLineModel.h"
#include "REF_StakeSurveySettings.h"

#include "STO_CrsKinds.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbVariant.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <variant>

namespace RefStakeSurveySettingsTests {

using Model = REF::RefLineModelC;
using ValueT = std::variant<double, std::string>;

// Builds a grid point whose spatial reference carries the given height kind, a raw number cast to
// the enum. Arguments run east, north, height. The checks are EXPECT because ASSERT cannot be used
// in a function that returns a value; a failed step is recorded and the point is still returned.
GMP::Point3DC heightOfKind(double east, double north, double height, int kind)
{
    GMP::Point3DC point(east, north, height);
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> grid(new GMP::ProjectedCoordinateSystemC);
    EXPECT_EQ(grid->SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(kind)), GMP::S_OK);
    EXPECT_EQ(point.SetSpatialReference(grid), GMP::S_OK);
    return point;
}

// Each test fills m_model, calls store() and compares written() with the exact set of keys
// expected.
class StakeSurveySettingsTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        // The base comes first: storing the application below needs its m_database.
        SurveyJobFixture::SetUp();
        m_settings = new REF::GPS::ConfigModelC;
        // The test keeps a counted reference of its own to the settings and to the model; TearDown
        // gives both back, the model first because it was built on the settings.
        m_settings->AddRef();
        m_model = new Model(m_settings);
        m_model->AddRef();
        // Only the id is kept; store() and written() each look the application up again by it,
        // inside their own transaction.
        m_application = ABL::TEST::storeApplication(m_database, u"ApplRefLine", 10012);
    }
    void TearDown() override
    {
        (void)m_model->Release();
        (void)m_settings->Release();
        // The base goes last, after the objects made on top of it are released.
        SurveyJobFixture::TearDown();
    }

    // Every key the record holds, as a number or a text.
    std::map<std::string, ValueT> written()
    {
        std::map<std::string, ValueT> keys;
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        const ODM::DbApplicationRefC application = ABL::TEST::applicationOf(m_database, m_application);
        REF::DbApplSettingsAccessorC record;
        // An application without a settings record gives an empty map, which the test for neither
        // kind relies on. This early way out has to commit as well.
        if (application->PeekGenericSettings() == nullptr) {
            reading.Commit();
            return keys;
        }
        record.AttachApplSettings(application.Ptr());
// Expanded once per key of the list. The key's text is the attribute name with a leading
// underscore, and Kind is ignored because readValue goes by the stored type. A key the record
// lacks gets no map entry, so unwritten differs from written as 0.
#define REF_READ_KEY(Attribute, Kind)                                                                              \
    {                                                                                                              \
        ODM::DbVariantC value;                                                                                     \
        if (record.GetVariant("_" #Attribute, value)) {                                                            \
            keys["_" #Attribute] = readValue(value);                                                               \
        }                                                                                                          \
    }
        // The key list comes from the accessor's header, so a key added there is read here without
        // a change; a key outside the list would go unnoticed.
        REF_APPL_SETTINGS_KEYS(REF_READ_KEY)
#undef REF_READ_KEY
        reading.Commit();
        return keys;
    }
    // Doubles stay numbers; every other type ends up as text, so an expected value must be given
    // in the matching form.
    static ValueT readValue(const ODM::DbVariantC& value)
    {
        if (value.GetValueType() == ODM::VariantC::VT_Double) {
            return value.GetDoubleVal();
        }
        if (value.GetValueType() == ODM::VariantC::VT_WString) {
            const std::u16string wide(value.GetWStringVal(nullptr));
            // Each UTF-16 unit is cut to one char, which keeps ASCII texts such as "ARC 7" intact.
            return std::string(wide.begin(), wide.end());
        }
        // Zeroed, since the text is read up to the first zero byte.
        char text[32] = {};
        unsigned count = sizeof text;
        value.CopyASCIIStringVal(text, count);
        return std::string(text);
    }
    // Compares both ways: every expected key must be there with its value, and no other key may
    // be.
    static void expectKeys(const std::map<std::string, ValueT>& got, const std::map<std::string, ValueT>& expected)
    {
        // Found keys are struck from this copy; what remains at the end is surplus.
        std::map<std::string, ValueT> rest = got;
        for (const auto& [key, value] : expected) {
            SCOPED_TRACE(key);
            // Stops before at() below would throw on an absent key.
            ASSERT_TRUE(got.count(key)) << "missing";
            if (const double* number = std::get_if<double>(&value)) {
                ASSERT_TRUE(std::holds_alternative<double>(got.at(key)));
                // The tolerance allows for rounding in derived values such as length and azimuth.
                EXPECT_NEAR(std::get<double>(got.at(key)), *number, 1e-9);
            } else {
                // Compares the whole variant, so a number stored where a text is expected fails
                // too.
                EXPECT_EQ(got.at(key), value);
            }
            rest.erase(key);
        }
        EXPECT_TRUE(rest.empty()) << "more keys than expected, e.g. " << (rest.empty() ? "" : rest.begin()->first);
    }
    // Looks the application up in a transaction that is closed before the settings are stored, and
    // passes on the result of the store.
    bool store()
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        const ODM::DbApplicationRefC application = ABL::TEST::applicationOf(m_database, m_application);
        reading.Commit();
        return REF::StoreRefLineSettings(m_model, application);
    }

    REF::GPS::ConfigModelC* m_settings = nullptr;
    Model* m_model = nullptr;
    unsigned long m_application = 0;
};

// A new line from two picked points, with offsets; orthometric start,
// ellipsoidal end. Azimuth: the bearing atan2(60, 80); grade: from the
// zenith, atan2(100, 10).
TEST_F(StakeSurveySettingsTest, ALineTaskWritesTheLineKeys)
{
    m_model->SetTask(Model::TASK_STAKE_LINE);
    m_model->SetLineOffset(1.5);
    m_model->SetShiftAlong(-2.0);
    m_model->SetRotation(0.25);
    m_model->SetHeightShift(0.3);
    // Of the entry's two texts the first, "A1", is expected in the record, not "A1*".
    m_model->SetStartEntry({StringC(u"A1"), StringC(u"A1*"), {}});
    m_model->SetEndEntry({StringC(u"B1"), StringC(u"B1*"), {}});
    // East differs by 60, north by 80 and height by 10. The expected length is the plan length,
    // hypot(60, 80) = 100, not the slope length of about 100.5. Both ends have height kind 2, so
    // both heights are expected under the OrtHt keys.
    m_model->SetDefinedLine(
        GMP::LineC(heightOfKind(1000.0, 2000.0, 100.0, 2), heightOfKind(1060.0, 2080.0, 110.0, 2)));
    ASSERT_TRUE(store());
    // No stored name is set here, so _RefLineID must be absent.
    expectKeys(written(), {{"_Method", "Stakeout Points"},
                           {"_RefLineType", "Line"},
                           {"_RefOffset", 1.5},
                           {"_RefShift", -2.0},
                           {"_RefRotate", 0.25},
                           {"_RefHtOffset", 0.3},
                           {"_LineStartPtID", "A1"},
                           {"_LineEndPtID", "B1"},
                           {"_LineStartEast", 1000.0},
                           {"_LineStartNorth", 2000.0},
                           {"_LineStartOrtHt", 100.0},
                           {"_LineEndEast", 1060.0},
                           {"_LineEndNorth", 2080.0},
                           {"_LineEndOrtHt", 110.0},
                           {"_LineLength", 100.0},
                           {"_LineAzimuth", std::atan2(60.0, 80.0)},
                           {"_LineGrade", std::atan2(100.0, 10.0)}});
}

// A stored arc in a grid task: its name, the stored point texts, the arc's
// points and radius; no line keys.
TEST_F(StakeSurveySettingsTest, AnArcGridTaskWritesTheArcKeys)
{
    m_model->SetTask(Model::TASK_GRID_ARC);
    m_model->SetDefinitionMode(Model::MODE_STORED);
    m_model->SetStoredArcName(u"ARC 7");
    m_model->SetStoredStartText(u"S");
    m_model->SetStoredSecondText(u"M");
    m_model->SetStoredEndText(u"E");
    m_model->SetHeightShift(-0.5);
    // The middle point lies at 45 degrees on the circle about (500, 500) with radius 50: 500 +
    // 35.355 = 535.355 for east and north alike. Start and end lie 50 north and 50 east of that
    // centre, hence _ArcRadius 50.
    const double diagonal = 500.0 + 50.0 * std::numbers::sqrt2 / 2;
    GMP::CircularArcC arc;
    ASSERT_EQ(arc.Create(heightOfKind(500.0, 550.0, 10.0, 2), heightOfKind(diagonal, diagonal, 15.0, 2),
                         heightOfKind(550.0, 500.0, 20.0, 2)),
              GMP::S_OK);
    m_model->SetDefinedArc(arc);
    ASSERT_TRUE(store());
    // _RefOffset is expected as 0 although never set, while _RefShift and _RefRotate must be
    // absent. The second point leaves only its id, without coordinates or height.
    expectKeys(written(), {{"_Method", "Grid Stakeout"},
                           {"_RefLineType", "Arc"},
                           {"_RefLineID", "ARC 7"},
                           {"_RefOffset", 0.0},
                           {"_RefHtOffset", -0.5},
                           {"_ArcPt1ID", "S"},
                           {"_ArcPt2ID", "M"},
                           {"_ArcPt3ID", "E"},
                           {"_ArcPt1East", 500.0},
                           {"_ArcPt1North", 550.0},
                           {"_ArcPt1OrtHt", 10.0},
                           {"_ArcPt3East", 550.0},
                           {"_ArcPt3North", 500.0},
                           {"_ArcPt3OrtHt", 20.0},
                           {"_ArcRadius", 50.0}});
}

TEST_F(StakeSurveySettingsTest, ATaskOfNeitherKindWritesNothing)
{
    // The fixture's application is shared by both rounds, so a key written for task 0 would still
    // show up after task 7.
    for (const int32_t task : {0, 7}) {
        m_model->SetTask(task);
        EXPECT_FALSE(store());
        EXPECT_TRUE(written().empty());
    }
    // A null model with an empty application reference is refused with false as well.
    EXPECT_FALSE(REF::StoreRefLineSettings(nullptr, ODM::DbApplicationRefC()));
}

} // namespace RefStakeSurveySettingsTests
