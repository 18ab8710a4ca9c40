// The point-id model: each setter that changes what the point-id line shows
// tells the line once, a set to the held value tells nobody, and Restore
// takes the values back to the last DeleteBackups.
#include "appframe/ABL_PointIdModel.h"

#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ABL::PointIdModelC;
using ScreenTest::EventLog;

// Drives the point-id model through its setters and watches its point-id subject with an event
// log. A table pairs each notifying setter with a check of the stored value, and one test runs
// every row through the same set, check and set-again sequence. The remaining tests cover what the
// table cannot: silent changes, going back to a backup, and copying.
struct SetterCaseT {
    const char* name;
    std::function<void(PointIdModelC&)> set;
    std::function<bool(const PointIdModelC&)> holds;
};

// Each value must differ from what a new model holds, or the first set would change nothing and
// the expected single event would not come.
const SetterCaseT c_setters[] = {
    {"point id", [](PointIdModelC& m) { m.SetPointId(u"P0012", true); },
     [](const PointIdModelC& m) { return m.GetPointId() == StringC(u"P0012"); }},
    {"running prompt", [](PointIdModelC& m) { m.SetRunningPtIdPrompt(5023); },
     [](const PointIdModelC& m) { return m.GetRunningPtIdPrompt() == 5023; }},
    {"mode", [](PointIdModelC& m) { m.SetPointIdMode(PointIdModelC::MODE_INDIVIDUAL); },
     [](const PointIdModelC& m) { return m.GetPointIdMode() == PointIdModelC::MODE_INDIVIDUAL; }},
    {"time and date", [](PointIdModelC& m) { m.SetPointIdTimeAndDateView(true); },
     [](const PointIdModelC& m) { return m.IsPointIdTimeAndDateView(); }},
    {"read only", [](PointIdModelC& m) { m.SetPointIdAccessMode(true); },
     [](const PointIdModelC& m) { return m.IsPointIdReadOnly(); }},
};

TEST(PointIdModelTest, AChangeNotifiesOnceAndTheSameValueAgainNotifiesNobody)
{
    for (const SetterCaseT& c : c_setters) {
        SCOPED_TRACE(c.name);
        // A new model for each row keeps one setter's value from affecting the next row.
        PointIdModelC model;
        EventLog log(model.GetPointIdSubject());
        c.set(model);
        EXPECT_TRUE(c.holds(model));
        // Asserted, not expected, because the next line reads events[0].
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0], (EventLog::EventT{PointIdModelC::NC_ON_VALUE_CHANGED, 0}));
        c.set(model);
        EXPECT_EQ(log.events.size(), 1u);
    }
}

TEST(PointIdModelTest, ASilentIdAndTheCursorAreStoredWithoutNotification)
{
    PointIdModelC model;
    EventLog log(model.GetPointIdSubject());
    model.SetPointId(u"A7", false);
    model.SetPtIdCursorPos(2);
    EXPECT_EQ(model.GetPointId(), StringC(u"A7"));
    EXPECT_EQ(model.GetPtIdCursorPos(), 2);
    EXPECT_TRUE(log.events.empty());
}

TEST(PointIdModelTest, RestoreReturnsToTheLastBackupAndNotifiesOnlyAChange)
{
    PointIdModelC model;
    EventLog log(model.GetPointIdSubject());
    model.SetPointId(u"P1", true);
    model.SetPointIdMode(PointIdModelC::MODE_INDIVIDUAL);
    // Makes P1 and the individual mode the state to go back to; the cursor and access mode are
    // still at their initial values here.
    model.DeleteBackups();
    model.SetPointId(u"P2", true);
    model.SetPtIdCursorPos(3);
    model.SetPointIdAccessMode(true);
    log.events.clear();

    model.Restore();
    EXPECT_EQ(model.GetPointId(), StringC(u"P1"));
    EXPECT_EQ(model.GetPointIdMode(), PointIdModelC::MODE_INDIVIDUAL);
    EXPECT_EQ(model.GetPtIdCursorPos(), 0);
    EXPECT_FALSE(model.IsPointIdReadOnly());
    // The id and the access mode both went back, yet the log holds one event: Restore notifies
    // once for the whole change, not once per field.
    EXPECT_EQ(log.events.size(), 1u);

    // Nothing differs from the backup now, so the count stays at 1.
    model.Restore();
    EXPECT_EQ(log.events.size(), 1u);
}

// A derived model copies the values; its subjects are its own.
class CopiedModelC : public PointIdModelC {
public:
    // Needed because declaring the copy constructor suppresses the implicit default one.
    CopiedModelC() = default;
    CopiedModelC(const CopiedModelC&) = default;
};

TEST(PointIdModelTest, ACopyHasTheValuesAndSubjectsOfItsOwn)
{
    CopiedModelC model;
    model.SetPointId(u"K9", true);
    model.SetPtIdCursorPos(1);
    EventLog log(model.GetPointIdSubject());
    CopiedModelC copy(model);
    EXPECT_EQ(copy.GetPointId(), StringC(u"K9"));
    EXPECT_EQ(copy.GetPtIdCursorPos(), 1);
    // The log observes the source's subject, and the copy must not inherit that observer.
    EXPECT_EQ(copy.GetPointIdSubject()->GetNumObservers(), 0u);
    copy.SetPointId(u"K10", true);
    EXPECT_TRUE(log.events.empty());
    // DeleteBackups was never called, so the copy goes back to the empty id, not to the K9 it was
    // copied with.
    copy.Restore();
    EXPECT_EQ(copy.GetPointId(), StringC());
}

} // namespace
