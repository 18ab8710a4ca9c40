// The list, the management screen and the selection line of a job's
// reference lines and arcs, over a real job on the headless screen: the
// list holds exactly its kind among thousands of other features, in name
// order, counted; a search compares equal or "not before"; a delete asks
// first; the chooser of a selection line takes the row it is left on with
// F1 and keeps the choice of before otherwise; the stake-out settings take
// a line so chosen.
#include "STO_RefLineChooser.h"
#include "STO_RefLineDefinition.h"
#include "STO_RefLineList.h"
#include "STO_RefLineManagement.h"
#include "STO_GPS_ConfigController.h"
#include "STO_GPS_ConfigModel.h"

#include "StoRefLineScreen.h"

#include "Api/ODM_DbFeature.h"
#include "GMP_GeometryBase.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using STO::ManageReferenceListIteratorC;

class RefLineManagementTest : public StoRefLine::ScreenFixture {
protected:
    struct FeatureT {
        std::u16string name;
        unsigned char type;
        bool polyline; // else none
    };

    // Stores the features in one transaction, in the order given: with
    // the geometry of a line from A, or without geometry.
    void addFeatures(const std::vector<FeatureT>& features)
    {
        double length = 10.0;
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (const FeatureT& f : features) {
            ODM::DbFeatureC source;
            source.SetFeatureId(f.name.c_str());
            source.SetFeatureType(f.type);
            if (f.polyline) {
                ODM::DbFeatureC line;
                buildLine(u"", line, length += 0.5);
                source.SetGeometry(line.GetGeometry());
                source.SetGeometryType(GMP::GeometryBaseC::ePolyline2D);
            }
            (void)ODM::DbFeatureC::CreateFeature(m_database, &source); // the job owns it
        }
        transaction.Commit();
    }

    // A line from A to B named `name`, built as the new screen builds it.
    void storeLine(const char16_t* name)
    {
        ODM::DbFeatureC working;
        buildLine(name, working, 0.0);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        (void)ODM::DbFeatureC::CreateFeature(m_database, &working); // the job owns it
        transaction.Commit();
    }

    // From A to B, or, with a length, that long and level to the north.
    void buildLine(const char16_t* name, ODM::DbFeatureC& working, double length)
    {
        STO::RefLineInputT input;
        input.kind = STO::MK_LINES;
        input.method = length > 0.0 ? STO::ManageReferenceLinesAccessorC::RLM_GRADE
                                    : STO::ManageReferenceLinesAccessorC::RLM_TWO_POINTS;
        input.name = StringC(name);
        input.start = ABL::TEST::pointOf(m_database, uniqueIdOf(u"A"));
        input.end = ABL::TEST::pointOf(m_database, uniqueIdOf(u"B"));
        input.hDistGrid = length;
        input.grade = std::numbers::pi / 2;
        (void)working.GetGenericResult("");
        STO::RefInputLineT focus = STO::RIL_NONE;
        ASSERT_TRUE(STO::RefLineDefinitionC::Build(input, working, focus));
    }

    // Every name of the list from its first element on; the iterator is
    // left on the last.
    static std::vector<std::string> namesOf(ManageReferenceListIteratorC& list)
    {
        std::vector<std::string> names;
        if (list.IsEmpty()) {
            return names;
        }
        list.Reset(false);
        do {
            names.push_back(ScreenTest::Utf8(list.GetElementStr().View()));
        } while (list.Advance());
        return names;
    }

    // The first word of each row of the shown list (below its headings).
    static std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
        for (const std::string& line : std::vector<std::string>(lines.begin() + (lines.empty() ? 0 : 1), lines.end())) {
            const std::size_t from = line.find_first_not_of(' ');
            if (from != std::string::npos) {
                names.push_back(line.substr(from, line.find(' ', from) - from));
            }
        }
        return names;
    }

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

    bool inJob(const char16_t* name) { return featureNamed(name) != nullptr; }

    STO::ManageReferenceControllerC* openManagement(STO::ManageKindT kind)
    {
        auto* model = new STO::ManageReferenceModelC();
        model->SetDatabase(m_database);
        model->SetManageKind(kind);
        auto* screen = new STO::ManageReferenceControllerC();
        (void)screen->SetModel(model); // a controller takes any model
        OpenScreen(screen);
        return screen;
    }
};

