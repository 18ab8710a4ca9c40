/*
 * Lets the user edit one entry of the reference's output item: a model wraps the entry, a dialog
 * shows and reads it, and a controller passes the stored values on. After a read, RefreshControls
 * fills the lines from the model; before a store, UpdateData writes them back, and HandOver then
 * copies the values to the real-time mode model. That model's data format decides how the station
 * ID is kept, its range and whether the RTCM version line is in the dialog. The number of stations
 * decides which time slots are offered, so the count has to be settled before the slot.
 */
#include "GBL_ConfigAddRefOptions.h"

#include "GBL_Assert.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "GBL_ConfigText.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"

#include <initializer_list>
#include <utility>

namespace GBL {

namespace {

using Rtm = ConfigRealTimeModeModelC;

constexpr unsigned short CONFIG_ADD_REF_OPTIONS_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_ADD_REF_OPTIONS_TOK_TITLE = 7596;
constexpr unsigned short CONFIG_ADD_REF_OPTIONS_TOK_HELP = 5786;
constexpr short CONFIG_ADD_REF_OPTIONS_COLON_POSITION = 171;
constexpr unsigned short P_REF_STN_ID_TOK = 7566;
constexpr unsigned short P_TIME_SLICING_TOK = 7598;
constexpr unsigned short P_USED_REF_STATIONS_TOK = 7600;
constexpr unsigned short P_TIME_SLOT_TOK = 7599;
constexpr unsigned short P_USE_NTRIP_TOK = 8251;
constexpr unsigned short P_END_OF_MESSAGE_TOK = 7601;
constexpr unsigned short P_RTCM_VERSION_TOK = 7571;
constexpr unsigned short CONFIG_ADD_REF_OPTIONS_V_YES_TOK = 6431;
constexpr unsigned short CONFIG_ADD_REF_OPTIONS_V_NO_TOK = 6432;
constexpr unsigned short V_NOTHING_TOK = 7602;
constexpr unsigned short V_CR_TOK = 7612;

// Reference stations sharing a channel, and the slots they take: slot 1
// is not offered.
constexpr long FEWEST_STATIONS = 2;
// An item's ID is the number it shows, so the same constants serve as station counts and as slots.
constexpr long THIRD = 3;
constexpr long FOURTH = 4;

using TextItemsT = std::initializer_list<std::pair<const char16_t*, long>>;

// For items whose text is a plain number and needs no text token. The value becomes the item's ID,
// which Select and Selected work with. The new line belongs to the caller until a dialog takes it.
GUI::ComboLineCtrlC* NewTextChoiceLine(long id, unsigned short label, TextItemsT items)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label);
    for (const auto& [text, value] : items) {
        (void)line->GetComboBoxCtrl()->AddItemStr(StringC(text), value); // the values of a list differ
    }
    return line;
}

void Select(GUI::ComboLineCtrlC* line, long value, const char* expression)
{
    // A value the line does not offer is refused: the line keeps its choice.
    (void)Expect(line->GetComboBoxCtrl()->SetSelectedId(value), __FILE__, __LINE__, expression);
}

// Gives an ID only when something is selected; UpdateData tests IsEmpty() first for that reason.
long Selected(const GUI::ComboLineCtrlC* line)
{
    return line->GetComboBoxCtrl()->GetSelectedId();
}

} // namespace

// ----- model -----

ConfigAddRefOptionsModelC::ConfigAddRefOptionsModelC()
{
    // Goes through SetConfig so that the default item is filled up with entries too, and the
    // accessors have one to work on before any item has been read.
    SetConfig(QCF::RtmeOutConfigC());
}

void ConfigAddRefOptionsModelC::SetRtmModel(Rtm* model)
{
    (void)Expect(m_rtmModel.SetModel(model), __FILE__, __LINE__, "m_oRtmModelHandler.SetModel( poRtmModel )");
    // Zero-based: the second reference gives 1, and the first reference or a null model gives 0.
    m_refNo = model != nullptr && model->GetRefNo() == Rtm::RN_Reference2 ? 1 : 0;
}

