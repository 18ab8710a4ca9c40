/*
 * Shows the current position and its quality on one tab and, when IsRtmeInConfigured holds, the
 * reference position on a second. The screen holds the data; the tabbed dialog keeps a pointer to
 * it, so the screen must outlive the dialog. On a refresh the dialog passes the screen to each
 * page's Show, which pulls the values through the getters and writes them into its lines. The
 * first activation builds the dialog, and RefreshStatusPage renews it from then on.
 */
#include "appframe/ABL_GPSStatusPosition.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_EditCtrl.h"

namespace ABL {

namespace {

constexpr unsigned short GPS_STATUS_POSITION_TOK_CAPTION = 6915;   // "Status"
constexpr unsigned short GPS_STATUS_POSITION_TOK_TITLE = 5966;     // "Position status"
constexpr unsigned short TOK_POSITION_TAB = 7187;
constexpr unsigned short TOK_REFERENCE_TAB = 7944;
constexpr unsigned short TOK_TIME = 6916;
constexpr unsigned short TOK_POSITION_QUALITY = 7966;
constexpr unsigned short TOK_HEIGHT_QUALITY = 7969;
constexpr unsigned short TOK_SATELLITES = 4282;
constexpr unsigned short TOK_PHASE_CENTRE = 4257; // the computed height
// Kinds of SDI::PositionC::CalculateCQ.
constexpr unsigned short CQ_HEIGHT = 1;
constexpr unsigned short CQ_POSITION = 2;

// A read-only line labelled `token`, added to `page`, which owns it.
GUI::ComboLineCtrlC* AddLine(GUI::StandardDialogC& page, unsigned short token, GUI::ComboLineCtrlC::InputControlT kind)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetTextTok(token);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    (void)page.AddCtrl(line); // a new line without an id: never refused
    return line;
}

// An unknown value empties the field, so it can't be mistaken for a real zero; value is ignored
// then and may be a leftover.
void ShowNumber(GUI::ComboLineCtrlC* line, bool known, double value)
{
    GUI::EditValueCtrlC* input = line->GetValueInputCtrl();
    if (known) {
        input->SetValueStd(value);
    } else {
        input->SetEmpty();
    }
}

// The position may be passed even when it is not available: the && below then skips CalculateCQ,
// and the line is emptied. The same happens when CalculateCQ returns false.
void ShowQuality(GUI::ComboLineCtrlC* line, bool available, const SDI::PositionC& position, unsigned short kind)
{
    float cq = 0.0f;
    const bool known = available && position.CalculateCQ(kind, cq);
    ShowNumber(line, known, cq);
}

} // namespace

// Builds its lines once in the constructor and afterwards just rewrites their contents, so the
// line pointers stay the same through every Show.
class StatusPositionTabbedDlgC::PositionPageC : public GUI::StandardDialogC {
public:
    PositionPageC()
    {
        m_time = AddLine(*this, TOK_TIME, GUI::ComboLineCtrlC::IC_String);
        (void)m_coordinates.Place(*this); // a new page: the lines are taken
        m_coordinates.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        (void)InsertEmptyLineHalf();
        m_positionQuality = AddLine(*this, TOK_POSITION_QUALITY, GUI::ComboLineCtrlC::IC_Distance);
        m_heightQuality = AddLine(*this, TOK_HEIGHT_QUALITY, GUI::ComboLineCtrlC::IC_Distance);
        m_satellites = AddLine(*this, TOK_SATELLITES, GUI::ComboLineCtrlC::IC_Integer);
    }

    void Show(const GPSStatusPositionControllerC& screen)
    {
        const bool available = screen.IsPositionAvailable();
        m_time->GetStringInputCtrl()->SetValueStr(available ? screen.GetTimeString() : StringC());
        if (available) {
            // The second argument is true for the first position this page shows and false
            // afterwards. Clear leaves m_shown set, so a position that returns after a gap still
            // passes false.
            m_coordinates.SetPosition(screen.GetPosition(), !m_shown);
            m_shown = true;
        } else {
            m_coordinates.Clear();
        }
        ShowQuality(m_positionQuality, available, screen.GetPosition(), CQ_POSITION);
        ShowQuality(m_heightQuality, available, screen.GetPosition(), CQ_HEIGHT);
        unsigned char used = 0;
        unsigned char second = 0;
        ShowNumber(m_satellites, available && screen.GetMeasData().GetSatInfo(used, second), used);
        GUI::StandardDialogC::RefreshControls();
    }

private:
    GUI::ComboLineCtrlC* m_time;
    EditCoordinateCtrlC m_coordinates;
    GUI::ComboLineCtrlC* m_positionQuality;
    GUI::ComboLineCtrlC* m_heightQuality;
    GUI::ComboLineCtrlC* m_satellites;
    bool m_shown = false;
};