std::string name(const char* prefix, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%04d", prefix, number);
    return text;
}

std::u16string wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// 2000 features of other types, 60 lines, 40 arcs, and 50 features of
// type 4 without a plane polyline, stored in a shuffled order:
// each list holds exactly its own, in name order, and counts them.
TEST_F(RefLineManagementTest, TheListHoldsExactlyItsKindAmongThousandsOfFeatures)
{
    std::vector<FeatureT> features;
    std::vector<std::string> lines, arcs;
    for (int i = 0; i < 2000; ++i) {
        features.push_back({wide(name("P", i)), static_cast<unsigned char>(i % 3 == 0 ? 1 : 7), false});
    }
    for (int i = 0; i < 60; ++i) {
        lines.push_back(name("L", i));
        features.push_back({wide(lines.back()), 4, true});
    }
    for (int i = 0; i < 40; ++i) {
        arcs.push_back(name("A", i));
        features.push_back({wide(arcs.back()), 5, true});
    }
    for (int i = 0; i < 50; ++i) {
        features.push_back({wide(name("Q", i)), 4, false});
    }
    std::mt19937 shuffle(84);
    std::shuffle(features.begin(), features.end(), shuffle);
    addFeatures(features);

    struct CaseT {
        STO::ManageKindT kind;
        const std::vector<std::string>& expected;
    };
    for (const CaseT& c : {CaseT{STO::MK_LINES, lines}, CaseT{STO::MK_ARCS, arcs}}) {
        ManageReferenceListIteratorC list(c.kind, m_database);
        EXPECT_EQ(list.GetItemCount(), c.expected.size());
        EXPECT_EQ(namesOf(list), c.expected) << "sorted by name, the kind only";
        EXPECT_TRUE(list.IsAtEnd());
        EXPECT_FALSE(list.Advance()) << "the last stays the last";
    }

    // Two lists standing on different elements each keep their own text.
    ManageReferenceListIteratorC lineList(STO::MK_LINES, m_database);
    ManageReferenceListIteratorC arcList(STO::MK_ARCS, m_database);
    const StringC& lineText = lineList.GetElementStr();
    const StringC& arcText = arcList.GetElementStr();
    EXPECT_EQ(ScreenTest::Utf8(lineText.View()), "L0000");
    EXPECT_EQ(ScreenTest::Utf8(arcText.View()), "A0000");
}

// A search compares equal without the flag and "not before" with it; a
// name not found leaves the list where it stood; an object stored after the
// list was read is found.
TEST_F(RefLineManagementTest, ASearchComparesEqualOrNotBefore)
{
    addFeatures({{u"K10", 4, true},
                 {u"K20", 4, true},
                 {u"K30", 4, true},
                 {u"K15", 5, true}});
    ManageReferenceListIteratorC list(STO::MK_LINES, m_database);
    struct CaseT {
        const char16_t* text;
        bool partial;
        bool found;
        const char* standsOn; // afterwards, from K30
    };
    const CaseT cases[] = {
        {u"K20", false, true, "K20"},
        {u"K2", false, false, "K30"},  // equal only
        {u"K2", true, true, "K20"},    // the first not before it
        {u"K11", true, true, "K20"},
        {u"K15", false, false, "K30"}, // an arc's name
        {u"K31", true, false, "K30"},  // nothing after it
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(ScreenTest::Utf8(c.text) + (c.partial ? " partial" : " equal"));
        list.Reset(true);
        EXPECT_EQ(list.Search(StringC(c.text), c.partial), c.found);
        EXPECT_EQ(ScreenTest::Utf8(list.GetElementStr().View()), c.standsOn);
    }

    addFeatures({{u"K25", 4, true}});
    ASSERT_TRUE(list.Search(StringC(u"K25"), false));
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"K10", "K20", "K25", "K30"}));
}