Rtm::RealTimeDataT ConfigAddRefOptionsModelC::GetRealTimeData() const
{
    const Rtm* rtm = GetRtmModel();
    // Without the real-time mode model the format counts as none, and the station ID functions
    // below are called with that.
    return rtm != nullptr ? rtm->GetRealTimeData() : Rtm::RTD_None;
}

void ConfigAddRefOptionsModelC::SetConfig(const QCF::RtmeOutConfigC& output)
{
    m_output = output;
    // An item may arrive with fewer entries than the maximum, even none. Default entries fill the
    // gap, so that the second reference's entry exists as well; entries already there are not
    // changed.
    while (m_output.m_vecItems.size() < QCF::RtmeOutConfigC::MAX_ENTRIES) {
        m_output.m_vecItems.emplace_back();
    }
}

unsigned short ConfigAddRefOptionsModelC::GetRefStnId() const
{
    // How the ID is kept depends on the format, so reading and writing both pass the current one.
    // After a change of format the same entry may give another ID.
    return Rtm::StationIdOf(Entry(), GetRealTimeData());
}

void ConfigAddRefOptionsModelC::SetRefStnId(unsigned short id)
{
    (void)Rtm::PutStationId(Entry(), GetRealTimeData(), id); // a format without one keeps none
}

unsigned ConfigAddRefOptionsModelC::GetUsedRefStations() const
{
    // With time slicing off this gives 2 whatever the entry holds, which is a count the line can
    // show. The stored number counts only while slicing is on.
    return IsTimeSlicingEnabled() ? Entry().m_ucNumTSRefStn : FEWEST_STATIONS;
}

void ConfigAddRefOptionsModelC::SetUsedRefStations(unsigned count)
{
    Entry().m_ucNumTSRefStn = static_cast<uint8_t>(count);
}

unsigned ConfigAddRefOptionsModelC::GetTimeSlot() const
{
    // The entry counts from 0 and the screen from 1: a stored 1 is slot 2 and a stored 3 is slot
    // 4. With time slicing off the result is 2, the lowest slot offered.
    return IsTimeSlicingEnabled() ? Entry().m_ucTSRefStnNo + 1u : FEWEST_STATIONS;
}

void ConfigAddRefOptionsModelC::SetTimeSlot(unsigned slot)
{
    // The reverse of GetTimeSlot: slot 2 is stored as 1. The slot must be at least 1, since 0
    // would wrap round to 255 in the 8-bit field.
    Entry().m_ucTSRefStnNo = static_cast<uint8_t>(slot - 1);
}

Rtm::EndOfMessageT ConfigAddRefOptionsModelC::GetEndOfMessage() const
{
    // Any stored ending other than the carriage return is shown as none.
    return Entry().m_usEndOfMessage == Rtm::END_CARRIAGE_RETURN ? Rtm::EOM_CarriageReturn : Rtm::EOM_None;
}

void ConfigAddRefOptionsModelC::SetEndOfMessage(Rtm::EndOfMessageT end)
{
    // A value that is neither of the two choices leaves the stored ending as it is.
    if (end == Rtm::EOM_CarriageReturn) {
        Entry().m_usEndOfMessage = Rtm::END_CARRIAGE_RETURN;
    } else if (end == Rtm::EOM_None) {
        Entry().m_usEndOfMessage = Rtm::END_NONE;
    }
}

void ConfigAddRefOptionsModelC::SetCasterType(int type)
{
    Entry().m_ucCasterType = static_cast<uint8_t>(type);
}

StringC ConfigAddRefOptionsModelC::GetNtripPassword() const
{
    return TextOf(Entry().m_szNtripPassword);
}

void ConfigAddRefOptionsModelC::SetNtripPassword(const StringC& password)
{
    PutText(Entry().m_szNtripPassword, password);
}

StringC ConfigAddRefOptionsModelC::GetNtripMountPnt() const
{
    return TextOf(Entry().m_szNtripMountPoint);
}

