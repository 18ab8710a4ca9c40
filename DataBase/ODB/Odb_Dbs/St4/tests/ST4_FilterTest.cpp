// Record filters: storing and refusing them, the point filter held against
// a brute-force model over a generated job, the point-id pattern against an
// independent matcher, the record families' filters, record counts.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/tests/ODM_ST4PatternProgram.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using St4Test::St4JobFixture;

using FilterTest = St4JobFixture;

// Every (pattern, text) pair over a small alphabet, answered by Python's
// fnmatchcase (ODM_ST4PatternProgram.h).
std::vector<std::pair<std::string, std::string>> patternCases()
{
    // Each round extends only the strings of the previous length, so nothing is built twice. With
    // lengths 0 to 4 over three letters this gives 1 + 3 + 9 + 27 + 81 = 121 texts.
    std::vector<std::string> texts = {""};
    for (std::size_t length = 1; length <= 4; ++length) {
        // The new strings gather in a list of their own, because growing texts inside the loop
        // over it would invalidate the loop's iterators.
        std::vector<std::string> longer;
        for (const std::string& t : texts) {
            if (t.size() == length - 1) {
                for (char c : {'a', 'b', 'x'}) {
                    longer.push_back(t + c);
                }
            }
        }
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    // The patterns grow the same way over four characters: 1 + 4 + 16 + 64 + 256 = 341. They have
    // no 'x' although the texts do, so an 'x' in a text can be matched only by a wildcard.
    std::vector<std::string> patterns = {""};
    for (std::size_t length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& p : patterns) {
            if (p.size() == length - 1) {
                for (char c : {'a', 'b', '*', '?'}) {
                    longer.push_back(p + c);
                }
            }
        }
        patterns.insert(patterns.end(), longer.begin(), longer.end());
    }
    std::vector<std::pair<std::string, std::string>> cases;
    // Every pattern meets every text, the empty ones included: 341 * 121 = 41261 pairs before the
    // ones added by hand.
    for (const std::string& p : patterns) {
        for (const std::string& t : texts) {
            cases.emplace_back(p, t);
        }
    }
    // These longer pairs need a star that gives way again. In "P1*0" against "P1000" the star must
    // take "00" and not stop at the first 0. In "*.?" against "A.B.C" it must run past the first
    // dot and take "A.B".
    cases.emplace_back("*a?b*", "axbya");
    cases.emplace_back("*a?b*", "xaxbx");
    cases.emplace_back("*ab*ab", "abxabyab");
    cases.emplace_back("P1*0", "P1000");
    cases.emplace_back("*.?", "A.B.C");
    return cases;
}

// The expected answers come from another implementation, so a mistake in the wildcard code cannot
// repeat itself in the expectation. All pairs are answered in one call and compared by index.
TEST(PointIdPattern, MatchesWhatAnIndependentMatcherMatches)
{
    const auto cases = patternCases();
    // The skip leaves the test at once, so the null and bracket checks at the end do not run
    // without python3 either.
    if (!OdmTest::fnmatchPresent()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::vector<bool> answers = OdmTest::fnmatchAnswers(cases);
    // The loop indexes answers by the position of the case, so a short answer list has to end the
    // test here.
    ASSERT_EQ(cases.size(), answers.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [pattern, text] = cases[i];
        EXPECT_EQ(answers[i] ? ST4_OK : ST4_ERR_NOT_FOUND, ST4I_MatchWildcard(pattern.c_str(), text.c_str()))
            << "pattern \"" << pattern << "\" text \"" << text << "\"";
    }
    // A null on either side has its own code, distinct from the "no match" answer.
    EXPECT_EQ(ST4_ERR_NULL, ST4I_MatchWildcard(nullptr, "a"));
    EXPECT_EQ(ST4_ERR_NULL, ST4I_MatchWildcard("a", nullptr));
    // Characters fnmatch would read as a set are plain here.
    EXPECT_EQ(ST4_OK, ST4I_MatchWildcard("P[1]*", "P[1]7"));
    // Read as a set, "[1]" would stand for the one character 1: "P17" would pass and "P[1]7" would
    // not. Both expectations are the reverse of that, which is why they are written out here and
    // not put to fnmatch.
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_MatchWildcard("P[1]*", "P17"));
}

// One generated point record and what the model knows of it.
struct PointCase {
    ST4_PNTCOORD record;
    std::vector<std::uint32_t> codes;  // code descriptors of the point
};

