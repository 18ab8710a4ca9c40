// The info page configurations of the fifteen set-out types against tables
// written out by hand: the lines offered and shown by default, the choice
// of a line, the record (10040, set-out type) stored and read again (also
// when another configuration set becomes active), the list line of the
// display mask editor; and the panels' title and help texts by set-out
// type.
#include "WYM_ConfigContainer.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"

#include "GblConfigSetFixture.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WymInfoPageConfigTests {

using namespace WYM;

// Reduces a configuration to plain id vectors, so that whole tables are compared at once and a
// difference in order fails as surely as a missing id. This helper reads the offered items and the
// next one the sixteen chosen or default lines. A choice goes through SetInfoLineId, which checks
// it against the offered items, while a stored record comes back through LoadInfoMask, which does
// not. Tests that store records under (10040, set-out type) therefore depend on what is already
// stored there, and those on the plugin's own configurations rebuild it before and after.
std::vector<long> offered(const InfoPageConfigC& config)
{
    std::vector<long> ids;
    for (const InfoMaskItemT& item : config.GetItems()) {
        ids.push_back(item.id);
    }
    return ids;
}

std::vector<long> lines(const InfoPageConfigC& config, bool defaults)
{
    std::vector<long> ids;
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        long id = -1;
        EXPECT_TRUE(defaults ? config.GetDfltInfoLineId(i, id) : config.GetInfoLineId(i, id));
        ids.push_back(id);
    }
    return ids;
}

// The offered lists of the Part, each followed by 154, 1 and 0.
const std::vector<long> S = {137, 128, 129, 45, 39, 36, 130, 131, 136, 44, 47, 48, 52, 43,
                             46,  49,  51,  64, 65, 56, 57,  58,  71,  72, 73, 67, 68, 69, 154, 1, 0};
const std::vector<long> S_CHECK = {137, 128, 129, 39, 130, 131, 136, 44, 47, 48, 52, 43, 46,
                                   49,  51,  64,  65, 71,  72,  73,  67, 68, 69, 154, 1, 0};
// The editor test relies on the order here: 94 must stay first and 1 and 0 last, because it looks
// up list texts by those positions.
const std::vector<long> L_CHECK = {94, 93, 39, 95, 96, 129, 139, 147, 149, 140, 148, 150, 107, 141,
                                   151, 44, 47, 48, 52, 43, 46, 49, 51, 71, 72, 73, 67, 68, 69, 154, 1, 0};
const std::vector<long> DTM = {14, 17, 16, 18, 19, 15, 71, 72, 73, 67, 68, 69, 154, 1, 0};

std::vector<long> withHalfLines(std::vector<long> first8)
{
    first8.resize(16, 1);
    return first8;
}

class InfoPageConfigTest : public GBL::TEST::ConfigSetFixture {};

