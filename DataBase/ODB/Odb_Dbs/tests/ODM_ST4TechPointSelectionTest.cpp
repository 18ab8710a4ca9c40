// Selections of technical points from a generated job of some thousand
// points against a brute-force model of the same points: each of the
// filters the record layer applies, alone and in a list, with the rule that
// a selection with filters leaves deleted points out unless it filters on
// status; id ranges in the byte order of the sort program in the C locale,
// id patterns as Python's fnmatchcase matches them; the spatial order
// against the distances worked out here. Filters that cannot be mapped are
// refused before anything is read.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PatternProgram.h"
#include "ODM_ST4SortProgram.h"

#include "ODB/Odb_Dbs/ODM_ST4TechPointFilterMapper.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4TechPointSelectionTests {

using ODM::TechnicalPointC;
using CrsT = ODM::CoordinateReferenceSystemC;
using SDIPositionT = SDI::PositionC;
using ListT = ODM::FilterListC<TechnicalPointC, ODM::FT_TechPointList>;

// Entry n answers to bit n of the mask that the class filter takes: 0x21 sets bits 0 and 5 and so
// selects 50 and 35, while 0x3E sets bits 1 to 5 and selects 15 to 35.
constexpr std::uint8_t kClasses[] = {50, 15, 20, 25, 30, 35, 40, 45};

// What the model knows of one stored point.
struct PointT {
    // Zero until the points are stored; generate() fills it in from the database at the end.
    std::uint32_t key = 0;
    std::string id;
    std::uint8_t coordinateClass = 0;
    std::uint8_t datum = 0;
    std::uint8_t system = 0;
    std::uint8_t height = 0;
    std::uint8_t group = 0;
    std::size_t application = 0;  // 0 none, else 1 + index
    // Six bits, 0x1 to 0x20, are drawn at random. A filter on 0x40 is the refused case further
    // down.
    std::uint32_t status = 0;
    double time = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// Casts without a range check, so that the refusal test can also build systems of kind 0 and 4.
CrsT crsOf(int system, int datum, int height)
{
    return CrsT(CrsT::CoordSystemKindT(system), CrsT::GeodeticDatumKindT(datum), CrsT::HeightKindT(height));
}

// One selection: the filters (a list) and the points the model passes.
struct CaseT {
    std::string name;
    // A factory rather than a finished list: it runs inside the loop over the cases. Many
    // factories capture locals of the test by reference, so a case must not outlive the test body.
    std::function<std::unique_ptr<ListT>()> filters;
    // Must state the whole rule, including whether deleted points drop out; nothing adds that
    // condition later.
    std::function<bool(const PointT&)> passes;
};

class ST4TechPointSelectionTest : public OdmTest::ST4MapperFixture {
protected:
    // The base fixture goes first because generate() allocates its objects in m_database. This
    // runs anew for each test, so each one has its own job.
    void SetUp() override
    {
        ST4MapperFixture::SetUp();
        generate();
    }