// The engine comes in by reference, so the draws advance the caller's generator. Values come from
// small ranges so that each criterion meets records on both sides of its limit.
std::vector<PointCase> generatePoints(std::mt19937& random, int count)
{
    // Prefixes that begin alike ("A" and "AB", "P1" and "P10") put ids next to each other in
    // string order. Six prefixes with 30 numbers give at most 180 ids, so 400 points repeat some;
    // the point numbers stay unique.
    const char* prefixes[] = {"A", "AB", "B", "P1", "P10", "Q"};
    std::vector<PointCase> points;
    for (int i = 0; i < count; ++i) {
        // The braces zero the whole record, so fields that are not drawn below hold 0.
        PointCase p{};
        ST4_PNTCOORD& r = p.record;
        std::snprintf(r.stPntInfo.szPointId, sizeof r.stPntInfo.szPointId, "%s%d", prefixes[random() % 6],
                      int(random() % 30));
        r.stPntInfo.ulPntNum = std::uint32_t(i + 1);
        // Bit 0x4000 is set in every record, and only the low three bits vary. A mask of 0x4001 is
        // therefore decided by bit 1 alone.
        r.stPntInfo.usInfFlags = std::uint16_t(0x4000 | (random() % 8));
        ST4_COORD& c = r.stCoord;
        // With 400 points these numbers run from 1000 to 1399 and the point numbers from 1 to 400.
        // The two ranges never meet, so a filter that compared the wrong one would show.
        c.ulTPntNum = std::uint32_t(1000 + i);
        c.ulAPntNum = r.stPntInfo.ulPntNum;
        c.ucAux2 = std::uint8_t(random() % 4);
        c.ulTPntStatus = std::uint32_t(random() % 4);
        c.ucCoordClass = std::uint8_t(random() % 3);
        c.ucQualityClass = std::uint8_t((int[]){10, 20, 35, 40, 50}[random() % 5]);
        c.ucCoordSysKind = std::uint8_t(1 + random() % 4);
        c.ucHeightKind = std::uint8_t(random() % 3);
        c.ucInstrGroup = std::uint8_t(random() % 4);
        c.ucAux3 = std::uint8_t(random() % 7);
        // Times are whole numbers from 59000 to 59099, so the inclusive limits 59010 and 59020 can
        // be hit exactly.
        c.dTime = 59000.0 + double(random() % 100);
        // The cast to int comes before the subtraction, since the engine yields unsigned values
        // and a draw below 1000 would wrap around. The result runs from -250.0 to 249.75 in
        // quarters, which a double holds exactly, so a corner such as 20.25 can be met on the dot.
        c.dX = double(int(random() % 2000) - 1000) / 4.0;
        c.dY = double(int(random() % 2000) - 1000) / 4.0;
        points.push_back(p);
    }
    return points;
}