// The comparison of the current lines with the defaults holds only while no record is stored for
// the type, since a configuration reads its record when it is constructed.
TEST_F(InfoPageConfigTest, EachSetoutTypeOffersItsLinesAndShowsItsDefaults)
{
    struct CaseT {
        long type;
        unsigned short nameToken;
        std::size_t itemCount;
        std::vector<long> defaults;
    };
    // A stake type and its check share one default table: 1 and 501, 7 and 508, 3 and 503, 2 and
    // 502, 4 and 504, 5 and 505, 6 and 506. The partner of 7 is 508, not 507, which has a table of
    // its own.
    const std::vector<long> dS = withHalfLines({137, 39, 43, 130, 131, 44, 47, 1});
    const std::vector<long> dX = withHalfLines({138, 39, 43, 146, 141, 142, 143, 145});
    const std::vector<long> dP = withHalfLines({97, 39, 43, 151, 107, 109, 103, 104});
    const std::vector<long> dC = withHalfLines({78, 39, 43, 88, 79, 86, 87, 1});
    const std::vector<long> dL = withHalfLines({94, 39, 43, 96, 1, 1, 1, 1});
    const CaseT cases[] = {
        {1, 171, 31, dS},   {501, 590, 26, dS}, {7, 618, 31, dS},   {508, 619, 26, dS}, {3, 172, 42, dX},
        {503, 591, 37, dX}, {2, 173, 45, dP},   {502, 592, 40, dP}, {4, 596, 45, dP},   {504, 595, 40, dP},
        {5, 253, 47, dC},   {505, 593, 42, dC}, {6, 175, 34, dL},   {506, 594, 32, dL},
        {507, 174, 15, withHalfLines({14, 17, 16, 1, 1, 1, 1, 1})},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.type);
        // The caller owns the configuration that NewInfoPageConfig returns, hence the unique_ptr.
        const std::unique_ptr<InfoPageConfigC> config(NewInfoPageConfig(c.type));
        EXPECT_EQ(c.type, config->GetSetoutType());
        EXPECT_EQ(c.nameToken, config->GetSetoutNameTok());
        const std::vector<long> ids = offered(*config);
        EXPECT_EQ(c.itemCount, ids.size());
        // Must stop the test on a shorter list, because the next check steps back three from the
        // end and would leave the vector.
        ASSERT_GE(ids.size(), 3u);
        EXPECT_EQ((std::vector<long>{154, 1, 0}), std::vector<long>(ids.end() - 3, ids.end()));
        EXPECT_EQ(0u, config->GetItems().back().applId) << "the last three are the framework's";
        EXPECT_EQ(10040u, config->GetItems().front().applId);
        EXPECT_EQ(c.defaults, lines(*config, true));
        EXPECT_EQ(c.defaults, lines(*config, false)) << "nothing stored: the defaults";
        // Types above 500 are the checks; none of them may offer a line that belongs to staking.
        // For type 506 this matters although its count is only 2 below that of type 6, where the
        // other pairs differ by 5.
        if (c.type > 500) {
            for (long stake : {45, 36, 56, 57, 58}) {
                EXPECT_EQ(std::find(ids.begin(), ids.end(), stake), ids.end()) << stake;
            }
        }
    }
    EXPECT_EQ(S, offered(StakeStringlineInfoPageConfigC()));
    EXPECT_EQ(S_CHECK, offered(CheckStringlineInfoPageConfigC()));
    EXPECT_EQ(L_CHECK, offered(CheckLayerInfoPageConfigC()));
    EXPECT_EQ(DTM, offered(CheckDTMInfoPageConfigC()));
    // An unknown type still yields an object, only one without items; the call dereferences the
    // result without testing it.
    EXPECT_TRUE(std::unique_ptr<InfoPageConfigC>(NewInfoPageConfig(8))->GetItems().empty()) << "no such type";
}

// A line's caption shows its first ten characters: within each set-out
// type's offered lines no two captions look alike there (the crown's six
// height differences and two cross slopes were all "Height dif" and "Cross
// slop").
TEST_F(InfoPageConfigTest, EachSetoutTypesLinesAreToldApartWithinTheirTenCharacters)
{
    // The suffix L gives the list elements the type long, which NewInfoPageConfig and the table of
    // cases use for set-out types.
    for (long type : {1L, 501L, 7L, 508L, 3L, 503L, 2L, 502L, 4L, 504L, 5L, 505L, 6L, 506L, 507L}) {
        SCOPED_TRACE(type);
        const std::unique_ptr<InfoPageConfigC> config(NewInfoPageConfig(type));
        std::map<std::u16string, long> shown; // the caption's ten characters -> the first line showing them
        for (const InfoMaskItemT& item : config->GetItems()) {
            if (item.applId != 10040u) {
                continue; // the framework's value line and empty lines
            }
            // The view points into a temporary StringC, so the ten characters are copied into a
            // string of their own before the statement ends.
            const std::u16string caption(StringC(10040, item.token).View().substr(0, 10));
            // When the caption is already in the map, emplace adds nothing and returns the earlier
            // entry, so the message can name both lines that clash.
            const auto [first, added] = shown.emplace(caption, item.id);
            EXPECT_TRUE(added) << "lines " << first->second << " and " << item.id << " both show \""
                               << UTL::NarrowToUtf8(caption) << "\"";
        }
    }
}

// A subclass that adds items of its own.
class ItemsC : public InfoPageConfigC {
public:
    // The base constructor leaves the item list empty, which the checks for a configuration
    // without items need. The using declaration makes AddInfoMaskItem callable from the test.
    ItemsC() : InfoPageConfigC(1, 171) {}
    using InfoPageConfigC::AddInfoMaskItem;
};

