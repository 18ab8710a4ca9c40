// The survey model: the point it stands on, its point result and the count
// of automatically stored points tell their observers once per change; a
// position is news each time; a copy keeps the values, not the observers.
#include "appframe/ABL_SurveyModel.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ABL::SurveyModelC;
using ScreenTest::EventLog;

// Sets values on a SurveyModelC and counts, with an EventLog on the subject of each value, what
// its observers hear. Three behaviours are told apart: values that notify only when they differ,
// the position that notifies on every call, and values stored without notifying the watched
// subjects. The last test copies a model and checks that the values go along but the observers do
// not. The fixture's database serves to make the point and result references from plain ids.
class SurveyModelTest : public ABL::TEST::SurveyJobFixture {
protected:
    ODM::DbTechnicalPointRefC point(unsigned long uniqueId) const
    {
        return ABL::TEST::pointOf(m_database, uniqueId);
    }
    ODM::DbPointResultRefC result(unsigned long uniqueId) const
    {
        // Two calls with the same id give references the model takes as equal, which the repeated
        // settings in the tests rest on.
        return ODM::DbPointResultExtentC(m_database, false).CreateRefForUniqueId(uniqueId);
    }
};

TEST_F(SurveyModelTest, AChangeNotifiesOnceAndTheSameValueAgainNotifiesNobody)
{
    // Both functions work with a plain number, so that references, a count and restriction bits
    // can go through the same loop.
    struct CaseT {
        const char* name;
        std::function<OBS::SubjectC*(SurveyModelC&)> subject;
        std::function<void(SurveyModelC&, unsigned long)> set;
    };
    // The restriction case clears the low eight bits before it sets the new ones, so 8 replaces 7
    // and is not joined to it as 15. Setting 7 again must stay silent although its bits are
    // cleared on the way: only the final value counts.
    const CaseT cases[] = {
        {"point reference", [](SurveyModelC& m) { return m.GetPointRefSubject(); },
         [this](SurveyModelC& m, unsigned long v) { m.SetPointRef(point(v)); }},
        {"point result", [](SurveyModelC& m) { return m.GetPointResultSubject(); },
         [this](SurveyModelC& m, unsigned long v) { m.SetPointResult(result(v)); }},
        {"auto-stored count", [](SurveyModelC& m) { return m.GetAutoStoredPointsCountSubject(); },
         [](SurveyModelC& m, unsigned long v) { m.SetAutoStoredPointsCount(v); }},
        {"access restriction", [](SurveyModelC& m) { return m.GetAccessRestrictionSubject(); },
         [](SurveyModelC& m, unsigned long v) { m.ModifyAccessRestriction(0xFF, v); }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyModelC model;
        // Declared after the model, so the log is destroyed before the subject it watches.
        EventLog log(c.subject(model));
        c.set(model, 7);
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0], (EventLog::EventT{SurveyModelC::NC_ON_VALUE_CHANGED, 0}));
        // 7 and again 7 make one event together; the 8 that follows makes the second.
        c.set(model, 7);
        EXPECT_EQ(log.events.size(), 1u);
        c.set(model, 8);
        EXPECT_EQ(log.events.size(), 2u);
    }
    // Restriction bits: cleared first, then set; clearing one that is not
    // set changes nothing.
    SurveyModelC restricted;
    EventLog restrictions(restricted.GetAccessRestrictionSubject());
    // Of the four calls in this block two change the value: 0 to 16, then 16 to 0. Setting 16
    // again and clearing the unset 4 do not, hence two events.
    restricted.ModifyAccessRestriction(0, 16);
    restricted.ModifyAccessRestriction(0, 16);
    restricted.ModifyAccessRestriction(4, 0);
    EXPECT_EQ(restricted.GetAccessRestriction(), 16u);
    restricted.ModifyAccessRestriction(16, 0);
    EXPECT_EQ(restricted.GetAccessRestriction(), 0u);
    EXPECT_EQ(restrictions.events.size(), 2u);

    SurveyModelC model;
    EventLog log(model.GetPointResultSubject());
    model.SetPointResult(result(3));
    model.ClearPointResult();
    EXPECT_TRUE(model.GetPointResult().IsNull());
    // The result is already null, so clearing it again adds nothing to the two events of setting
    // and clearing.
    model.ClearPointResult();
    EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(SurveyModelTest, EveryPositionIsNewsAndTheScreensOwnValuesAreStoredQuietly)
{
    SurveyModelC model;
    EventLog positions(model.GetPositionSubject());
    EventLog ids(model.GetPointIdSubject());
    const SDI::PositionC at = ABL::TEST::measuredAt(0.8, 0.1, 300.0);
    model.SetPosition(at);
    // The very same position again still counts as news, unlike the values of the test before.
    model.SetPosition(at);
    EXPECT_EQ(positions.events.size(), 2u);
    EXPECT_EQ(model.GetPosition().GetCoords().GetOrd3(), 300.0);

    model.SetSurveyModifier(SurveyModelC::SM_AutoStore | SurveyModelC::SM_Instant);
    model.SetAnnotation2({u"gate", SurveyModelC::AC_ACTIVE});
    model.SetLastAnnotation2({u"fence", SurveyModelC::AC_ACTIVE});
    model.SetSurveyExitCode(3);
    // Both start at 1, so the checks show that the getter really writes them when no key is set.
    unsigned short appId = 1;
    unsigned short token = 1;
    model.GetSurveyExitFunctionKeyOnF4(appId, token);
    EXPECT_EQ(appId, 0);
    EXPECT_EQ(token, FKDef::NO_KEY) << "no exit key until one is set";
    // Both flags must be kept together: each stands for one of the two bits in 0xC0.
    EXPECT_EQ(model.GetSurveyModifier(), 0xC0u);
    EXPECT_EQ(model.GetAnnotation2().text, StringC(u"gate"));
    EXPECT_EQ(model.GetLastAnnotation2().text, StringC(u"fence"));
    // Setting the second annotation must not spill into the first, which still equals a default
    // one.
    EXPECT_EQ(model.GetAnnotation1(), SurveyModelC::AnnotationT{});
    EXPECT_EQ(model.GetSurveyExitCode(), 3);
    // The third argument is the exit code and replaces the 3 set earlier.
    model.SetSurveyExitFunctionKeyOnF4(10035, 26, 1002);
    model.GetSurveyExitFunctionKeyOnF4(appId, token);
    EXPECT_EQ(appId, 10035);
    EXPECT_EQ(token, 26);
    EXPECT_EQ(model.GetSurveyExitCode(), 1002);
    // Still the two events from SetPosition: none of the setters in between touched the position
    // or the point id subject.
    EXPECT_EQ(positions.events.size(), 2u);
    EXPECT_TRUE(ids.events.empty());
}