bool in(std::initializer_list<int> list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A filter setting and, for each record type, what it lets through.
struct FilterCase {
    const char* what;
    std::function<void(ST4_PNTFILTER&)> set;
    // The model states the expected verdict straight from the record, without looking at the
    // filter. Types 6, 7 and 28 are asked for: 6 ignores the criteria on stCoord, 7 ignores ids
    // and info flags, and 28 has to meet both kinds.
    std::function<bool(ST4_RECTYPE, const ST4_PNTCOORD&, int readIndex)> model;
};

// These lists live at namespace scope because the filters hold pointers to them, and the setting
// functions that store the pointers return before the filter is used.
const ST4_POINTID kIds[] = {"A3", "P10", "Q7"};
// Both ends belong to a range, and ids compare as strings. "B29" lies between "B" and "P1", while
// "P10" sorts after "P1" and is out. The model gives the second range no upper end: "Q2" and "Q20"
// pass, "Q19" does not.
const ST4_POINTID kRanges[][2] = {{"B", "P1"}, {"Q2", ""}};
// The list is unsorted on purpose of the comparison: 2, 5 and 40 can only be point numbers and
// 1003 only a ulTPntNum, so types 6 and 28 hit the former and type 7 the latter.
const std::uint32_t kNumbers[] = {2, 5, 1003, 40};
const double kTimes[][2] = {{59010.0, 59020.0}, {59090.5, 59200.0}};

std::vector<FilterCase> filterCases()
{
    // The copy into a std::string makes == and >= in the models compare characters, where the bare
    // arrays would compare addresses.
    const auto id = [](const ST4_PNTCOORD& r) { return std::string(r.stPntInfo.szPointId); };
    return {
        {"nothing set", [](ST4_PNTFILTER&) {}, [](ST4_RECTYPE, const ST4_PNTCOORD&, int) { return true; }},
        {"point ids", [](ST4_PNTFILTER& f) { f.usIdCount = 3; f.pacPointIds = kIds; },
         [id](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             return t == 7 || id(r) == "A3" || id(r) == "P10" || id(r) == "Q7";
         }},
        {"numbers win over ids",
         [](ST4_PNTFILTER& f) { f.usIdCount = 4; f.pulPntNums = kNumbers; f.pacPointIds = kIds; },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             // Type 7 is looked up by its own number in stCoord, the other two types by the point
             // number.
             const std::uint32_t n = t == 7 ? r.stCoord.ulTPntNum : r.stPntInfo.ulPntNum;
             return in({2, 5, 1003, 40}, int(n));
         }},
        {"id ranges, one open", [](ST4_PNTFILTER& f) { f.usIdRangeCount = 2; f.pacIdRanges = kRanges; },
         [id](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             return t == 7 || (id(r) >= "B" && id(r) <= "P1") || id(r) >= "Q2";
         }},
        {"pattern", [](ST4_PNTFILTER& f) { std::strcpy(f.szIdPattern, "P1?*"); },
         [id](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             // "P1?*" asks for "P1" and at least one character more, hence the length of 3: "P10"
             // and "P1029" pass, a bare "P1" would not.
             return t == 7 || (id(r).size() >= 3 && id(r).compare(0, 2, "P1") == 0);
         }},
        {"info flags all and none of",
         [](ST4_PNTFILTER& f) {
             // In these mask modes 1 means all bits of the mask and 2 means any of them. Flags
             // 0x4003 pass; 0x4002 lacks bit 1 and fails; 0x4005 has it but is thrown out by the
             // excluded bit 4.
             f.lInfFlagsMode = 1; f.usInfFlagsMask = 0x4001; f.lInfFlagsExclMode = 2; f.usInfFlagsExclMask = 0x0004;
         },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             const auto v = r.stPntInfo.usInfFlags;
             return t == 7 || ((v & 0x4001) == 0x4001 && (v & 4) == 0);
         }},
        {"aux2 any, status not all",
         [](ST4_PNTFILTER& f) {
             // Excluding with mode 1 drops a record only if it has all bits of the mask: status 3
             // is out, while 0, 1 and 2 stay.
             f.lAux2Mode = 2; f.ucAux2Mask = 3; f.lTPntStatusExclMode = 1; f.ulTPntStatusExclMask = 3;
         },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             return t == 6 || ((r.stCoord.ucAux2 & 3) != 0 && (r.stCoord.ulTPntStatus & 3) != 3);
         }},
        {"coordinate classes in, qualities out",
         [](ST4_PNTFILTER& f) {
             // For value lists mode 1 keeps the listed values and mode 2 drops them. Class 0 falls
             // out because it is not listed, quality 50 because it is.
             f.usClassCount = 2; f.lClassMode = 1; f.aucClasses[0] = 1; f.aucClasses[1] = 2;
             f.usQualityCount = 1; f.lQualityMode = 2; f.aucQualityClasses[0] = 50;
         },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             return t == 6 || (in({1, 2}, r.stCoord.ucCoordClass) && r.stCoord.ucQualityClass != 50);
         }},
        {"main only switches the class lists off",
         [](ST4_PNTFILTER& f) {
             // The class list alone would let only class 1 pass. The model expects every record
             // through, which shows that usMainOnly takes the list out of play.
             f.usMainOnly = 1; f.usClassCount = 1; f.lClassMode = 1; f.aucClasses[0] = 1;
         },
         [](ST4_RECTYPE, const ST4_PNTCOORD&, int) { return true; }},
        {"system kinds, heights, instruments, sub-classes",
         [](ST4_PNTFILTER& f) {
             f.lCoordSysMode = 1; f.usCoordSysCount = 2; f.aucCoordSys[0] = 2; f.aucCoordSys[1] = 3;
             f.lHeightMode = 2; f.usHeightCount = 1; f.aucHeightKinds[0] = 0;
             // The count decides how many entries are valid, so the 0 in the first place is a
             // listed value like 1 and 3, and only group 2 is left out.
             f.lInstrGroupMode = 1; f.usInstrGroupCount = 3; f.aucInstrGroups[0] = 0; f.aucInstrGroups[1] = 1;
             f.aucInstrGroups[2] = 3;
             f.lAux3Mode = 2; f.usAux3Count = 1; f.aucAux3[0] = 6;
         },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             const ST4_COORD& c = r.stCoord;
             return t == 6 || (in({2, 3}, c.ucCoordSysKind) && c.ucHeightKind != 0 && c.ucInstrGroup != 2 &&
                               c.ucAux3 != 6);
         }},
        {"an excluding list without entries", [](ST4_PNTFILTER& f) { f.lCoordSysMode = 2; },
         [](ST4_RECTYPE, const ST4_PNTCOORD&, int) { return true; }},
        {"time ranges", [](ST4_PNTFILTER& f) { f.usTimeRangeCount = 2; f.padTimeRanges = kTimes; },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int) {
             const double v = r.stCoord.dTime;
             // The second range needs no upper check in the model, as generated times end at
             // 59099, below 59200. Its first match is 59091.
             return t == 6 || (v >= 59010.0 && v <= 59020.0) || v >= 59090.5;
         }},
        {"two areas, corners in any order",
         [](ST4_PNTFILTER& f) {
             // The first corner has the smaller x but the larger y, so the filter has to order
             // each axis by itself: x from -50 to 20.25, y from -10 to 100. Slot 1 between the two
             // areas stays zeroed, so the used slots are not adjacent.
             f.astRects[0] = {1, 1, 2, {-50.0, 100.0}, {20.25, -10.0}};
             f.astRects[2] = {1, 2, 3, {0, 0}, {250, 250}};
         },
         [](ST4_RECTYPE t, const ST4_PNTCOORD& r, int readIndex) {
             const ST4_COORD& c = r.stCoord;
             // Read index 9 takes no notice of the areas at all.
             if (t == 6 || readIndex == 9) {
                 return true;
             }
             // With areas set, quality class 50 is out even though no quality list was given, and
             // this holds for read index 2 as well.
             if (c.ucQualityClass == 50) {
                 return false;
             }
             // Read index 2 checks class and system kind but not the corners. A class 1, kind 2
             // point at x = 20.5 fails with index 1 and passes with index 2, unless its quality is
             // 50.
             const bool corners = readIndex != 2;
             const bool first = c.ucCoordClass == 1 && c.ucCoordSysKind == 2 &&
                                (!corners || (c.dX >= -50.0 && c.dX <= 20.25 && c.dY >= -10.0 && c.dY <= 100.0));
             const bool third = c.ucCoordClass == 2 && c.ucCoordSysKind == 3 &&
                                (!corners || (c.dX >= 0 && c.dX <= 250 && c.dY >= 0 && c.dY <= 250));
             // One matching area is enough; a point need not lie in both.
             return first || third;
         }},
    };
}

TEST_F(FilterTest, PointFilterPassesWhatTheModelPasses)
{
    // The fixed seed lets a failing run be repeated with the same engine output.
    std::mt19937 random(4711);
    const auto points = generatePoints(random, 400);
    for (const FilterCase& c : filterCases()) {
        ST4_PNTFILTER filter{};
        c.set(filter);
        // Storing a filter also switches it on. The previous round ended with the switch off, and
        // without this effect the restricting cases after it would pass every record and miss
        // their model.
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter)) << c.what;
        for (const PointCase& p : points) {
            // Each setting is put to 400 points, 3 types and 4 read indexes, 4800 verdicts in all.
            // The assertion stops at the first wrong one, so a broken criterion does not print
            // thousands of lines.
            for (ST4_RECTYPE type : {6, 7, 28}) {
                for (int readIndex : {1, 2, 9, 19}) {
                    const bool expected = c.model(type, p.record, readIndex);
                    ASSERT_EQ(expected ? ST4_OK : ST4_ERR_NOT_FOUND, ST4I_TestPointFilter(type, p.record, readIndex))
                        << c.what << ": point " << p.record.stPntInfo.szPointId << " type " << type << " index "
                        << readIndex;
                }
            }
        }
        // Switched off, the same filter passes everything.
        ASSERT_EQ(ST4_OK, ST4_SetPntFilterActive(m_handle, 0));
        for (const PointCase& p : points) {
            ASSERT_EQ(ST4_OK, ST4I_TestPointFilter(28, p.record, 1)) << c.what;
        }
    }
}

