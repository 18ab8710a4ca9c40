/*
 * Divides a line or an arc into segments and stores the division points in the job. On the define
 * screen a changed or entered value goes through UpdateData, CalculateSegments and
 * RefreshControls, so the model and the page stay in step. Activation makes the run record; F1
 * then sets up the id generator, tries the ids, stores the points under that record in one
 * transaction and opens the result screen. The screens share one SegmentationModelC. When the
 * results close, a new run record is made for the next store.
 */
#include "COG_Segmentation.h"

#include "COG_ArcCalcsMapView.h"
#include "COG_CalculatedPosition.h"
#include "COG_CogoApplication.h"
#include "COG_ConfigController.h"
#include "COG_ConfigModel.h"
#include "COG_ElementRecords.h"
#include "COG_InputLines.h"
#include "COG_RunRecord.h"
#include "COG_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_LogManagement.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string>

namespace COG {

namespace {

constexpr unsigned short SEG_TOK_TITLE = 167;
constexpr unsigned short SEG_TOK_HELP = 167;
constexpr unsigned short SEG_TOK_METHOD = 7461;
constexpr unsigned short SEG_TOK_BY_NUMBER = 169;
constexpr unsigned short SEG_TOK_BY_LENGTH = 166;
constexpr unsigned short SEG_TOK_LINE_LENGTH = 117;
constexpr unsigned short SEG_TOK_ARC_LENGTH = 138;
constexpr unsigned short SEG_TOK_SEGMENTS = 155;
constexpr unsigned short SEG_TOK_SEGMENT_LENGTH = 156;
constexpr unsigned short SEG_TOK_REMAINDER = 159;
constexpr unsigned short SEG_TOK_FIRST_ID = 157;
constexpr unsigned short SEG_TOK_INCREMENT = 158;
constexpr unsigned short SEG_TOK_CALC = 45;
constexpr unsigned short SEG_TOK_LINE_TASK = 105;
constexpr unsigned short SEG_TOK_ARC_TASK = 130;
constexpr unsigned short SEG_TOK_SUB_TASK = 154;
constexpr unsigned short SEG_TOK_RESULT_TITLE = 168;
constexpr unsigned short SEG_TOK_RESULT_HELP = 90;
constexpr unsigned short SEG_TOK_RESULT_TAB = 90;
constexpr unsigned short SEG_TOK_MAP_TAB = 99;
constexpr unsigned short SEG_TOK_CREATED = 164;
constexpr unsigned short SEG_TOK_RESULT_SEGMENTS = 165;
constexpr unsigned short SEG_TOK_RESULT_LENGTH = 166;
constexpr unsigned short SEG_TOK_RESULT_REMAINDER = 170;
constexpr unsigned short SEG_TOK_ANSWER_OK = 160;
constexpr unsigned short SEG_TOK_ANSWER_BACK = 162;
constexpr unsigned short SEG_TOK_FIRST_OK = 161;
constexpr unsigned short SEG_TOK_FIRST_BACK = 163;
constexpr unsigned long SEG_APPL_LINE = 10024;
constexpr unsigned long SEG_APPL_ARC = 10025;
constexpr short SEG_COLON_POSITION = 150;
constexpr short SEG_RESULT_COLON_POSITION = 171;
constexpr long SEG_INCREMENT_LIMIT = 1000;
constexpr long SEG_SOURCE = 0;
constexpr const char* SEG_LOG_SOURCE = "COG_Segmentation";
constexpr unsigned long SEG_LOG_LEVEL = 100;

using SegModelT = SegmentationModelC;

GUI::ComboLineCtrlC* segLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    return line;
}

void segReadOnly(GUI::ComboLineCtrlC* line, bool readOnly)
{
    (void)line->SetCtrlState(readOnly ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_ReadWrite); // any state
}

// A position the active system cannot bring into the local grid gives
// the conversion's message; 0 when it converted.
unsigned long segToLocalGrid(CVT::ActiveCoordSysC& system, SDI::PositionC& position)
{
    // Converts into a copy, so a conversion that throws leaves the position as it was. Error kinds
    // without a message number of their own give 1694.
    try {
        SDI::PositionC local(position);
        system.Convert2LocalGridPosition(position, local);
        position = local;
        return 0;
    } catch (const CVT::ErrorC& error) {
        switch (error.GetKind()) {
        case 21: return 5512;
        case 61: return 6202;
        case 71: return 5513;
        case 12: return 5511;
        default: return 1694;
        }
    }
}

} // namespace

