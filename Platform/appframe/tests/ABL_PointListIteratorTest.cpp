// Point lists over a real job: which of its points a filter setting shows,
// and in which order.
#include "appframe/ABL_PointListIterator.h"

#include "AblJobFixture.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "SDI_Position.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ABL::DMPointFilterSettingC;
using ABL::PointListIteratorC;
using CrsT = SDI::CoordinateReferenceSystemC;

// Stores five technical points in a job and checks which of them a filter setting lets through,
// and in what order. This is done in two ways: by walking a PointListIteratorC, and by copying the
// filters of CreateFilterList into a selection over the job's extent. Point ids are single
// letters, so a walk is compared as one string: "WLNL" stands for four points in that order.
// storePoints has to commit before a reading transaction looks for the points, and from then on
// only the unique ids in m_ids may be used, no longer the pointers.
SDI::PositionC positionOf(CrsT::CoordSystemKindT system, CrsT::GeodeticDatumKindT datum)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(system, datum, CrsT::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(0.8, 0.2, 400.0));
    return position;
}

// Each test works on a job "LIST" that SetUp creates and acquires. It starts without points, so a
// test that needs some calls storePoints itself.
class PointListIteratorTest : public ABL::TEST::JobFixture {
protected:
    void SetUp() override
    {
        m_info = createJob("LIST", ABL::AppSystemInfoC::DEVICE_CF_CARD);
        m_database = system().AcquireJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD);
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_database
        // without checking it again.
        ASSERT_NE(m_database, nullptr) << system().GetLastJobError();
    }

    void TearDown() override
    {
        // The job goes back first, while the base fixture that provides system() is still up.
        system().ReleaseJob(m_database);
        JobFixture::TearDown();
    }

    // The job's points in the order they are stored: a WGS84 point, a local
    // one, one without coordinates, a deleted local one and a second point
    // of the local one's id.
    void storePoints()
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        store(u"W", positionOf(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}), false);
        store(u"L", positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}), false);
        store(u"N", SDI::PositionC(), false);
        store(u"D", positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}), true);
        transaction.Checkpoint();
        // The abstract point of "L" is already in the map, so this makes a second technical point
        // under it. The main-points case later shows only one of the two.
        store(u"L", positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}), false);
        transaction.Checkpoint();
        // The pointers are read before the commit ends their use. m_ids then holds W, L, N, D and
        // the second L at indexes 0 to 4.
        for (const ODM::DbTechnicalPointC* point : m_stored) {
            m_ids.push_back(point->GetUniqueId());
        }
        transaction.Commit();
        // The handles go with the transaction.
        m_stored.clear();
        m_abstract.clear();
    }

    void store(const char16_t* id, const SDI::PositionC& position, bool deleted)
    {
        // operator[] enters a null pointer for an id it has not seen, and that null is the sign to
        // create the abstract point. A repeated id finds the earlier one and shares it.
        ODM::DbAbstractPointC* abstractPoint = m_abstract[id];
        if (abstractPoint == nullptr) {
            abstractPoint = m_abstract[id] = ODM::DbAbstractPointC::CreateAbstractPoint(m_database);
            abstractPoint->SetPointId(id);
        }
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
        point->SetAbstractPoint(ODM::DbAbstractPointRefC(abstractPoint));
        point->SetPosition(position);
        if (deleted) {
            // D has the same position as L, so this status, not its coordinates, is what keeps it
            // out of the lists.
            point->ModifyStatus(1, 0);
        }
        m_stored.push_back(point);
    }

    // The ids of the points the list shows, walked to its end.
    std::u16string shown(const DMPointFilterSettingC* setting)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        PointListIteratorC list(m_database, setting, false);
        std::u16string ids;
        // A new list already stands on its first point, so the current point is tested before any
        // Advance, and an empty list gives an empty string. After that only the result of Advance
        // can end the loop: at the end the list stays on its last point and the reference does not
        // become null.
        for (bool more = !list.GetCurrentPointRef().IsNull(); more; more = list.Advance()) {
            ids += list.GetCurrentPointRef()->GetAbstractPoint()->GetPointId();
        }
        return ids;
    }

    ODM::DbDatabaseInfoC m_info;
    ODM::DbDatabaseC* m_database = nullptr;
    // One entry per point id, used only while storePoints runs; it is what lets two technical
    // points share an abstract point.
    std::map<std::u16string, ODM::DbAbstractPointC*> m_abstract;
    std::vector<ODM::DbTechnicalPointC*> m_stored;
    // The unique ids of the stored points, in order.
    std::vector<unsigned long> m_ids;
};