// Keeps its own m_shown, so its first reference position counts as first whatever the position
// page has shown already.
class StatusPositionTabbedDlgC::ReferencePageC : public GUI::StandardDialogC {
public:
    ReferencePageC()
    {
        (void)m_coordinates.Place(*this); // a new page: the lines are taken
        m_coordinates.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        (void)InsertEmptyLineHalf();
        m_height = AddLine(*this, TOK_PHASE_CENTRE, GUI::ComboLineCtrlC::IC_Distance);
    }

    void Show(const GPSStatusPositionControllerC& screen)
    {
        if (screen.IsRefValid()) {
            m_coordinates.SetPosition(screen.GetRefPosition(), !m_shown);
            m_shown = true;
        } else {
            m_coordinates.Clear();
        }
        // The height depends on the position being available and not on IsRefValid, so it can be
        // shown while the coordinates above are cleared, or be empty while they are filled.
        ShowNumber(m_height, screen.IsPositionAvailable() && !screen.IsNoHeight(), screen.GetComputedHeight());
        GUI::StandardDialogC::RefreshControls();
    }

private:
    EditCoordinateCtrlC m_coordinates;
    GUI::ComboLineCtrlC* m_height;
    bool m_shown = false;
};

// ----- the page -----

StatusPositionTabbedDlgC::StatusPositionTabbedDlgC(const GPSStatusPositionControllerC& screen)
    : m_screen(&screen), m_position(new PositionPageC)
{
    SetCaptionTok(GPS_STATUS_POSITION_TOK_CAPTION);
    SetTitleTok(GPS_STATUS_POSITION_TOK_TITLE);
    (void)AddPage(m_position, TOK_POSITION_TAB); // a new page of its own: never refused
    // Decided once, at construction: if the answer changes later, this dialog neither gains nor
    // loses the tab.
    if (screen.IsRtmeInConfigured()) {
        m_reference = new ReferencePageC;
        (void)AddPage(m_reference, TOK_REFERENCE_TAB);
    }
}

void StatusPositionTabbedDlgC::RefreshControls()
{
    // Both pages are written, whichever tab is in front, so changing tabs needs no refresh of its
    // own.
    m_position->Show(*m_screen);
    if (m_reference != nullptr) {
        m_reference->Show(*m_screen);
    }
}

// ----- the screen -----

GPSStatusPositionControllerC::GPSStatusPositionControllerC()
    : MapControllerC(-1, nullptr, nullptr, 0), m_positionObserver(&GPSStatusPositionControllerC::OnPositionEvent, this)
{
    SetTitleTok(0, GPS_STATUS_POSITION_TOK_TITLE);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

GPSStatusPositionControllerC::~GPSStatusPositionControllerC()
{
    // Detached before the members are destroyed, so that no position event calls into a screen
    // that is going away.
    m_positionObserver.Detach();
}

void GPSStatusPositionControllerC::OnInitController()
{
    // No map: the status page is made at the first activation, when the
    // derived screen has told which tabs it needs.
    GUI::ControllerC::OnInitController();
}

void GPSStatusPositionControllerC::OnControllerActivated()
{
    m_displayRate.resetSample();
    MapControllerC::OnControllerActivated();
    // Later activations find the dialog under its id and keep it, along with the tabs chosen when
    // it was built.
    if (GetDialog(DIALOG_ID) == nullptr) {
        (void)AddDialog(DIALOG_ID, new StatusPositionTabbedDlgC(*this), true); // a free id: taken
        (void)SetActiveDialog(DIALOG_ID, true); // just added: taken
    }
    // Needed after the first activation too, because the dialog's constructor creates the lines
    // but fills in no values.
    RefreshStatusPage();
}

void GPSStatusPositionControllerC::RefreshStatusPage()
{
    // The cast gives null when no dialog is active yet or another kind is in front, and the
    // refresh is then skipped; the next activation catches up.
    if (auto* page = dynamic_cast<StatusPositionTabbedDlgC*>(GetActiveDialog())) {
        page->RefreshControls();
    }
}

void GPSStatusPositionControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only by a screen closing already
}

} // namespace ABL