// Splits the first id into a prefix and the number at its end, with spaces and tabs around it
// dropped: "A12" gives the prefix "A" and the start 12. An id without digits at its end, such as
// "12A", is all prefix and starts at 0.
void SegmentationPointIdGeneratorC::SetStartId(StringC id)
{
    const std::u16string text(id.c_str());
    const std::size_t begin = text.find_first_not_of(u" \t");
    const std::size_t end = text.find_last_not_of(u" \t");
    const std::u16string trimmed = begin == std::u16string::npos ? std::u16string() : text.substr(begin, end - begin + 1);
    std::size_t digits = trimmed.size();
    while (digits > 0 && trimmed[digits - 1] >= u'0' && trimmed[digits - 1] <= u'9') {
        --digits;
    }
    m_prefix = StringC(trimmed.substr(0, digits));
    m_start = 0;
    if (digits < trimmed.size()) {
        // from_chars reads char text. Only the digits 0 to 9 are copied, so narrowing them loses
        // nothing.
        const std::string number(trimmed.begin() + static_cast<std::ptrdiff_t>(digits), trimmed.end());
        long value = 0;
        const auto [at, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // Fails when the number does not fit a long, as with twenty nines.
        if (error == std::errc()) {
            m_start = value;
        } else {
            m_prefix = StringC(trimmed); // a number no counter holds: the id is all prefix
        }
    }
    Reset();
}

// Has to come before each pass over the ids; otherwise the numbering goes on from the last id
// given out.
void SegmentationPointIdGeneratorC::Reset()
{
    m_counter = m_start;
    m_first = true;
}

// The first call after Reset gives the start id itself, and each later call moves the counter on
// by the increment. "A12" with an increment of 5 gives A12, A17, A22.
StringC SegmentationPointIdGeneratorC::GetNextId()
{
    if (m_first) {
        m_first = false;
    } else {
        m_counter += m_increment;
    }
    StringC id = m_prefix;
    // A counter of 0 or less adds no number. "B" thus gives B, B1, B2, while "A2" with an
    // increment of -1 gives A2, A1, A and then A again, a duplicate that IsGoingToFail finds.
    if (m_counter > 0) {
        const std::string number = std::to_string(m_counter);
        id += StringC(std::u16string(number.begin(), number.end()));
    }
    UTL::LogManagementC::Log(SEG_LOG_SOURCE, __LINE__, SEG_LOG_LEVEL, "Segmentation ID: %ws\n", id.c_str());
    return id;
}

// A trial run of the generator: true when one of the next `count` ids would be empty, too long or
// a repeat of an earlier one. A count of 0 or less passes. Ids already in the job are not looked
// at here.
bool SegmentationPointIdGeneratorC::IsGoingToFail(int count)
{
    Reset();
    std::set<std::u16string> seen;
    bool fails = false;
    for (int i = 0; i < count && !fails; ++i) {
        const StringC id = GetNextId();
        const std::u16string text(id.c_str());
        // insert reports false in `second` when the id was there already.
        fails = text.empty() || text.size() > ID_LENGTH_MAX || !seen.insert(text).second;
    }
    // Back to the start, so the trial uses up no ids.
    Reset();
    return fails;
}

// The remainder, first id and increment lines are made here but not added, because their place
// depends on the method; BuildDialog lays them out.
DefineSegmentationDialogC::DefineSegmentationDialogC()
    : m_method(INP::ChoiceLine(LINE_METHOD, SEG_TOK_METHOD,
                               {{SEG_TOK_BY_NUMBER, SegModelT::METHOD_BY_NUMBER}, {SEG_TOK_BY_LENGTH, SegModelT::METHOD_BY_LENGTH}})),
      m_elementLength(segLine(GUI::ComboLineCtrlC::IC_Distance, LINE_ELEMENT_LENGTH, SEG_TOK_LINE_LENGTH)),
      m_segments(segLine(GUI::ComboLineCtrlC::IC_Integer, LINE_SEGMENTS, SEG_TOK_SEGMENTS)),
      m_segmentLength(segLine(GUI::ComboLineCtrlC::IC_Distance, LINE_SEGMENT_LENGTH, SEG_TOK_SEGMENT_LENGTH)),
      m_remainder(segLine(GUI::ComboLineCtrlC::IC_Distance, LINE_REMAINDER, SEG_TOK_REMAINDER)),
      m_firstId(segLine(GUI::ComboLineCtrlC::IC_String, LINE_FIRST_ID, SEG_TOK_FIRST_ID)),
      m_increment(segLine(GUI::ComboLineCtrlC::IC_Integer, LINE_INCREMENT, SEG_TOK_INCREMENT)),
      m_methodLine(&DefineSegmentationDialogC::OnMethodChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(SEG_TOK_HELP);
    SetColonPosLong(SEG_COLON_POSITION);
    m_elementLength->GetValueInputCtrl()->SetValueStd(0.0);
    // The element length comes with the model and the remainder is calculated, so neither can be
    // entered.
    segReadOnly(m_elementLength, true);
    segReadOnly(m_remainder, true);
    m_segments->GetValueInputCtrl()->SetRangeStd(SegModelT::SEGMENTS_MIN, SegModelT::SEGMENTS_MAX);
    m_segments->GetValueInputCtrl()->SetValueStd(SegModelT::SEGMENTS_DEFAULT);
    // The range lets 0 through; CalculateSegments refuses to divide by it.
    m_segmentLength->GetValueInputCtrl()->SetRangeStd(0.0, std::numeric_limits<double>::max());
    m_increment->GetValueInputCtrl()->SetRangeStd(-SEG_INCREMENT_LIMIT, SEG_INCREMENT_LIMIT);
    m_increment->GetValueInputCtrl()->SetValueStd(1);
    m_firstId->GetStringInputCtrl()->SetCharsCountMax(SegmentationPointIdGeneratorC::ID_LENGTH_MAX);
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_method);
    (void)AddCtrl(m_elementLength);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_segments);
    (void)AddCtrl(m_segmentLength);
    m_methodLine.Attach(m_method->GetSubject());
}

