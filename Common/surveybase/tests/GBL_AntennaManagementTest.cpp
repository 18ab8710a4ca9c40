// The antennas of the receiver's antenna list as the screens show and choose
// them: display names, the antenna line (info line 214) over the running
// firmware's list and configuration sets, and what choosing writes into the
// antenna item.
#include "GblAntennaFixture.h"

#include "GBL_AntennaManagementComboLine.h"
#include "GBL_AntennaManagementDialog.h"

#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_FactoryContainer.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GblAntennaTests {

using GBL::AntennaComboBoxCtrlC;
using GBL::AntennaComboLineC;
using GBL::AntennaMgtModelC;

// Looks a text up by its token, so the expected names follow the loaded text table instead of
// spelling its words out.
std::u16string Tok(unsigned short token)
{
    return StringC(0, token).Text();
}

const std::u16string POLE = Tok(4728), TRIPOD = Tok(4726), PILLAR = Tok(4727), UNKNOWN = Tok(6528);

TEST(AntennaDisplayName, TheFirstMountingWordFoundEndsTheName)
{
    // For "Pole on Tripod" the word "Pole" is found at position 0, so everything from there on is
    // replaced and only POLE remains. Had "Tripod" been looked for first, the result would be
    // "Pole on " followed by TRIPOD.
    const struct {
        std::u16string stored;
        std::u16string shown;
    } rows[] = {
        {u"AX20 Pole", u"AX20 " + POLE},           // the blank before the word stays
        {u"Rod Pole extension", u"Rod " + POLE},   // all after the word goes
        {u"Pole on Tripod", POLE},                 // "Pole" is looked for first
        {u"Big Tripod 2", u"Big " + TRIPOD},
        {u"Pillar", PILLAR},
        {u"pole mount", u"pole mount"},            // case-sensitive
        {u"Choke ring", u"Choke ring"},
        {u"", u""},
    };
    for (const auto& row : rows) {
        // TranslateAntenna changes its argument in place, so each row works on its own copy and
        // the stored name remains for the failure message.
        StringC name(row.stored);
        GBL::AntennaMgtDialogC::TranslateAntenna(name);
        EXPECT_EQ(name.Text(), row.shown) << UTL::NarrowToUtf8(row.stored);
    }
}

class AntennaLineTest : public GBL::TEST::AntennaFirmwareTest {
protected:
    // A line 214 made through the framework, as screens make it.
    static AntennaComboLineC* NewLine()
    {
        GUI::ComboLineCtrlC* made = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(214);
        auto* line = dynamic_cast<AntennaComboLineC*>(made);
        // An ASSERT would need a function returning void, so a failed cast is only recorded here
        // and the null pointer still goes back to the caller.
        EXPECT_NE(line, nullptr);
        return line;
    }
    // Expects a line whose input control is the antenna combo box, as NewLine makes them.
    static AntennaComboBoxCtrlC& Box(AntennaComboLineC* line)
    {
        return *dynamic_cast<AntennaComboBoxCtrlC*>(line->GetInputCtrl());
    }
};

TEST_F(AntennaLineTest, OffersTheListByDisplayNamesAndStandsOnTheConfiguredAntenna)
{
    // A fatal failure inside a helper only leaves the helper; the macro around the call is what
    // ends the test as well. The last argument tells the two antennas apart: 1 for the built-in
    // one, 0 for the user's.
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Rod Pole 2", 1));
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Rod Pole 3", 0));
    ASSERT_NO_FATAL_FAILURE(Configure(u"Rod Pole 2", 1.5f));
    AntennaComboLineC* line = NewLine();
    Show(line);

    // Built-in names end with their mounting word: only the added built-in
    // one is shown shorter; the user's antenna keeps its stored name.
    std::vector<std::u16string> expected = StoredNames();
    for (std::u16string& name : expected) {
        if (name == u"Rod Pole 2") {
            name = u"Rod " + POLE;
        }
    }
    // Comparing whole vectors checks the order and the number of entries too, so the box has to
    // keep the order of the stored list.
    EXPECT_EQ(Offered(Box(line)), expected);
    EXPECT_EQ(Box(line).GetSelectedStr().Text(), u"Rod " + POLE);
    EXPECT_EQ(line->GetAntennaName().Text(), u"Rod Pole 2") << "the stored name, not the shown one";
    // The return value tells whether the list has an antenna of that stored name. "Rod Pole" is
    // only the beginning of two stored names, and that is not enough.
    EXPECT_TRUE(line->SetAntenna(u"Rod Pole 3"));
    EXPECT_FALSE(line->SetAntenna(u"Rod Pole"));
    EXPECT_EQ(line->GetAntennaName().Text(), u"Rod Pole 2") << "SetAntenna leaves the choice";
}

TEST_F(AntennaLineTest, TheReferenceAntennaComesFromTheRealTimeInput)
{
    // No input entry: no antenna, the "unknown" entry first and chosen.
    AntennaComboLineC* line = NewLine();
    line->SetAntennaKind(AntennaComboLineC::AK_Reference);
    Show(line);
    // Ends the test on an empty list, where front() below would be undefined, and demands real
    // antennas beside the unknown entry.
    ASSERT_GT(Box(line).GetItemCount(), 1);
    EXPECT_EQ(Offered(Box(line)).front(), UNKNOWN);
    EXPECT_EQ(Box(line).GetSelectedStr().Text(), UNKNOWN);
    EXPECT_FALSE(line->GetAntenna()) << "the unknown entry is no antenna";

    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC entry;
    // The 12 characters are the 11 of the name and its terminating zero.
    std::char_traits<char16_t>::copy(entry.m_wszRefAntennaName, u"SX11 Tripod", 12);
    input.m_vecItems = {entry};
    ASSERT_EQ(input.activate(false), CPI::RC_OK);
    // A new line is used so that the result comes from the entry just activated and not from what
    // the first line has already read.
    AntennaComboLineC* second = NewLine();
    second->SetAntennaKind(AntennaComboLineC::AK_Reference);
    Show(second);
    EXPECT_EQ(Box(second).GetSelectedStr().Text(), u"SX11 Tripod");
    EXPECT_EQ(second->GetAntennaName().Text(), u"SX11 Tripod");
}

TEST_F(AntennaLineTest, ActivatingWritesTheAntennaItemOfTheSetTheLineWasHanded)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX20 Pole", 1.234f));
    const CCF::ConfigSetProxyPtrT other = OtherSet();
    AntennaComboLineC* line = NewLine();
    line->SetConfigSetProxy(other);
    Show(line);
    ASSERT_TRUE(Box(line).SetSelectedStr(u"AX40 Tripod"));
    line->Activate();

    const QCF::AntennaConfigC written = Configured(other);
    EXPECT_EQ(std::u16string(written.getRoverAntennaName()), u"AX40 Tripod");
    // A tripod is no pole, so both heights become 0; finding 1.234 here would mean that the active
    // set's heights had been carried over.
    EXPECT_EQ(written.getStaticHeight().height, 0.0f);
    EXPECT_EQ(written.getMovingHeight().height, 0.0f);
    const QCF::AntennaConfigC active = Configured();
    EXPECT_EQ(std::u16string(active.getRoverAntennaName()), u"AX20 Pole") << "the active set is not the line's";
    EXPECT_EQ(active.getStaticHeight().height, 1.234f);
}

TEST_F(AntennaLineTest, ChoosingAnAntennaSetsTheHeightsOfItsMountingOnlyWhenItChanges)
{
    const struct {
        const char16_t* configured;
        const char16_t* chosen;
        float height;
    } rows[] = {
        {u"AX30 Pole", u"AX30 Pole", 1.234f},   // the same antenna keeps the heights
        {u"AX30 Tripod", u"MX52 Pole", 2.0f},   // on a pole
        {u"AX30 Pole", u"MX52 Pillar", 0.0f},   // anything else
    };
    for (const auto& row : rows) {
        // Every row starts again from 1.234, so a height of 2.0 or 0.0 can only come from this
        // row's choice and not from the row before.
        ASSERT_NO_FATAL_FAILURE(Configure(row.configured, 1.234f));
        AntennaComboLineC* line = NewLine();
        Show(line);
        ASSERT_TRUE(Box(line).SetSelectedStr(row.chosen));
        line->Activate();
        const QCF::AntennaConfigC item = Configured();
        EXPECT_EQ(std::u16string(item.getRoverAntennaName()), row.chosen);
        EXPECT_EQ(item.getStaticHeight().height, row.height) << UTL::NarrowToUtf8(row.chosen);
        EXPECT_EQ(item.getMovingHeight().height, row.height) << UTL::NarrowToUtf8(row.chosen);
        // The vertical flag is expected in every row, whether the heights were kept or replaced.
        EXPECT_TRUE(item.getStaticHeight().vertical);
    }
}