    // Some 700 point ids of 1 to 6 characters, each with 1 to 3 points of
    // distinct coordinate classes; every value drawn at random.
    void generate()
    {
        // A fixed seed repeats the same draws on each run. The distributions may differ between
        // standard libraries, so the tests compare with the model and not with fixed counts.
        std::mt19937 random(20261216);
        // Mixes cases, digits and punctuation so that byte order shows: '-' < '0' < '7' < '9' <
        // 'A' < 'B' < '_' < 'x'. A language locale would sort these differently.
        const std::string alphabet = "AB7x-_09";
        std::set<std::string> ids;
        // Counts distinct ids, not draws. Only 8 ids of one character exist, so repeats are
        // common; the set drops them and the loop draws again.
        while (ids.size() < 700) {
            std::string id(std::uniform_int_distribution<int>(1, 6)(random), ' ');
            for (char& c : id) {
                c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
            }
            ids.insert(id);
        }
        const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
        const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
        for (const std::string& id : ids) {
            // Shuffling a copy and taking its first `count` entries gives distinct classes for one
            // id without drawing again.
            std::vector<std::uint8_t> classes(std::begin(kClasses), std::end(kClasses));
            std::shuffle(classes.begin(), classes.end(), random);
            const int count = draw(1, 3);
            for (int i = 0; i < count; ++i) {
                PointT point;
                point.id = id;
                point.coordinateClass = classes[std::size_t(i)];
                point.datum = std::uint8_t(draw(0, 2));
                // Only kinds 2 and 3 are stored. With three datums this gives six combinations, so
                // a filter on one of them meets about a sixth of the points.
                point.system = std::uint8_t(draw(2, 3));
                point.height = std::uint8_t(draw(0, 2));
                point.group = std::uint8_t(draw(0, 9));
                point.application = std::size_t(draw(0, 3));
                // The chances keep the narrow cases filled: status 0x9 without 0x20 has odds of
                // 0.10 * 0.25 * 0.75, about 1.9 percent, or some 26 of roughly 1400 points.
                for (const std::uint32_t bit : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u}) {
                    point.status |= chance(bit == 0x1u ? 10 : 25) ? bit : 0u;
                }
                // Spread over 58000 to 59000, so the time range case, 58200 to 58500, takes about
                // three points in ten.
                point.time = 58000.0 + real(0.0, 1000.0);
                point.x = real(0.0, 1000.0);
                point.y = real(0.0, 1000.0);
                m_points.push_back(point);
            }
        }
        // Filled in the order of m_points, so that index i means the same point in both when the
        // keys are read back.
        std::vector<TechnicalPointC*> made;
        commit([&] {
            std::vector<ODM::d_ObjectC*> applications;
            for (int i = 0; i < 3; ++i) {
                applications.push_back(new (m_database.get(), "ApplicationC")
                                           ODM::ApplicationC(u"App", ODM::ApplicationC::ApplDomainKindT(1), 7));
            }
            std::map<std::string, ODM::AbstractPointC*> abstractPoints;
            for (const PointT& model : m_points) {
                // A reference into the map: a new id starts as null and the assignment below
                // stores its object, so all points of one id share one abstract point.
                ODM::AbstractPointC*& abstractPoint = abstractPoints[model.id];
                if (abstractPoint == nullptr) {
                    // Widening character by character is right only because the alphabet is ASCII.
                    const std::u16string id(model.id.begin(), model.id.end());
                    abstractPoint = new (m_database.get(), "AbstractPointC") ODM::AbstractPointC(id.c_str());
                }
                auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
                point->setAbstractPoint(ODM::d_Ref_AnyC(abstractPoint));
                point->setPosition(ODM::PositionC(
                    crsOf(model.system, model.datum, model.height), ODM::CoordinatePointC(model.x, model.y, 1.0),
                    ODM::CoordinateQualityC(), ODM::UndulationMementoC(),
                    SDIPositionT::CoordinateClassEnumT(model.coordinateClass),
                    SDIPositionT::InstrumentGroupKindT(model.group), SDIPositionT::CoordinateSubClassEnumT(0),
                    SDIPositionT::CoordinateSourceEnumT(0), SDIPositionT::CoordinateSourceEnumT(0)));
                point->setTimeStamp(model.time);
                point->modifyStatus(model.status, 0);
                // Values 1 to 3 pick applications[0] to [2]. With 0 the creator stays unset, and
                // the model expects no application filter to select the point.
                if (model.application != 0) {
                    point->setCreatorApplication(
                        ODM::d_RefC<ODM::ApplicationC>(static_cast<ODM::ApplicationC*>(applications[model.application - 1])));
                }
                made.push_back(point);
            }
            m_transaction->checkpoint();
            // The keys are read after the checkpoint and before the commit ends, while `made`
            // still holds the objects.
            for (std::size_t i = 0; i < made.size(); ++i) {
                m_points[i].key = made[i]->get_unique_id();
            }
            // Only the keys are kept. application() turns them into references again in the
            // transaction of the test that needs them.
            for (const ODM::d_ObjectC* application : applications) {
                m_applications.push_back(application->get_unique_id());
            }
            // Nothing is handed to commit() for its key result, as the keys have already been read
            // above.
            return std::vector<ODM::d_ObjectC*>{};
        });
    }