DefineSegmentationDialogC::~DefineSegmentationDialogC()
{
    // A line that is in the layout is left to the dialog; deleting it here as well would free it
    // twice.
    for (GUI::ComboLineCtrlC* line : {m_remainder, m_firstId, m_increment}) {
        if (line->GetDialog() == nullptr) {
            delete line; // not laid out at present: the page's own
        }
    }
}

OBS::SubjectC* DefineSegmentationDialogC::GetMethodChangeSubject() const { return m_method->GetSubject(); }
OBS::SubjectC* DefineSegmentationDialogC::GetSegmentsSubject() const { return m_segments->GetSubject(); }
OBS::SubjectC* DefineSegmentationDialogC::GetSegLengthSubject() const { return m_segmentLength->GetSubject(); }

GUI::ComboLineCtrlC* DefineSegmentationDialogC::GetLine(long id) const
{
    switch (id) {
    case LINE_METHOD: return m_method;
    case LINE_ELEMENT_LENGTH: return m_elementLength;
    case LINE_SEGMENTS: return m_segments;
    case LINE_SEGMENT_LENGTH: return m_segmentLength;
    case LINE_REMAINDER: return m_remainder;
    case LINE_FIRST_ID: return m_firstId;
    case LINE_INCREMENT: return m_increment;
    default: return nullptr;
    }
}

// Undoes BuildDialog so that the lower lines can be laid out for another method. Before the first
// layout it finds nothing to remove.
void DefineSegmentationDialogC::RemoveControls()
{
    for (GUI::ComboLineCtrlC* line : {m_remainder, m_firstId, m_increment}) {
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    // BuildDialog makes new spacers each time, so the old ones are freed here, while the three
    // lines above are kept for reuse.
    for (GUI::EmptyLineCtrlC** spacer : {&m_spacer, &m_gap, &m_halfGap}) {
        if (*spacer != nullptr && RemoveCtrl(*spacer)) {
            delete *spacer;
        }
        *spacer = nullptr;
    }
}

// Lays out everything below the segment length line for the chosen method. RemoveControls has to
// run first: otherwise lines already in place would be added again and the pointers to the old
// spacers lost.
void DefineSegmentationDialogC::BuildDialog()
{
    const SegmentationModelC* model = GetSegmentationModel();
    m_elementLength->SetTextTok(
        model != nullptr && model->m_ulElementKind == SegModelT::ELEMENT_LINE ? SEG_TOK_LINE_LENGTH : SEG_TOK_ARC_LENGTH,
        TXT::APP);
    // Taken from the choice line and not from the model, which may not have the new method yet
    // when the choice changes.
    const bool byLength = m_method->GetComboBoxCtrl()->GetSelectedId() == SegModelT::METHOD_BY_LENGTH;
    // Lines of this page not laid out at present: never refused.
    if (byLength) {
        (void)AddCtrl(m_remainder);
    } else {
        // Stands where the remainder line is in the other method, so one full line is filled
        // either way.
        m_spacer = InsertEmptyLine();
    }
    // The quantity that follows from the other one is locked: the segment length when dividing by
    // number, the number when dividing by length.
    segReadOnly(m_segmentLength, !byLength);
    segReadOnly(m_segments, byLength);
    m_gap = InsertEmptyLine();
    m_halfGap = InsertEmptyLineHalf();
    (void)AddCtrl(m_firstId);
    (void)AddCtrl(m_increment);
}

void DefineSegmentationDialogC::OnMethodChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // The rebuild takes lines out and puts them back, so it is bracketed as one drawing step.
    BeginDraw();
    RemoveControls();
    BuildDialog();
    EndDraw();
}

void DefineSegmentationDialogC::RefreshControls()
{
    if (const SegmentationModelC* model = GetSegmentationModel()) {
        (void)m_method->GetComboBoxCtrl()->SetSelectedId(model->m_usMethod); // an item, or none chosen
        ABL::ShowValue(m_elementLength, model->m_dElementLength);
        ABL::ShowValue(m_segments, static_cast<double>(model->m_lNumberOfSegments));
        ABL::ShowValue(m_segmentLength, model->m_dSegmentLength);
        ABL::ShowValue(m_remainder, model->m_dRemainder);
        m_firstId->GetStringInputCtrl()->SetValueStr(model->m_strFirstNewPointId);
        ABL::ShowValue(m_increment, static_cast<double>(model->m_lIdIncrement));
    }
    GUI::StandardDialogC::RefreshControls();
}