TEST_F(AntennaLineTest, TheUnknownEntryChangesNothingAndNoAntennaClearsTheName)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Pole", 1.5f));
    AntennaComboLineC* line = NewLine();
    // An ordinary line offers the unknown entry only on request, unlike the reference kind, which
    // brings it along.
    line->AddUnknownAntennaEntry();
    Show(line);
    EXPECT_EQ(Box(line).GetSelectedStr().Text(), u"AX30 Pole");
    ASSERT_TRUE(Box(line).SetSelectedStr(UNKNOWN));
    // Activating on the unknown entry leaves name and height as configured, whereas the model
    // below, which holds no antenna, does write and empties the name.
    line->Activate();
    EXPECT_EQ(std::u16string(Configured().getRoverAntennaName()), u"AX30 Pole");
    EXPECT_EQ(Configured().getStaticHeight().height, 1.5f);

    AntennaMgtModelC model;
    EXPECT_TRUE(model.SetCurrentAntennaActive());
    EXPECT_EQ(std::u16string(Configured().getRoverAntennaName()), u"");
    EXPECT_EQ(Configured().getStaticHeight().height, 1.5f) << "no antenna leaves the heights";
    // With the name now empty there is no antenna to load, and the model reports that as false.
    EXPECT_FALSE(model.LoadAntennaFromConfig());
}

TEST_F(AntennaLineTest, ShownAgainTheUsersChoiceStaysUntilActivatedThenTheConfiguredOneIsRead)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Pole", 1.5f));
    AntennaComboLineC* line = NewLine();
    Show(line);
    ASSERT_TRUE(Box(line).SetSelectedStr(u"AX40 Pillar"));
    // Calling OnPreShow directly stands for showing the line again; the choice not yet activated
    // must survive it.
    Box(line).OnPreShow();
    EXPECT_EQ(Box(line).GetSelectedStr().Text(), u"AX40 Pillar");

    // Activating ends the pending choice. Without this step the next OnPreShow would keep "AX40
    // Pillar" and not pick up the antenna configured below.
    line->Activate();
    ASSERT_NO_FATAL_FAILURE(Configure(u"SX11 Pole", 1.5f)); // changed elsewhere
    Box(line).OnPreShow();
    EXPECT_EQ(Box(line).GetSelectedStr().Text(), u"SX11 Pole");
}

TEST_F(AntennaLineTest, AChoiceHandedBackIsShownAndAnnouncedOnTheLine)
{
    AntennaComboLineC* line = NewLine();
    // The id comes back as the parameter of the announcement checked at the end.
    line->SetId(8);
    Show(line);
    struct HeardC : OBS::CommandC {
        void On(unsigned short event, unsigned long param) { heard.emplace_back(event, param); }
        std::vector<std::pair<unsigned short, unsigned long>> heard;
    } listener;
    // Declared after the listener, the observer is destroyed before it and never points to a dead
    // object.
    OBS::ObserverC observer(&HeardC::On, &listener);
    // Attached only after the line is shown, so announcements made while showing are not among
    // those counted.
    observer.Attach(line->GetSubject());

    AntennaMgtModelC& model = *Box(line).GetAntennaModel();
    // The antenna is set before the notification, because the notification is what makes the box
    // show the model's current antenna.
    model.SetCurrentAntenna(Antennas().findByName(u"MX52 Pillar"));
    model.SelectionChangedNotify();
    EXPECT_EQ(Box(line).GetSelectedStr().Text(), u"MX52 Pillar");
    // Exactly one announcement is allowed: event 1 with the line's id 8. A second one for the same
    // choice would fail the comparison.
    EXPECT_EQ(listener.heard, (std::vector<std::pair<unsigned short, unsigned long>>{{1, 8}}));
}

} // namespace GblAntennaTests