    // The keys the model passes, in key order.
    std::vector<std::uint32_t> expected(const std::function<bool(const PointT&)>& passes) const
    {
        std::vector<std::uint32_t> keys;
        for (const PointT& point : m_points) {
            if (passes(point)) {
                keys.push_back(point.key);
            }
        }
        // The model holds its points grouped by id, whereas the selections compared with this list
        // come in ascending key order.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // The set returns the ids already in byte order. The tests still take the ranks from the sort
    // program, so that the expected order does not rest on this container.
    std::vector<std::string> distinctIds() const
    {
        std::set<std::string> ids;
        for (const PointT& point : m_points) {
            ids.insert(point.id);
        }
        return {ids.begin(), ids.end()};
    }

    // An owning list of clones of `filters` (which go).
    static std::unique_ptr<ListT> listOf(std::initializer_list<ODM::FilterC<TechnicalPointC>*> filters)
    {
        // True makes the list own its members. With no arguments the list stays empty, which is
        // not the same as a null filter: an empty list leaves deleted points out, null selects
        // them too.
        auto list = std::make_unique<ListT>(true);
        for (ODM::FilterC<TechnicalPointC>* filter : filters) {
            // The list keeps its own clone, so the filter passed in is freed at the end of each
            // round. Callers therefore hand over filters made with new and must not use them
            // afterwards.
            const std::unique_ptr<ODM::FilterC<TechnicalPointC>> owned(filter);
            list->appendFilter(filter);  // a clone
        }
        return list;
    }

    // Takes the numbering of PointT::application, 1 to 3. A 0 would wrap around in the subtraction
    // and make at() throw.
    ODM::d_RefC<ODM::ApplicationC> application(std::size_t number)
    {
        return refTo<ODM::ApplicationC>(m_applications.at(number - 1));
    }

    // The order matters: the pattern answers are matched to points by their index here.
    std::vector<PointT> m_points;
    std::vector<std::uint32_t> m_applications;
};

// The default rule for deleted points. Predicates of cases with a status filter leave it out,
// because such a filter switches the rule off.
bool kept(const PointT& point)
{
    return (point.status & TechnicalPointC::c_deleted) == 0;
}

// Works out the expected points of each case from the model and compares them with the keys the
// database selects. The sort program supplies the id ranks and Python the pattern answers, so
// neither rule is checked against a second copy of itself. Both are asked before the transaction
// begins.
TEST_F(ST4TechPointSelectionTest, EveryFilterSelectsThePointsTheModelPasses)
{
    // Id ranges in the C locale's byte order, as the sort program has it.
    const std::vector<std::string> sorted = OdmTest::sortedInTheCLocale(distinctIds());
    // The ranks and the fixed indexes below need every id to have come back from the sort program.
    ASSERT_EQ(distinctIds().size(), sorted.size());
    // An unknown id would get the rank sorted.size(), past every real one.
    const auto rankOf = [&](const std::string& id) {
        return std::size_t(std::find(sorted.begin(), sorted.end(), id) - sorted.begin());
    };
    // The bounds are ids that exist, and both ends belong to the range: ranks 100 to 400 make 301
    // ids.
    const std::string low = sorted[100];
    const std::string high = sorted[400];
    const std::string open = sorted[550];

    // Patterns as Python's fnmatchcase matches them.
    const std::vector<std::string> patterns = {"A*", "*7?", "?B*", "*x*7", "-*_", "*"};
    // One pair for each pattern and point, pattern by pattern. Points that share an id ask the
    // same question again, which keeps the index arithmetic below simple.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& pattern : patterns) {
        for (const PointT& point : m_points) {
            pairs.emplace_back(pattern, point.id);
        }
    }
    // The skip ends the whole test, so without python3 the cases that need no pattern do not run
    // either.
    if (!OdmTest::fnmatchPresent()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::vector<bool> answers = OdmTest::fnmatchAnswers(pairs);
    ASSERT_EQ(pairs.size(), answers.size());
    std::map<std::pair<std::string, std::uint32_t>, bool> matches;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The remainder gives the point back: with 1400 points, pair 1403 is the second pattern
        // with point 3.
        matches[{pairs[i].first, m_points[i % m_points.size()].key}] = answers[i];
    }

    // At least one point with this id must not be deleted, or the case would select nothing; the
    // check for an empty result in the loop would show that.
    const std::string someId = m_points[m_points.size() / 2].id;
    // The factories call c_str() on this and the next three strings only when they run, so the
    // strings have to live until the loop below is done.
    const std::u16string someId16(someId.begin(), someId.end());
    const std::u16string low16(low.begin(), low.end());
    const std::u16string high16(high.begin(), high.end());
    const std::u16string open16(open.begin(), open.end());
    const auto rectangle = [](int system, int datum, double x0, double y0, double x1, double y1) {
        return ODM::RectangleC(crsOf(system, datum, 0), ODM::CoordinatePointC(x0, y0, 0), ODM::CoordinatePointC(x1, y1, 0));
    };
    // The corners may come in any order, hence min and max: (900, 700) to (400, 200) covers x 400
    // to 900 and y 200 to 700, edges included. Height is not compared, and points of class 50
    // never match.
    const auto inRectangle = [](const PointT& p, int system, int datum, double x0, double y0, double x1, double y1) {
        return p.system == system && p.datum == datum && p.coordinateClass != 50 && std::min(x0, x1) <= p.x &&
               p.x <= std::max(x0, x1) && std::min(y0, y1) <= p.y && p.y <= std::max(y0, y1);
    };

