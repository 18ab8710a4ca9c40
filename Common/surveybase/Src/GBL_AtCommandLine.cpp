/*
 * Splits a phone's command strings into short editable lines and joins them again for storing. The
 * controller finds the phone behind its serial-port model and gives it to a command model of its
 * own, which one or two pages share. Text flows from the phone through the model's parts to the
 * controls on load, and back the same way on F1. The pages index their controls by the normal
 * command, and a GPRS page translates that index to its own commands whenever it reads or writes
 * the model. Storing reads the model alone, so the pages must write their controls into it first.
 */
#include "GBL_AtCommandLine.h"

#include "GBL_Assert.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigRS232Model.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>

namespace GBL {

namespace {

using CommandT = ConfGSMCmdLineModelC::CommandT;

constexpr unsigned short AT_COMMAND_LINE_TOK_CAPTION = 7546;
constexpr unsigned short AT_COMMAND_LINE_TOK_TITLE = 4301;
constexpr unsigned short AT_COMMAND_LINE_TOK_HELP = 4302;
constexpr unsigned short TOK_TAB_NORMAL = 8283;
constexpr unsigned short TOK_TAB_GPRS = 8284;
constexpr unsigned short AT_COMMAND_LINE_TOK_CONTINUED = 5431;
constexpr unsigned short TOK_KEY_CONT = 6497;
constexpr short AT_COMMAND_LINE_COLON_POSITION = 81;
// What a stored command can hold (its terminating zero aside).
constexpr long COMMAND_CHARS = CCF::ITF::PhoneDataC::TEXT_SIZE - 1;

// How the phone keeps each command, in the order they are handed over.
using Phone = CCF::ITF::PhoneProxyC;
struct CommandAccessT {
    const char* (*get)(Phone&);
    long (*set)(Phone&, const char*);
};
// Indexed by the numeric value of CommandT, so the rows must stay in the enum's order: a swapped
// pair would load and store one command under another's name without any error.
constexpr CommandAccessT ACCESS[ConfGSMCmdLineModelC::COMMAND_COUNT] = {
    {[](Phone& p) { return p.getCommandInit1(); }, [](Phone& p, const char* t) { return p.setCommandInit1(t); }},
    {[](Phone& p) { return p.getCommandInit2(); }, [](Phone& p, const char* t) { return p.setCommandInit2(t); }},
    {[](Phone& p) { return p.getCommandDial(); }, [](Phone& p, const char* t) { return p.setCommandDial(t); }},
    {[](Phone& p) { return p.getCommandHangup(); }, [](Phone& p, const char* t) { return p.setCommandHangup(t); }},
    {[](Phone& p) { return p.getCommandEscape(); }, [](Phone& p, const char* t) { return p.setCommandEscape(t); }},
    {[](Phone& p) { return p.getCommandInit1I(); }, [](Phone& p, const char* t) { return p.setCommandInit1I(t); }},
    {[](Phone& p) { return p.getCommandInit2I(); }, [](Phone& p, const char* t) { return p.setCommandInit2I(t); }},
    {[](Phone& p) { return p.getCommandDialI(); }, [](Phone& p, const char* t) { return p.setCommandDialI(t); }},
};

// The lines of a page, by the normal command they show.
struct LineT {
    CommandT command;
    unsigned short label;
    // Used for a command's first line on the GPRS page; its further lines carry the "continued"
    // label on either page. It is 0 where that page skips the command.
    unsigned short gprsLabel;
    // Typing limit of each of the first two lines; 0: every line takes a
    // whole command.
    long partChars;
};
constexpr LineT AT_COMMAND_LINE_LINES[] = {
    {ConfGSMCmdLineModelC::INIT1, 4307, 4307, ConfGSMCmdLineModelC::PART_CHARS},
    {ConfGSMCmdLineModelC::INIT2, 4306, 4306, ConfGSMCmdLineModelC::PART_CHARS},
    {ConfGSMCmdLineModelC::DIAL, 4305, 8285, 0},
    {ConfGSMCmdLineModelC::HANGUP, 4304, 0, 0},
    {ConfGSMCmdLineModelC::ESCAPE, 4303, 0, 0},
};

} // namespace

// ----- model -----

StringC ConfGSMCmdLineModelC::GetCommand(CommandT command) const
{
    // Joins all three parts for a one-line command too, which works because loading leaves its
    // second and third parts empty.
    StringC joined;
    for (const StringC& part : m_parts[command]) {
        joined += part;
    }
    return joined;
}

bool ConfGSMCmdLineModelC::LoadConfigData()
{
    if (!m_phone) {
        return false;
    }
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        const std::u16string text = UTL::AsciiToUnicode(ACCESS[c].get(*m_phone)).Text();
        std::array<StringC, PARTS>& parts = m_parts[c];
        // Clears what an earlier load or edit left, since a one-line command fills the first part
        // only and the join reads all of them.
        parts = {};
        if (PartsOf(static_cast<CommandT>(c)) == 1) {
            parts[0] = StringC(text);
            continue;
        }
        // The last line takes the rest, so nothing of the command is lost.
        for (int p = 0; p < PARTS; ++p) {
            // The start is capped at the text's length because substr throws when it begins beyond
            // the end. A text of 50 characters gives parts of 22, 22 and 6; one of 10 gives 10 and
            // two empty parts.
            const std::size_t from = std::min(text.size(), p * PART_CHARS);
            const std::size_t count = p + 1 < PARTS ? PART_CHARS : std::u16string::npos;
            parts[p] = StringC(text.substr(from, count));
        }
    }
    return true;
}