// A code filter cannot be decided from the point record alone. The verdict follows the stored
// links from point to code instance to descriptor and, for a group filter, on to the group, so all
// of these are added first.
TEST_F(FilterTest, CodeFiltersLookAtThePointsCodeInstances)
{
    ST4_CODEGROUP groups[2] = {};
    std::strcpy(groups[0].szGroupName, "Trees");
    std::strcpy(groups[1].szGroupName, "Walls");
    // The loop goes by reference so that the number the add leaves in each group is there for the
    // descriptors below to point to.
    for (auto& g : groups) {
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, g));
    }
    ST4_CODE_DESCRIPTOR codes[3] = {};
    const char* names[] = {"Oak", "Pine", "Brick"};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(codes[i].szCodeId, names[i]);
        // Oak and Pine go to the first group, Brick to the second.
        codes[i].ulGroupNum = groups[i < 2 ? 0 : 1].ulGroupNum;
        codes[i].ulShortcut = std::uint32_t(i + 1);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, codes[i]));
    }
    // Points 0..5; point k carries code k % 3, points 4 and 5 none.
    std::vector<ST4_PNTCOORD> points(6);
    for (int k = 0; k < 6; ++k) {
        ST4_PNTINFO info{};
        std::snprintf(info.szPointId, sizeof info.szPointId, "C%d", k);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
        // The copy is taken after the add, so the test record carries the point number under which
        // the code instances are stored.
        points[std::size_t(k)].stPntInfo = info;
        points[std::size_t(k)].stCoord.ulAPntNum = info.ulPntNum;
        if (k < 4) {
            ST4_CODE_INSTANCE inst{};
            inst.ucOwnerType = 1;
            inst.ulOwnerNum = info.ulPntNum;
            // k % 3 gives points 0 and 3 Oak, point 1 Pine and point 2 Brick.
            inst.ulCodeDescrNum = codes[k % 3].ulCodeDescrNum;
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, inst));
        }
    }
    // The filters take the address of these numbers, so they need variables of their own.
    const std::uint32_t pine = codes[1].ulCodeDescrNum;
    const std::uint32_t walls = groups[1].ulGroupNum;
    ST4_PNTFILTER byCode{};
    byCode.ulCodeDescrCount = 1;
    byCode.pulCodeDescrNums = &pine;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, byCode));
    for (int k = 0; k < 6; ++k) {
        // Only point 1 has Pine. Points 4 and 5 show that a point without any code fails a code
        // filter instead of slipping past it.
        EXPECT_EQ(k == 1 ? ST4_OK : ST4_ERR_NOT_FOUND, ST4I_TestPointFilter(28, points[std::size_t(k)], 1)) << k;
        EXPECT_EQ(k == 1 ? ST4_OK : ST4_ERR_NOT_FOUND, ST4I_TestPointFilter(6, points[std::size_t(k)], 1)) << k;
    }
    ST4_PNTFILTER byGroup{};
    byGroup.ulGroupCount = 1;
    byGroup.pulGroupNums = &walls;
    // This replaces the descriptor filter and does not add to it: if Pine were still demanded,
    // point 2 could not pass below.
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, byGroup));
    for (int k = 0; k < 6; ++k) {
        // Brick is the one descriptor in "Walls", so only point 2 gets through.
        EXPECT_EQ(k == 2 ? ST4_OK : ST4_ERR_NOT_FOUND, ST4I_TestPointFilter(28, points[std::size_t(k)], 1)) << k;
    }
}