    // Required status bits must all be set, while one excluded bit is enough to drop a point. As
    // the cases show, the flags of the coordinate system filter mean: compare the datum, compare
    // the height, leave the system out. So (true, false, false) tests datum and system, (true,
    // false, true) the datum alone and (false, true, true) the height alone.
    std::vector<CaseT> cases = {
        {"no filter", [] { return listOf({}); }, kept},
        {"exact id", [&] { return listOf({new ODM::TechPointIdFilterC(someId16.c_str(), false)}); },
         [&](const PointT& p) { return kept(p) && p.id == someId; }},
        {"id range", [&] { return listOf({new ODM::TechPointIdRangeFilterC(low16.c_str(), high16.c_str())}); },
         [&](const PointT& p) { return kept(p) && rankOf(p.id) >= 100 && rankOf(p.id) <= 400; }},
        {"id range open above", [&] { return listOf({new ODM::TechPointIdRangeFilterC(open16.c_str(), u"")}); },
         [&](const PointT& p) { return kept(p) && rankOf(p.id) >= 550; }},
        {"required status", [] { return listOf({new ODM::TechPointStatusFilterC(0x4, 0)}); },
         [](const PointT& p) { return (p.status & 0x4) != 0; }},
        {"excluded status", [] { return listOf({new ODM::TechPointStatusFilterC(0, 0x12)}); },
         [](const PointT& p) { return (p.status & 0x12) == 0; }},
        {"required and excluded status", [] { return listOf({new ODM::TechPointStatusFilterC(0x9, 0x20)}); },
         [](const PointT& p) { return (p.status & 0x9) == 0x9 && (p.status & 0x20) == 0; }},
        {"classes 50 and 35", [] { return listOf({new ODM::TechPointCoordinateClassFilterC(0x21)}); },
         [](const PointT& p) { return kept(p) && (p.coordinateClass == 50 || p.coordinateClass == 35); }},
        {"class 45", [] { return listOf({new ODM::TechPointCoordinateClassFilterC(0x80)}); },
         [](const PointT& p) { return kept(p) && p.coordinateClass == 45; }},
        {"datum 1 and system 3",
         [] { return listOf({new ODM::TechPointCoordinateSystemFilterC(crsOf(3, 1, 0), true, false, false)}); },
         [](const PointT& p) { return kept(p) && p.datum == 1 && p.system == 3; }},
        {"datum 0", [] { return listOf({new ODM::TechPointCoordinateSystemFilterC(crsOf(2, 0, 0), true, false, true)}); },
         [](const PointT& p) { return kept(p) && p.datum == 0; }},
        {"height 2", [] { return listOf({new ODM::TechPointCoordinateSystemFilterC(crsOf(2, 0, 2), false, true, true)}); },
         [](const PointT& p) { return kept(p) && p.height == 2; }},
        {"time range", [] { return listOf({new ODM::TechPointTimeRangeFilterC(58200.0, 58500.0)}); },
         [](const PointT& p) { return kept(p) && p.time >= 58200.0 && p.time <= 58500.0; }},
        {"application", [&] { return listOf({new ODM::TechPointApplicationFilterC(application(2))}); },
         [](const PointT& p) { return kept(p) && p.application == 2; }},
        {"three rectangles",
         [&] {
             // EXPECT and not ASSERT in here: ASSERT returns without a value, which does not
             // compile in a lambda that returns a list.
             auto* filter = new ODM::TechPointRectangleFilterC();
             EXPECT_EQ(ODM::TechPointRectangleFilterC::RC_Done, filter->appendRectangle(rectangle(2, 0, 0, 0, 300, 300)));
             // Given with the high corner first, to show that the order of the corners does not
             // matter.
             EXPECT_EQ(ODM::TechPointRectangleFilterC::RC_Done,
                       filter->appendRectangle(rectangle(3, 1, 900, 700, 400, 200)));
             EXPECT_EQ(ODM::TechPointRectangleFilterC::RC_Done,
                       filter->appendRectangle(rectangle(3, 2, 100, 500, 600, 1000)));
             return listOf({filter});
         },
         [&](const PointT& p) {
             // One rectangle is enough, but only in its own system and datum: (500, 300) passes
             // through the second one for system 3 and datum 1, and fails the first for system 2
             // and datum 0.
             return kept(p) && (inRectangle(p, 2, 0, 0, 0, 300, 300) || inRectangle(p, 3, 1, 900, 700, 400, 200) ||
                                inRectangle(p, 3, 2, 100, 500, 600, 1000));
         }},
        {"instrument groups",
         [] {
             // The constructor takes the first group and the others are appended. False selects
             // the listed groups.
             auto* filter = new ODM::TechPointInstrumentGroupFilterC(SDIPositionT::InstrumentGroupKindT(1), false);
             filter->appendInstrumentGroup(SDIPositionT::InstrumentGroupKindT(3));
             filter->appendInstrumentGroup(SDIPositionT::InstrumentGroupKindT(5));
             return listOf({filter});
         },
         [](const PointT& p) { return kept(p) && (p.group == 1 || p.group == 3 || p.group == 5); }},
        {"instrument groups left out",
         [] {
             // True turns the list round: points of the listed groups are left out.
             auto* filter = new ODM::TechPointInstrumentGroupFilterC(SDIPositionT::InstrumentGroupKindT(0), true);
             filter->appendInstrumentGroup(SDIPositionT::InstrumentGroupKindT(2));
             return listOf({filter});
         },
         [](const PointT& p) { return kept(p) && p.group != 0 && p.group != 2; }},
        {"range, classes, status and application",
         [&] {
             // Filters in one list must all pass. The mask 0x3E has bit 0 clear, so class 50 is
             // out.
             return listOf({new ODM::TechPointIdRangeFilterC(low16.c_str(), high16.c_str()),
                            new ODM::TechPointCoordinateClassFilterC(0x3E), new ODM::TechPointStatusFilterC(0, 0x2),
                            new ODM::TechPointApplicationFilterC(application(1))});
         },
         [&](const PointT& p) {
             // No kept() here: the status filter in the list lifts the rule on deleted points,
             // even though it asks only about 0x2.
             return rankOf(p.id) >= 100 && rankOf(p.id) <= 400 && p.coordinateClass >= 15 && p.coordinateClass <= 35 &&
                    (p.status & 0x2) == 0 && p.application == 1;
         }},
    };
    for (const std::string& pattern : patterns) {
        const std::u16string pattern16(pattern.begin(), pattern.end());
        // The pattern is captured by value because the loop variables are gone when the case runs;
        // `matches` outlives the cases and is captured by reference.
        cases.push_back({"pattern " + pattern,
                         [pattern16] { return listOf({new ODM::TechPointIdFilterC(pattern16.c_str(), true)}); },
                         [&matches, pattern](const PointT& p) { return kept(p) && matches.at({pattern, p.key}); }});
    }