bool ConfGSMCmdLineModelC::StoreConfigData()
{
    if (!m_phone) {
        return false;
    }
    char text[CCF::ITF::PhoneDataC::TEXT_SIZE];
    // Stops at the first command that cannot be converted or is refused. The commands before it
    // have then been handed to the phone already, but the changes are not activated.
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        if (!UTL::UnicodeToAscii(GetCommand(static_cast<CommandT>(c)), text) ||
            ACCESS[c].set(*m_phone, text) != CPI::RC_OK) {
            return false;
        }
    }
    // A failed activation is logged and also makes the store fail, as Expect answers the condition
    // it was given.
    return Expect(m_phone->activateChanges() == CPI::RC_OK, __FILE__, __LINE__,
                  "m_poPhone->activateChanges() == RC_OK");
}

// ----- page -----

ConfGSMCmdLineDlgC::ConfGSMCmdLineDlgC(ConfGSMCmdLineModelC* model, bool gprs) : m_gprs(gprs)
{
    SetCaptionTok(AT_COMMAND_LINE_TOK_CAPTION);
    SetTitleTok(AT_COMMAND_LINE_TOK_TITLE);
    SetHelpTok(AT_COMMAND_LINE_TOK_HELP);
    SetColonPosLong(AT_COMMAND_LINE_COLON_POSITION);
    (void)SetModel(model); // a page takes any model
}

CommandT ConfGSMCmdLineDlgC::Shown(CommandT command) const
{
    if (!m_gprs) {
        return command;
    }
    // Hang-up and escape fall into the default as well and come out as the GPRS dial command.
    // Callers must therefore not write through this result for a line the page does not have.
    switch (command) {
    case ConfGSMCmdLineModelC::INIT1:
        return ConfGSMCmdLineModelC::INIT1_GPRS;
    case ConfGSMCmdLineModelC::INIT2:
        return ConfGSMCmdLineModelC::INIT2_GPRS;
    default:
        return ConfGSMCmdLineModelC::DIAL_GPRS;
    }
}

GUI::ComboLineCtrlC* ConfGSMCmdLineDlgC::Line(CommandT command, int part) const
{
    // The array ends at escape, so a GPRS command gives null instead of reading past it. To reach
    // a line of the GPRS page, ask for the normal command in whose place it stands.
    return command <= ConfGSMCmdLineModelC::ESCAPE ? m_lines[command][part] : nullptr;
}

void ConfGSMCmdLineDlgC::OnInitDialog()
{
    // Ids run on from 1 over the lines really made: 11 on the normal page (three commands of three
    // lines, two of one) and 9 on the GPRS page.
    long id = 1;
    for (const LineT& line : AT_COMMAND_LINE_LINES) {
        const int parts = ConfGSMCmdLineModelC::PartsOf(line.command);
        if (m_gprs && parts == 1) {
            continue; // hang-up and escape have no variant of their own
        }
        if (line.command == ConfGSMCmdLineModelC::INIT2 || line.command == ConfGSMCmdLineModelC::DIAL) {
            (void)InsertEmptyLineHalf();
        }
        for (int p = 0; p < parts; ++p) {
            // With partChars 22 the third line may hold COMMAND_CHARS - 44 characters, so three
            // full lines join to exactly COMMAND_CHARS.
            const unsigned short label = p > 0 ? AT_COMMAND_LINE_TOK_CONTINUED : m_gprs ? line.gprsLabel : line.label;
            // The last line of a command with lines of its own takes what
            // the phone keeps beyond its first lines: a longer command scrolls
            // in it and whatever is typed still fits the phone whole.
            const long limit = line.partChars == 0 ? COMMAND_CHARS
                               : p + 1 < parts    ? line.partChars
                                                  : COMMAND_CHARS - (parts - 1) * line.partChars;
            GUI::ComboLineCtrlC* control = ABL::NewTextLine(id++, label, limit);
            m_lines[line.command][p] = control;
            (void)AddCtrl(control); // a new line with an id of its own: never refused
        }
    }
    GUI::StandardDialogC::OnInitDialog();
    // Fills the controls from the model, which is possible only now that the loop has made them.
    RefreshControls();
}

