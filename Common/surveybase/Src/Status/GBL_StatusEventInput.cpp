/*
 * Shows the last external event of each enabled input port and keeps it current. On activation the
 * controller copies the enabled ports from the configuration into the model, fetches the latest
 * event of each, attaches its observer and then builds the dialog. That order matters, because the
 * dialog creates lines just for the ports the model has enabled at that moment. Each later
 * notification fetches one record into the model and redraws the page, which reads nothing but the
 * model.
 */
#include "Status/GBL_StatusEventInput.h"

#include "GBL_Assert.h"
#include "GBL_ConfEventInputModel.h"
#include "Status/GBL_StatusLines.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace GBL {

namespace {

constexpr unsigned short STATUS_EVENT_INPUT_TOK_CONT = 6225;
constexpr unsigned short TOK_RESET = 4219;

// Looked up anew at each use; the result is null when there is no system controller, so callers
// check it before use.
QSC::EVT::EventControllerC* EventController()
{
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    return system != nullptr ? system->getEventController() : nullptr;
}

// The raw event `handle` of `channel`; a cleared record when the event
// controller cannot give it.
QSC::EVT::ExtEventRawT FetchEvent(QSC::EVT::EventControllerC& events, unsigned short handle, unsigned char channel,
                                  const char* expression)
{
    QSC::EVT::ExtEventRawT event{};
    if (!Expect(events.getRawExtEvent(handle, channel, event) == CPI::RC_OK, __FILE__, __LINE__, expression)) {
        // A failed call may have written part of the record, so it is cleared again and its count
        // of 0 makes the page show no event time.
        event = QSC::EVT::ExtEventRawT{};
    }
    return event;
}

// Channels count from 1, as the ports on the page do. A record of any other channel is dropped.
void StoreEvent(StatusEventInputModelC& model, unsigned char channel, const QSC::EVT::ExtEventRawT& event)
{
    if (channel == 1) {
        model.SetLastEventInfoPort1(event);
    } else if (channel == 2) {
        model.SetLastEventInfoPort2(event);
    }
}

} // namespace

StatusEventInputDlgC::StatusEventInputDlgC(StatusEventInputModelC* model)
{
    if (model == nullptr) {
        return;
    }
    (void)SetModel(model); // a page takes any model
    SetCaptionTok(6915);
    SetTitleTok(4224);
    SetHelpTok(4223);
    SetColonPosLong(162);
    // Read once, while the page is built. With just port 2 enabled, the pointers in m_lines[0]
    // stay null and the lines of port 2 come first on the page.
    const bool enabled[] = {model->IsPort1Enabled(), model->IsPort2Enabled()};
    for (std::size_t port = 0; port < m_lines.size(); ++port) {
        if (!enabled[port]) {
            continue;
        }
        PortLinesT& lines = m_lines[port];
        lines.port = StatusLines::Add(*this, 4220, GUI::ComboLineCtrlC::IC_Integer);
        lines.time = StatusLines::Add(*this, 6399, GUI::ComboLineCtrlC::IC_Time);
        // RefreshControls empties this line as long as the port has counted no event.
        lines.time->SetEmptyAllowed(true);
        lines.events = StatusLines::Add(*this, 4222, GUI::ComboLineCtrlC::IC_Integer);
        lines.pulses = StatusLines::Add(*this, 4221, GUI::ComboLineCtrlC::IC_Integer);
        (void)InsertEmptyLine();
    }
}