// Copies the entries into the model. The element length and the remainder are not read back, since
// they are not entered on this page.
void DefineSegmentationDialogC::UpdateData()
{
    SegmentationModelC* model = GetSegmentationModel();
    if (model == nullptr) {
        return;
    }
    // With nothing chosen the method becomes division by number, so the model holds one of the two
    // methods afterwards.
    model->m_usMethod = m_method->GetComboBoxCtrl()->GetSelectedId() == SegModelT::METHOD_BY_LENGTH
                            ? SegModelT::METHOD_BY_LENGTH
                            : SegModelT::METHOD_BY_NUMBER;
    // The lines give doubles. Rounding to the nearest integer keeps a value just below 3 from
    // becoming 2, as cutting it off would.
    model->m_lNumberOfSegments = std::lround(ABL::ValueOf(m_segments));
    model->m_dSegmentLength = ABL::ValueOf(m_segmentLength);
    model->m_strFirstNewPointId = m_firstId->GetStringInputCtrl()->GetValueStr();
    model->m_lIdIncrement = std::lround(ABL::ValueOf(m_increment));
}

void DefineSegmentationDialogC::OnShown(bool shown)
{
    if (shown) {
        // Laid out anew at each showing, because the element kind decides a label and the method
        // decides the lines. The values follow once the lines are in place.
        RemoveControls();
        BuildDialog();
        RefreshControls();
    }
    GUI::StandardDialogC::OnShown(shown);
}

// The method, number and length lines each have an observer, and all three lead to
// OnDefineSegments. The first id and increment lines have none, as no calculated value depends on
// them.
DefineSegmentationControllerC::DefineSegmentationControllerC(SegmentationModelC* model)
    : m_dialog(new DefineSegmentationDialogC), m_methodLine(&DefineSegmentationControllerC::OnDefineSegments, this),
      m_segmentsLine(&DefineSegmentationControllerC::OnDefineSegments, this),
      m_lengthLine(&DefineSegmentationControllerC::OnDefineSegments, this)
{
    SetTxtApplicationId(TXT::APP);
    (void)SetModel(model);          // any model: taken
    (void)m_dialog->SetModel(model); // likewise
    m_methodLine.Attach(m_dialog->GetMethodChangeSubject());
    m_segmentsLine.Attach(m_dialog->GetSegmentsSubject());
    m_lengthLine.Attach(m_dialog->GetSegLengthSubject());
    (void)AddDialog(DLG_DEFINE, m_dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_DEFINE, false);
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, SEG_TOK_CALC, FKDef::FLAG_ENABLED, this));
}

DefineSegmentationControllerC::~DefineSegmentationControllerC()
{
    // Detached in the destructor's body, which runs before the members and the base class are
    // destroyed.
    m_methodLine.Detach();
    m_segmentsLine.Detach();
    m_lengthLine.Detach();
}

ConfigModelC* DefineSegmentationControllerC::GetConfigModel() const
{
    SegmentationModelC* model = GetSegmentationModel();
    if (model == nullptr) {
        return nullptr;
    }
    // The new settings are kept in the model, so later calls get the same ones.
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return model->GetConfigModel();
}

// Makes the record that the next StorePoints writes to and puts it in the model in place of the
// one before. Needs a model. On failure the reference is null, which StorePoints tests before it
// writes.
bool DefineSegmentationControllerC::CreateApplicationRecord()
{
    SegmentationModelC* model = GetSegmentationModel();
    const bool line = model->m_ulElementKind == SegModelT::ELEMENT_LINE;
    const StringC task(TXT::APP, line ? SEG_TOK_LINE_TASK : SEG_TOK_ARC_TASK);
    // The callback may hold `task` by reference because CreateRunRecord calls it before it
    // returns.
    model->m_oApplicationRef = CreateRunRecord(line ? SEG_APPL_LINE : SEG_APPL_ARC, *GetConfigModel(),
                                               [&task](ODM::DbApplicationC& application) {
                                                   CogoSegmentationApplResults record;
                                                   record.AttachApplResult(&application);
                                                   record.SetText(CogoSegmentationApplResults::c_szKEY_TASK, task);
                                                   record.SetText(CogoSegmentationApplResults::c_szKEY_SUB_TASK,
                                                                  StringC(TXT::APP, SEG_TOK_SUB_TASK));
                                               },
                                               SEG_LOG_SOURCE);
    return !model->m_oApplicationRef.IsNull();
}

void DefineSegmentationControllerC::OnControllerActivated()
{
    SetTitleTok(TXT::APP, SEG_TOK_TITLE);
    m_dialog->RefreshControls();
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, TXT::CONF, FKDef::FLAG_ENABLED, this));
    (void)CreateApplicationRecord(); // none: a store is refused
}