void ConfGSMCmdLineDlgC::RefreshControls()
{
    if (const ConfGSMCmdLineModelC* model = Model()) {
        for (int c = 0; c <= ConfGSMCmdLineModelC::ESCAPE; ++c) {
            for (int p = 0; p < ConfGSMCmdLineModelC::PARTS; ++p) {
                ABL::ShowText(m_lines[c][p], model->GetPart(Shown(static_cast<CommandT>(c)), p));
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfGSMCmdLineDlgC::UpdateData()
{
    ConfGSMCmdLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    for (int c = 0; c <= ConfGSMCmdLineModelC::ESCAPE; ++c) {
        for (int p = 0; p < ConfGSMCmdLineModelC::PARTS; ++p) {
            // Skips the second and third parts of one-line commands. On the GPRS page it also
            // keeps hang-up and escape, which Shown maps to the GPRS dial command, from
            // overwriting that command's parts.
            if (m_lines[c][p] != nullptr) {
                model->SetPart(Shown(static_cast<CommandT>(c)), p, ABL::TextOf(m_lines[c][p]));
            }
        }
    }
    // Set on every call, whether or not a text differs from what was loaded.
    model->Modified(true);
}

// ----- controller -----

ConfGSMCmdLineControllerC::ConfGSMCmdLineControllerC()
{
    (void)m_commands.SetModel(new ConfGSMCmdLineModelC); // a handler takes any model
}

bool ConfGSMCmdLineControllerC::SetModel(GUI::ModelC* model)
{
    auto* serial = dynamic_cast<ABL::ConfigRS232ModelC*>(model);
    if (serial == nullptr) {
        return false;
    }
    const CCF::PortDeviceConfigC::DeviceProxyPtrT device = serial->GetDevice();
    // A device that is not a phone gives null here; the model is still accepted, but loading and
    // storing then answer false.
    GetCommandModel()->SetPhone(dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get()));
    return ABL::ConfigControllerC::SetModel(model);
}

bool ConfGSMCmdLineControllerC::LoadConfigData() { return GetCommandModel()->LoadConfigData(); }

bool ConfGSMCmdLineControllerC::StoreConfigData() { return GetCommandModel()->StoreConfigData(); }

void ConfGSMCmdLineControllerC::UpdateData()
{
    // The order of the pages does not matter: the normal page writes the first five commands and
    // the GPRS page the last three. The second pointer stays null when the port's model reports no
    // GPRS support.
    for (ConfGSMCmdLineDlgC* page : {m_page, m_gprsPage}) {
        if (page != nullptr) {
            page->UpdateData();
        }
    }
}

void ConfGSMCmdLineControllerC::OnInitController()
{
    ABL::ConfigControllerC::OnInitController();
    ConfGSMCmdLineModelC* commands = GetCommandModel();
    m_page = new ConfGSMCmdLineDlgC(commands, false);
    GUI::BaseDialogC* dialog = m_page;
    // The serial-port model must be set before this runs, because it decides whether there is a
    // second tab. Without it the normal page alone becomes the dialog.
    auto* serial = dynamic_cast<ABL::ConfigRS232ModelC*>(GetModel());
    if (serial != nullptr && serial->IsGPRSSupported()) {
        m_tabbed = new GUI::TabbedDialogC;
        m_tabbed->SetCaptionTok(AT_COMMAND_LINE_TOK_CAPTION);
        m_tabbed->SetTitleTok(AT_COMMAND_LINE_TOK_TITLE);
        m_tabbed->SetHelpTok(AT_COMMAND_LINE_TOK_HELP);
        m_gprsPage = new ConfGSMCmdLineDlgC(commands, true);
        // New pages of a new tabbed dialog: never refused.
        (void)m_tabbed->AddPage(m_page, TOK_TAB_NORMAL);
        (void)m_tabbed->AddPage(m_gprsPage, TOK_TAB_GPRS);
        dialog = m_tabbed;
    }
    (void)Expect(AddDialog(DLG_COMMANDS, dialog), __FILE__, __LINE__, "AddDialog( 0, poDialog )");
    (void)Expect(SetActiveDialog(DLG_COMMANDS, true), __FILE__, __LINE__, "SetActiveDialog( 0, true )");
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_KEY_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
    ActivateFunctionKeys();
}

void ConfGSMCmdLineControllerC::OnF1Pressed()
{
    GUI::BaseDialogC* dialog = GetActiveDialog();
    if (dialog == nullptr) {
        return;
    }
    // Must come before storing, which sends the model's parts and never looks at the controls. If
    // the store fails, the typed text stays in the model and on the open page for another try.
    UpdateData();
    if (!StoreConfigData()) {
        dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
