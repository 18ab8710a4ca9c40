// The antenna management (application 600) over the running firmware's
// antenna list by key script: antennas listed, made from a copy, edited
// (built-in ones only on the IGS page), deleted and the built-in ones
// brought back; what the screens refuse is said and keeps them open.
#include "GblAntennaFixture.h"
#include "GblFirmwareScreenKeys.h"
#include "StatusScreenProbe.h"
#include "uikit/tests/ScreenFixture.h"

#include "GBL_AntennaManagementApp.h"
#include "GBL_AntennaManagementDialog.h"
#include "GBL_AntennaManagementNewEdit.h"

#include "Cdt/CDT_DatController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Csc/CSC_CommonSystemController.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_MsgDef.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace GblAntennaMgtAppTests {

using GBL::AntennaMgtControllerC;
using GBL::AntennaMgtDialogC;
using GBL::AntennaMgtGeneralDialogC;
using GBL::AntennaMgtIgsDialogC;
using GBL::AntennaMgtNewEditControllerC;

// Common ground of the tests: it opens application 600 as a user would, finds the editor below the
// list and chooses rows by stored name. The tests press keys and then compare the open
// controllers, the newest messages and the records the firmware's list holds.
class AntennaMgtAppTest : public GBL::TEST::FirmwareScreenKeys<GBL::TEST::AntennaFirmwareTest> {
protected:
    void SetUp() override
    {
        FirmwareScreenKeys::SetUp();
        // Questions take the answers the tests push beforehand, as nobody is there to press a key.
        ABL::MessageAnswersC::SetHeadless(true);
    }

    static AntennaMgtControllerC* Open()
    {
        // Null when the command opened nothing or another kind of controller, so each test checks
        // the result before using it.
        return dynamic_cast<AntennaMgtControllerC*>(GBL::TEST::openCommand(600));
    }
    static AntennaMgtNewEditControllerC* Editor(AntennaMgtControllerC* list, long id)
    {
        // The cast of a null controller is null again, so the tests read null as "the editor has
        // closed" and an unchanged pointer as "it is still open".
        return dynamic_cast<AntennaMgtNewEditControllerC*>(list->GetController(id));
    }
    // Selects the row of the antenna stored as `name`.
    static void Select(AntennaMgtControllerC* list, const char16_t* name)
    {
        // A failed ASSERT or FAIL leaves only this helper, not the test. Callers therefore wrap
        // the call in ASSERT_NO_FATAL_FAILURE, or they would go on with the wrong row chosen.
        GUI::ListMultiColCtrlC* table = list->GetListDialog()->GetTable();
        // The limit ends the search when the antenna is not listed; rows 0 to 199 are looked at.
        for (long row = 0; row < 200; ++row) {
            if (table->GetCellStr(row, AntennaMgtDialogC::COL_STORED_NAME) == StringC(name)) {
                ASSERT_TRUE(table->SetSelectedId(row));
                return;
            }
        }
        FAIL() << "no row of that antenna";
    }
};

// The list (both key levels) and both pages of a new antenna show no text
// missing from the text tables.
TEST_F(AntennaMgtAppTest, TheListAndBothPagesOfANewAntennaShowTheirTexts)
{
    AntennaMgtControllerC* list = Open();
    ASSERT_NE(list, nullptr) << GBL::TEST::screenDump();
    const std::string listTexts = GBL::TEST::shownTexts();
    EXPECT_FALSE(GBL::TEST::showsMissingText(listTexts)) << listTexts;
    Press({GUI::KEY_F2});
    AntennaMgtNewEditControllerC* editor = Editor(list, AntennaMgtControllerC::CONTROLLER_NEW);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    // Each page has to be brought to the front, since only the texts on show are collected.
    for (long page : {AntennaMgtNewEditControllerC::PAGE_GENERAL, AntennaMgtNewEditControllerC::PAGE_IGS}) {
        ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(page));
        // Lets the page change take effect before the texts are read.
        GUI::PresentationLoopC::ProcessPending();
        const std::string texts = GBL::TEST::shownTexts();
        EXPECT_FALSE(GBL::TEST::showsMissingText(texts)) << "page " << page << "\n" << texts;
    }
}