TEST_F(FilterTest, ARefusedFilterChangesNothing)
{
    // The starting state is one that a successful store would change: it has a pattern of its own,
    // and its switch is off, while storing would turn it on. Either change would give away a
    // refused filter that got through.
    ST4_PNTFILTER kept{};
    std::strcpy(kept.szIdPattern, "A*");
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, kept));
    ASSERT_EQ(ST4_OK, ST4_SetPntFilterActive(m_handle, 0));

    struct Case {
        const char* what;
        std::function<void(ST4_PNTFILTER&)> breakIt;
    };
    // Each entry breaks a single rule in an otherwise zeroed filter, so the refusal can only come
    // from that rule. They cover modes out of range, counts without a list, list entries without a
    // mode, counts beyond the arrays' limits and a pattern with no terminator.
    const std::vector<Case> cases = {
        {"status mode 3", [](ST4_PNTFILTER& f) { f.lTPntStatusMode = 3; }},
        {"negative class mode", [](ST4_PNTFILTER& f) { f.lClassMode = -1; }},
        {"ids without a list", [](ST4_PNTFILTER& f) { f.usIdCount = 2; }},
        {"ranges without a list", [](ST4_PNTFILTER& f) { f.usIdRangeCount = 1; }},
        {"descriptors without a list", [](ST4_PNTFILTER& f) { f.ulCodeDescrCount = 1; }},
        {"second class without a mode", [](ST4_PNTFILTER& f) { f.aucClasses[1] = 2; }},
        {"six system kinds", [](ST4_PNTFILTER& f) { f.lCoordSysMode = 1; f.usCoordSysCount = 6; }},
        {"four height kinds", [](ST4_PNTFILTER& f) { f.lHeightMode = 2; f.usHeightCount = 4; }},
        {"eight instrument groups", [](ST4_PNTFILTER& f) { f.lInstrGroupMode = 1; f.usInstrGroupCount = 8; }},
        {"twelve sub-classes", [](ST4_PNTFILTER& f) { f.lAux3Mode = 1; f.usAux3Count = 12; }},
        {"quality list past its room", [](ST4_PNTFILTER& f) { f.usQualityCount = 11; }},
        {"time ranges without a list", [](ST4_PNTFILTER& f) { f.usTimeRangeCount = 1; }},
        {"pattern without its end", [](ST4_PNTFILTER& f) { std::memset(f.szIdPattern, 'x', sizeof f.szIdPattern); }},
    };
    for (const Case& c : cases) {
        ST4_PNTFILTER filter{};
        c.breakIt(filter);
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_SetFilter(m_handle, filter)) << c.what;
        ST4_PNTFILTER stored{};
        ASSERT_EQ(ST4_OK, ST4_GetFilter(m_handle, stored));
        EXPECT_STREQ("A*", stored.szIdPattern) << c.what;
        // The value 9 is neither on nor off, so a call that left the variable alone would be
        // noticed.
        std::uint16_t active = 9;
        ASSERT_EQ(ST4_OK, ST4_GetPntFilterActive(m_handle, active));
        EXPECT_EQ(0, active) << c.what << ": the switch stays as it was";
    }
    // A quality mode is taken as it comes.
    ST4_PNTFILTER odd{};
    // This differs from the status and class modes above, where 3 and -1 are refused.
    odd.lQualityMode = 7;
    EXPECT_EQ(ST4_OK, ST4_SetFilter(m_handle, odd));

    // The other four families each get one broken rule: too many types, a group count without a
    // list, an exclusion mode of 4, and too many entries in a list.
    ST4_APPLFILTER appl{};
    appl.lTypeMode = 1;
    appl.usTypeCount = 65;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_SetFilter(m_handle, appl));
    ST4_CODEDESCRFILTER code{};
    code.ulGroupCount = 1;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_SetFilter(m_handle, code));
    ST4_REXAMEASFILTER meas{};
    meas.lStateExclMode = 4;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_SetFilter(m_handle, meas));
    ST4_FEATUREFILTER feature{};
    feature.usRef2Count = 19;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_SetFilter(m_handle, feature));
    // No valid filter of these families was stored in this test, so each switch must still be off
    // after the refusals.
    for (auto get : {ST4_GetApplFilterActive, ST4_GetCodeDescrFilterActive, ST4_GetRexaMeasFilterActive,
                     ST4_GetFeatureFilterActive}) {
        std::uint16_t active = 9;
        ASSERT_EQ(ST4_OK, get(m_handle, active));
        EXPECT_EQ(0, active);
    }
}

TEST_F(FilterTest, ClearingKeepsTheSwitchAndMapsTypesToFamilies)
{
    ST4_PNTFILTER filter{};
    filter.lQualityMode = 1;
    filter.usQualityCount = 1;
    filter.aucQualityClasses[0] = 10;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, filter));
    ST4_PNTCOORD record{};
    // Quality 20 is not in the list that admits only 10, so the record fails now and can pass only
    // once the list is gone.
    record.stCoord.ucQualityClass = 20;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestPointFilter(28, record, 1));
    EXPECT_EQ(ST4_OK, ST4_ClearFilter(m_handle, ST4_COORD::c_recordType));
    std::uint16_t active = 0;
    ASSERT_EQ(ST4_OK, ST4_GetPntFilterActive(m_handle, active));
    // Clearing empties the criteria but does not switch the filter off, unlike
    // ST4_SetPntFilterActive with 0.
    EXPECT_EQ(1, active);
    EXPECT_EQ(ST4_OK, ST4I_TestPointFilter(28, record, 1)) << "a cleared active filter passes everything";

    for (int type : {6, 9, 12, 15, 28, 41, 42, 48}) {
        EXPECT_EQ(ST4_OK, ST4_ClearFilter(m_handle, type)) << type;
    }
    // These are valid record types without a filter. They get another code than the numbers below,
    // which lie outside the range 1 to 80.
    for (int type : {1, 11, 14, 80}) {
        EXPECT_EQ(ST4_ERR_NOT_IMPLEMENTED, ST4_ClearFilter(m_handle, type)) << type;
    }
    for (int type : {0, -3, 81}) {
        EXPECT_EQ(ST4_ERR_PARAMETER, ST4_ClearFilter(m_handle, type)) << type;
    }
    // The sum is an int, so it is cast back to the handle's type. A handle that is not open is
    // reported as such even with a valid record type.
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_ClearFilter(short(m_handle + 7), ST4_COORD::c_recordType));
}