// Each row changes a fresh setting and names the ids expected from a full walk. Where no sort by
// point id is asked for, the ids come in the order of storing.
TEST_F(PointListIteratorTest, TheSettingChoosesThePointsAndTheirOrder)
{
    storePoints();
    // N is put before W on purpose: the expected "WN" shows that the list chooses points but does
    // not order them. The setter receives a bare pointer without a length, so the closing 0 marks
    // the end.
    const std::vector<unsigned long> listed = {m_ids[2], m_ids[0], 0};
    const struct {
        const char* what;
        // A std::function takes the lambdas that capture `listed` as well as those that capture
        // nothing.
        std::function<void(DMPointFilterSettingC&)> set;
        std::u16string ids;
    } cases[] = {
        {"defaults: all but the deleted, in the job's order", [](DMPointFilterSettingC&) {}, u"WLNL"},
        {"without points that have no coordinates", [](DMPointFilterSettingC& s) { s.SetNoNonePoints(true); },
         u"WLL"},
        {"WGS84 points", [](DMPointFilterSettingC& s) { s.SetCoordinateType(0); }, u"W"},
        {"local points with coordinates",
         [](DMPointFilterSettingC& s) {
             s.SetCoordinateType(1);
             // The coordinate type alone is not enough to leave N out: in the filters of
             // CreateFilterList, type 1 lets a point without coordinates through.
             s.SetNoNonePoints(true);
         },
         u"LL"},
        {"main points only", [](DMPointFilterSettingC& s) { s.SetMainFilter(true); }, u"WLN"},
        {"by point id", [](DMPointFilterSettingC& s) { s.SetSortOrder(DMPointFilterSettingC::SORT_BY_POINT_ID); },
         u"LLNW"},
        {"the default order with point filter 7",
         [](DMPointFilterSettingC& s) {
             s.SetSortOrder(DMPointFilterSettingC::SORT_DEFAULT);
             // The expected ids equal those of the untouched setting: neither the explicit default
             // order nor this filter value drops or moves a point.
             s.SetPointFilter(7);
         },
         u"WLNL"},
        {"only the listed points",
         [&](DMPointFilterSettingC& s) {
             s.SetReferencesToShow(listed.data());
             // The mode is what puts the list into force. The next case sets the same list without
             // it and still gets all four points.
             s.SetFunctionalityMode(DMPointFilterSettingC::c_onlyListedReferences);
         },
         u"WN"},
        {"a list without its mode changes nothing",
         [&](DMPointFilterSettingC& s) { s.SetReferencesToShow(listed.data()); }, u"WLNL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DMPointFilterSettingC setting;
        c.set(setting);
        EXPECT_EQ(shown(&setting), c.ids);
    }
    // No setting at all gives the same list as an untouched one.
    EXPECT_EQ(shown(nullptr), u"WLNL");
}

// The list stays on its last point, and an empty job gives a null point.
TEST_F(PointListIteratorTest, TheCursorStopsAtTheEnds)
{
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    // Nothing has been stored yet. Count, current point and Advance must all cope with a list that
    // has no first point.
    PointListIteratorC empty(m_database, nullptr, false);
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_TRUE(empty.GetCurrentPointRef().IsNull());
    EXPECT_FALSE(empty.Advance());
    // Ends the reading transaction before storePoints begins a writing one.
    transaction.Commit();

    storePoints();
    ABL::TransactionManagerC reading;
    reading.Begin(false, true);
    DMPointFilterSettingC setting;
    // Type 0 leaves W alone, so the list's first point is also its last.
    setting.SetCoordinateType(0);
    PointListIteratorC one(m_database, &setting, false);
    ASSERT_EQ(one.GetCount(), 1u);
    const unsigned long first = one.GetCurrentPointRef()->GetUniqueId();
    EXPECT_FALSE(one.Advance());
    EXPECT_EQ(one.GetCurrentPointRef()->GetUniqueId(), first);

    PointListIteratorC all(m_database, nullptr, false);
    ASSERT_TRUE(all.Advance());
    ASSERT_TRUE(all.Advance());
    // Two steps lead from W over L to N. Reset must lead back to W, which is also the only point
    // of the list `one`, so `first` serves for both.
    all.Reset();
    EXPECT_EQ(all.GetCurrentPointRef()->GetUniqueId(), first);
}

// A caller that builds a selection of its own walks the list CreateFilterList
// gives and copies its filters: the copies select what the setting shows of
// the job (the points without coordinates aside, which only the list's own
// walk leaves out), and the sort orders by point id.
TEST_F(PointListIteratorTest, TheFilterListCanBeWalkedAndCopied)
{
    storePoints();
    // Main only takes away the second L, as "LLN" becoming "LN" shows. The sort puts W last
    // although it was stored first.
    const struct {
        long coordinateType;
        bool mainOnly;
        std::u16string ids;
    } cases[] = {
        {0, false, u"W"},
        {1, false, u"LLN"}, // a point without coordinates has the local datum kind
        {1, true, u"LN"},
        {DMPointFilterSettingC::c_anyCoordinateType, true, u"LNW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "coordinate type " << c.coordinateType << ", main only " << c.mainOnly);
        DMPointFilterSettingC setting;
        setting.SetCoordinateType(c.coordinateType);
        setting.SetMainFilter(c.mainOnly);
        setting.SetSortOrder(DMPointFilterSettingC::SORT_BY_POINT_ID);
        std::unique_ptr<ODM::DbTechnicalPointFilterListC> filters;
        std::unique_ptr<ODM::DbTechnicalPointSortCriterionC> sort;
        // Fills both pointers; they are checked next because the loop and the selection
        // dereference them.
        PointListIteratorC::CreateFilterList(filters, sort, &setting);
        ASSERT_NE(filters, nullptr);
        ASSERT_NE(sort, nullptr);

        ODM::DbTechnicalPointFilterListC copies(true);
        // The list keeps the place of the walk itself, since GetNextFilter takes no argument, so
        // two walks over one list cannot be interleaved.
        for (ODM::DbTechnicalPointFilterC* f = filters->GetFirstFilter(); f != nullptr; f = filters->GetNextFilter()) {
            copies.AppendFilter(f);
        }
        filters.reset(); // the copies stand on their own
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbTechnicalPointIteratorC iterator;
        // The selection uses the copied filters, but still the sort criterion from
        // CreateFilterList, so `sort` has to live until here.
        ODM::DbTechnicalPointExtentC(m_database, true).Select(&copies, sort.get(), iterator, nullptr);
        std::u16string ids;
        ODM::DbTechnicalPointRefC point;
        // Unlike PointListIteratorC, this iterator stands before its first point: Next must
        // succeed once before `point` can be used.
        while (iterator.Next(point)) {
            ids += point->GetAbstractPoint()->GetPointId();
        }
        transaction.Commit();
        EXPECT_EQ(ids, c.ids);
    }
}

} // namespace