    // Comes before the first selection and before the factories, one of which makes references to
    // applications.
    begin();
    // Counts deleted points too, as a null filter applies no rule at all.
    std::vector<std::uint32_t> everyKey = expected([](const PointT&) { return true; });
    EXPECT_EQ(everyKey, selected<TechnicalPointC>(nullptr, ODM::SO_Ascending)) << "without filter every point";
    for (const CaseT& selection : cases) {
        SCOPED_TRACE(selection.name);
        const std::unique_ptr<ListT> filters = selection.filters();
        const std::vector<std::uint32_t> want = expected(selection.passes);
        // Each case must pass some points and leave some out, or a filter that is ignored could go
        // unnoticed. Even the pattern \"*\" and the empty list meet this, since deleted points
        // drop out.
        EXPECT_FALSE(want.empty()) << "a case that selects nothing shows nothing";
        EXPECT_LT(want.size(), everyKey.size());
        EXPECT_EQ(want, selected<TechnicalPointC>(filters.get(), ODM::SO_Ascending));
    }
}

// The last argument of selected() picks the order: 2 is time and 1 is point id here, and 4 is the
// spatial order in the next test.
TEST_F(ST4TechPointSelectionTest, TheTimeOrderAndThePointIdOrderAreTheModels)
{
    std::vector<PointT> byTime = m_points;
    // Times are random doubles, so equal ones are not expected. A tie would leave the order of its
    // points open, and the reversed list below relies on there being none.
    std::sort(byTime.begin(), byTime.end(), [](const PointT& a, const PointT& b) { return a.time < b.time; });
    std::vector<std::uint32_t> want;
    for (const PointT& point : byTime) {
        want.push_back(point.key);
    }
    begin();
    EXPECT_EQ(want, selected<TechnicalPointC>(nullptr, ODM::SO_Ascending, 2));
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(want, selected<TechnicalPointC>(nullptr, ODM::SO_Descending, 2));

    // By point id (C-locale byte order), the points of one id together.
    const std::vector<std::uint32_t> byId = selected<TechnicalPointC>(nullptr, ODM::SO_Ascending, 1);
    ASSERT_EQ(m_points.size(), byId.size());
    std::map<std::uint32_t, std::string> idOf;
    for (const PointT& point : m_points) {
        idOf[point.key] = point.id;
    }
    std::vector<std::string> ids;
    for (const std::uint32_t key : byId) {
        // Keeps one entry for each run of equal ids. Keys with ids A, A, B give A, B; if the
        // points of A were split, as in A, B, A, then A would appear twice and the comparison
        // would fail.
        if (ids.empty() || ids.back() != idOf.at(key)) {
            ids.push_back(idOf.at(key));
        }
    }
    // Checks the order of the ids only; how the points within one id follow each other is left
    // open.
    EXPECT_EQ(OdmTest::sortedInTheCLocale(distinctIds()), ids);
}