void ConfigAddRefOptionsModelC::SetNtripMountPnt(const StringC& mountPoint)
{
    PutText(Entry().m_szNtripMountPoint, mountPoint);
}

// ----- dialog -----

ConfigAddRefOptionsDlgC::ConfigAddRefOptionsDlgC(ConfigAddRefOptionsModelC* model)
    : m_refStnId(ABL::NewValueLine(RL_RefStnId, P_REF_STN_ID_TOK, GUI::ComboLineCtrlC::IC_Integer, 0, 1023, 0)),
      m_timeSlicing(ABL::NewChoiceLine(RL_TimeSlicing, P_TIME_SLICING_TOK, {{CONFIG_ADD_REF_OPTIONS_V_YES_TOK, 1}, {CONFIG_ADD_REF_OPTIONS_V_NO_TOK, 0}})),
      m_usedRefStations(NewTextChoiceLine(RL_UsedRefStations, P_USED_REF_STATIONS_TOK,
                                          {{u"2", FEWEST_STATIONS}, {u"3", THIRD}, {u"4", FOURTH}})),
      m_timeSlot(NewTextChoiceLine(RL_TimeSlot, P_TIME_SLOT_TOK, {{u"2", FEWEST_STATIONS}})),
      m_useNtrip(ABL::NewChoiceLine(RL_UseNtrip, P_USE_NTRIP_TOK, {{CONFIG_ADD_REF_OPTIONS_V_NO_TOK, 0}, {CONFIG_ADD_REF_OPTIONS_V_YES_TOK, 1}})),
      m_endOfMessage(ABL::NewChoiceLine(RL_EndOfMessage, P_END_OF_MESSAGE_TOK,
                                        {{V_NOTHING_TOK, Rtm::EOM_None}, {V_CR_TOK, Rtm::EOM_CarriageReturn}})),
      m_rtcmVersion(NewTextChoiceLine(RL_RtcmVersion, P_RTCM_VERSION_TOK,
                                      {{u"2.1", QCF::RTCM2_1}, {u"2.2", QCF::RTCM2_2}, {u"2.3", QCF::RTCM2_3}})),
      m_timeSlicingObserver(&ConfigAddRefOptionsDlgC::OnTimeSlicingChanged, this),
      m_usedRefStationsObserver(&ConfigAddRefOptionsDlgC::OnUsedRefStationsChanged, this),
      m_useNtripObserver(&ConfigAddRefOptionsDlgC::OnUseNtripChanged, this)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    SetCaptionTok(CONFIG_ADD_REF_OPTIONS_TOK_CAPTION);
    SetTitleTok(CONFIG_ADD_REF_OPTIONS_TOK_TITLE);
    SetHelpTok(CONFIG_ADD_REF_OPTIONS_TOK_HELP);
    SetColonPosLong(CONFIG_ADD_REF_OPTIONS_COLON_POSITION);
    (void)Expect(AddCtrl(m_refStnId), __FILE__, __LINE__, "AddCtrl( m_poRefStnId )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_timeSlicing), __FILE__, __LINE__, "AddCtrl( m_poTimeSlicing )");
    (void)Expect(AddCtrl(m_usedRefStations), __FILE__, __LINE__, "AddCtrl( m_poUsedRefStations )");
    (void)Expect(AddCtrl(m_timeSlot), __FILE__, __LINE__, "AddCtrl( m_poTimeSlot )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_useNtrip), __FILE__, __LINE__, "AddCtrl( m_poUseNtrip )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_endOfMessage), __FILE__, __LINE__, "AddCtrl( m_poEndOfMessage )");
    // The empty line is remembered because ApplyLayout takes it out together with the version
    // line.
    m_rtcmSpacer = InsertEmptyLine();
    (void)Expect(AddCtrl(m_rtcmVersion), __FILE__, __LINE__, "AddCtrl( m_poRtcmVersion )");
    // These observers serve changes made on the screen. RefreshControls calls the time slicing and
    // slot rules itself and so does not rely on a notification.
    m_timeSlicingObserver.Attach(m_timeSlicing->GetSubject());
    m_usedRefStationsObserver.Attach(m_usedRefStations->GetSubject());
    m_useNtripObserver.Attach(m_useNtrip->GetSubject());
}