// Lines count from 0, so 15 is the last valid one and 16 is refused for both setting and reading.
// An item is identified by id and application together, which lets 39 be added once for 10040 and
// once for 0.
TEST_F(InfoPageConfigTest, ALineTakesOnlyAnOfferedIdAndItemsAreOnePerIdAndApplication)
{
    CheckStringlineInfoPageConfigC check;
    StakeStringlineInfoPageConfigC stake;
    EXPECT_FALSE(check.SetInfoLineId(3, 45)) << "45 is a stake line";
    EXPECT_TRUE(stake.SetInfoLineId(3, 45));
    EXPECT_FALSE(stake.SetInfoLineId(16, 137));
    EXPECT_TRUE(stake.SetInfoLineId(15, 137));
    long id = 0;
    EXPECT_TRUE(stake.GetInfoLineId(15, id));
    EXPECT_EQ(137, id);
    EXPECT_FALSE(stake.GetInfoLineId(16, id));
    // Starts at a value no item has, so that both 10040 and the later 0 prove the call wrote the
    // application.
    unsigned long applId = 99;
    EXPECT_TRUE(stake.GetInfoLineId(3, id, applId));
    EXPECT_EQ(45, id);
    EXPECT_EQ(10040u, applId);
    EXPECT_TRUE(stake.GetInfoLineId(7, id, applId));
    EXPECT_EQ(1, id);
    EXPECT_EQ(0u, applId) << "the half empty line is the framework's";

    ItemsC items;
    EXPECT_FALSE(items.SetInfoLineId(0, 0)) << "no items: nothing is offered";
    // The application comes from the matching item, so with no items there is nothing to look up
    // and the call fails.
    EXPECT_FALSE(items.GetInfoLineId(0, id, applId));
    EXPECT_TRUE(items.AddInfoMaskItem(39, 10040));
    EXPECT_FALSE(items.AddInfoMaskItem(39, 10040));
    EXPECT_TRUE(items.AddInfoMaskItem(39, 0, InfoMaskItemT::NO_TOKEN));
    ASSERT_EQ(2u, items.GetItems().size());
    EXPECT_EQ(7, items.GetItems()[0].token) << "the value line's caption";
    EXPECT_EQ(InfoMaskItemT::NO_TOKEN, items.GetItems()[1].token) << "another application's line keeps no token";
    EXPECT_TRUE(items.AddInfoMaskItem(200, 10040));
    EXPECT_EQ(InfoMaskItemT::NO_TOKEN, items.GetItems()[2].token) << "no caption known";
    EXPECT_TRUE(items.SetInfoLineId(0, 39));
    // Id 39 now belongs to two items, and the choice names only the id. The search from the end
    // meets the item of application 0 first, so the later addition wins over that of 10040.
    EXPECT_TRUE(items.GetInfoLineId(0, id, applId));
    EXPECT_EQ(0u, applId) << "looked up from the last item";
}

// Records the events of a subject.
class EventsC : public OBS::CommandC {
public:
    // Attaches at once, so everything the subject sends from construction on is recorded in order
    // of arrival.
    explicit EventsC(OBS::SubjectC* subject) : m_observer(&EventsC::On, this) { m_observer.Attach(subject); }
    void On(unsigned short event, unsigned long param) { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;

private:
    // Declared after events, so it is constructed later and destroyed earlier than the vector its
    // callback appends to.
    OBS::ObserverC m_observer;
};

// Follows one record through its whole path: set the lines, store, read the raw archive, then read
// it through a second configuration. The later steps overwrite the same record, so their order
// matters.
TEST_F(InfoPageConfigTest, AStoredMaskIsItsBytesAndIsReadBack)
{
    CheckXSlopeInfoPageConfigC config;
    EventsC events(config.GetSubject());
    // Alternates two ids that type 503 offers, so a shifted or swapped line would show in the
    // record.
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        ASSERT_TRUE(config.SetInfoLineId(i, i % 2 == 0 ? 0 : 141));
    }
    ASSERT_TRUE(config.StoreInfoMask());
    // Compares the complete list: the sixteen changes of lines sent nothing, and storing sent a
    // single event carrying the set-out type.
    EXPECT_EQ((std::vector<std::pair<unsigned short, unsigned long>>{{5016, 503}}), events.events);