void DefineSegmentationControllerC::OnDefineSegments(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED && event != GUI::ComboLineCtrlC::EV_ENTERED) {
        return;
    }
    // The entries have to be in the model before the calculation, and the lines are refreshed from
    // its result. When the calculation refuses, the model keeps its last calculated values.
    m_dialog->UpdateData();
    (void)CalculateSegments(); // nothing to divide by: the lines stay
    m_dialog->RefreshControls();
}

bool DefineSegmentationControllerC::CalculateSegments()
{
    SegmentationModelC* model = GetSegmentationModel();
    return model != nullptr && CalculateSegments(*model);
}

// Works out the quantity that was not entered and changes only the model. Returns false, with the
// model untouched, for an unknown method or a divisor of 0.
bool DefineSegmentationControllerC::CalculateSegments(SegmentationModelC& model)
{
    if (model.m_usMethod == SegModelT::METHOD_BY_NUMBER) {
        if (model.m_lNumberOfSegments == 0) {
            return false;
        }
        // An element of 100 in 8 segments gives 12.5 each. The remainder is left alone: the pages
        // lay out its line only for division by length.
        model.m_dSegmentLength = model.m_dElementLength / static_cast<double>(model.m_lNumberOfSegments);
        return true;
    }
    if (model.m_usMethod != SegModelT::METHOD_BY_LENGTH) {
        return false;
    }
    if (model.m_dSegmentLength == 0.0) {
        return false;
    }
    // An element of 10 with segments of 3 gives 3.33, cut to 3 whole segments with a remainder of
    // 1.
    const double quotient = model.m_dElementLength / model.m_dSegmentLength;
    auto segments = static_cast<long>(std::trunc(quotient));
    // A length that is a whole multiple of the segment but for rounding.
    const double next = static_cast<double>(segments + 1);
    // Tests whether one more segment fits but for rounding. In doubles 0.3 / 0.1 comes out just
    // below 3 and is cut to 2, yet 3 * 0.1 misses 0.3 by only about 6e-17, so the third segment
    // counts.
    if (std::fabs(model.m_dElementLength - next * model.m_dSegmentLength) <= WHOLE_TOLERANCE) {
        ++segments;
    }
    double remainder = model.m_dElementLength - static_cast<double>(segments) * model.m_dSegmentLength;
    // After such a step up the remainder can be a tiny negative number; within the tolerance it
    // becomes exactly 0.
    if (std::fabs(remainder) <= WHOLE_TOLERANCE) {
        remainder = 0.0;
    }
    model.m_lNumberOfSegments = segments;
    model.m_dRemainder = remainder;
    return true;
}

void DefineSegmentationControllerC::OnF1Pressed()
{
    SegmentationModelC* model = GetSegmentationModel();
    if (model == nullptr) {
        return;
    }
    // Reads the page once more, since the first id and the increment reach the model only through
    // UpdateData and typing them calls nothing.
    m_dialog->UpdateData();
    if (model->m_strFirstNewPointId.IsEmpty()) {
        (void)ABL::ShowMessage(
            ABL::MsgDefC(0, MSG_NO_FIRST_ID, TXT::APP, SEG_TOK_FIRST_OK, SEG_TOK_FIRST_BACK, 2)); // a notice
        (void)m_dialog->SetFocusCtrl(m_dialog->GetLine(DefineSegmentationDialogC::LINE_FIRST_ID)); // a line of the page
        return;
    }
    // Made at the first F1 and kept, as StorePoints draws its ids from the same generator.
    if (m_generator == nullptr) {
        m_generator = std::make_unique<SegmentationPointIdGeneratorC>();
    }
    m_generator->SetStartId(model->m_strFirstNewPointId);
    m_generator->SetIncrement(static_cast<int>(model->m_lIdIncrement));
    // Only a line defined by an azimuth has no end point in the job, so its last division point is
    // stored too. Divided by number into 4 segments it gets 4 points; the other definitions get
    // the 3 points in between.
    model->m_bLastIsEnd = model->m_ulDefinition == SegModelT::DEF_LINE_AZIMUTH;
    model->m_lPointCount = model->m_bLastIsEnd ? model->m_lNumberOfSegments : model->m_lNumberOfSegments - 1;
    // Tried before the store, so unusable ids stop the run before a transaction is opened.
    if (m_generator->IsGoingToFail(static_cast<int>(model->m_lPointCount))) {
        (void)ABL::ShowMessage(ABL::MsgDefC(0, MSG_BAD_IDS, TXT::APP, SEG_TOK_ANSWER_OK, SEG_TOK_ANSWER_BACK, 2));
        return;
    }
    if (!StorePoints()) {
        return; // told
    }
    // Closing the result screen destroys it, so the next run gets a new one.
    if (GetController(RESULT_ID) == nullptr) {
        auto* screen = new SegmentationResultTabbedControllerC(model);
        if (!AddController(RESULT_ID, screen, false)) {
            delete screen;
            return;
        }
    }
    (void)SetActiveController(RESULT_ID, true); // present just above
}