// F4 asks with message 67 naming the object; any answer but yes keeps it.
// Returning from the edit screen with a new name selects that name. F3 and
// F4 are offered only while the list holds any.
TEST_F(RefLineManagementTest, TheScreenDeletesAfterAskingAndSelectsWhatWasStored)
{
    for (const char16_t* line : {u"L1", u"L2", u"L3"}) {
        storeLine(line);
    }
    addFeatures({{u"ARC", 5, true}});
    STO::ManageReferenceControllerC* screen = openManagement(STO::MK_LINES);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"L1", "L2", "L3"})) << Screen().Dump();
    EXPECT_FALSE(Screen().keys[2].empty() || Screen().keys[3].empty()) << Screen().Dump();

    Press({GUI::KEY_CURSOR_DOWN});
    std::size_t before = m_system.LoggedTexts().size();
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F4});
    std::vector<std::string> asked = messagesSince(before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Message 67:", 0), 0u) << asked[0];
    EXPECT_NE(asked[0].find(" L2"), std::string::npos) << asked[0];
    EXPECT_TRUE(inJob(u"L2"));

    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_FALSE(inJob(u"L2"));
    EXPECT_TRUE(inJob(u"L1") && inJob(u"L3") && inJob(u"ARC"));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"L1", "L3"}));

    // Rename the selected line on the edit screen: the list selects it.
    Press({GUI::KEY_F3});
    Type("M9");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp() != nullptr, true);
    EXPECT_TRUE(inJob(u"M9")) << Screen().Dump();
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"L1", "M9"})) << Screen().Dump();
    ASSERT_NE(screen->GetReferenceModel()->GetIterator(), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(screen->GetReferenceModel()->GetIterator()->GetElementStr().View()), "M9");

    for (int i = 0; i < 2; ++i) {
        ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
        Press({GUI::KEY_F4});
    }
    EXPECT_TRUE(shownNames().empty()) << Screen().Dump();
    EXPECT_TRUE(Screen().keys[2].empty() && Screen().keys[3].empty()) << Screen().Dump();
    EXPECT_TRUE(inJob(u"ARC"));
}

// The selection line: left with F1 the chooser's row is chosen; left with
// ESC the choice of before stays, read again when the chooser deleted it.
TEST_F(RefLineManagementTest, TheChooserSelectsOrRestores)
{
    auto* line = new STO::ManageReferenceCtrlC(STO::MK_LINES, m_database);
    for (const char16_t* stored : {u"L1", u"L2", u"L3"}) {
        storeLine(stored);
    }
    // Built before the lines were stored: its empty list is read again.
    ASSERT_TRUE(line->SelectedPoint(StringC(u"L1")));
    auto* page = new GUI::StandardDialogC();
    ASSERT_TRUE(page->AddCtrl(line));
    auto* app = new GUI::ApplicationC();
    ASSERT_TRUE(app->AddDialog(1, page, true));
    ASSERT_TRUE(app->SetActiveDialog(1, false));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    const std::string onPage = Screen().Dump();

    Press({GUI::KEY_ENTER});
    EXPECT_NE(Screen().Dump(), onPage) << "the chooser is shown";
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"L1", "L2", "L3"})) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedName().View()), "L2") << Screen().Dump();

    // The chooser is shown once the key that opens it is handled.
    Press({GUI::KEY_ENTER});
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_ESC});
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedName().View()), "L2") << "ESC keeps the choice of before";

    Press({GUI::KEY_ENTER});
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedName().View()), "L2") << "the chooser moves its own list";
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedName().View()), "L3") << "ENTER on a row is F1";

    // Deleted in the chooser, then left without a choice: the line stands
    // on a line that is still there.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_ENTER});
    Press({GUI::KEY_F4, GUI::KEY_ESC});
    EXPECT_FALSE(inJob(u"L3"));
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedName().View()), "L1");
    EXPECT_FALSE(line->GetSelectedPoint().IsNull());
    EXPECT_EQ(Screen().Dump().find("L3"), std::string::npos) << Screen().Dump();
}

} // namespace