// Nearest first from a reference point: the points of the spatial index
// of the reference system (system 3 with datum 1; points of class 50 are
// in no index), deleted ones left out.
TEST_F(ST4TechPointSelectionTest, TheSpatialOrderIsNearestFirstByPlaneDistance)
{
    const double x0 = 420.0;
    const double y0 = 615.5;
    std::vector<std::pair<double, std::uint32_t>> want;
    for (const PointT& p : m_points) {
        if (kept(p) && p.system == 3 && p.datum == 1 && p.coordinateClass != 50) {
            want.emplace_back(std::hypot(p.x - x0, p.y - y0), p.key);
        }
    }
    std::sort(want.begin(), want.end());
    // Makes sure the order is worth checking. System and datum leave about a sixth of the points,
    // some 230, before deleted ones and class 50 go.
    ASSERT_GT(want.size(), 50u);

    begin();
    // The reference has height kind 1, yet points of every height are expected: only system and
    // datum choose the index.
    const ODM::TechPointDistanceSortFilterC filter(crsOf(3, 1, 1), ODM::CoordinatePointC(x0, y0, 0.0));
    const std::vector<std::uint32_t> got = selected<TechnicalPointC>(&filter, ODM::SO_Ascending, 4);
    ASSERT_EQ(want.size(), got.size());
    std::map<std::uint32_t, double> distanceOf;
    for (const auto& [distance, key] : want) {
        distanceOf[key] = distance;
    }
    // Compares distances and not keys, so two points equally far away may come in either order.
    // The values come from the same table, which makes exact equality right, and the count check
    // catches a key that should not be there.
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(1u, distanceOf.count(got[i])) << "position " << i;
        EXPECT_EQ(want[i].first, distanceOf.at(got[i])) << "position " << i;
    }

    // The spatial order needs a rectangle or distance filter and goes
    // forwards only.
    EXPECT_EQ(20030u, OdmTest::dbErrorOf([&] { (void)selected<TechnicalPointC>(nullptr, ODM::SO_Ascending, 4); }));
    // The same filter was accepted forwards just above, so the direction alone causes this error.
    EXPECT_EQ(20001u, OdmTest::dbErrorOf([&] { (void)selected<TechnicalPointC>(&filter, ODM::SO_Descending, 4); }));
}

// Nearest first among WGS84 points at 60 degrees north: by distance on the
// ellipsoid, GeographicLib's GeodSolve (-i) giving the distances. A degree
// of longitude there is half a degree of latitude: the points of the job
// lie where the plain order of latitudes and longitudes differs.
class ST4NearestOnEllipsoidTest : public OdmTest::ST4MapperFixture {};