// Places the points along the element and stores them under the run record. All of it happens in
// one transaction, and a refusal of any kind ends in a message, a point count of 0 and false.
// OnF1Pressed has to set the generator, the point count and m_bLastIsEnd beforehand.
bool DefineSegmentationControllerC::StorePoints()
{
    const GUI::HourGlasC busy(true);
    SegmentationModelC* model = GetSegmentationModel();
    if (model == nullptr || m_generator == nullptr) {
        return false;
    }
    if (model->m_oApplicationRef.IsNull()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_RUN_RECORD, TXT::APP)); // a notice: nothing stored
        return false;
    }
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return false;
    }
    const bool line = model->m_ulElementKind == SegModelT::ELEMENT_LINE;
    const long count = model->m_lPointCount;
    unsigned long refusal = 0;
    // Outlives the try block, because the end point is taken from it after the commit.
    ODM::DbTechnicalPointRefC last;
    try {
        ABL::TransactionManagerC transaction; // a refusal leaves it uncommitted: nothing reaches the job
        transaction.Begin(true, false);
        CogoSegmentationApplResults record;
        ODM::DbApplicationC* application = model->m_oApplicationRef.operator->();
        record.AttachApplResult(application);
        record.SetText(CogoSegmentationApplResults::c_szKEY_METHOD,
                       model->m_usMethod == SegModelT::METHOD_BY_NUMBER   ? StringC(TXT::APP, SEG_TOK_BY_NUMBER)
                       : model->m_usMethod == SegModelT::METHOD_BY_LENGTH ? StringC(TXT::APP, SEG_TOK_BY_LENGTH)
                                                                       : StringC());
        // The element in the local grid.
        CVT::ActiveCoordSysC system;
        // The start point has to be set, and for definitions other than the azimuth line the end
        // point as well: both references are followed without a test.
        SDI::PositionC start = model->m_oStartPointRef->GetPosition();
        SDI::PositionC end = model->m_ulDefinition == SegModelT::DEF_LINE_AZIMUTH ? model->m_oEndPos
                                                                               : model->m_oEndPointRef->GetPosition();
        // Only an arc through three points has a second point. Otherwise the start stands in, so
        // that the conversion below has a valid position for it.
        SDI::PositionC second =
            model->m_ulDefinition == SegModelT::DEF_ARC_THREE_POINTS ? model->m_oSecondPointRef->GetPosition() : start;
        for (SDI::PositionC* p : {&start, &end, &second}) {
            // The first failed conversion decides the message, and the positions after it are not
            // converted.
            if (refusal == 0) {
                refusal = segToLocalGrid(system, *p);
            }
        }
        // Heights are interpolated only when both ends have a third coordinate.
        const bool heights = start.GetNumOfDimensions() > 2 && end.GetNumOfDimensions() > 2;
        const double hs = start.GetCoords().GetOrd3();
        const double he = end.GetCoords().GetOrd3();
        // The height change per unit of length: from 100 to 104 over 50 gives 0.08. An element of
        // length 0 would divide by zero, so it gets a fixed value.
        const double gradient = model->m_dElementLength != 0.0 ? (he - hs) / model->m_dElementLength : 1.0;
        // The new points get height kind 1 only when both ends have it; in every other case they
        // get 2.
        const long heightKind = static_cast<long>(start.GetCRS().GetHeightKind()) == 1 &&
                                        static_cast<long>(end.GetCRS().GetHeightKind()) == 1
                                    ? 1
                                    : 2;
        // The ids must come out as in the trial run, so the generator starts again from the first
        // id.
        m_generator->Reset();
        SDI::PositionC current = start;
        for (long i = 1; i <= count && refusal == 0; ++i) {
            // Counts the points as the loop goes. The final value is set after the commit, or is 0
            // after a refusal.
            model->m_lPointCount = i;
            const StringC id = m_generator->GetNextId();
            // An id the job knows already is no obstacle: the new technical point is attached to
            // the abstract point that carries it, and only an unknown id gets a new abstract
            // point.
            ODM::DbAbstractPointRefC abstractPoint = ABL::DBCommonFunctionsC::GetAbstractPoint(id, database);
            if (abstractPoint.IsNull()) {
                ODM::DbAbstractPointC* created = ODM::DbAbstractPointC::CreateAbstractPoint(database);
                created->SetPointId(id.c_str());
                abstractPoint = ODM::DbAbstractPointRefC(created);
            }
            ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
            point->SetAbstractPoint(abstractPoint);
            point->SetCreatorApplication(model->m_oApplicationRef);
            point->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
            // The distance from the start of the element, used for placing on an arc and for the
            // height in every case.
            const double along = static_cast<double>(i) * model->m_dSegmentLength;
            SDI::PositionC p(start);
            long code = MAT::RC_NO_SOLUTION;
            if (line) {
                // On a line each point is reached from the one before by one segment length along
                // the azimuth, which is why `current` moves on below.
                code = MAT::Traverse(p, current, model->m_dSegmentLength, model->m_dLineAzimuth, false, 0.0,
                                     MAT::DIST_GRID);
                // A result in plane only counts as placed, since the height is set separately
                // further down.
                code = code == MAT::RC_PLANE || code == MAT::RC_PLANE_AND_HEIGHT ? MAT::RC_OK : code;
                current = p;
            } else if (model->m_ulDefinition == SegModelT::DEF_ARC_THREE_POINTS) {
                SDI::PositionC centre;
                // A local copy, so the model's radius stays unchanged whatever the call does with
                // it.
                double radius = model->m_dArcRadius;
                code = MAT::CalcArcOffset(p, centre, radius, start, second, end, along, 0.0, MAT::DIST_GRID);
            } else {
                SDI::PositionC centre;
                SDI::PositionC foot;
                // Here the arc is given by its two ends and the radius. As with three points, the
                // distance is measured from the start and not from the previous point.
                code = MAT::CalcArcOffset(p, centre, foot, start, end, model->m_dArcRadius, along, 0.0, MAT::DIST_GRID);
            }
            // One point that cannot be placed refuses the whole run; the points made so far are
            // never committed.
            if (code != MAT::RC_OK) {
                refusal = MSG_NOT_PLACED;
                break;
            }
            using CrsT = SDI::CoordinateReferenceSystemC;
            // `p` began as a copy of the start, so its height is cleared first; it gets one again
            // only when both ends have heights.
            p.GetCRS().SetHeightKind(CrsT::HeightKindT{0});
            p.GetCoords().SetOrd3(0.0);
            if (heights) {
                // With a start height of 100, a gradient of 0.08 and segments of 12.5 the second
                // point lies at 25 * 0.08 + 100 = 102.
                p.GetCoords().SetOrd3(along * gradient + hs);
                p.GetCRS().SetHeightKind(CrsT::HeightKindT{static_cast<int32_t>(heightKind)});
            }
            // The mark and the quality are put on the position before the point takes it.
            MarkCalculated(p, SEG_SOURCE);
            CogoApplicationC::ComputeCQ(GetConfigModel(), p);
            point->SetPosition(p);
            last = ODM::DbTechnicalPointRefC(point);
        }
        if (refusal == 0) {
            // The count can be -1: an element of 5 with segments of 8 has 0 whole segments. The
            // loop is then skipped and 0 points are recorded.
            const long created = count < 1 ? 0 : count;
            record.SetLength(CogoSegmentationApplResults::c_szKEY_SEGMENT_LENGTH, model->m_dElementLength);
            record.SetCount(CogoSegmentationApplResults::c_szKEY_NUMBER_OF_SEGMENTS, model->m_lNumberOfSegments);
            record.SetCount(CogoSegmentationApplResults::c_szKEY_NUMBER_OF_POINTS_CREATED, created);
            application->ModifyApplInfoFlag(0, 0);
            application->SetModificationTime(GUI::EditTimeCtrlC::GetActualTime());
            transaction.Commit();
            model->m_lPointCount = created;
        }
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(SEG_LOG_SOURCE, __LINE__, SEG_LOG_LEVEL, "DB error: %s\n", error.what());
        // Goes the same way as the other refusals below, so a job error also gives a message and a
        // count of 0.
        refusal = MSG_NOT_STORED;
    }
    if (refusal != 0) {
        model->m_lPointCount = 0;
        (void)ABL::ShowMessage(ABL::MsgDefC(refusal, TXT::APP)); // a notice: nothing stored
        return false;
    }
    // The azimuth line had only a calculated end position until now; its last stored point becomes
    // its end point.
    if (model->m_bLastIsEnd && !last.IsNull()) {
        model->m_oEndPointRef = last;
    }
    model->SetResultsStored(true);
    return true;
}