// A filter whose lists lived on the heap only until it was stored: the
// layer tests against its own copies (under AddressSanitizer a test that
// read the caller's freed lists stops the run).
TEST_F(FilterTest, AStoredFilterKeepsItsOwnCopiesOfTheCallersLists)
{
    // A point record of the number, id and time given.
    const auto point = [](std::uint32_t number, const char* id, double time) {
        ST4_PNTCOORD record{};
        record.stPntInfo.ulPntNum = number;
        std::strcpy(record.stPntInfo.szPointId, id);
        record.stCoord.dTime = time;
        return record;
    };
    struct Case {
        // Storing and judging are separate functions so that the local lists are destroyed between
        // the two.
        const char* what;
        // Stores the filter from lists that are freed when it returns.
        std::function<short(short handle)> store;
        // The filter's verdict on a record it lets pass or on one it does not.
        std::function<short(bool passing)> verdict;
    };
    const std::vector<Case> cases = {
        {"point numbers",
         [](short handle) {
             // The passing number 40 is the second entry, so the verdict shows that the copy goes
             // beyond the first element.
             const std::vector<std::uint32_t> numbers = {5, 40};
             ST4_PNTFILTER f{};
             f.usIdCount = 2;
             f.pulPntNums = numbers.data();
             return ST4_SetFilter(handle, f);
         },
         [&](bool passing) { return ST4I_TestPointFilter(28, point(passing ? 40 : 6, "A", 0), 1); }},
        {"point ids",
         [](short handle) {
             // A vector cannot hold plain character arrays, so each id sits in a std::array of the
             // same size, and the cast presents them to the filter as ST4_POINTID.
             const std::vector<std::array<char, sizeof(ST4_POINTID)>> ids = {{"A3"}, {"P10"}};
             ST4_PNTFILTER f{};
             f.usIdCount = 2;
             f.pacPointIds = reinterpret_cast<const ST4_POINTID*>(ids.data());
             return ST4_SetFilter(handle, f);
         },
         [&](bool passing) { return ST4I_TestPointFilter(28, point(1, passing ? "P10" : "P11", 0), 1); }},
        {"point id ranges",
         [](short handle) {
             // The two neighbouring elements form one pair of lower and upper end, which the cast
             // relies on. "B7" sorts between "B" and "C", "D" after both.
             const std::vector<std::array<char, sizeof(ST4_POINTID)>> range = {{"B"}, {"C"}};
             ST4_PNTFILTER f{};
             f.usIdRangeCount = 1;
             f.pacIdRanges = reinterpret_cast<const ST4_POINTID(*)[2]>(range.data());
             return ST4_SetFilter(handle, f);
         },
         [&](bool passing) { return ST4I_TestPointFilter(28, point(1, passing ? "B7" : "D", 0), 1); }},
        {"time ranges",
         [](short handle) {
             // Here too two adjacent values are read as one range; 59015 lies inside and 59021
             // just past its end.
             const std::vector<double> range = {59010.0, 59020.0};
             ST4_PNTFILTER f{};
             f.usTimeRangeCount = 1;
             f.padTimeRanges = reinterpret_cast<const double(*)[2]>(range.data());
             return ST4_SetFilter(handle, f);
         },
         [&](bool passing) { return ST4I_TestPointFilter(28, point(1, "A", passing ? 59015.0 : 59021.0), 1); }},
        {"code descriptor groups",
         [](short handle) {
             const std::vector<std::uint32_t> groups = {3, 4};
             ST4_CODEDESCRFILTER f{};
             f.lGroupMode = 1;
             f.ulGroupCount = 2;
             f.pulGroupNums = groups.data();
             return ST4_SetFilter(handle, f);
         },
         [](bool passing) {
             ST4_CODE_DESCRIPTOR descriptor{};
             descriptor.ulGroupNum = passing ? 4 : 5;
             return ST4I_TestCodeDescrFilter(descriptor, true, false);
         }},
        {"feature ids",
         [](short handle) {
             const std::vector<std::array<char, sizeof(ST4_POINTID)>> ids = {{"Fence"}};
             ST4_FEATUREFILTER f{};
             f.usIdCount = 1;
             f.pacFeatIds = reinterpret_cast<const ST4_POINTID*>(ids.data());
             return ST4_SetFilter(handle, f);
         },
         [](bool passing) {
             ST4_FEATURE feature{};
             std::strcpy(feature.szFeatId, passing ? "Fence" : "Wall");
             return ST4I_MatchFeatureFilter(feature, 2);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ST4_OK, c.store(m_handle)) << c.what;
        EXPECT_EQ(ST4_OK, c.verdict(true)) << c.what;
        // The passing record alone would prove little, since an empty or switched-off filter lets
        // it through as well. The refused one shows that the stored list is in force.
        EXPECT_EQ(ST4_ERR_NOT_FOUND, c.verdict(false)) << c.what;
    }
    // A filter read back names the layer's copies: stored again, it keeps
    // its lists; cleared, it names none.
    ST4_CODEDESCRFILTER stored{};
    ASSERT_EQ(ST4_OK, ST4_GetFilter(m_handle, stored));
    // The lists handed in are the ones the layer itself holds, so they have to be copied before
    // the old ones are let go.
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, stored));
    ST4_CODE_DESCRIPTOR descriptor{};
    descriptor.ulGroupNum = 3;
    EXPECT_EQ(ST4_OK, ST4I_TestCodeDescrFilter(descriptor, true, false));
    ASSERT_EQ(ST4_OK, ST4_ClearFilter(m_handle, ST4_CODE_DESCRIPTOR::c_recordType));
    ASSERT_EQ(ST4_OK, ST4_GetFilter(m_handle, stored));
    EXPECT_EQ(0u, stored.ulGroupCount);
    EXPECT_EQ(nullptr, stored.pulGroupNums);
}