    CPI::ConfigSetArchiveC archive(10040, 503);
    ASSERT_TRUE(archive.Load());
    unsigned long version = 0;
    ASSERT_TRUE(archive.GetVersionNumber(&version));
    EXPECT_EQ(2u, version);
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        // Reset for each line, so a read that delivers nothing cannot pass with the value of the
        // line before.
        long id = -1;
        archive >> id;
        EXPECT_EQ(i % 2 == 0 ? 0 : 141, id) << i;
    }
    CheckXSlopeInfoPageConfigC again;
    EXPECT_EQ(lines(config, false), lines(again, false)) << "read at construction";

    // Ids no item offers are taken as stored; another version is not read.
    CPI::ConfigSetArchiveC odd(10040, 503, 2);
    // Sixteen values, one for each line. SetInfoLineId would refuse 45 and 9999 for this type, but
    // LoadInfoMask takes them over unchecked.
    for (long id : {45L, 9999L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L}) {
        odd << id;
    }
    ASSERT_TRUE(odd.Store());
    again.LoadInfoMask();
    long id = 0;
    ASSERT_TRUE(again.GetInfoLineId(1, id));
    EXPECT_EQ(9999, id);
    CPI::ConfigSetArchiveC older(10040, 503, 1);
    older << 7L;
    ASSERT_TRUE(older.Store());
    again.LoadInfoMask();
    EXPECT_EQ(lines(again, true), lines(again, false));
}

// The road settings' reload on a newly active set reads every method's
// info mask again; no other change of the configuration does.
TEST_F(InfoPageConfigTest, ANewlyActiveSetReadsTheInfoMasksAgain)
{
    // The plugin is rebuilt so that its info pages start from their defaults; the check for 94
    // below needs that.
    TearDownRoadsPlugin();
    SetUpRoadsPlugin();
    const ConfigI* config = ConfigContainerC::Instance()->GetConfigByApplId(APPL_ROADS);
    ASSERT_NE(config, nullptr);
    InfoPageConfigC* layer = config->GetSetoutMethodContainer()->GetSetoutMethodById(506)->GetInfoPageConfig();
    InfoPageConfigC* dtm = config->GetSetoutMethodContainer()->GetSetoutMethodById(507)->GetInfoPageConfig();
    for (long type : {506L, 507L}) {
        CPI::ConfigSetArchiveC archive(10040, static_cast<unsigned long>(type), 2);
        for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
            archive << (i == 0 ? type : 0L);
        }
        ASSERT_TRUE(archive.Store());
    }
    long id = 0;
    ASSERT_TRUE(layer->GetInfoLineId(0, id));
    EXPECT_EQ(94, id) << "stored, not read yet";
    // Both arguments name the whole configuration; the later notification with CONFIG_KEY shows
    // that a single record's key does not trigger the reload.
    ABL::GetConfigSubject()->Notify(CCF::WHOLE_CONFIG_EVENT, CCF::WHOLE_CONFIG_EVENT);
    ASSERT_TRUE(layer->GetInfoLineId(0, id));
    EXPECT_EQ(506, id) << "read also from a set without road settings";
    CPI::ConfigSetArchiveC other(10040, 506, 2);
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        other << (i == 0 ? 96L : 0L);
    }
    ASSERT_TRUE(other.Store());
    ABL::GetConfigSubject()->Notify(RoadConfigModelC::CONFIG_KEY, 0); // a record stored
    ASSERT_TRUE(layer->GetInfoLineId(0, id));
    EXPECT_EQ(506, id) << "another change reads nothing";
    CPI::ConfigSetArchiveC road(10040, 9, 2);
    ASSERT_TRUE(road.Store()) << "a road settings record to read";
    ABL::GetConfigSubject()->Notify(CCF::WHOLE_CONFIG_EVENT, CCF::WHOLE_CONFIG_EVENT);
    ASSERT_TRUE(layer->GetInfoLineId(0, id));
    EXPECT_EQ(96, id);
    ASSERT_TRUE(dtm->GetInfoLineId(0, id));
    EXPECT_EQ(507, id);
    // Rebuilds the plugin once more, so the masks loaded here are not left in the configurations
    // that later tests use.
    TearDownRoadsPlugin();
    SetUpRoadsPlugin();
}