// This fixture generates no points, so the job holds just the 60 made here. GeodSolve gives their
// distances first, then the points are stored and the selection must return them by rising
// distance.
TEST_F(ST4NearestOnEllipsoidTest, WgsPointsComeNearestFirstOnTheEllipsoid)
{
    if (std::system("command -v GeodSolve > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GeodSolve is not installed";
    }
    // Positions are stored in radians, while GeodSolve reads degrees.
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const double lat0 = 60.0;
    const double lon0 = 10.0;
    // Offsets in degrees (latitude, longitude) from the reference, up to
    // some 25 km: north and east pairs whose plain order is the wrong one,
    // and points drawn at random around.
    std::vector<std::pair<double, double>> offsets = {{0.010, 0.0}, {0.0, 0.015}, {-0.020, 0.0}, {0.0, -0.030},
                                                      {0.1, 0.0},   {0.0, 0.17},  {0.05, 0.07},  {-0.08, -0.11}};
    std::mt19937 random(20261219);
    // The longitude range is twice the latitude range because a degree east is half as long here;
    // both reach about 22 km.
    std::uniform_real_distribution<double> dLat(-0.2, 0.2);
    std::uniform_real_distribution<double> dLon(-0.4, 0.4);
    while (offsets.size() < 60) {
        offsets.emplace_back(dLat(random), dLon(random));
    }
    const std::string input = m_work + "/geodsolve-in.txt";
    const std::string output = m_work + "/geodsolve-out.txt";
    {
        std::FILE* lines = std::fopen(input.c_str(), "w");
        ASSERT_NE(lines, nullptr);
        for (const auto& [north, east] : offsets) {
            std::fprintf(lines, "%.12f %.12f %.12f %.12f\n", lat0, lon0, lat0 + north, lon0 + east);
        }
        // Closing flushes the lines, which must be on disk before GeodSolve reads them.
        std::fclose(lines);
    }
    // With -i each line of two positions gives two azimuths and the distance in metres. Six
    // decimals are far finer than the gap of 1 mm demanded below.
    ASSERT_EQ(0, std::system(("GeodSolve -i -p 6 < " + input + " > " + output).c_str()));
    std::vector<double> distances;
    {
        std::FILE* lines = std::fopen(output.c_str(), "r");
        ASSERT_NE(lines, nullptr);
        double azimuth1 = 0.0, azimuth2 = 0.0, distance = 0.0;
        // Stops at the first line that is not three numbers; the count check afterwards turns that
        // into a failure.
        while (std::fscanf(lines, "%lf %lf %lf", &azimuth1, &azimuth2, &distance) == 3) {
            distances.push_back(distance);
        }
        std::fclose(lines);
    }
    ASSERT_EQ(offsets.size(), distances.size());

    // The keys come back in the order of the returned objects, so keys[i], offsets[i] and
    // distances[i] belong to one point.
    const std::vector<std::uint32_t> keys = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // A letter and a digit keep the ids distinct: i = 27 gives WB1, and 60 points need the
            // digits 0 to 2.
            const std::u16string id = u"W" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
            auto* owner = new (m_database.get(), "AbstractPointC") ODM::AbstractPointC(id.c_str());
            auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
            point->setAbstractPoint(ODM::d_Ref_AnyC(owner));
            // Latitude comes first. Any class but 50 would do, as points of that class are in no
            // spatial index.
            point->setPosition(ODM::PositionC(
                crsOf(2, 0, 1),
                ODM::CoordinatePointC((lat0 + offsets[i].first) * kDegree, (lon0 + offsets[i].second) * kDegree, 100.0),
                ODM::CoordinateQualityC(), ODM::UndulationMementoC(), SDIPositionT::CoordinateClassEnumT(35),
                SDIPositionT::InstrumentGroupKindT(0), SDIPositionT::CoordinateSubClassEnumT(0),
                SDIPositionT::CoordinateSourceEnumT(0), SDIPositionT::CoordinateSourceEnumT(0)));
            made.push_back(point);
        }
        return made;
    });
    std::vector<std::pair<double, std::uint32_t>> want;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        want.emplace_back(distances[i], keys[i]);
    }
    std::sort(want.begin(), want.end());
    for (std::size_t i = 1; i < want.size(); ++i) {
        // Distinct distances allow the keys themselves to be compared below, which the plane test
        // cannot do.
        ASSERT_GT(want[i].first - want[i - 1].first, 1e-3) << "two points at one distance: no order to check";
    }
    // Confirms that the data can tell the orders apart: about 840 m east against 1110 m north,
    // although 0.015 is the larger number of degrees.
    EXPECT_LT(distances[1], distances[0]) << "east 0.015 degrees is nearer than north 0.010 degrees";

    begin();
    const ODM::TechPointDistanceSortFilterC filter(crsOf(2, 0, 1),
                                                   ODM::CoordinatePointC(lat0 * kDegree, lon0 * kDegree, 0.0));
    const std::vector<std::uint32_t> got = selected<TechnicalPointC>(&filter, ODM::SO_Ascending, 4);
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(want[i].second, got[i]) << "position " << i << ", " << want[i].first << " m";
    }
}

// Each list holds one filter whose value cannot be mapped, and the exact error number is checked,
// so a refusal for another reason fails the test.
TEST_F(ST4TechPointSelectionTest, FiltersTheRecordLayerCannotTakeAreRefused)
{
    const std::u16string tooLong(17, u'\u20AC');
    struct RefusalT {
        const char* name;
        unsigned long code;
        std::function<std::unique_ptr<ListT>()> filters;
    };
    // Bit 6 lies above the six status bits used here, and 0x100 above the eight class bits. Kinds
    // 0 and 4 lie on either side of the kinds 2 and 3 that are stored.
    const std::vector<RefusalT> refusals = {
        {"status bit 6", 20006, [] { return listOf({new ODM::TechPointStatusFilterC(0x40, 0)}); }},
        {"class mask above 0xFF", 20006, [] { return listOf({new ODM::TechPointCoordinateClassFilterC(0x100)}); }},
        {"eight instrument groups", 20012,
         [] {
             auto* filter = new ODM::TechPointInstrumentGroupFilterC(SDIPositionT::InstrumentGroupKindT(0), false);
             // The constructor already holds group 0, so seven more make eight.
             for (int group = 1; group < 8; ++group) {
                 filter->appendInstrumentGroup(SDIPositionT::InstrumentGroupKindT(group));
             }
             return listOf({filter});
         }},
        {"rectangle of system kind 0", 20024,
         [] {
             return listOf({new ODM::TechPointRectangleFilterC(ODM::RectangleC(
                 crsOf(0, 0, 0), ODM::CoordinatePointC(0, 0, 0), ODM::CoordinatePointC(1, 1, 0)))});
         }},
        {"distance point of system kind 4", 20024,
         [] { return listOf({new ODM::TechPointDistanceSortFilterC(crsOf(4, 0, 0), ODM::CoordinatePointC(0, 0, 0))}); }},
    };
    begin();
    for (const RefusalT& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const std::unique_ptr<ListT> filters = refusal.filters();
        EXPECT_EQ(refusal.code, OdmTest::dbErrorOf([&] { (void)selected<TechnicalPointC>(filters.get(), ODM::SO_Ascending); }));
    }
    // A filter of another class cannot be tested on a point.
    const ODM::FilterListC<ODM::ApplicationC, ODM::FT_ApplicationList> applications(true);
    // This list is empty and still refused, whereas an empty list for technical points is
    // accepted: the class of the list decides, not its members.
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<TechnicalPointC>(&applications, ODM::SO_Ascending); }));
}

// A list holds one filter of each kind: an untyped list with two of one
// kind is refused as the typed list refuses the second append, so the
// second never replaces the first's condition.
TEST(ST4TechPointFilterMappingTest, AnUntypedListWithTwoFiltersOfOneKindIsRefused)
{
    ODM::TechPointIdFilterC firstId(u"A1", false);
    ODM::TechPointIdFilterC secondId(u"B2", false);
    ODM::TechPointTimeRangeFilterC firstTime(1.0, 2.0);
    ODM::TechPointTimeRangeFilterC secondTime(3.0, 4.0);
    ODM::TechPointCodeGroupFilterC firstGroups;
    ODM::TechPointCodeGroupFilterC secondGroups;
    // Hides the CaseT of the namespace within this test.
    struct CaseT {
        const char* name;
        std::vector<ODM::AnyFilterC*> members;
        unsigned long error;
    };
    // The time range case puts another filter between the two, so that comparing neighbours alone
    // would not find the repeat. An error of 0 means the list is accepted.
    const CaseT cases[] = {
        {"two id filters", {&firstId, &secondId}, 20023},
        {"two time ranges apart", {&firstTime, &firstId, &secondTime}, 20023},
        {"two code group filters", {&firstGroups, &secondGroups}, 20023},
        {"one of each kind", {&firstId, &secondTime, &firstGroups}, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // False leaves the members with the local variables, so the same filter can stand in
        // several lists.
        ODM::AnyFilterListC list(false);
        for (ODM::AnyFilterC* member : c.members) {
            list.appendFilter(member);
        }
        // Declared outside the lambda so that the result can still be examined after the error
        // check.
        ODM::TechPointFilterMappingT mapping;
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { mapping = ODM::mapTechPointFilter(&list); }));
        if (c.error == 0) {
            ASSERT_NE(nullptr, mapping.wrapper);
            // The time 3.0 shows that the filter from this list was mapped, the second one. The
            // code group filter was given no groups and so adds no group condition.
            const ST4_PNTFILTER& f = mapping.wrapper->getFilter();
            ASSERT_EQ(1u, f.usIdCount);
            EXPECT_STREQ("A1", f.pacPointIds[0]);
            ASSERT_EQ(1u, f.usTimeRangeCount);
            EXPECT_EQ(3.0, f.padTimeRanges[0][0]);
            EXPECT_EQ(0u, f.ulGroupCount);
        }
    }
}

}  // namespace ST4TechPointSelectionTests