// The number passed to several of these tests selects a part of the criteria, with 0 for all of
// them. The parts are told apart by a record that fails the whole test and passes once the failing
// field is left out.
TEST_F(FilterTest, RecordFamiliesFilters)
{
    ST4_PNTRESFILTER results{};
    std::strcpy(results.szRole, "Back");
    results.lFlagsMode = 2;
    results.usFlagsMask = 0x0003;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, results));
    ST4_PNT_RESULTS r{};
    r.usFlags = 1;
    std::strcpy(r.szRole, "Back");
    EXPECT_EQ(ST4_OK, ST4I_TestPntResFilter(r, 0));
    // The role must match as a whole: "Backsight" begins with "Back" and is still refused.
    std::strcpy(r.szRole, "Backsight");
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestPntResFilter(r, 0));
    EXPECT_EQ(ST4_OK, ST4I_TestPntResFilter(r, 1)) << "the owner part alone";
    std::strcpy(r.szRole, "Back");
    // Flags 4 share no bit with the mask 0x0003, and mode 2 asks for at least one.
    r.usFlags = 4;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestPntResFilter(r, 0));
    EXPECT_EQ(ST4_OK, ST4I_TestPntResFilter(r, 3)) << "the role part leaves the flags alone";

    ST4_FEATURE_RESULT_FILTER featureResults{};
    featureResults.ulOwnerNum = 9;
    featureResults.ulApplNum = 4;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, featureResults));
    ST4_FEATURE_RESULTS fr{};
    fr.ulFeatNum = 9;
    fr.ulApplNum = 4;
    EXPECT_EQ(ST4_OK, ST4I_TestFeatResFilter(fr, 0));
    fr.ulApplNum = 5;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestFeatResFilter(fr, 0));
    // Part 1 compares the owner number 9 only, so the wrong application number does not matter.
    EXPECT_EQ(ST4_OK, ST4I_TestFeatResFilter(fr, 1));
    r.usFlags = 1;
    EXPECT_EQ(ST4_OK, ST4I_TestPntResFilter(r, 0)) << "point results have their own filter";

    ST4_APPLFILTER appl{};
    // Types 7 and 8 are shut out while domain 3 is required. Type 7 in domain 3 fails, type 9 in
    // domain 3 passes, and type 9 in domain 2 fails again.
    appl.lTypeMode = 2;
    appl.usTypeCount = 2;
    appl.aulTypes[0] = 7;
    appl.aulTypes[1] = 8;
    appl.lDomainMode = 1;
    appl.usDomainCount = 1;
    appl.aucDomains[0] = 3;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, appl));
    ST4_APPLICATION a{};
    a.ulType = 7;
    a.ucDomainKind = 3;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestApplFilter(a, false));
    a.ulType = 9;
    EXPECT_EQ(ST4_OK, ST4I_TestApplFilter(a, false));
    a.ucDomainKind = 2;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestApplFilter(a, false));
    EXPECT_EQ(ST4_OK, ST4I_TestApplFilter(a, true)) << "the key pre-test sees the type only";

    ST4_REXAMEASFILTER meas{};
    meas.ulTPntNum = 12;
    meas.lStateExclMode = 1;
    // Exclusion mode 1 needs both bits of 0x30. State 0x10 has one of them and stays; 0x31 has
    // both and is dropped, whatever its other bits.
    meas.ulStateExclMask = 0x30;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, meas));
    ST4_REXA_MEASUREMENT m{};
    m.ulTPntNum = 12;
    m.ulState = 0x10;
    EXPECT_EQ(ST4_OK, ST4I_TestRexaMeasFilter(m, 0));
    m.ulState = 0x31;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestRexaMeasFilter(m, 0));
    // Part 2 leaves the state out, so the same record passes on its number.
    EXPECT_EQ(ST4_OK, ST4I_TestRexaMeasFilter(m, 2));

    const std::uint32_t groups[] = {3, 4};
    ST4_CODEDESCRFILTER code{};
    code.lGroupMode = 1;
    code.ulGroupCount = 2;
    code.pulGroupNums = groups;
    code.lUseMode = 2;
    code.ulUseCount = 1;
    code.aucUses[0] = 1;
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, code));
    ST4_CODE_DESCRIPTOR d{};
    d.ulGroupNum = 4;
    d.ucIntendedUse = 2;
    EXPECT_EQ(ST4_OK, ST4I_TestCodeDescrFilter(d, true, true));
    d.ucIntendedUse = 1;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4I_TestCodeDescrFilter(d, true, true));
    // The last argument brings in the intended use. Without it the descriptor is judged by its
    // group 4, which is listed, and the excluded use 1 goes unnoticed.
    EXPECT_EQ(ST4_OK, ST4I_TestCodeDescrFilter(d, true, false));
    ASSERT_EQ(ST4_OK, ST4_SetCodeDescrFilterActive(m_handle, 0));
    // The descriptor is the one just refused, so the pass comes from the switch alone.
    EXPECT_EQ(ST4_OK, ST4I_TestCodeDescrFilter(d, true, true));
}

TEST_F(FilterTest, TheFeatureFilterKeepsItsOwnLists)
{
    // The caller's lists are gone once the filter is set; the stored filter
    // still names what they held (no read of freed memory).
    auto numbers = std::make_unique<std::uint32_t[]>(2);
    auto ids = std::make_unique<ST4_POINTID[]>(2);
    auto groups = std::make_unique<std::uint32_t[]>(3);
    auto descriptors = std::make_unique<std::uint32_t[]>(1);
    numbers[0] = 11;
    numbers[1] = 12;
    std::snprintf(ids[0], sizeof ids[0], "Kerb");
    std::snprintf(ids[1], sizeof ids[1], "Wall");
    groups[0] = 3;
    groups[1] = 4;
    groups[2] = 5;
    descriptors[0] = 9;
    ST4_FEATUREFILTER feature{};
    // One count serves both the numbers and the ids, so the two lists must have the same length.
    feature.usIdCount = 2;
    feature.pulFeatNums = numbers.get();
    feature.pacFeatIds = ids.get();
    feature.ulGroupCount = 3;
    feature.pulGroupNums = groups.get();
    feature.ulCodeDescrCount = 1;
    feature.pulCodeDescrNums = descriptors.get();
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, feature));
    // All four lists are freed before the first read, so a stored pointer to the caller's memory
    // would now dangle.
    numbers.reset();
    ids.reset();
    groups.reset();
    descriptors.reset();
    // An ASSERT in here leaves only the lambda, not the test. The counts are asserted before the
    // lists are indexed, so a missing list is not read.
    const auto expectLists = [&] {
        ST4_FEATUREFILTER stored{};
        ASSERT_EQ(ST4_OK, ST4_GetFilter(m_handle, stored));
        ASSERT_EQ(2, stored.usIdCount);
        EXPECT_EQ((std::vector<std::uint32_t>{11, 12}),
                  std::vector<std::uint32_t>(stored.pulFeatNums, stored.pulFeatNums + 2));
        EXPECT_STREQ("Kerb", stored.pacFeatIds[0]);
        EXPECT_STREQ("Wall", stored.pacFeatIds[1]);
        ASSERT_EQ(3u, stored.ulGroupCount);
        EXPECT_EQ((std::vector<std::uint32_t>{3, 4, 5}),
                  std::vector<std::uint32_t>(stored.pulGroupNums, stored.pulGroupNums + 3));
        ASSERT_EQ(1u, stored.ulCodeDescrCount);
        EXPECT_EQ(9u, stored.pulCodeDescrNums[0]);
    };
    expectLists();
    // Setting the filter read back (pointing into the stored lists) again
    // keeps them.
    ST4_FEATUREFILTER again{};
    ASSERT_EQ(ST4_OK, ST4_GetFilter(m_handle, again));
    // The argument points into the lists that this call replaces; the second look at them shows
    // that their contents survive.
    ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, again));
    expectLists();
    ASSERT_EQ(ST4_OK, ST4_ClearFilter(m_handle, ST4_FEATURE::c_recordType));
    ST4_FEATUREFILTER cleared{};
    ASSERT_EQ(ST4_OK, ST4_GetFilter(m_handle, cleared));
    EXPECT_EQ(0u, cleared.ulGroupCount);
    // Clearing resets the pointers together with the counts, so a filter read back afterwards does
    // not name released lists.
    EXPECT_EQ(nullptr, cleared.pulGroupNums);
    EXPECT_EQ(nullptr, cleared.pacFeatIds);
}