ConfigAddRefOptionsDlgC::~ConfigAddRefOptionsDlgC()
{
    // Detached first, while the observed lines still exist.
    m_timeSlicingObserver.Detach();
    m_usedRefStationsObserver.Detach();
    m_useNtripObserver.Detach();
    if (!m_rtcmShown) {
        delete m_rtcmVersion; // out of the dialog: this page's
    }
}

bool ConfigAddRefOptionsDlgC::SetModel(GUI::ModelC* model)
{
    // A model of another type is refused and the present one stays; null is allowed, which is why
    // the functions below test the model before use.
    if (model != nullptr && dynamic_cast<ConfigAddRefOptionsModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ModelHandlerC::SetModel(model);
}

GUI::ComboLineCtrlC* ConfigAddRefOptionsDlgC::GetLine(LineT line) const
{
    switch (line) {
    case RL_RefStnId: return m_refStnId;
    case RL_TimeSlicing: return m_timeSlicing;
    case RL_UsedRefStations: return m_usedRefStations;
    case RL_TimeSlot: return m_timeSlot;
    case RL_UseNtrip: return m_useNtrip;
    case RL_EndOfMessage: return m_endOfMessage;
    // While the version line is out of the dialog it is reported as null, although the object
    // still exists.
    case RL_RtcmVersion: return m_rtcmShown ? m_rtcmVersion : nullptr;
    }
    return nullptr;
}

void ConfigAddRefOptionsDlgC::OnDialogActivated()
{
    // The lines are settled before the base class activates the dialog, so activation works with
    // the final set.
    ApplyLayout();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigAddRefOptionsDlgC::ApplyLayout()
{
    const ConfigAddRefOptionsModelC* model = GetRefModel();
    const Rtm::RealTimeDataT data = model != nullptr ? model->GetRealTimeData() : Rtm::RTD_None;
    double highest = 0;
    bool rtcm2 = false;
    // Relies on the order of the enum: every format from RTD_Arvena to RTD_CmrPlus gets the limit
    // 31, so a value inserted between them would get it too. The limits 31, 1023 and 4095 are the
    // largest numbers that fit in 5, 10 and 12 bits.
    if (data >= Rtm::RTD_Arvena && data <= Rtm::RTD_CmrPlus) {
        highest = 31;
    } else if (data == Rtm::RTD_Rtcm3) {
        highest = 4095;
    } else if (Rtm::IsRtcm2(data, Rtm::RTM_Reference)) {
        highest = 1023;
        rtcm2 = true;
    } else {
        // Leaves before BeginDraw, so the drawing calls stay paired.
        return; // another format keeps the lines as they are
    }
    m_refStnId->GetValueInputCtrl()->SetRangeStd(0, highest);
    BeginDraw();
    if (rtcm2 && !m_rtcmShown) {
        m_rtcmSpacer = InsertEmptyLine();
        // The flag takes the result of the call, because it also records who owns the line: the
        // destructor deletes the line only while the flag is false.
        m_rtcmShown = Expect(AddCtrl(m_rtcmVersion), __FILE__, __LINE__, "AddCtrl( m_poRtcmVersion )");
    } else if (!rtcm2 && m_rtcmShown) {
        // If the dialog refuses to give the line up, the flag stays true and the line remains the
        // dialog's to delete.
        m_rtcmShown = !Expect(RemoveCtrl(m_rtcmVersion), __FILE__, __LINE__, "RemoveCtrl( m_poRtcmVersion )");
        if (m_rtcmSpacer != nullptr && RemoveCtrl(m_rtcmSpacer)) {
            delete m_rtcmSpacer; // handed back by the dialog
        }
        // Cleared so that no pointer to the deleted spacer is kept; a new one is made when the
        // version line returns.
        m_rtcmSpacer = nullptr;
    }
    EndDraw();
}

void ConfigAddRefOptionsDlgC::RefreshControls()
{
    const ConfigAddRefOptionsModelC* model = GetRefModel();
    if (model != nullptr) {
        ABL::ShowValue(m_refStnId, model->GetRefStnId());
        Select(m_timeSlicing, model->IsTimeSlicingEnabled() ? 1 : 0, "SetSelectedId( bTimeSlicing )");
        ApplyTimeSlicingRule(model->IsTimeSlicingEnabled());
        // The order matters: count, then slot rule, then slot. With 4 stations and a stored slot
        // number of 3, the rule first adds slots 3 and 4, and only then can slot 4 be selected.
        // Selected earlier, it could be missing from the list and be refused.
        Select(m_usedRefStations, model->GetUsedRefStations(), "SetSelectedId( GetUsedRefStations() )");
        ApplyTimeSlotRule(static_cast<long>(model->GetUsedRefStations()));
        Select(m_timeSlot, model->GetTimeSlot(), "SetSelectedId( GetTimeSlot() )");
        Select(m_useNtrip, model->GetCasterType(), "SetSelectedId( GetCasterType() )");
        Select(m_endOfMessage, model->GetEndOfMessage(), "SetSelectedId( GetEndOfMessage() )");
        Select(m_rtcmVersion, model->GetRtcmVersion(), "SetSelectedId( GetRtcmVersion() )");
    }
    // Comes after the rules above, because ApplyTimeSlicingRule may just have made two of the
    // lines editable.
    if (IsRealTimeConfigLocked()) {
        for (GUI::ComboLineCtrlC* line : {m_refStnId, m_timeSlicing, m_usedRefStations, m_timeSlot, m_useNtrip,
                                          m_endOfMessage, m_rtcmVersion}) {
            ABL::SetLineEditable(line, false);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigAddRefOptionsDlgC::UpdateData()
{
    ConfigAddRefOptionsModelC* model = GetRefModel();
    if (model == nullptr) {
        return;
    }
    // The ID is a typed number and is written each time; the choice lines below are written only
    // when they show a choice.
    model->SetRefStnId(static_cast<unsigned short>(ABL::ValueOf(m_refStnId)));
    // A stored value a line does not offer shows no choice: it stays.
    auto chosen = [](const GUI::ComboLineCtrlC* line, auto write) {
        if (!line->GetComboBoxCtrl()->IsEmpty()) {
            write(Selected(line));
        }
    };
    chosen(m_timeSlicing, [model](long v) { model->SetTimeSlicing(v == 1); });
    chosen(m_usedRefStations, [model](long v) { model->SetUsedRefStations(static_cast<unsigned>(v)); });
    chosen(m_timeSlot, [model](long v) { model->SetTimeSlot(static_cast<unsigned>(v)); });
    chosen(m_useNtrip, [model](long v) { model->SetCasterType(static_cast<int>(v)); });
    chosen(m_endOfMessage, [model](long v) { model->SetEndOfMessage(static_cast<Rtm::EndOfMessageT>(v)); });
    // The version line is filled by RefreshControls even while it is out of the dialog, so its
    // stored version is written back and not lost.
    chosen(m_rtcmVersion, [model](long v) { model->SetRtcmVersion(static_cast<unsigned char>(v)); });
    // Set without comparing old and new values, so StorePage treats the page as modified and hands
    // its values over after each successful store, even if the user changed nothing.
    model->Modified(true);
}

int ConfigAddRefOptionsDlgC::GetUseNtrip() const
{
    // Reads the line and not the model, so it gives the choice as it stands on the screen, before
    // UpdateData has run.
    return static_cast<int>(Selected(m_useNtrip));
}

// Only locks or frees the two lines; their selections stay, so switching slicing off and on again
// brings back the same choices.
void ConfigAddRefOptionsDlgC::ApplyTimeSlicingRule(bool on)
{
    ABL::SetLineEditable(m_usedRefStations, on);
    ABL::SetLineEditable(m_timeSlot, on);
}

// Makes the slots offered match the number of stations: 2 for two stations, 2 and 3 for three, 2
// to 4 for four. It works from whatever the list holds now, so it may be called again with the
// same count.
void ConfigAddRefOptionsDlgC::ApplyTimeSlotRule(long stations)
{
    GUI::ComboBoxCtrlC* slots = m_timeSlot->GetComboBoxCtrl();
    if (stations == FEWEST_STATIONS) {
        // Going from 4 to 2 removes both slots, and going from 3 to 2 finds no fourth to remove.
        // If the third is absent, the list is already down to slot 2.
        if (slots->RemoveItem(THIRD)) {
            (void)slots->RemoveItem(FOURTH); // there only beside the third
        }
    } else if (stations == THIRD) {
        // A negative result means the third slot was there already, so the count was 3 or 4 before
        // and a fourth slot may have to go. Coming from 2, the third is added and there is no
        // fourth.
        if (slots->AddItemStr(StringC(u"3"), THIRD) < 0) {
            (void)slots->RemoveItem(FOURTH); // four stations before
        }
    } else if (stations == FOURTH) {
        (void)slots->AddItemStr(StringC(u"3"), THIRD); // present already: refused, as meant
        (void)slots->AddItemStr(StringC(u"4"), FOURTH);
    }
    // For example, slot 4 was selected and the count drops to 2: the selection went with its item,
    // so slot 2 is chosen.
    if (slots->IsEmpty()) {
        (void)slots->SetSelectedId(FEWEST_STATIONS); // the slot taken away: the first offered
    }
}

void ConfigAddRefOptionsDlgC::OnTimeSlicingChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        // Anything but yes locks the station count and the slot.
        ApplyTimeSlicingRule(Selected(m_timeSlicing) == 1);
    }
}

void ConfigAddRefOptionsDlgC::OnUsedRefStationsChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ApplyTimeSlotRule(Selected(m_usedRefStations));
    }
}

void ConfigAddRefOptionsDlgC::OnUseNtripChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        // Sent through the dialog's own subject with the new choice as parameter, so the tabbed
        // screen can follow without knowing this line.
        m_useNtripSubject.Notify(NE_UseNtripChanged, static_cast<unsigned long>(GetUseNtrip()));
    }
}

