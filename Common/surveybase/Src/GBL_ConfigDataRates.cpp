/*
 * Shows and edits the message rates of one output entry, with a set of lines that depends on the
 * correction format in use. The format, the RTCM version, the entry number and the configuration
 * set all come from the real-time mode model, so that model has to be handed over before the page
 * is activated. On activation the controller reads the stored output, and the dialog then rebuilds
 * its lines and selects the matching items. On CONT the values travel from the lines into the
 * page's model, from there into the set, and after a successful store into the real-time mode
 * model. A flag set by a successful read guards the store.
 */
#include "GBL_ConfigDataRates.h"

#include "GBL_Assert.h"
#include "GBL_ConfigStoredItem.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigScreenKeys.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace GBL {

// The page is laid out from three tables: the lines (label, items, how an
// item id turns into the stored value, and which value of the page's model
// and of the real-time mode model each line stands for), the lines each
// format shows, and the names of the formats. Two lines may stand for one
// value (the rate of types 1 and 9 shows as "Rate 1" or "Rate 9" by
// format); CONT hands every shown line's value to the real-time mode model,
// which so receives exactly the values of its format.

namespace {

using RtmModelT = ConfigRealTimeModeModelC;
using ItemsT = std::initializer_list<std::pair<const char16_t*, long>>;

constexpr unsigned short CONFIG_DATA_RATES_TOK_TITLE = 7583;
constexpr unsigned short CONFIG_DATA_RATES_TOK_HELP = 5785;
constexpr unsigned short CONFIG_DATA_RATES_TOK_CAPTION = 7546;
constexpr unsigned short TOK_FORMAT = 7549;
// Wide enough for the longest label, as on the other real-time sub-pages.
constexpr short CONFIG_DATA_RATES_COLON_POSITION = 171;
constexpr unsigned short TOK_COMPACT = 7595;
constexpr unsigned short TOK_EXTENDED = 7597;
constexpr int CONFIG_DATA_RATES_HALF_LINE = -1;

// The ids count tenths of a second. With the unit of 100 in the line table the stored value is in
// milliseconds: "0.5s" has id 5 and is stored as 500.
const ItemsT FAST_RATES = {{u"0.1s", 1},   {u"0.2s", 2},   {u"0.5s", 5},   {u"1.0s", 10},  {u"2.0s", 20},
                           {u"3.0s", 30},  {u"4.0s", 40},  {u"5.0s", 50},  {u"6.0s", 60},  {u"10.0s", 100},
                           {u"12.0s", 120}, {u"15.0s", 150}, {u"20.0s", 200}, {u"30.0s", 300}, {u"60.0s", 600}};
// Here the ids are whole seconds and the line's unit is 1000, so "30s" is stored as 30000, again
// in milliseconds.
const ItemsT SLOW_RATES = {{u"10s", 10}, {u"15s", 15}, {u"20s", 20}, {u"30s", 30}, {u"60s", 60}, {u"120s", 120}};
const ItemsT REPEATS = {{u"1", 1}, {u"2", 2}, {u"3", 3}, {u"4", 4}, {u"5", 5},
                        {u"6", 6}, {u"7", 7}, {u"8", 8}, {u"9", 9}, {u"10", 10}};
const ItemsT SATELLITES = {{u"1", 1}, {u"2", 2}, {u"3", 3}, {u"4", 4},   {u"5", 5},   {u"6", 6},
                           {u"7", 7}, {u"8", 8}, {u"9", 9}, {u"10", 10}, {u"11", 11}, {u"12", 12}};
// The ids are the stored constants themselves, so this list goes with a unit of 1.
const ItemsT POSITION_MESSAGES = {{u"3, 22", QCF::POS_MODE_3_22},
                                  {u"23, 24", QCF::POS_MODE_23_24},
                                  {u"3, 22, 23, 24", QCF::POS_MODE_3_22_23_24}};

// A value of the output entry: how the page's model reads and writes it
// and how CONT hands it to the real-time mode model.
struct ValueDefT {
    unsigned long (*get)(const ConfigDataRatesModelC&);
    void (*set)(ConfigDataRatesModelC&, unsigned long);
    void (*toRtm)(RtmModelT&, unsigned long);
};

// The enumerators index VALUES, so both must keep the same order. V_Count is the table's size and
// also marks the format line, which stands for no value.
enum ValueT : std::size_t {
    V_Data,
    V_Coords,
    V_Info,
    V_MessageType,
    V_Rate1_9,
    V_Rate2,
    V_Rate2Repeat,
    V_Rate18_21,
    V_SatsRate9,
    V_Messages,
    V_Count
};

// Filled by position: a new enumerator without a row here would leave null function pointers at
// the end of the table. Values travel as unsigned long, and the casts narrow them where the
// real-time mode model is given a smaller type.
const ValueDefT VALUES[V_Count] = {
    {[](const ConfigDataRatesModelC& m) { return m.GetData(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetData(v); }, [](RtmModelT& r, unsigned long v) { r.SetData(v); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetCoords(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetCoords(v); },
     [](RtmModelT& r, unsigned long v) { r.SetCoords(v); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetInfo(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetInfo(v); }, [](RtmModelT& r, unsigned long v) { r.SetInfo(v); }},
    {[](const ConfigDataRatesModelC& m) { return static_cast<unsigned long>(m.IsExtendedObsType() ? 1 : 0); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetExtendedObsType(v == 1); },
     [](RtmModelT& r, unsigned long v) { r.SetExtendedObsType(v != 0); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetRate1_9(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetRate1_9(v); },
     [](RtmModelT& r, unsigned long v) { r.SetRate1_9(v); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetRate2(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetRate2(v); }, [](RtmModelT& r, unsigned long v) { r.SetRate2(v); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetRate2Repeat(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetRate2Repeat(v); },
     [](RtmModelT& r, unsigned long v) { r.SetRate2Repeat(static_cast<unsigned>(v)); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetRate18_19_20_21(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetRate18_19_20_21(v); },
     [](RtmModelT& r, unsigned long v) { r.SetRate18_19_20_21(v); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetSatsRate9(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetSatsRate9(v); },
     [](RtmModelT& r, unsigned long v) { r.SetSatsRate9(static_cast<unsigned>(v)); }},
    {[](const ConfigDataRatesModelC& m) { return m.GetMessages(); },
     [](ConfigDataRatesModelC& m, unsigned long v) { m.SetMessages(v); },
     [](RtmModelT& r, unsigned long v) { r.SetMessages(static_cast<unsigned char>(v)); }},
};

// Unit works in both directions: RefreshControls divides the stored value by it to find the item,
// UpdateData multiplies the item's id by it. It must therefore not be 0 for a line that stands for
// a value.
struct LineDefT {
    unsigned short label;
    const ItemsT* items; // null: the message type's two texts (compact 0, extended 1)
    unsigned long unit; // stored value = item id * unit
    ValueT value;
};

// Indexed by control number; line 0 (the format's name) is not a value.
const LineDefT CONFIG_DATA_RATES_LINES[ConfigDataRatesDlgC::DRL_Count] = {
    {TOK_FORMAT, nullptr, 0, V_Count},     {7587, &FAST_RATES, 100, V_Data},
    {7585, &SLOW_RATES, 1000, V_Coords},   {7584, &SLOW_RATES, 1000, V_Info},
    {7586, nullptr, 1, V_MessageType},     {7588, &FAST_RATES, 100, V_Rate1_9},
    {7590, &FAST_RATES, 100, V_Rate1_9},   {7589, &SLOW_RATES, 1000, V_Rate2},
    {7591, &REPEATS, 1, V_Rate2Repeat},    {7592, &FAST_RATES, 100, V_Rate18_21},
    {7594, &FAST_RATES, 100, V_Rate18_21}, {7593, &SATELLITES, 1, V_SatsRate9},
    {7611, &POSITION_MESSAGES, 1, V_Messages},
};

// Not for the format line: its value is V_Count, one past the end of VALUES. Callers loop from
// DRL_Data for this reason.
const ValueDefT& RateValueOf(int number)
{
    return VALUES[CONFIG_DATA_RATES_LINES[number].value];
}

// The value lines of each format after the format's name, in order
// (CONFIG_DATA_RATES_HALF_LINE: half an empty line). The RTCM 2 formats add the reference
// position messages when the RTCM version is 2.3.
struct FormatLayoutT {
    const char16_t* name;
    std::vector<int> lines;
    bool rtcm2;
};

using DL = ConfigDataRatesDlgC;
// Indexed by the number of the format, so the order has to follow RealTimeDataT. Entries 0 and 4
// have no name and no value lines; they keep the later ones in place. No layout lists two lines
// that stand for the same value, so the lines of a page cannot overwrite each other's.
const FormatLayoutT LAYOUTS[] = {
    /* 0 */ {u"", {}, false},
    /* 1 */ {u"Arvena", {DL::DRL_Data, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Info}, false},
    /* 2 */ {u"CMR", {DL::DRL_Data, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Info}, false},
    /* 3 */ {u"CMR+", {DL::DRL_Data}, false},
    /* 4 */ {u"", {}, false},
    /* 5 */
    {u"RTCM v3", {DL::DRL_Data, DL::DRL_MessageType, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Info}, false},
    /* 6 */
    {u"RTCM 1,2 (v2.x)", {DL::DRL_Rate1_9, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Rate2, DL::DRL_Rate2Repeat, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords},
     true},
    /* 7 */
    {u"RTCM 9,2 (v2.x)",
     {DL::DRL_Rate9, DL::DRL_SatsRate9, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Rate2, DL::DRL_Rate2Repeat, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords},
     true},
    /* 8 */ {u"RTCM 18,19 (v2.x)", {DL::DRL_Rate18_19, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords}, true},
    /* 9 */ {u"RTCM 20,21 (v2.x)", {DL::DRL_Rate20_21, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Coords}, true},
    /* 10 */
    {u"RTCM 1,2,18,19 v2",
     {DL::DRL_Rate18_19, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Rate1_9, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Rate2, DL::DRL_Rate2Repeat, CONFIG_DATA_RATES_HALF_LINE,
      DL::DRL_Coords},
     true},
    /* 11 */
    {u"RTCM 1,2,20,21 v2",
     {DL::DRL_Rate20_21, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Rate1_9, CONFIG_DATA_RATES_HALF_LINE, DL::DRL_Rate2, DL::DRL_Rate2Repeat, CONFIG_DATA_RATES_HALF_LINE,
      DL::DRL_Coords},
     true},
};

// A number beyond the table gets the empty layout 0. A negative one would too, since the cast
// turns it into a very large index.
const FormatLayoutT& LayoutOf(RtmModelT::RealTimeDataT format)
{
    const auto index = static_cast<std::size_t>(format);
    return index < std::size(LAYOUTS) ? LAYOUTS[index] : LAYOUTS[0];
}

GUI::ComboLineCtrlC* NewRateLine(int number)
{
    const LineDefT& def = CONFIG_DATA_RATES_LINES[number];
    // The format line holds a string and no combo box, so code that handles it must use the string
    // control, and code for the value lines must leave it out.
    if (number == DL::DRL_Format) {
        auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        line->SetId(number + 1);
        line->SetTextTok(def.label);
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        return line;
    }
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(number + 1);
    line->SetTextTok(def.label);
    GUI::ComboBoxCtrlC* box = line->GetComboBoxCtrl();
    // Handled apart because this line's items pointer is null and the loop below would dereference
    // it. Ids 0 and 1 match what the message type's getter returns.
    if (number == DL::DRL_MessageType) {
        (void)box->AddItemTok(TOK_COMPACT, 0, 0); // the two ids differ
        (void)box->AddItemTok(TOK_EXTENDED, 0, 1);
    } else {
        for (const auto& [text, id] : *def.items) {
            (void)box->AddItemStr(StringC(text), id); // the ids of a list differ
        }
    }
    return line;
}

} // namespace

// ----- model -----

ConfigDataRatesModelC::ConfigDataRatesModelC()
{
    // Goes through SetOutput and not a plain assignment, so that the entries are padded and there
    // is one to work on before anything is loaded.
    SetOutput(QCF::RtmeOutConfigC());
}

ConfigDataRatesModelC::RealTimeDataT ConfigDataRatesModelC::GetFormat() const
{
    // The format is not kept here but asked for on each call, so the getters and setters below
    // switch fields as soon as the real-time mode model changes its format.
    const ConfigRealTimeModeModelC* rtm = GetRtmModel();
    return rtm != nullptr ? rtm->GetRealTimeData() : RtmModelT::RTD_None;
}

void ConfigDataRatesModelC::SetRtmModel(ConfigRealTimeModeModelC* model)
{
    (void)Expect(m_rtmModel.SetModel(model), __FILE__, __LINE__, "m_oRtmModelHandler.SetModel(poRtmModel)");
    // The second reference works on entry 1; the first, or no model at all, on entry 0. This is
    // decided once per call, so a later change of the reference number needs another SetRtmModel.
    m_entry = model != nullptr && model->GetRefNo() == RtmModelT::RN_Reference2 ? 1 : 0;
}

void ConfigDataRatesModelC::SetOutput(const QCF::RtmeOutConfigC& output)
{
    m_output = output;
    // A set may store fewer outputs than there can be. Default entries fill the gap, so the second
    // reference finds its entry; the padded list is also what gets stored.
    while (m_output.m_vecItems.size() < QCF::RtmeOutConfigC::MAX_ENTRIES) {
        m_output.m_vecItems.emplace_back();
    }
}

unsigned long ConfigDataRatesModelC::GetData() const
{
    // The three CMR-type formats share one field, so a rate set under one of them also shows under
    // the others. The RTCM 2 formats give 0 here: their layouts have lines for separate message
    // rates instead.
    switch (GetFormat()) {
    case RtmModelT::RTD_Arvena:
    case RtmModelT::RTD_Cmr:
    case RtmModelT::RTD_CmrPlus: return Entry().m_ulCmrDataRate;
    case RtmModelT::RTD_Rtcm3: return Entry().m_ulRtcm3DataRate;
    default: return 0;
    }
}

void ConfigDataRatesModelC::SetData(unsigned long rate)
{
    // Picks the field by the same cases as GetData; the two must be changed together, or a page
    // would store into a field it does not show. A write under another format is dropped.
    switch (GetFormat()) {
    case RtmModelT::RTD_Arvena:
    case RtmModelT::RTD_Cmr:
    case RtmModelT::RTD_CmrPlus: Entry().m_ulCmrDataRate = static_cast<uint32_t>(rate); break;
    case RtmModelT::RTD_Rtcm3: Entry().m_ulRtcm3DataRate = static_cast<uint32_t>(rate); break;
    default: break;
    }
}

unsigned long ConfigDataRatesModelC::GetCoords() const
{
    // CMR+ is left out on purpose of the table: its layout has no coordinates line, so it falls
    // through to 0.
    const RealTimeDataT format = GetFormat();
    if (format == RtmModelT::RTD_Arvena || format == RtmModelT::RTD_Cmr) {
        return Entry().m_ulCmrCoordRate;
    }
    if (format == RtmModelT::RTD_Rtcm3) {
        return Entry().m_ulRtcm3CoordRate;
    }
    // The range test covers the RTCM 2 formats, which share one coordinates rate. It relies on
    // their enumerators being consecutive; a new format placed between them would be included.
    if (format >= RtmModelT::RTD_Rtcm1_2 && format <= RtmModelT::RTD_Rtcm1_2_20_21) {
        return Entry().m_ulRtcm2CoordRate;
    }
    return 0;
}

void ConfigDataRatesModelC::SetCoords(unsigned long rate)
{
    // Mirrors the cases of GetCoords. CMR+ and formats without a coordinates rate leave the entry
    // unchanged.
    const RealTimeDataT format = GetFormat();
    const auto value = static_cast<uint32_t>(rate);
    if (format == RtmModelT::RTD_Arvena || format == RtmModelT::RTD_Cmr) {
        Entry().m_ulCmrCoordRate = value;
    } else if (format == RtmModelT::RTD_Rtcm3) {
        Entry().m_ulRtcm3CoordRate = value;
    } else if (format >= RtmModelT::RTD_Rtcm1_2 && format <= RtmModelT::RTD_Rtcm1_2_20_21) {
        Entry().m_ulRtcm2CoordRate = value;
    }
}

unsigned long ConfigDataRatesModelC::GetInfo() const
{
    // Narrower than GetCoords: the RTCM 2 formats have no info line and read as 0.
    switch (GetFormat()) {
    case RtmModelT::RTD_Arvena:
    case RtmModelT::RTD_Cmr: return Entry().m_ulCmrInfoRate;
    case RtmModelT::RTD_Rtcm3: return Entry().m_ulRtcm3InfoRate;
    default: return 0;
    }
}

void ConfigDataRatesModelC::SetInfo(unsigned long rate)
{
    switch (GetFormat()) {
    case RtmModelT::RTD_Arvena:
    case RtmModelT::RTD_Cmr: Entry().m_ulCmrInfoRate = static_cast<uint32_t>(rate); break;
    case RtmModelT::RTD_Rtcm3: Entry().m_ulRtcm3InfoRate = static_cast<uint32_t>(rate); break;
    default: break;
    }
}

unsigned char ConfigDataRatesModelC::GetRtcmVersion() const
{
    const ConfigRealTimeModeModelC* rtm = GetRtmModel();
    return rtm != nullptr ? rtm->GetRtcmVersion() : 0;
}

// ----- dialog -----

ConfigDataRatesDlgC::ConfigDataRatesDlgC()
{
    // No lines are created yet, as the format that decides them may still change before the page
    // is activated.
    SetCaptionTok(CONFIG_DATA_RATES_TOK_CAPTION);
    SetTitleTok(CONFIG_DATA_RATES_TOK_TITLE);
    SetHelpTok(CONFIG_DATA_RATES_TOK_HELP);
    SetColonPosLong(CONFIG_DATA_RATES_COLON_POSITION);
}

bool ConfigDataRatesDlgC::SetModel(GUI::ModelC* model)
{
    // Refusing a model of another type keeps GetRatesModel from handing one out. Null is accepted
    // and leaves the dialog without a model.
    if (model != nullptr && dynamic_cast<ConfigDataRatesModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ModelHandlerC::SetModel(model);
}

void ConfigDataRatesDlgC::OnDialogActivated()
{
    // The lines have to be built before they are filled. Doing both on each activation lets the
    // page follow a format changed since the last visit.
    BuildDialog();
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigDataRatesDlgC::BuildDialog()
{
    BeginDraw();
    // The controls are gone after this call, so the pointers are cleared at once; a slot left set
    // would look like a shown line.
    DestroyAll();
    m_lines.fill(nullptr);
    const ConfigDataRatesModelC* model = GetRatesModel();
    const FormatLayoutT& layout = LayoutOf(model != nullptr ? model->GetFormat() : RtmModelT::RTD_None);
    // A copy, because the line added below must not end up in the shared table. RTCM 18,19 with
    // version 2.3, for example, shows its rate, the coordinates rate and then the reference
    // position messages.
    std::vector<int> numbers = layout.lines;
    if (layout.rtcm2 && model->GetRtcmVersion() == QCF::RTCM2_3) {
        numbers.push_back(DRL_Messages);
    }
    auto add = [this](int number) {
        // The line number is also the slot. A slot that is not null means the line is shown, which
        // is what RefreshControls, UpdateData and OnF1Pressed go by.
        m_lines[static_cast<std::size_t>(number)] = NewRateLine(number);
        (void)Expect(AddCtrl(m_lines[static_cast<std::size_t>(number)]), __FILE__, __LINE__, "AddCtrl( poLine )");
    };
    add(DRL_Format);
    (void)InsertEmptyLineHalf();
    for (int number : numbers) {
        if (number == CONFIG_DATA_RATES_HALF_LINE) {
            (void)InsertEmptyLineHalf();
        } else {
            add(number);
        }
    }
    EndDraw();
}

void ConfigDataRatesDlgC::RefreshControls()
{
    const ConfigDataRatesModelC* model = GetRatesModel();
    // The format line is part of each layout, so an empty slot here means that BuildDialog has not
    // run yet.
    if (model != nullptr && m_lines[DRL_Format] != nullptr) {
        m_lines[DRL_Format]->GetStringInputCtrl()->SetValueStr(StringC(LayoutOf(model->GetFormat()).name));
        for (int number = DRL_Data; number < DRL_Count; ++number) {
            GUI::ComboLineCtrlC* line = m_lines[static_cast<std::size_t>(number)];
            if (line != nullptr) {
                // Turns the stored value back into an item id: a data rate of 2000 with unit 100
                // gives 20, "2.0s". A coordinates rate of 25000 gives 25, which the list lacks, so
                // the selection fails and is reported.
                const long id = static_cast<long>(RateValueOf(number).get(*model) / CONFIG_DATA_RATES_LINES[number].unit);
                (void)Expect(line->GetComboBoxCtrl()->SetSelectedId(id), __FILE__, __LINE__,
                             "poLine->GetComboBoxCtrl()->SetSelectedId( lId )");
            }
        }
    }
    // Comes after the filling, so a locked page shows its values. It does not depend on there
    // being a model.
    if (IsRealTimeConfigLocked()) {
        for (GUI::ComboLineCtrlC* line : m_lines) {
            if (line != nullptr) {
                (void)line->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a valid state
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigDataRatesDlgC::UpdateData()
{
    ConfigDataRatesModelC* model = GetRatesModel();
    if (model == nullptr) {
        return;
    }
    for (int number = DRL_Data; number < DRL_Count; ++number) {
        const GUI::ComboLineCtrlC* line = m_lines[static_cast<std::size_t>(number)];
        // A stored value the list does not offer shows no item; it stays.
        if (line != nullptr && !line->GetComboBoxCtrl()->IsEmpty()) {
            // Reverses the division in RefreshControls: id 20 with unit 100 is written as 2000.
            // The setter then chooses the field of the current format.
            const auto id = static_cast<unsigned long>(line->GetComboBoxCtrl()->GetSelectedId());
            RateValueOf(number).set(*model, id * CONFIG_DATA_RATES_LINES[number].unit);
        }
    }
    // Set on each call, whether or not a selection differs, so OnF1Pressed finds the model
    // modified after it.
    model->Modified(true);
}

// ----- controller -----

ConfigDataRatesControllerC::ConfigDataRatesControllerC() : m_dialog(new ConfigDataRatesDlgC)
{
    // Once SetModel has accepted the model it is the controller's; it is deleted here just for a
    // refusal, when nobody else would hold it.
    auto* model = new ConfigDataRatesModelC;
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        delete model;
    }
    (void)Expect(m_dialog->SetModel(GetModel()), __FILE__, __LINE__, "m_poDialog->SetModel( poModel )");
    (void)Expect(AddDialog(DLG_RATES, m_dialog), __FILE__, __LINE__, "AddDialog( RTRD_DataRates, m_poDialog )");
    (void)SetActiveDialog(DLG_RATES, false); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfigDataRatesControllerC::SetRtmModel(ConfigRealTimeModeModelC* model)
{
    // Has to come before activation, since loading takes the configuration set from this model and
    // the entry number is fixed here.
    GetRatesModel()->SetRtmModel(model);
}

bool ConfigDataRatesControllerC::LoadConfigData()
{
    ConfigDataRatesModelC* model = GetRatesModel();
    const ConfigRealTimeModeModelC* rtm = model->GetRtmModel();
    // Read into a local first, so that a failed read cannot leave the page's model half changed.
    QCF::RtmeOutConfigC output;
    if (rtm == nullptr || !ReadStoredItem(output, rtm->GetConfigSetProxy(), __FILE__, __LINE__,
                                          "RC_OK == oRtmeOut.get(poRtmModel->GetConfigSetProxy())")) {
        return false; // the page keeps what it had; its store is refused
    }
    model->SetOutput(output);
    // Set after the output has arrived in the model, as it permits StoreConfigData to write that
    // output back.
    m_loaded = true;
    return true;
}

bool ConfigDataRatesControllerC::StoreConfigData()
{
    const ConfigDataRatesModelC* model = GetRatesModel();
    const ConfigRealTimeModeModelC* rtm = model->GetRtmModel();
    if (rtm == nullptr || !m_loaded) {
        return false; // an output never read is not written over the stored one
    }
    // Stores a copy of the whole output, so the entry of the other reference goes back as it was
    // read.
    QCF::RtmeOutConfigC output = model->GetOutput();
    return Expect(output.activate(rtm->GetConfigSetProxy(), true) == CPI::RC_OK, __FILE__, __LINE__,
                  "RC_OK == oRtmeOut.activate(poRtmModel->GetConfigSetProxy())");
}

void ConfigDataRatesControllerC::OnControllerActivated()
{
    // Cleared on each visit: otherwise a failed read would inherit the success of an earlier
    // visit, and CONT could store outdated values. The load runs ahead of the base class's
    // activation so that a dialog filled there shows what this visit read.
    m_loaded = false;
    (void)Expect(LoadConfigData(), __FILE__, __LINE__, "LoadConfigData()");
    ABL::ConfigControllerC::OnControllerActivated();
}

void ConfigDataRatesControllerC::OnF1Pressed()
{
    // The order matters: lines into the model, model into the set, then the hand-over and the
    // close. A refused store stops it before the real-time mode model has been touched.
    m_dialog->UpdateData();
    ConfigDataRatesModelC* model = GetRatesModel();
    const bool modified = model->IsModified(); // the store below clears it
    if (!SaveChanges(false)) {
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return; // the page stays with what was chosen; nothing is handed over
    }
    ConfigRealTimeModeModelC* rtm = model->GetRtmModel();
    if (rtm != nullptr && modified) {
        // Just the shown lines are handed over, so RTCM 9,2 passes no data rate. Each value is
        // read from the page's model and not from the line, so one whose line has no item selected
        // is passed on as it was stored.
        for (int number = ConfigDataRatesDlgC::DRL_Data; number < ConfigDataRatesDlgC::DRL_Count; ++number) {
            if (m_dialog->GetLine(number) != nullptr) {
                const ValueDefT& value = RateValueOf(number);
                value.toRtm(*rtm, value.get(*model));
            }
        }
        // Marked after the setters, and skipped together with them when nothing was handed over.
        rtm->Modified(true);
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