void DefineSegmentationControllerC::OnSHF2Pressed()
{
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr) {
        // The settings screen works on the same settings object that the run record and the
        // quality calculation use, so its changes apply to the next run.
        auto* config = new ConfigControllerC(GetConfigModel());
        if (!AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
            return;
        }
    }
    // Present just above; the settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

// Removes the closed child, then either closes as well or returns to the definition page.
void DefineSegmentationControllerC::OnActiveControllerClosed(long id, long code)
{
    (void)DestroyController(id); // the child that closed: present
    // Quitting a child quits this screen too, so nothing is activated again.
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    (void)SetActiveDialog(DLG_DEFINE, true); // the definition page: present
    if (id == RESULT_ID) {
        // Makes a new run record. Without it a second F1 would write into the record of the run
        // just shown.
        OnControllerActivated(); // the next store is a run of its own
    }
}

// The remainder line is made but not added here; OnShown places it when the division was by
// length.
SegmentationResultDialogC::SegmentationResultDialogC()
    : m_created(segLine(GUI::ComboLineCtrlC::IC_Integer, LINE_CREATED, SEG_TOK_CREATED)),
      m_segments(segLine(GUI::ComboLineCtrlC::IC_Integer, LINE_SEGMENTS, SEG_TOK_RESULT_SEGMENTS)),
      m_segmentLength(segLine(GUI::ComboLineCtrlC::IC_Distance, LINE_SEGMENT_LENGTH, SEG_TOK_RESULT_LENGTH)),
      m_remainder(segLine(GUI::ComboLineCtrlC::IC_Distance, LINE_REMAINDER, SEG_TOK_RESULT_REMAINDER))
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(SEG_TOK_RESULT_HELP);
    SetColonPosLong(SEG_RESULT_COLON_POSITION);
    for (GUI::ComboLineCtrlC* line : {m_created, m_segments, m_segmentLength, m_remainder}) {
        segReadOnly(line, true);
    }
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_created);
    (void)InsertEmptyLine();
    (void)InsertEmptyLine();
    (void)AddCtrl(m_segments);
    (void)AddCtrl(m_segmentLength);
}