namespace {

// The stake-out settings orient to a reference line of the stake-out job
// (orientation 5) or of the measurement job (orientation 6): the selection
// line shows that job's lines only, the chosen one is stored in that
// orientation's slot alone, and a stored one is shown again. The two jobs
// hold lines of other names, so that a mix-up of the jobs shows.
TEST_F(RefLineManagementTest, TheStakeoutSettingsTakeALineOfTheJobOfTheOrientation)
{
    storeLine(u"L1");
    storeLine(u"L2");
    const ODM::DbDatabaseInfoC measInfo = ABL::TEST::JobFixture::createJob("measure", ABL::AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(measInfo, ABL::AppSystemInfoC::DEVICE_CF_CARD));
    ODM::DbDatabaseC* const measJob = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
    ASSERT_NE(measJob, nullptr);
    ASSERT_NE(measJob, m_database);
    {
        // The fixture's helpers store into m_database: pointed at the
        // measurement job for its points and lines.
        ODM::DbDatabaseC* const stakeJob = m_database;
        const auto stakePoints = m_points;
        m_database = measJob;
        m_points.clear();
        addPoint(u"A", placeAt(5000.0, 2000.0, 100.0));
        addPoint(u"B", placeAt(5030.0, 2000.0, 103.0));
        storeLine(u"M1");
        storeLine(u"M2");
        m_database = stakeJob;
        m_points = stakePoints;
    }

    struct RowT {
        STO::GPS::OrientationT orientation;
        const char* first;
        const char* second;
    };
    for (const RowT& row : {RowT{STO::GPS::ORI_LINE_STAKE, "L1", "L2"}, RowT{STO::GPS::ORI_LINE_STORE, "M1", "M2"}}) {
        SCOPED_TRACE(row.second);
        const bool stake = row.orientation == STO::GPS::ORI_LINE_STAKE;
        const auto open = [stake](STO::GPS::OrientationT orientation, const char* line) {
            auto* controller = new STO::GPS::ConfigControllerC(nullptr, true);
            STO::GPS::ConfigModelC* model = controller->GetGpsConfigModel();
            model->AddRef();
            model->SetOrientation(orientation);
            // The settings outlive a screen: the other slot starts empty.
            model->SetOrientLineStake(stake ? StringC(wide(line)) : StringC());
            model->SetOrientLineStore(stake ? StringC() : StringC(wide(line)));
            OpenScreen(controller);
            return model;
        };
        STO::GPS::ConfigModelC* model = open(STO::GPS::ORI_NORTH, "");
        for (int i = 0; i < static_cast<int>(row.orientation); ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        EXPECT_NE(Screen().Dump().find(std::string(": ") + row.first), std::string::npos) << Screen().Dump();
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
        EXPECT_NE(Screen().Dump().find(std::string(": ") + row.second), std::string::npos) << Screen().Dump();
        Press({GUI::KEY_F1});
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "stored and closed";
        EXPECT_EQ(model->GetOrientation(), row.orientation);
        const StringC& chosen = stake ? model->GetOrientLineStake() : model->GetOrientLineStore();
        const StringC& other = stake ? model->GetOrientLineStore() : model->GetOrientLineStake();
        EXPECT_EQ(ScreenTest::Utf8(chosen.View()), row.second);
        EXPECT_TRUE(other.IsEmpty()) << "the other orientation's slot stays";
        (void)model->Release();

        model = open(row.orientation, row.second);
        EXPECT_NE(Screen().Dump().find(std::string(": ") + row.second), std::string::npos) << Screen().Dump();
        (void)model->Release();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace
