/*
 * Keeps, for a set-out type, the lines its info page can show, its 16 default lines and the 16
 * lines now chosen, and looks up the title and help texts of the roads' panels. NewInfoPageConfig
 * picks a subclass, whose constructor hands a list of line ids and defaults to Build; Build fills
 * the items, then the defaults, then loads the stored choice. Edits through SetInfoLineId stay in
 * memory until StoreInfoMask writes them and tells the subject. PanelInfoC is separate: it turns a
 * panel id and the active set-out type into a text token and loads that text.
 */
#include "WYM_InfoPageConfig.h"

#include "WYM_ConfigContainer.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/UTL_TextTable.h"

#include <algorithm>
#include <map>

namespace WYM {

namespace {

constexpr unsigned long FRAMEWORK_APPL = 0;
// The record holds 16 bare line ids and no count, so a change of LINES or of the value type
// changes its layout and needs a new version here. LoadInfoMask then falls back to the defaults
// for older records.
constexpr unsigned long MASK_VERSION = 2;
constexpr long FRAMEWORK_VALUE_LINE = 154;
constexpr unsigned short HALF_EMPTY_TOKEN = 6468;
constexpr unsigned short EMPTY_TOKEN = 6469;

// The caption tokens of the roads' value lines, by line id.
const std::map<long, unsigned short>& lineTokens()
{
    // Built on the first call, so a configuration made while other statics are still being set up
    // finds it filled. Two ids may share a token: 35 and 36 both give 5.
    static const std::map<long, unsigned short> tokens = {
        {14, 71},   {15, 432},  {16, 72},   {17, 215},  {18, 73},   {19, 74},   {21, 632},  {22, 633},  {23, 634},
        {24, 635},  {25, 636},  {35, 5},    {36, 5},    {39, 7},    {40, 6},    {43, 8},    {44, 44},   {45, 11},
        {46, 47},   {47, 45},   {48, 37},   {49, 13},   {51, 438},  {52, 46},   {56, 87},   {57, 88},   {58, 430},
        {64, 366},  {65, 367},  {67, 602},  {68, 603},  {69, 604},  {71, 29},   {72, 30},   {73, 31},   {78, 212},
        {79, 211},  {80, 222},  {81, 219},  {82, 224},  {83, 210},  {84, 213},  {85, 214},  {86, 220},  {87, 228},
        {88, 217},  {89, 162},  {90, 221},  {91, 218},  {92, 434},  {93, 433},  {94, 76},   {95, 229},  {96, 77},
        {97, 59},   {98, 216},  {99, 208},  {100, 60},  {101, 61},  {102, 567}, {103, 62},  {104, 63},  {105, 209},
        {106, 207}, {107, 64},  {109, 65},  {110, 66},  {111, 67},  {112, 68},  {113, 69},  {114, 75},  {128, 9},
        {129, 10},  {130, 231}, {131, 230}, {132, 14},  {133, 15},  {136, 431}, {137, 206}, {138, 48},  {139, 51},
        {140, 54},  {141, 57},  {142, 226}, {143, 227}, {144, 49},  {145, 225}, {146, 50},  {147, 52},  {148, 55},
        {149, 53},  {150, 56},  {151, 70},  {152, 58},
    };
    return tokens;
}

// The lines a stake set-out offers and its check twin does not.
constexpr long STAKE_IDS[] = {45, 36, 56, 57, 58};

// The order of ids in these lists is the order of the entries in the chooser. The stake types take
// a list whole, the check types take it less the stake-only ids.
constexpr std::initializer_list<long> LIST_S = {137, 128, 129, 45, 39, 36, 130, 131, 136, 44, 47, 48, 52, 43,
                                                46,  49,  51,  64, 65, 56, 57,  58,  71,  72, 73, 67, 68, 69};
constexpr std::initializer_list<long> LIST_X = {138, 128, 129, 45,  39,  36, 144, 146, 139, 147, 149, 140, 148,
                                                150, 142, 143, 145, 141, 151, 44, 47,  48,  52,  43,  46,  152,
                                                49,  51,  64,  65,  56,  57, 58, 71,  72,  73,  67,  68,  69};
constexpr std::initializer_list<long> LIST_P = {97,  128, 129, 45,  39,  36, 100, 101, 102, 98, 103, 104, 99, 105,
                                                106, 107, 109, 110, 111, 112, 113, 151, 44, 47, 48,  52,  43, 46,
                                                114, 49,  51,  64,  65,  56, 57,  58,  71,  72, 73,  67,  68, 69};
constexpr std::initializer_list<long> LIST_C = {78, 128, 84, 85, 45, 39, 36, 86, 87, 88, 79, 83, 139, 147, 149,
                                                140, 148, 150, 80, 89, 90, 81, 82, 91, 92, 44, 47, 48, 52, 43,
                                                46, 49, 51, 64, 65, 56, 57, 58, 71, 72, 73, 67, 68, 69};
constexpr std::initializer_list<long> LIST_L = {94, 93, 39, 45, 36, 95, 96, 129, 139, 147, 149, 140, 148, 150, 107, 141,
                                                151, 44, 47, 48, 52, 43, 46, 49, 51, 71, 72, 73, 67, 68, 69};
constexpr std::initializer_list<long> LIST_DTM = {14, 17, 16, 18, 19, 15, 71, 72, 73, 67, 68, 69};

// Stake and check types share these defaults, so none may be a stake-only id. SetDfltInfoLineId
// would refuse it for the check type and that line would stay 0, the empty line.
constexpr std::initializer_list<long> DEFAULT_S = {137, 39, 43, 130, 131, 44, 47, 1};
constexpr std::initializer_list<long> DEFAULT_X = {138, 39, 43, 146, 141, 142, 143, 145};
constexpr std::initializer_list<long> DEFAULT_P = {97, 39, 43, 151, 107, 109, 103, 104};
constexpr std::initializer_list<long> DEFAULT_C = {78, 39, 43, 88, 79, 86, 87, 1};
constexpr std::initializer_list<long> DEFAULT_L = {94, 39, 43, 96, 1, 1, 1, 1};
constexpr std::initializer_list<long> DEFAULT_DTM = {14, 17, 16, 1, 1, 1, 1, 1};

// `list` without the ids in `left`, order kept.
std::vector<long> withoutIds(std::initializer_list<long> list, std::initializer_list<long> left)
{
    std::vector<long> kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [left](long id) { return std::find(left.begin(), left.end(), id) == left.end(); });
    return kept;
}

// Drops the stake-only ids for a check type: LIST_S goes from 28 ids to 23, without 45, 36, 56, 57
// and 58. Ids that a list does not hold are simply not found.
std::vector<long> checkList(std::initializer_list<long> list)
{
    return withoutIds(list, {STAKE_IDS[0], STAKE_IDS[1], STAKE_IDS[2], STAKE_IDS[3], STAKE_IDS[4]});
}

constexpr unsigned short LINE_CAPTIONS[InfoPageConfigC::LINES] = {6438, 6439, 6440, 6441, 6446, 6445, 6444, 6442,
                                                                 6443, 6447, 6450, 6451, 6452, 6449, 6448, 6453};

// Loading and storing both get their archive here, so they use the same key. Each set-out type has
// its own record.
CPI::ConfigSetArchiveC maskRecord(long setoutType)
{
    return ABL::ConfigSetRecord(APPL_ROADS, static_cast<unsigned long>(setoutType), nullptr);
}

} // namespace

// The arrays start as zeros, which is EMPTY_LINE, so a configuration that never runs Build shows
// 16 empty lines.
struct InfoPageConfigDataC {
    long setoutType = 0;
    unsigned short nameToken = 0;
    std::array<long, InfoPageConfigC::LINES> lines{};
    std::array<long, InfoPageConfigC::LINES> defaults{};
    std::vector<InfoMaskItemT> items;
    OBS::SubjectC subject;
};

InfoPageConfigC::InfoPageConfigC(long setoutType, unsigned short nameToken)
    : m_data(std::make_unique<InfoPageConfigDataC>())
{
    m_data->setoutType = setoutType;
    m_data->nameToken = nameToken;
}

// Defined here because the unique_ptr needs the complete InfoPageConfigDataC to delete it, and the
// header only declares that type.
InfoPageConfigC::~InfoPageConfigC() = default;

long InfoPageConfigC::GetSetoutType() const { return m_data->setoutType; }
unsigned short InfoPageConfigC::GetSetoutNameTok() const { return m_data->nameToken; }
// The reference is to the live items; CreateInfoMaskCtrl may still fill in their tokens.
const std::vector<InfoMaskItemT>& InfoPageConfigC::GetItems() const { return m_data->items; }
OBS::SubjectC* InfoPageConfigC::GetSubject() { return &m_data->subject; }

bool InfoPageConfigC::GetInfoLineId(unsigned short index, long& id) const
{
    if (index >= LINES) {
        return false;
    }
    id = m_data->lines[index];
    return true;
}

bool InfoPageConfigC::GetDfltInfoLineId(unsigned short index, long& id) const
{
    if (index >= LINES) {
        return false;
    }
    id = m_data->defaults[index];
    return true;
}

bool InfoPageConfigC::GetInfoLineId(unsigned short index, long& id, unsigned long& applId) const
{
    long line = 0;
    if (!GetInfoLineId(index, line)) {
        return false;
    }
    const std::vector<InfoMaskItemT>& items = m_data->items;
    // Searches from the back, so if two applications use the same id, the item added last decides
    // the application.
    const auto item = std::find_if(items.rbegin(), items.rend(), [line](const InfoMaskItemT& i) { return i.id == line; });
    // A good index can still fail here: LoadInfoMask takes stored ids unchecked, so the chosen
    // line may have no item. Both outputs are then left untouched.
    if (item == items.rend()) {
        return false;
    }
    id = line;
    applId = item->applId;
    return true;
}

namespace {

bool offers(const std::vector<InfoMaskItemT>& items, long id)
{
    return std::any_of(items.begin(), items.end(), [id](const InfoMaskItemT& item) { return item.id == id; });
}

} // namespace

// Changes the choice in memory only. The same id may be set on several lines, as the half empty
// line usually is.
bool InfoPageConfigC::SetInfoLineId(unsigned short index, long id)
{
    if (index >= LINES || !offers(m_data->items, id)) {
        return false;
    }
    m_data->lines[index] = id;
    return true;
}

// Leaves the chosen lines alone; a new default reaches them only when LoadInfoMask next falls back
// to the defaults.
bool InfoPageConfigC::SetDfltInfoLineId(unsigned short index, long id)
{
    if (index >= LINES || !offers(m_data->items, id)) {
        return false;
    }
    m_data->defaults[index] = id;
    return true;
}

bool InfoPageConfigC::AddInfoMaskItem(long id, unsigned long applId, unsigned short token)
{
    std::vector<InfoMaskItemT>& items = m_data->items;
    // An item is a duplicate only if id and application both match, so two applications may each
    // add the same id.
    if (std::any_of(items.begin(), items.end(),
                    [id, applId](const InfoMaskItemT& item) { return item.id == id && item.applId == applId; })) {
        return false;
    }
    // Only roads items are looked up in the caption table. A token the caller gave is kept, and an
    // id missing from the table stays without one until CreateInfoMaskCtrl asks the factory.
    if (applId == APPL_ROADS && token == InfoMaskItemT::NO_TOKEN) {
        const auto known = lineTokens().find(id);
        token = known != lineTokens().end() ? known->second : InfoMaskItemT::NO_TOKEN;
    }
    items.push_back(InfoMaskItemT{id, token, applId});
    return true;
}

// The items must come before the defaults, because SetDfltInfoLineId accepts only ids that are
// already offered; that includes id 1, which several default lists use themselves.
void InfoPageConfigC::Build(const std::vector<long>& offered, std::initializer_list<long> defaults)
{
    for (long id : offered) {
        (void)AddInfoMaskItem(id, APPL_ROADS); // the lists name each id once
    }
    (void)AddInfoMaskItem(FRAMEWORK_VALUE_LINE, FRAMEWORK_APPL);
    (void)AddInfoMaskItem(HALF_EMPTY_LINE, FRAMEWORK_APPL);
    (void)AddInfoMaskItem(EMPTY_LINE, FRAMEWORK_APPL);
    unsigned short index = 0;
    for (long id : defaults) {
        (void)SetDfltInfoLineId(index++, id); // every default is offered
    }
    while (index < LINES) {
        (void)SetDfltInfoLineId(index++, HALF_EMPTY_LINE);
    }
    // Must come last, since it copies the defaults when there is no usable record.
    LoadInfoMask();
}

// Overwrites all 16 chosen lines on either path, so calling it again drops choices that were not
// stored. The subject is not told.
void InfoPageConfigC::LoadInfoMask()
{
    CPI::ConfigSetArchiveC archive = maskRecord(m_data->setoutType);
    if (ABL::IsUserSetActive() && ABL::LoadRecordOfVersion(archive, MASK_VERSION)) {
        for (long& line : m_data->lines) {
            archive >> line;
        }
        return;
    }
    m_data->lines = m_data->defaults;
}

// On false the chosen lines stay as they are in memory and the subject hears nothing, so the
// caller has to deal with the failure.
bool InfoPageConfigC::StoreInfoMask()
{
    CPI::ConfigSetArchiveC archive = maskRecord(m_data->setoutType);
    // The record is rewritten as a whole: cleared, given its version, then filled with the 16 ids.
    archive.Clear();
    if (!archive.SetVersionNumber(MASK_VERSION)) {
        return false;
    }
    for (long line : m_data->lines) {
        archive << line;
    }
    if (!archive.Store()) {
        return false;
    }
    // Sent only after the store succeeded, so an observer that loads the record on this event
    // finds the new lines.
    m_data->subject.Notify(EV_INFO_MASK_STORED, static_cast<unsigned long>(m_data->setoutType));
    return true;
}

GUI::ComboLineCtrlC* InfoPageConfigC::CreateInfoMaskCtrl(unsigned short lineNumber)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    // A line number outside 1 to 16 still gives a working list, but one without a caption.
    if (lineNumber >= 1 && lineNumber <= LINES) {
        line->SetTextTok(LINE_CAPTIONS[lineNumber - 1], static_cast<unsigned short>(APPL_ROADS));
    }
    GUI::ComboBoxCtrlC* list = line->GetComboBoxCtrl();
    // The items are taken by reference so that a token found here is kept; the controls for the
    // other lines then need no second lookup.
    for (InfoMaskItemT& item : m_data->items) {
        if (item.token == InfoMaskItemT::NO_TOKEN) {
            // The two blank lines have their own tokens; any other item without one, such as 154,
            // asks the factory for its id and application. With no factory the entry is added
            // without a name, and the next call tries again.
            if (item.applId == FRAMEWORK_APPL && (item.id == HALF_EMPTY_LINE || item.id == EMPTY_LINE)) {
                item.token = item.id == HALF_EMPTY_LINE ? HALF_EMPTY_TOKEN : EMPTY_TOKEN;
            } else if (const ABL::ComboLineFactoryI* factory = ABL::ComboLineFactoryContainerC::Instance()->GetFactory(
                           item.id, static_cast<long>(item.applId))) {
                item.token = factory->GetNameTok();
            }
        }
        (void)list->AddItemTok(item.token, static_cast<unsigned short>(item.applId), item.id); // ids are unique here
    }
    return line;
}

// The subclasses differ only in type, name token and lists. Build runs in the constructor body,
// when the base class has already made m_data.
StakeStringlineInfoPageConfigC::StakeStringlineInfoPageConfigC() : InfoPageConfigC(ST_STAKE_STRINGLINE, 171) { Build(LIST_S, DEFAULT_S); }
CheckStringlineInfoPageConfigC::CheckStringlineInfoPageConfigC() : InfoPageConfigC(ST_CHECK_STRINGLINE, 590) { Build(checkList(LIST_S), DEFAULT_S); }
StakeIndivStringlineInfoPageConfigC::StakeIndivStringlineInfoPageConfigC() : InfoPageConfigC(ST_STAKE_INDIV_STRINGLINE, 618) { Build(LIST_S, DEFAULT_S); }
CheckIndivStringlineInfoPageConfigC::CheckIndivStringlineInfoPageConfigC() : InfoPageConfigC(ST_CHECK_INDIV_STRINGLINE, 619) { Build(checkList(LIST_S), DEFAULT_S); }
StakeXSlopeInfoPageConfigC::StakeXSlopeInfoPageConfigC() : InfoPageConfigC(ST_STAKE_XSLOPE, 172) { Build(LIST_X, DEFAULT_X); }
CheckXSlopeInfoPageConfigC::CheckXSlopeInfoPageConfigC() : InfoPageConfigC(ST_CHECK_XSLOPE, 591) { Build(checkList(LIST_X), DEFAULT_X); }
StakeSlopeInfoPageConfigC::StakeSlopeInfoPageConfigC() : InfoPageConfigC(ST_STAKE_SLOPE, 173) { Build(LIST_P, DEFAULT_P); }
CheckSlopeInfoPageConfigC::CheckSlopeInfoPageConfigC() : InfoPageConfigC(ST_CHECK_SLOPE, 592) { Build(checkList(LIST_P), DEFAULT_P); }
StakeManualSlopeInfoPageConfigC::StakeManualSlopeInfoPageConfigC() : InfoPageConfigC(ST_STAKE_MANUAL_SLOPE, 596) { Build(LIST_P, DEFAULT_P); }
CheckManualSlopeInfoPageConfigC::CheckManualSlopeInfoPageConfigC() : InfoPageConfigC(ST_CHECK_MANUAL_SLOPE, 595) { Build(checkList(LIST_P), DEFAULT_P); }
StakeCrownInfoPageConfigC::StakeCrownInfoPageConfigC() : InfoPageConfigC(ST_STAKE_CROWN, 253) { Build(LIST_C, DEFAULT_C); }
CheckCrownInfoPageConfigC::CheckCrownInfoPageConfigC() : InfoPageConfigC(ST_CHECK_CROWN, 593) { Build(checkList(LIST_C), DEFAULT_C); }
StakeLayerInfoPageConfigC::StakeLayerInfoPageConfigC() : InfoPageConfigC(ST_STAKE_LAYER, 175) { Build(LIST_L, DEFAULT_L); }
// LIST_L holds only two of the stake-only ids, 45 and 36, so naming these two gives the same
// result as checkList.
CheckLayerInfoPageConfigC::CheckLayerInfoPageConfigC() : InfoPageConfigC(ST_CHECK_LAYER, 594) { Build(withoutIds(LIST_L, {45, 36}), DEFAULT_L); }
// LIST_DTM holds none of the stake-only ids and is passed whole.
CheckDTMInfoPageConfigC::CheckDTMInfoPageConfigC() : InfoPageConfigC(ST_CHECK_DTM, 174) { Build(LIST_DTM, DEFAULT_DTM); }

// Each call makes a new object that the caller owns, so two configurations of one type do not
// share choices that are not yet stored.
InfoPageConfigC* NewInfoPageConfig(long setoutType)
{
    switch (setoutType) {
    case ST_STAKE_STRINGLINE: return new StakeStringlineInfoPageConfigC();
    case ST_CHECK_STRINGLINE: return new CheckStringlineInfoPageConfigC();
    case ST_STAKE_INDIV_STRINGLINE: return new StakeIndivStringlineInfoPageConfigC();
    case ST_CHECK_INDIV_STRINGLINE: return new CheckIndivStringlineInfoPageConfigC();
    case ST_STAKE_XSLOPE: return new StakeXSlopeInfoPageConfigC();
    case ST_CHECK_XSLOPE: return new CheckXSlopeInfoPageConfigC();
    case ST_STAKE_SLOPE: return new StakeSlopeInfoPageConfigC();
    case ST_CHECK_SLOPE: return new CheckSlopeInfoPageConfigC();
    case ST_STAKE_MANUAL_SLOPE: return new StakeManualSlopeInfoPageConfigC();
    case ST_CHECK_MANUAL_SLOPE: return new CheckManualSlopeInfoPageConfigC();
    case ST_STAKE_CROWN: return new StakeCrownInfoPageConfigC();
    case ST_CHECK_CROWN: return new CheckCrownInfoPageConfigC();
    case ST_STAKE_LAYER: return new StakeLayerInfoPageConfigC();
    case ST_CHECK_LAYER: return new CheckLayerInfoPageConfigC();
    case ST_CHECK_DTM: return new CheckDTMInfoPageConfigC();
    // Build does not run here: there are no items, all lines are 0 and SetInfoLineId refuses every
    // id.
    default: return new InfoPageConfigC(setoutType, UTL::TextTableC::NO_TEXT);
    }
}

namespace {

// The texts of the panels that name the set-out type: title (T), the
// road-selection help (R) and the helps of the measuring pages 45 to 48.
struct TypeTextsT {
    unsigned short title, road, h45, h46, h47, h48;
};

// The check types have no text for page 46. Check and stake twins share the `road` token, for
// example 350 for both stringline types.
TypeTextsT typeTexts(long setoutType)
{
    constexpr unsigned short N = UTL::TextTableC::NO_TEXT;
    switch (setoutType) {
    case ST_STAKE_STRINGLINE: return {397, 350, 32, 35, 33, 34};
    case ST_STAKE_SLOPE:
    case ST_STAKE_MANUAL_SLOPE: return {401, 352, 444, 445, 446, 447};
    case ST_STAKE_XSLOPE: return {402, 351, 202, 201, 439, 203};
    case ST_STAKE_CROWN: return {398, 355, 490, 493, 495, 488};
    case ST_STAKE_LAYER: return {400, 354, 489, 494, 496, 487};
    case ST_STAKE_INDIV_STRINGLINE:
    case ST_CHECK_INDIV_STRINGLINE: return {620, 622, N, N, N, N};
    case ST_CHECK_STRINGLINE: return {524, 350, 32, N, 33, 34};
    case ST_CHECK_SLOPE:
    case ST_CHECK_MANUAL_SLOPE: return {522, 352, 444, N, 446, 447};
    case ST_CHECK_XSLOPE: return {523, 351, 202, N, 439, 203};
    case ST_CHECK_CROWN: return {525, 355, 490, N, 495, 488};
    case ST_CHECK_LAYER: return {526, 354, 489, N, 496, 487};
    case ST_CHECK_DTM: return {521, 353, 426, N, 427, N};
    default: return {N, N, N, N, N, N};
    }
}

struct PanelTextsT {
    unsigned short title, help;
};

// Most panels have fixed tokens; the others take theirs from the row of the set-out type. An
// unknown panel id gives no title and no help.
PanelTextsT panelTexts(long panelId, long setoutType)
{
    constexpr unsigned short N = UTL::TextTableC::NO_TEXT;
    const TypeTextsT type = typeTexts(setoutType);
    switch (panelId) {
    case 1: return {301, 411};
    case 2: return {345, 412};
    case 3:
    case 4:
    case 27: return {317, 413};
    case 5: return {623, 624};
    case 6: return {272, 414};
    case 7: return {391, 415};
    case 8:
    case 9: return {325, 416};
    case 10: return {136, N};
    case 11: return {136, 137};
    case 12: return {136, 138};
    case 13: return {163, N};
    case 14: return {163, 166};
    case 15: return {163, 167};
    case 16: return {163, 168};
    case 17: return {163, N};
    case 18: return {type.title, N};
    case 19: return {455, 457};
    case 20: return {440, 441};
    case 21: return {456, 458};
    case 23:
    case 28: return {7484, 357};
    case 24: return {12, 6742};
    // Here the type's `road` token serves as the title, while the help is the same for all types.
    case 25: return {type.road, 256};
    case 26: return {348, 356};
    case 29: return {139, 137};
    case 30: return {140, 138};
    case 31: return {86, 256};
    case 32: return {type.title, 403};
    case 33: return {532, 533};
    case 34: return {379, 502};
    case 35: return {503, 511};
    case 36: return {22, N};
    case 37: return {N, 371};
    case 38:
    case 39: return {380, 378};
    case 40: return {N, 404};
    case 41:
    case 42: return {406, 378};
    case 43: return {459, 460};
    // Types 501 to 1000 take 527; 500 and 1001 both take 528.
    case 44: return {static_cast<unsigned short>(setoutType >= 501 && setoutType <= 1000 ? 527 : 528), N};
    case 45: return {type.title, type.h45};
    case 46: return {type.title, type.h46};
    case 47: return {type.title, type.h47};
    case 48: return {type.title, type.h48};
    case 49: return {type.title, N};
    case 50: return {629, 630};
    default: return {N, N};
    }
}

void loadText(StringC& text, unsigned short token)
{
    // A missing token empties the string, so the text of the panel asked for before does not
    // linger.
    text = token != UTL::TextTableC::NO_TEXT ? StringC(static_cast<unsigned short>(APPL_ROADS), token) : StringC();
}

} // namespace

unsigned short PanelInfoC::TitleTok(long panelId, long setoutType) { return panelTexts(panelId, setoutType).title; }
unsigned short PanelInfoC::HelpTok(long panelId, long setoutType) { return panelTexts(panelId, setoutType).help; }

const StringC& PanelInfoC::GetTitleStr(long panelId)
{
    // The active set-out type is read on each call, so the same panel can get another title after
    // the type changes. The member is overwritten each time.
    loadText(m_title, TitleTok(panelId, ConfigContainerC::Instance()->GetActiveSetoutType()));
    return m_title;
}

const StringC& PanelInfoC::GetHelpStr(long panelId)
{
    loadText(m_help, HelpTok(panelId, ConfigContainerC::Instance()->GetActiveSetoutType()));
    return m_help;
}

} // namespace WYM