// F2 takes the chosen antenna as template. Two rounds make one copy with and one without the phase
// centre variations, and a last attempt repeats the template's IGS values and must be refused.
TEST_F(AntennaMgtAppTest, ANewAntennaIsMadeFromTheChosenOneAndItsEntriesAreChecked)
{
    // The template: a user antenna with IGS number 255 and variations.
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"TMPL", 0));
    {
        QCF::ANT::AntennaProxyPtrT tpl = Antennas().findByName(u"TMPL");
        CDT::FIL::AntennaT& record = *tpl->getData()->getRecord();
        // The highest number a byte holds, so that the number proposed for a copy has to wrap.
        record.header.value = 255;
        std::strcpy(record.header.text, "T1");
        // Bits 1 to 3 are set here so that the copy without variations can be seen to clear them.
        record.phaseCenter.flags |= 0x0E;
        record.phaseCenter.variations.azimuths = 3;
        record.phaseCenter.variations.elevations = 2;
        // A marker inside the grid of 3 azimuths by 2 elevations; it must arrive in the first copy
        // and be gone from the second.
        record.phaseCenter.variations.values[0][1][1] = 77;
        ASSERT_EQ(Antennas().change(tpl), CPI::RC_OK);
    }
    AntennaMgtControllerC* list = Open();
    ASSERT_NE(list, nullptr) << GBL::TEST::screenDump();
    ASSERT_NO_FATAL_FAILURE(Select(list, u"TMPL"));

    struct RowT {
        const char* name;
        long copy;
        bool variationsKept;
        int number; // the IGS number given
    };
    // Both copies keep the template's text "T1", so the numbers 0 and 1 are what sets them apart
    // from each other and from the template's 255.
    const RowT rows[] = {{"KEPT", AntennaMgtGeneralDialogC::COPY_VARIATIONS, true, 0},
                         {"PLAIN", AntennaMgtGeneralDialogC::NO_VARIATIONS, false, 1}};
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        Press({GUI::KEY_F2});
        AntennaMgtNewEditControllerC* editor = Editor(list, AntennaMgtControllerC::CONTROLLER_NEW);
        ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
        AntennaMgtGeneralDialogC* general = editor->GetGeneralPage();
        AntennaMgtIgsDialogC* igs = editor->GetIgsPage();
        // The name is not taken over from the template, while the number is proposed from it. In
        // the second round KEPT already holds 0, and the proposal is 0 all the same.
        EXPECT_TRUE(general->GetLine(AntennaMgtGeneralDialogC::LINE_NAME)->IsEmpty());
        EXPECT_EQ(igs->GetLine(AntennaMgtIgsDialogC::LINE_NUMBER)->GetValueInputCtrl()->GetValueStd(), 0.0)
            << "255 + 1 wraps to 0";

        // Without a name: said, and the General tab in front.
        ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(AntennaMgtNewEditControllerC::PAGE_IGS));
        Press({GUI::KEY_F1});
        EXPECT_NE(NewestMessage(66), "") << "no message for the missing name";
        EXPECT_EQ(editor->GetTabbedDialog()->GetActivePage(), AntennaMgtNewEditControllerC::PAGE_GENERAL);
        // The same editor object must still be open, as the entries below go into the pages
        // fetched from it.
        ASSERT_EQ(Editor(list, AntennaMgtControllerC::CONTROLLER_NEW), editor);

        Enter(general, general->GetLine(AntennaMgtGeneralDialogC::LINE_NAME), row.name);
        ASSERT_TRUE(general->GetLine(AntennaMgtGeneralDialogC::LINE_COPY)->GetComboBoxCtrl()->SetSelectedId(row.copy));
        igs->GetLine(AntennaMgtIgsDialogC::LINE_NUMBER)->GetValueInputCtrl()->SetValueStd(row.number);
        Press({GUI::KEY_F1});
        // A closed editor is the sign that the entries were accepted; only then is the stored
        // record worth reading.
        ASSERT_EQ(Editor(list, AntennaMgtControllerC::CONTROLLER_NEW), nullptr) << GBL::TEST::screenDump();
        // The name is widened character by character, which is enough for the plain ASCII names of
        // the table.
        const CDT::FIL::AntennaT made = Record(std::u16string(row.name, row.name + std::char_traits<char>::length(row.name)).c_str());
        // Creator 0 marks a user antenna; the built-in antenna further down has 1.
        EXPECT_EQ(made.header.creator, 0);
        EXPECT_EQ(made.header.value, row.number);
        EXPECT_STREQ(made.header.text, "T1");
        // The counts, the marker value and the flags have to agree: all kept for KEPT, all cleared
        // for PLAIN.
        EXPECT_EQ(made.phaseCenter.variations.azimuths, row.variationsKept ? 3 : 0);
        EXPECT_EQ(made.phaseCenter.variations.values[0][1][1], row.variationsKept ? 77 : 0);
        EXPECT_EQ((made.phaseCenter.flags & 0x0E) != 0, row.variationsKept);
        // The next F2 copies whichever row is chosen then, so the template is chosen again after
        // each save.
        ASSERT_NO_FATAL_FAILURE(Select(list, u"TMPL"));
    }

    // The IGS values of an antenna of the list again: refused on the IGS tab.
    Press({GUI::KEY_F2});
    AntennaMgtNewEditControllerC* editor = Editor(list, AntennaMgtControllerC::CONTROLLER_NEW);
    ASSERT_NE(editor, nullptr);
    Enter(editor->GetGeneralPage(), editor->GetGeneralPage()->GetLine(AntennaMgtGeneralDialogC::LINE_NAME), "TWIN");
    // Number 255 together with the text "T1" taken over from TMPL repeats that antenna's IGS
    // values, although the name TWIN is new.
    editor->GetIgsPage()->GetLine(AntennaMgtIgsDialogC::LINE_NUMBER)->GetValueInputCtrl()->SetValueStd(255);
    const std::size_t before = StoredNames().size();
    Press({GUI::KEY_F1});
    EXPECT_NE(NewestMessage(971), "");
    EXPECT_EQ(editor->GetTabbedDialog()->GetActivePage(), AntennaMgtNewEditControllerC::PAGE_IGS);
    // An unchanged count shows that the refused antenna was not stored.
    EXPECT_EQ(StoredNames().size(), before);
}

// A change the list refuses (the antenna left it meanwhile) is said and
// leaves the edited antenna's record as it was.
TEST_F(AntennaMgtAppTest, AChangeTheListRefusesLeavesTheAntennaAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Sharer", 0));
    AntennaMgtControllerC* list = Open();
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(list, u"Sharer"));
    Press({GUI::KEY_F3});
    AntennaMgtNewEditControllerC* editor = Editor(list, AntennaMgtControllerC::CONTROLLER_EDIT);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    // Holds on to the antenna being edited, so that its record can still be examined after the
    // list has dropped it.
    const GBL::AntennaMgtModelC::AntennaPtrT edited = list->GetAntennaModel()->GetCurrentAntenna();
    ASSERT_TRUE(edited && edited->getData() != nullptr);
    // Removed directly from the firmware's list, behind the open editor, so that the change sent
    // by F1 finds no antenna to replace.
    ASSERT_EQ(Antennas().remove(Antennas().findByName(u"Sharer")), CPI::RC_OK);
    // Makes sure the message has not been given yet; otherwise the check after F1 could pass on an
    // older one.
    ASSERT_EQ(NewestMessage(ABL::MSG_NAME_USED), "");

    AntennaMgtGeneralDialogC* general = editor->GetGeneralPage();
    Enter(general, general->GetLine(AntennaMgtGeneralDialogC::LINE_NAME), "Renamed");
    AntennaMgtIgsDialogC* igs = editor->GetIgsPage();
    ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(AntennaMgtNewEditControllerC::PAGE_IGS));
    GUI::PresentationLoopC::ProcessPending();
    // With an entry on the IGS page as well, the refused change covers both pages.
    Enter(igs, igs->GetLine(AntennaMgtIgsDialogC::LINE_TEXT), "SN1");
    Press({GUI::KEY_F1});
    ASSERT_EQ(Editor(list, AntennaMgtControllerC::CONTROLLER_EDIT), editor) << "the editor stays open";
    EXPECT_NE(NewestMessage(ABL::MSG_NAME_USED), "") << "the refusal is said";
    // The editor must not leave its new name in the antenna's record when the list turns the
    // change down; "Renamed" here would mean that it had.
    EXPECT_EQ(std::u16string(edited->getData()->getRecord()->header.name), u"Sharer") << "the refused change stays out";
}

// Opens a built-in antenna three ways: with an incomplete IGS page, which is refused, with a
// complete one, which is stored, and with nothing touched, which passes without a check.
TEST_F(AntennaMgtAppTest, ABuiltInAntennaKeepsItsGeneralValuesAndTakesNewIgsValues)
{
    AntennaMgtControllerC* list = Open();
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(list, u"AX20 Pole"));
    // A copy taken before editing, to compare the values that must not change.
    const CDT::FIL::AntennaT before = Record(u"AX20 Pole");
    ASSERT_EQ(before.header.creator, 1);
    Press({GUI::KEY_F3});
    AntennaMgtNewEditControllerC* editor = Editor(list, AntennaMgtControllerC::CONTROLLER_EDIT);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    AntennaMgtGeneralDialogC* general = editor->GetGeneralPage();
    // The name, both offsets and the L1 value can be seen but cannot take the focus.
    for (auto line : {AntennaMgtGeneralDialogC::LINE_NAME, AntennaMgtGeneralDialogC::LINE_HORIZONTAL,
                      AntennaMgtGeneralDialogC::LINE_VERTICAL, AntennaMgtGeneralDialogC::LINE_L1}) {
        EXPECT_EQ(general->GetLine(line)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable) << line;
    }
    EXPECT_EQ(general->GetLine(AntennaMgtGeneralDialogC::LINE_COPY), nullptr) << "only a new antenna copies";
    AntennaMgtIgsDialogC* igs = editor->GetIgsPage();
    ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(AntennaMgtNewEditControllerC::PAGE_IGS));
    GUI::PresentationLoopC::ProcessPending();
    Enter(igs, igs->GetLine(AntennaMgtIgsDialogC::LINE_CODE), "CODE9");
    // The built-in antenna has no second text: refused, and said.
    Press({GUI::KEY_F1});
    ASSERT_EQ(Editor(list, AntennaMgtControllerC::CONTROLLER_EDIT), editor);
    // Message 66 has to contain the text of token 7926, so that the user learns which entry is
    // missing.
    EXPECT_NE(NewestMessage(66).find(GBL::TEST::tokenText(7926)), std::string::npos) << NewestMessage(66);
    // The editor stayed open with its code, so only the missing text is added before F1 is pressed
    // again.
    Enter(igs, igs->GetLine(AntennaMgtIgsDialogC::LINE_TEXT), "SN1");
    Press({GUI::KEY_F1});
    ASSERT_EQ(Editor(list, AntennaMgtControllerC::CONTROLLER_EDIT), nullptr) << GBL::TEST::screenDump();
    const CDT::FIL::AntennaT after = Record(u"AX20 Pole");
    EXPECT_STREQ(after.header.text2, "CODE9");
    EXPECT_STREQ(after.header.text, "SN1");
    EXPECT_EQ(std::u16string(after.header.name), u"AX20 Pole");
    // The vertical offset and the creator mark come through the save unchanged, so the antenna
    // still counts as built-in.
    EXPECT_EQ(after.offset.height1, before.offset.height1);
    EXPECT_EQ(after.header.creator, 1);

    // Edited again without touching the IGS page: no IGS check, even though
    // another antenna now shares the values.
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Sharer", 0));
    {
        QCF::ANT::AntennaProxyPtrT sharer = Antennas().findByName(u"Sharer");
        CDT::FIL::AntennaT& record = *sharer->getData()->getRecord();
        // Code, text and number are all made equal, since a difference in one of them could let a
        // check pass and hide that it had run.
        std::copy(std::begin(after.header.text2), std::end(after.header.text2), record.header.text2);
        std::copy(std::begin(after.header.text), std::end(after.header.text), record.header.text);
        record.header.value = after.header.value;
        ASSERT_EQ(Antennas().change(sharer), CPI::RC_OK);
    }
    // Sharer was added behind the screen, so the table is filled again before a row is chosen.
    list->GetListDialog()->FillTable();
    ASSERT_NO_FATAL_FAILURE(Select(list, u"AX20 Pole"));
    // Message 971 is the refusal of IGS values already in use; its newest text must be the same
    // after the untouched edit.
    const std::string earlier971 = NewestMessage(971);
    Press({GUI::KEY_F3, GUI::KEY_F1});
    EXPECT_EQ(Editor(list, AntennaMgtControllerC::CONTROLLER_EDIT), nullptr) << GBL::TEST::screenDump();
    EXPECT_EQ(NewestMessage(971), earlier971);
}

