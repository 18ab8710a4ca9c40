/*
 * Keeps a status page current while it is visible. Showing the page refreshes it at once and
 * starts a timer whose ticks refresh it again; hiding it stops the timer. Each refresh empties the
 * lines, lets the derived page's Fill write what applies, and then runs the base refresh.
 * StatusScreenBaseC puts such a page into a screen that F1 closes.
 */
#include "appframe/ABL_StatusPage.h"

#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Csc/CSC_CommonSystemController.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "os/Socket.h"
#include "uikit/GUI_PresentationLoop.h"

namespace ABL {

namespace {

// Gives null while no system exists, so every Fill must accept a null status.
CSC::CommonStatusControllerC* RunningStatusController()
{
    CSC::CommonSystemControllerC* controller = CMN::CommonSystemAccessorC::getCommonSystemController();
    return controller != nullptr ? controller->getCommonStatusController() : nullptr;
}

} // namespace

StatusPageC::StatusPageC(LinesT lines) : ReadOnlyLinesPageC(lines), m_tick(&StatusPageC::OnTick, this)
{
    m_tick.Attach(m_timer.GetSubject());
}

void StatusPageC::RefreshControls()
{
    // Lines count from 1 up to the first null. Emptying them first removes old values that Fill
    // does not write this time.
    for (unsigned line = 1; GetBaseLine(line) != nullptr; ++line) {
        SetBaseLineText(line, StringC());
    }
    Fill(RunningStatusController());
    ReadOnlyLinesPageC::RefreshControls();
}

void StatusPageC::OnShown(bool shown)
{
    if (shown) {
        RefreshControls();
        const long ticks = REFRESH_MS / GUI::PresentationLoopC::MS_PER_TICK;
        m_timer.SetTimer(ticks, ticks);
    } else {
        m_timer.KillTimer();
    }
}

void StatusPageC::OnTick(unsigned short, unsigned long)
{
    RefreshControls();
}

StringC StatusPageC::FormatDuration(int64_t milliseconds)
{
    StringC text;
    if (milliseconds >= 0) {
        // 3725000 ms gives 1:02:05; hours do not wrap at 24, and a negative time gives an empty
        // text.
        const int64_t seconds = milliseconds / 1000;
        (void)text.Format(u"%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60); // fixed format
    }
    return text;
}

StringC StatusPageC::FormatAddress(unsigned long address)
{
    StringC text;
    (void)text.Format(u"%s", OS::ipv4ToText(static_cast<uint32_t>(address)).c_str()); // fixed format
    return text;
}

StatusScreenBaseC::StatusScreenBaseC(unsigned short titleToken)
{
    SetTitleTok(0, titleToken);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

// The page is created here because a constructor could not yet reach the derived class's
// CreatePage.
void StatusScreenBaseC::OnInitController()
{
    (void)AddDialog(DIALOG_ID, CreatePage(), true); // the controller's only page, added once: never refused
    (void)SetActiveDialog(DIALOG_ID, true); // added just above: never refused
}

void StatusScreenBaseC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // a refused close leaves the screen as it is
}

} // namespace ABL