TEST_F(FilterTest, RecordCountsAndReleases)
{
    // Starting from 99 shows that the call itself writes the 0.
    std::uint32_t count = 99;
    // A record type whose file does not exist yet counts as empty and is not an error.
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, ST4_INSTRUMENT_INFO::c_recordType, count));
    EXPECT_EQ(0u, count) << "no instrument file yet";
    for (int i = 0; i < 3; ++i) {
        ST4_PNTINFO info{};
        std::snprintf(info.szPointId, sizeof info.szPointId, "N%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
    }
    ST4_INSTRUMENT_INFO instrument{};
    std::strcpy(instrument.szInstrId, "TS");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, instrument));
    ST4_REFELLIPS ellipsoid{};
    std::strcpy(ellipsoid.szName, "Bessel");
    ellipsoid.dValue1 = 6377397.155;
    ellipsoid.dValue2 = 299.15;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, ellipsoid));
    // Only point infos were added, yet all three types report 3.
    for (int type : {6, 7, 28}) {
        EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, type, count));
        EXPECT_EQ(3u, count) << type;
    }
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, ST4_INSTRUMENT_INFO::c_recordType, count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, ST4_INSTRUMENT_SETUP::c_recordType, count));
    // The instrument added above does not count for setups, which have a count of their own.
    EXPECT_EQ(0u, count);
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, ST4_REFELLIPS::c_recordType, count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, ST4_PROJECT::c_recordType, count));
    EXPECT_EQ(1u, count) << "one project in the list";
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_GetNumRec(m_handle, 81, count));

    _ST4_RELEASE release{};
    EXPECT_EQ(ST4_OK, ST4_GetVersion(m_handle, ST4_DBTYPE_PROJECT, release));
    EXPECT_EQ(ST4I_Release(ST4_DBTYPE_PROJECT)->ucFormatVersion, release.ucFormatVersion);
    // The handle belongs to a project, so asking it for the control file's version is a wrong
    // parameter.
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_GetVersion(m_handle, ST4_DBTYPE_CONTROLFILE, release));
}

// A file another opener left unreadable gives no count: the failure is
// reported, for a count kept in the table header and for a file's record
// count alike, and the count is back once the file is whole again.
TEST_F(FilterTest, ACountThatCannotBeReadIsAFailure)
{
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    // The project is opened again in shared mode, where a change made to a file from outside must
    // be noticed while the handle stays open.
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle, ST4_OPEN_SHARED));
    for (int i = 0; i < 3; ++i) {
        ST4_PNTINFO info{};
        std::snprintf(info.szPointId, sizeof info.szPointId, "N%d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
    }
    ST4_INSTRUMENT_INFO instrument{};
    std::strcpy(instrument.szInstrId, "TS");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, instrument));
    const struct {
        ST4_RECTYPE type;
        std::uint32_t count;
    } cases[] = {{45, 1}, {6, 3}};
    for (const auto& c : cases) {
        // The handle check must succeed first, because the next statement goes through
        // ST4I_Lib().current to find the file behind the record type.
        ASSERT_EQ(ST4_OK, ST4I_CheckProjectHandle(m_handle));
        const std::filesystem::path file =
            ST4I_Lib().current->slotContext[std::size_t(ST4I_SessionSlot(c.type))]->fileName;
        const std::vector<std::uint8_t> whole = TestSupport::readBytes(file);
        // The four bytes overwritten below must exist; on a shorter file the fill would run past
        // the end of the copy.
        ASSERT_GE(whole.size(), 4u);
        // A change counter of 0 is no file's: the file cannot be read.
        std::vector<std::uint8_t> broken = whole;
        std::fill_n(broken.begin(), 4, std::uint8_t(0));
        TestSupport::writeBytes(file, broken);
        std::uint32_t count = 99;
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_GetNumRec(m_handle, c.type, count)) << c.type;
        // On failure the count is set to 0, so neither the caller's 99 nor an earlier count is
        // left to be taken for a result.
        EXPECT_EQ(0u, count) << c.type;
        // The original bytes go back before the next count, which then succeeds on the same handle
        // without a reopen.
        TestSupport::writeBytes(file, whole);
        EXPECT_EQ(ST4_OK, ST4_GetNumRec(m_handle, c.type, count)) << c.type;
        EXPECT_EQ(c.count, count) << c.type;
    }
}

}  // namespace