// Follows the list down to one antenna and back: a declined and a confirmed delete, the
// configuration moving to the next row, the refusal to delete the last one, the built-in antennas
// restored and a new one configured.
TEST_F(AntennaMgtAppTest, DeletingKeepsOneAntennaMovesTheConfigurationAndTheBuiltInOnesComeBack)
{
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Mine Pole", 0));
    // The height 1.5 is neither of the heights the test expects from a mounting, 2.0 and 0.0, so a
    // height left over from this antenna would show.
    ASSERT_NO_FATAL_FAILURE(Configure(u"Mine Pole", 1.5f));
    AntennaMgtControllerC* list = Open();
    ASSERT_NE(list, nullptr);
    GUI::ListMultiColCtrlC* table = list->GetListDialog()->GetTable();
    EXPECT_EQ(table->GetCellStr(table->GetSelectedId(), AntennaMgtDialogC::COL_STORED_NAME), StringC(u"Mine Pole"))
        << "the configured antenna is chosen";

    // No: nothing deleted. Yes: the configured antenna goes, the row chosen
    // after it becomes the configured one with its mounting's heights.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F4});
    EXPECT_TRUE(Antennas().findByName(u"Mine Pole"));
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_FALSE(Antennas().findByName(u"Mine Pole"));
    const QCF::AntennaConfigC configured = Configured();
    const std::u16string now(configured.getRoverAntennaName());
    EXPECT_NE(now, u"Mine Pole");
    // The row now chosen and the antenna now configured have to be the same one.
    EXPECT_EQ(table->GetCellStr(table->GetSelectedId(), AntennaMgtDialogC::COL_STORED_NAME), StringC(now));
    // A name containing "Pole" gets the pole's height of 2.0, any other name 0.0.
    EXPECT_FLOAT_EQ(configured.getStaticHeight().height, now.find(u"Pole") != std::u16string::npos ? 2.0f : 0.0f);

    // Built-in antennas are deleted like the others, down to the last one.
    for (long rows = table->GetRowCount(); rows > 1; --rows) {
        ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
        Press({GUI::KEY_F4});
        ASSERT_EQ(table->GetRowCount(), rows - 1) << GBL::TEST::screenDump();
    }
    const std::vector<std::u16string> last = StoredNames();
    ASSERT_EQ(last.size(), 1u);
    // No answer is pushed this time; the last antenna is refused with message 1057 and stays
    // stored.
    Press({GUI::KEY_F4});
    EXPECT_NE(NewestMessage(1057), "");
    EXPECT_EQ(StoredNames(), last);

    // SHIFT F5: the built-in antennas again, the chosen one still chosen.
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_TRUE(Antennas().findByName(u"AX20 Pole"));
    EXPECT_EQ(table->GetRowCount(), static_cast<long>(StoredNames().size()));
    // The antenna that survived the deletes stays chosen although rows were added around it.
    EXPECT_EQ(table->GetCellStr(table->GetSelectedId(), AntennaMgtDialogC::COL_STORED_NAME), StringC(last.front()));

    // F1 from the menu makes the chosen antenna the configured one.
    ASSERT_NO_FATAL_FAILURE(Select(list, u"AX20 Pole"));
    Press({GUI::KEY_F1});
    EXPECT_EQ(std::u16string(Configured().getRoverAntennaName()), u"AX20 Pole");
}

// The firmware's list refuses to delete an antenna it holds as the
// reference: the row stays, and the configuration moved away from the
// antenna before the delete comes back to it with the heights it had.
TEST_F(AntennaMgtAppTest, ARefusedDeleteOfTheConfiguredAntennaKeepsItsRowAndItsConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Mine Pole", 0));
    // Sets the state to be restored: static and moving height are both expected at 1.5 again at
    // the end.
    ASSERT_NO_FATAL_FAILURE(Configure(u"Mine Pole", 1.5f));
    CSC::CommonSystemControllerC* system = CMN::CommonSystemAccessorC::getCommonSystemController();
    ASSERT_TRUE(system != nullptr && system->getDatController() != nullptr);
    CDT::FIL::AntennaListC* list = system->getDatController()->getAntennaList();
    ASSERT_NE(list, nullptr);
    std::vector<CDT::FIL::AntennaHeaderT> active;
    list->getActiveAntenna(active);
    // The first active antenna is kept below, so there must be one.
    ASSERT_FALSE(active.empty());
    // Leaves the first entry as it is and puts Mine Pole second, so that the firmware holds it as
    // active and refuses to remove it.
    active.resize(1);
    active.push_back(Antennas().findByName(u"Mine Pole")->getAntennaInformation());
    list->setActiveAntenna(active, CDT::FIL::AntennaListC::PROTECT_REMOVE); // unnoticed by the status: no reference shown

    AntennaMgtControllerC* screen = Open();
    ASSERT_NE(screen, nullptr);
    GUI::ListMultiColCtrlC* table = screen->GetListDialog()->GetTable();
    const long rows = table->GetRowCount();
    ASSERT_EQ(table->GetCellStr(table->GetSelectedId(), AntennaMgtDialogC::COL_STORED_NAME), StringC(u"Mine Pole"));
    // The question is answered with Yes, so it is the firmware's list and not the user that stops
    // the delete.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});

    EXPECT_TRUE(Antennas().findByName(u"Mine Pole"));
    EXPECT_EQ(table->GetRowCount(), rows) << "the refused antenna keeps its row";
    EXPECT_EQ(table->GetCellStr(table->GetSelectedId(), AntennaMgtDialogC::COL_STORED_NAME), StringC(u"Mine Pole"));
    const QCF::AntennaConfigC configured = Configured();
    EXPECT_EQ(std::u16string(configured.getRoverAntennaName()), u"Mine Pole") << "the configuration comes back";
    // Taking the mounting's height for a pole would give 2.0 here; 1.5 shows that the former
    // heights were put back and not worked out anew from the antenna.
    EXPECT_FLOAT_EQ(configured.getStaticHeight().height, 1.5f);
    EXPECT_FLOAT_EQ(configured.getMovingHeight().height, 1.5f);
}

} // namespace GblAntennaMgtAppTests
