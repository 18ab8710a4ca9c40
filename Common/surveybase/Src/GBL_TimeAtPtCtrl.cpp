/*
 * Keeps one info line showing the time that matters at the point and lets the user set the start
 * of a timed occupation. The constructor chooses a first look from the stored settings; after
 * Bind, messages from the model's time subject make ModelMessage choose label, access, visibility
 * and value again. The other way, GuiCtrlMessage puts a start time the user entered into the
 * model.
 */
#include "GBL_TimeAtPtCtrl.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "uikit/GUI_EditTime.h"

namespace GBL {

namespace {

bool realTimeOutput()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeOutConfigured();
}

// Counts through the weeks, so times in different weeks can be subtracted: 1,000 ms into week 2001
// less 604,799,000 ms into week 2000 is 2,000 ms. The product exceeds 32 bits, hence the cast
// before it.
long long gpsMilliseconds(const SDI::GPSTimeC& time)
{
    return static_cast<long long>(time.getWeek()) * SDI::GPSTimeC::MSECS_PER_WEEK + time.getMilliseconds();
}

} // namespace

TimeAtPtCtrlC::TimeAtPtCtrlC() : InfoLineCtrlC(IC_Time, COMBO_LINE_ID, TOK_OCCUPATION_TIME, CS_FocusUnable, true)
{
    QCF::OccupationConfigC occupation;
    const bool timed = ReceiverConfigured() && occupation.get() == CPI::RC_OK && occupation.m_ucAutoOccupy == QCF::OccupationConfigC::TIMED_AUTO_OCCUPY;
    if (timed || realTimeOutput()) {
        Present(TOK_START_TIME, CS_ReadWrite);
    } else {
        Present(TOK_OCCUPATION_TIME, CS_FocusUnable);
        SetInvisible(true);
    }
    Time().SetValue(BSS::TIM::ModJulC(BSS::TIM::GpsC()).getDate());
}

GUI::EditTimeCtrlC& TimeAtPtCtrlC::Time() const
{
    return *static_cast<GUI::EditTimeCtrlC*>(GetInputCtrl());
}

void TimeAtPtCtrlC::Present(unsigned short label, CtrlStateT state)
{
    GetTextCtrl()->SetTextTok(label);
    (void)SetCtrlState(state); // a valid state: never refused
}

void TimeAtPtCtrlC::Bind(SurveyModelC& model)
{
    AttachModel(model.GetTimeSubject());
}

void TimeAtPtCtrlC::ModelMessage(unsigned short, unsigned long)
{
    const SurveyModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const SurveyStateT state = model->GetSurveyState();
    const SDI::GPSTimeC occupied = model->GetMeasData().GetOccupationTime();
    // Stays at its default when no branch below sets it, as when the start time has already
    // passed.
    SDI::GPSTimeC shown;
    // Asked first, so a real-time output wins over both survey modifiers.
    if (realTimeOutput()) {
        Present(TOK_OCCUPATION_TIME, CS_FocusUnable);
        Show(state != SS_Ready);
        shown = occupied;
    } else if ((model->GetSurveyModifier() & ABL::SurveyModelC::SM_Instant) != 0) {
        Show(false);
        return;
    } else if ((model->GetSurveyModifier() & ABL::SurveyModelC::SM_TimedStart) != 0) {
        Show(true);
        if (state == SS_Ready) {
            Present(TOK_START_TIME, CS_ReadWrite);
            shown = model->GetStartTime();
        } else if (state == SS_Occupying && occupied.getMilliseconds() > 0) {
            Present(TOK_OCCUPATION_TIME, CS_FocusUnable);
            shown = occupied;
        } else if (state == SS_Occupying) {
            Present(TOK_TIME_TO_WAIT, CS_FocusUnable);
            BSS::TIM::GpsTimeC now;
            now.setFromCurrentTime();
            (void)now.toTimeBase(BSS::TIM::TB_LOCAL); // a known base: never refused
            // With the start at 10:00:00 and now 09:58:30, 90,000 ms are left, which become
            // 00:01:30 of week 0. A negative rest would wrap round in the unsigned cast, so it is
            // not taken over.
            const long long left = gpsMilliseconds(model->GetStartTime()) - gpsMilliseconds(now);
            if (left >= 0) {
                shown = BSS::TIM::GpsC(0, static_cast<unsigned long>(left));
            }
        }
    } else {
        Present(TOK_OCCUPATION_TIME, CS_FocusUnable);
        Show(state != SS_Ready);
        shown = occupied;
    }
    Time().SetValue(BSS::TIM::ModJulC(BSS::TIM::GpsC(shown)).getDate());
}

void TimeAtPtCtrlC::GuiCtrlMessage(unsigned short event, unsigned long)
{
    // Values set by ModelMessage must not come back as a start time, so only a change by the user
    // counts; the flag is cleared once the change is stored.
    if ((event != EV_ENTERED && event != EV_TIME_TAKEN) || !GetChangedByUser() || Model() == nullptr) {
        return;
    }
    Model()->SetStartTime(BSS::TIM::GpsTimeC(BSS::TIM::ModJulC(Time().GetValue())));
    SetChangedByUser(false);
}

} // namespace GBL