SegmentationResultDialogC::~SegmentationResultDialogC()
{
    // Outside the layout the line belongs to this page, so it is freed here; inside it is left to
    // the dialog.
    if (m_remainder->GetDialog() == nullptr) {
        delete m_remainder;
    }
}

void SegmentationResultDialogC::RefreshControls()
{
    if (const auto* model = dynamic_cast<const SegmentationModelC*>(GetModel())) {
        ABL::ShowValue(m_created, static_cast<double>(model->m_lPointCount));
        ABL::ShowValue(m_segments, static_cast<double>(model->m_lNumberOfSegments));
        ABL::ShowValue(m_segmentLength, model->m_dSegmentLength);
        ABL::ShowValue(m_remainder, model->m_dRemainder);
    }
    GUI::StandardDialogC::RefreshControls();
}

void SegmentationResultDialogC::OnShown(bool shown)
{
    if (shown) {
        // Taken out first, so that showing the page again does not add the line twice and a change
        // of method is followed.
        if (m_remainder->GetDialog() == this) {
            (void)RemoveCtrl(m_remainder); // a line of this page: handed back
        }
        const auto* model = dynamic_cast<const SegmentationModelC*>(GetModel());
        if (model != nullptr && model->m_usMethod == SegModelT::METHOD_BY_LENGTH) {
            (void)AddCtrl(m_remainder); // the page's own line
        }
        RefreshControls();
    }
    GUI::StandardDialogC::OnShown(shown);
}

SegmentationResultControllerC::SegmentationResultControllerC(SegmentationModelC* model)
    : m_dialog(new SegmentationResultDialogC)
{
    // The page and its dialog get the same model as the define screen, so they show what
    // StorePoints left there.
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, SEG_TOK_RESULT_TITLE);
    SetRunInTabbedDialog();
    (void)SetModel(model);          // any model: taken
    (void)m_dialog->SetModel(model); // likewise
    (void)AddDialog(DLG_RESULT, m_dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_RESULT, false);
}

// Reads the model again at each activation, since the page keeps no copies of the values.
void SegmentationResultControllerC::OnControllerActivated() { m_dialog->RefreshControls(); }

// Builds the result screen from two tabs, the values and the map, both on the model passed in.
SegmentationResultTabbedControllerC::SegmentationResultTabbedControllerC(SegmentationModelC* model)
    : m_page(new SegmentationResultControllerC(model))
{
    SetTxtApplicationId(TXT::APP);
    (void)SetModel(model); // any model: taken
    SetTitleTok(TXT::APP, SEG_TOK_RESULT_TITLE);
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TXT::CONT, FKDef::FLAG_ENABLED, this));
    // A refused page has not been taken over and is freed here. The map is then not made either,
    // so m_map keeps its initial value.
    if (!AddPage(m_page, SEG_TOK_RESULT_TAB)) {
        delete m_page;
        m_page = nullptr;
        return;
    }
    m_map = new SegmentationMapViewControllerC;
    (void)m_map->SetModel(model); // a map takes the screen's model
    if (!AddPage(m_map, SEG_TOK_MAP_TAB)) {
        // The screen still works without its map: OnTabChange tests the pointer before using it.
        delete m_map;
        m_map = nullptr;
    }
}

void SegmentationResultTabbedControllerC::OnF1Pressed() { (void)Close(GUI::EC_KEY_CONT, false); }

void SegmentationResultTabbedControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    GUI::TabbedControllerC::OnTabChange(newIndex, oldIndex);
    // The base class changes the tab first; only then is the map told that it is on show.
    if (newIndex == TAB_MAP && m_map != nullptr) {
        m_map->OnMapActivated();
    }
}

} // namespace COG