// ----- controller -----

void ConfigAddRefOptionsControllerC::OnItemRead()
{
    if (ConfigAddRefOptionsDlgC* dialog = GetPageDialog()) {
        // Runs whether or not the read succeeded; after a failed read the lines show what the
        // model still holds.
        dialog->RefreshControls();
    }
}

// Copies what the getters give, not the raw entry: with time slicing off, the real-time mode model
// receives 2 stations and slot 2. The NTRIP texts are left out because the NTRIP tab has already
// handed them over.
void ConfigAddRefOptionsControllerC::HandOver(const ConfigAddRefOptionsModelC& model, ConfigRealTimeModeModelC& rtm) const
{
    rtm.SetRefStnId(model.GetRefStnId());
    rtm.SetTimeSlicing(model.IsTimeSlicingEnabled());
    rtm.SetUsedRefStations(model.GetUsedRefStations());
    rtm.SetTimeSlot(model.GetTimeSlot());
    rtm.SetEndOfMessage(model.GetEndOfMessage());
    rtm.SetCasterType(model.GetCasterType());
    const Rtm::RealTimeDataT data = model.GetRealTimeData();
    // For other formats the real-time mode model keeps the version it had.
    if (data == Rtm::RTD_Rtcm3 || Rtm::IsRtcm2(data, Rtm::RTM_Reference)) { // RTCM 3 hands the stored one on too
        rtm.SetRtcmVersion(model.GetRtcmVersion());
    }
}

} // namespace GBL