void StatusEventInputDlgC::RefreshControls()
{
    // With no model, or one of another type, the lines are left as they are and just the base
    // class refresh runs.
    const auto* model = dynamic_cast<const StatusEventInputModelC*>(GetModel());
    if (model != nullptr) {
        const bool enabled[] = {model->IsPort1Enabled(), model->IsPort2Enabled()};
        const QSC::EVT::ExtEventRawT* last[] = {&model->GetLastEventInfoPort1(), &model->GetLastEventInfoPort2()};
        for (std::size_t port = 0; port < m_lines.size(); ++port) {
            const PortLinesT& lines = m_lines[port];
            if (!enabled[port]) {
                continue;
            }
            if (lines.port == nullptr) {
                break; // enabled after the page was built: shown once the screen is opened again
            }
            const QSC::EVT::ExtEventRawT& event = *last[port];
            // The array index starts at 0, the port number shown at 1.
            StatusLines::ShowNumber(lines.port, static_cast<double>(port + 1));
            // A count of 0 marks a record without an event. Its week and milliseconds are no real
            // time, and converting them would show a misleading one.
            if (event.count != 0) {
                // The event time comes as GPS week and milliseconds of that week; the time line
                // wants a modified Julian date, hence the two conversions.
                StatusLines::ShowTime(lines.time,
                                      BSS::TIM::ModJulC(BSS::TIM::GpsC(event.week, event.msOfWeek)).getDate());
            } else {
                StatusLines::Clear(lines.time);
            }
            StatusLines::ShowNumber(lines.events, event.count);
            StatusLines::ShowNumber(lines.pulses, event.value);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

StatusEventInputControllerC::StatusEventInputControllerC()
    : m_eventObserver(&StatusEventInputControllerC::OnInputEvent, this)
{
    (void)Expect(SetModel(new StatusEventInputModelC), __FILE__, __LINE__, "SetModel(new StatusEventInputModelC)");
}

// Gives null if the model is missing or of another type, so each caller checks the result.
StatusEventInputModelC* StatusEventInputControllerC::Model() const
{
    return dynamic_cast<StatusEventInputModelC*>(GetModel());
}

// Runs at each activation: the enabled ports and last events are read again, while the dialog is
// built just the first time. Model and events must be ready before the dialog, whose constructor
// reads the enabled flags.
void StatusEventInputControllerC::OnControllerActivated()
{
    GUI::ControllerC::OnControllerActivated();
    StatusEventInputModelC* model = Model();
    ConfEventInputModelC config;
    (void)Expect(config.LoadConfigData(), __FILE__, __LINE__, "oConfigEventInputModel.LoadConfigData()");
    bool port1 = false;
    bool port2 = false;
    (void)config.GetEnabledPorts(port1, port2); // the flags are what counts
    if (model != nullptr) {
        model->SetPort1Enabled(port1);
        model->SetPort2Enabled(port2);
    }
    QSC::EVT::EventControllerC* events = EventController();
    if (events != nullptr && model != nullptr) {
        static const char* const FETCH_LAST[] = {
            "RC_OK == QMN::CorvoSystemAccessorC::getCorvoSystemController()->getEventController()-> getRawExtEvent( "
            "unEventHandle, 1, vEventInfo )",
            "RC_OK == QMN::CorvoSystemAccessorC::getCorvoSystemController()->getEventController()-> getRawExtEvent( "
            "unEventHandle, 2, vEventInfo )"};
        const bool enabled[] = {port1, port2};
        // The channel is 1 or 2 for the firmware, so the arrays, which start at 0, are read at
        // channel - 1.
        for (unsigned char channel = 1; channel <= 2; ++channel) {
            if (!enabled[channel - 1]) {
                continue;
            }
            const unsigned short handle = events->getRawExtEventHandleLast(channel);
            // Without a handle there is no event to fetch, and the port's record in the model
            // stays as it was.
            if (handle != QSC::EVT::EventControllerC::NO_HANDLE) {
                StoreEvent(*model, channel, FetchEvent(*events, handle, channel, FETCH_LAST[channel - 1]));
            }
        }
        // From here on new events arrive in OnInputEvent. The observer is attached even if neither
        // port is enabled.
        m_eventObserver.AttachHandle(events->getRawExtEventSubject());
    }
    // A later activation finds the dialog and keeps it, with the lines it was built with;
    // RefreshPage below then brings its values up to date.
    if (GetDialog(DIALOG_ID) == nullptr) {
        (void)Expect(AddDialog(DIALOG_ID, new StatusEventInputDlgC(model), true), __FILE__, __LINE__,
                     "AddDialog( DLG_Main, new StatusEventInputDlgC( dynamic_cast<StatusEventInputModelC*>(GetModel()) "
                     "), true )");
        (void)SetActiveDialog(DIALOG_ID); // the dialog was just added: taken
    }
    SetFunctionKey(GUI::FK_F1, FKDef(STATUS_EVENT_INPUT_TOK_CONT, this));
    SetFunctionKey(GUI::FK_F5, FKDef(TOK_RESET, this));
    RefreshPage();
}

void StatusEventInputControllerC::OnInputEvent(unsigned short handle, unsigned long channel)
{
    StatusEventInputModelC* model = Model();
    QSC::EVT::EventControllerC* events = EventController();
    if (model == nullptr || events == nullptr) {
        return;
    }
    const auto port = static_cast<unsigned char>(channel);
    // The record is stored without asking whether the port is enabled, since RefreshControls skips
    // disabled ports.
    StoreEvent(*model, port,
               FetchEvent(*events, handle, port,
                          "RC_OK == QMN::CorvoSystemAccessorC::getCorvoSystemController()->getEventController()-> "
                          "getRawExtEvent( unEventHandle, (unsigned char)ulEventChannel, vEventInfo )"));
    RefreshPage();
}

void StatusEventInputControllerC::OnF1Pressed()
{
    (void)Expect(Close(GUI::EC_KEY_CONT, false), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

// Resets the counters in the firmware and then clears the model's copies, so the page shows counts
// of 0 and empty times at once instead of waiting for the next event.
void StatusEventInputControllerC::OnF5Pressed()
{
    StatusEventInputModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    QSC::EVT::EventControllerC* events = EventController();
    (void)Expect(events != nullptr && events->resetCounters() == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == QMN::CorvoSystemAccessorC::getCorvoSystemController()->getEventController()->resetCounters()");
    if (model->IsPort1Enabled()) {
        model->SetLastEventInfoPort1(QSC::EVT::ExtEventRawT{});
    }
    if (model->IsPort2Enabled()) {
        model->SetLastEventInfoPort2(QSC::EVT::ExtEventRawT{});
    }
    RefreshPage();
}

void StatusEventInputControllerC::RefreshPage()
{
    // There is no dialog before the first activation has added one; a refresh then does nothing.
    if (GUI::BaseDialogC* page = GetDialog(DIALOG_ID)) {
        page->RefreshControls();
    }
}

} // namespace GBL