// A sensor model copies the framework part with its own subjects.
class SensorModelC : public SurveyModelC {
public:
    SensorModelC() = default;
    // Defaulted, so SurveyModelC's own copying decides what goes along.
    SensorModelC(const SensorModelC&) = default;
};

TEST_F(SurveyModelTest, ACopyKeepsTheValuesAndHasSubjectsOfItsOwn)
{
    SensorModelC model;
    model.SetPointId(u"P3", true);
    model.SetPointRef(point(5));
    model.SetSurveyModifier(SurveyModelC::SM_EndSurvey);
    model.SetAnnotation4({u"line", SurveyModelC::AC_SEISMIC});
    // Attached before the copy is made, so an observer taken along would show up in the copy's
    // count.
    EventLog log(model.GetPointRefSubject());
    SensorModelC copy(model);
    EXPECT_EQ(copy.GetPointId(), StringC(u"P3"));
    EXPECT_EQ(copy.GetSurveyModifier(), 0x2u);
    EXPECT_EQ(copy.GetAnnotation4().text, StringC(u"line"));
    EXPECT_EQ(copy.GetPointRefSubject()->GetNumObservers(), 0u);
    copy.SetPointRef(point(5));
    // This is a real change, from 5 to 6, but only of the copy; the log on the original must stay
    // empty.
    copy.SetPointRef(point(6));
    EXPECT_TRUE(log.events.empty());
}

} // namespace