// Editor lines are counted from 1 to 16 here, unlike the 0 to 15 of SetInfoLineId.
TEST_F(InfoPageConfigTest, TheEditorsLineListsEveryItemInOrderUnderItsLinesCaption)
{
    CheckLayerInfoPageConfigC config;
    struct CaseT {
        unsigned short line, caption;
    } cases[] = {{1, 6438}, {5, 6446}, {8, 6442}, {14, 6449}, {16, 6453}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.line);
        const std::unique_ptr<GUI::ComboLineCtrlC> line(config.CreateInfoMaskCtrl(c.line));
        EXPECT_EQ(StringC(10040, c.caption), line->GetTextCtrl()->GetTextStr());
        GUI::ComboBoxCtrlC* list = line->GetComboBoxCtrl();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(static_cast<int>(L_CHECK.size()), list->GetItemCount());
        EXPECT_EQ(StringC(10040, 76), list->GetItemStr(0)) << "94, the layer's name";
        EXPECT_EQ(StringC(0, 6468), list->GetItemStr(list->GetItemCount() - 2)) << "the half empty line";
        EXPECT_EQ(StringC(0, 6469), list->GetItemStr(list->GetItemCount() - 1)) << "the empty line";
        for (std::size_t i = 0; i < L_CHECK.size(); ++i) {
            ASSERT_TRUE(list->SetSelectedId(L_CHECK[i])) << L_CHECK[i];
        }
    }
    // Creating the control writes the caption token it found back into the configuration's item,
    // here for id 1, the last but one.
    EXPECT_EQ(6468, config.GetItems()[config.GetItems().size() - 2].token) << "the token found is kept";
}

// Asks the static functions directly with panel and type, so no configuration has to be active. N
// stands for a panel without that text.
TEST_F(InfoPageConfigTest, PanelTextsFollowTheActiveSetoutType)
{
    constexpr unsigned short N = UTL::TextTableC::NO_TEXT;
    // Panel 44 marks the border between staking and checking: type 500 still gives 528, while 501
    // and 1000 give 527. Panel 45 depends on the exact type, with 507 giving 521 but 7 and 508
    // giving 620.
    struct CaseT {
        long panel, type;
        unsigned short title, help;
    } cases[] = {
        {1, 0, 301, 411},     {4, 0, 317, 413},    {27, 0, 317, 413},    {10, 0, 136, N},    {13, 0, 163, N},
        {16, 0, 163, 168},    {24, 0, 12, 6742},   {28, 0, 7484, 357},   {37, 0, N, 371},    {22, 0, N, N},
        {18, 1, 397, N},      {18, 0, N, N},       {25, 503, 351, 256},  {32, 7, 620, 403},  {44, 501, 527, N},
        {44, 1000, 527, N},   {44, 500, 528, N},   {44, 0, 528, N},      {45, 507, 521, 426}, {45, 7, 620, N},
        {45, 508, 620, N},    {46, 502, 522, N},   {46, 4, 401, 445},    {47, 506, 526, 496}, {48, 507, 521, N},
        {49, 5, 398, N},      {50, 0, 629, 630},   {51, 0, N, N},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << ", type " << c.type);
        EXPECT_EQ(c.title, PanelInfoC::TitleTok(c.panel, c.type));
        EXPECT_EQ(c.help, PanelInfoC::HelpTok(c.panel, c.type));
    }
}

// Through the active configuration: its texts, empty for a panel without
// one, none without an active configuration.
TEST_F(InfoPageConfigTest, TheActiveConfigurationAnswersThePanelTexts)
{
    // The first check needs a container in which no configuration has been made active, so the
    // plugin is rebuilt before it.
    TearDownRoadsPlugin();
    SetUpRoadsPlugin();
    EXPECT_TRUE(GetDialogTitleStr(20).IsEmpty()) << "no active configuration";
    ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
    PanelInfoC* info = ConfigContainerC::Instance()->GetActiveConfig()->GetPanelInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(StringC(10040, 440), GetDialogTitleStr(20));
    EXPECT_EQ(StringC(10040, 441), GetDialogHelpStr(20));
    // Panel 13 has a title but no help token, which must come out as an empty string.
    EXPECT_TRUE(info->GetHelpStr(13).IsEmpty());
    // The panel calls take no type, so the active method decides the text; switching it to 503
    // changes the answers of the same info object.
    ASSERT_TRUE(ConfigContainerC::Instance()->GetActiveConfig()->GetSetoutMethodContainer()->SetActiveSetoutMethod(503));
    EXPECT_EQ(StringC(10040, 523), info->GetTitleStr(45));
    EXPECT_EQ(StringC(10040, 527), info->GetTitleStr(44)) << "503 is a check";
    // Takes back the active configuration before the rebuild, so that later tests again start
    // without one.
    ConfigContainerC::Instance()->SetActiveApplId(0);
    TearDownRoadsPlugin();
    SetUpRoadsPlugin();
}

} // namespace WymInfoPageConfigTests
