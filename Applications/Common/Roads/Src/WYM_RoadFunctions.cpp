/*
 * Reads roads settings from the active configuration and registered models, answers the roads
 * message boxes, and does small plane, station and sign arithmetic. The corridor, panel text and
 * positioning readers look their source up afresh at each call and fall back to a default or an
 * empty text when it is null. The message functions fill a RoadMessageT through showText and end
 * in RunRoadMessage, which takes a queued answer, a default or a shown box and logs the outcome.
 * LoadLastChoice and StoreLastChoice share one record layout and must change together. The only
 * changeable state kept here is the clock behind GetCurrentTime.
 */
#include "WYM_RoadFunctions.h"

#include "uikit/GUI_EditTime.h"

#include "Api/ODM_DbDatabaseInfo.h"

#include "WYM_ConfigContainer.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_MenuConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Cpi/CPI_Archive.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "SDI_Position.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_TableDialog.h"
#include "utilkit/UTL_Format.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace WYM {

// The result is marked valid even without an active road configuration; 10000.0 then stands in, so
// callers need no validity check for that case.
DoubleC GetHzWorkingCorridor()
{
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    return DoubleC(config != nullptr ? config->GetOffsetRange() : 10000.0, true);
}

namespace {

// Null when no configuration is active or when the active one has no panel info; both text getters
// turn either case into an empty string.
PanelInfoC* activePanelInfo()
{
    const ConfigI* config = ConfigContainerC::Instance()->GetActiveConfig();
    return config != nullptr ? config->GetPanelInfo() : nullptr;
}

} // namespace

StringC GetDialogTitleStr(long panelId)
{
    PanelInfoC* info = activePanelInfo();
    return info != nullptr ? info->GetTitleStr(panelId) : StringC();
}

StringC GetDialogHelpStr(long panelId)
{
    PanelInfoC* info = activePanelInfo();
    return info != nullptr ? info->GetHelpStr(panelId) : StringC();
}

PositioningInfoT GetPositioningInfo()
{
    // The struct's own member defaults are the fallback: without a registered project model they
    // are returned unchanged.
    PositioningInfoT info;
    const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (project != nullptr) {
        info = PositioningInfoT{project->GetPositMode(),      project->GetPositLimit(0),
                                project->GetPositLimit(1),    project->GetPositLimit(2),
                                project->GetPositLimit(3),    project->GetPositChoiceA(),
                                project->GetPositChoiceB()};
    }
    return info;
}

double GetClockSeconds()
{
    // The cast comes before the multiplication, so the product is formed in double and a large
    // tick count cannot wrap in integer arithmetic.
    return static_cast<double>(GUI::PresentationLoopC::GetTicks()) * GUI::PresentationLoopC::MS_PER_TICK / 1000.0;
}

namespace {

// A function-local static is built at its first use, so the clock can be set or read during static
// initialisation of other units. An empty function means that no replacement is set.
std::function<double()>& currentTimeClock()
{
    static std::function<double()> clock;
    return clock;
}

} // namespace

double GetCurrentTime() { return currentTimeClock() ? currentTimeClock()() : GUI::EditTimeCtrlC::GetActualTime(); }

// Passing an empty function puts GetCurrentTime back on the toolkit's time.
void SetCurrentTimeClock(std::function<double()> clock) { currentTimeClock() = std::move(clock); }

// The root is computed whatever the flags say, but it counts as valid only if both sides are: 3
// and 4 give 5, invalid when either input is.
DoubleC GetHypotenuse(const DoubleC& a, const DoubleC& b)
{
    return DoubleC(std::sqrt(a.GetDbl() * a.GetDbl() + b.GetDbl() * b.GetDbl()), a.IsValid() && b.IsValid());
}

// At angle 0, along 10 and across 2 move the point by +10 in x and -2 in y. The height of the
// target is not touched. Target and origin may be the same object, because x is computed from the
// origin's x alone and y from its y alone.
void MovePoint(Pt3DC& target, const Pt3DC& origin, double angle, double along, double across)
{
    target.SetX(origin.GetX() + std::cos(angle) * along + std::sin(angle) * across);
    target.SetY(origin.GetY() + std::sin(angle) * along - std::cos(angle) * across);
}

// Mode 0 keeps the value, mode 1 keeps it for a negative reference and mode 2 for a positive one;
// otherwise it is flipped. A reference of exactly 0 therefore flips in both modes 1 and 2. Another
// mode gives a default-constructed DoubleC.
DoubleC AlignSign(const DoubleC& value, const DoubleC& reference, long mode, bool isGradeAngle)
{
    bool keep = false;
    switch (mode) {
    case 0: keep = true; break;
    case 1: keep = reference.GetDbl() < 0; break;
    case 2: keep = reference.GetDbl() > 0; break;
    default: return DoubleC();
    }
    if (keep) {
        return value;
    }
    // A grade angle is mirrored about pi/2 instead of negated: 1.5 becomes about 1.6416, the same
    // slope on the other side of the horizontal.
    const double flipped = isGradeAngle ? std::numbers::pi - value.GetDbl() : -value.GetDbl();
    return DoubleC(flipped, true);
}

// Bit 0 is set when a is not below c, bit 1 when b is not below d, giving 0 to 3. With a = 5, c =
// 3, b = 1, d = 2 the result is 1. Equal values set the bit.
long GetQuadrant(const DoubleC& a, const DoubleC& b, const DoubleC& c, const DoubleC& d)
{
    return (a.GetDbl() < c.GetDbl() ? 0 : 1) | (b.GetDbl() < d.GetDbl() ? 0 : 2);
}

double GetNextGridStation(double station, double base, double interval)
{
    const double d = station - base;
    // The 1e-6 pushes a station lying on a grid point, or a rounding error short of it, past that
    // point, so that it is not returned as its own successor. With base 100 and interval 10,
    // station 110 gives k = 1 and the result 120; station 105 gives k = 0 and 110. The interval
    // must not be 0.
    const double k = std::trunc((d > 0 ? d + 1e-6 : d - 1e-6) / interval);
    // Less than one interval before the base, truncation gives k = 0 and the formula would skip
    // the base: station 95 with base 100 and interval 10 would yield 110 instead of 100.
    if (d < 0 && interval > 0 && interval > std::fabs(d)) {
        return base;
    }
    return base + interval * (k + 1);
}

// The three outputs are written only after both the database read and the conversion have
// succeeded, so on false they keep their old values. A null output pointer means that the caller
// does not want that ordinate.
bool GetLocalGridCoords(const StringC& pointId, double* east, double* north, double* height)
{
    // The position is copied out of the inner block, so the point control and the transaction are
    // gone before the coordinate conversion starts.
    SDI::PositionC position;
    {
        ABL::DataManagementPointCtrlC points;
        if (!points.SelectedPoint(pointId, false)) {
            return false;
        }
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            const ODM::DbTechnicalPointRefC point = points.GetSelectedPoint();
            if (point.IsNull()) {
                return false;
            }
            position = point->GetPosition();
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, false);
            return false;
        }
    }
    SDI::PositionC local;
    try {
        CVT::ActiveCoordSysC converter;
        converter.Convert2LocalGridPosition(position, local);
    } catch (const CVT::ErrorC&) {
        return false;
    }
    // The order of the ordinates is north, east, height: east is the second one and north the
    // first.
    if (east != nullptr) {
        *east = local.GetCoords().GetOrd2();
    }
    if (north != nullptr) {
        *north = local.GetCoords().GetOrd1();
    }
    if (height != nullptr) {
        *height = local.GetCoords().GetOrd3();
    }
    return true;
}

void LoadElementTypeText(long type, StringC& text)
{
    // The element type is the index into this table: type 0 loads token 42, type 11 token 589. A
    // type outside 0 to 12 leaves the caller's text as it was.
    static const unsigned short TOKENS[] = {42, 16, 17, 18, 19, 20, 21, 38, 39, 40, 41, 589, 659};
    if (type >= 0 && type < static_cast<long>(std::size(TOKENS))) {
        text = StringC(ROADS_TEXT_APP, TOKENS[type]);
    }
}

namespace {

long lastMaskAnswer(long mask)
{
    // The reverse of the soft key order, so the first hit is the rightmost answer: a mask of yes
    // and no gives no. An empty mask gives MBR_CONT.
    for (long answer : {GUI::MessageDialogC::MBR_QUIT, GUI::MessageDialogC::MBR_NO, GUI::MessageDialogC::MBR_YES,
                        GUI::MessageDialogC::MBR_CONT}) {
        if ((mask & answer) != 0) {
            return answer;
        }
    }
    return GUI::MessageDialogC::MBR_CONT;
}

// The soft key of a mask answer: answers lie on F1, F2, ... in bit order.
int keyOfMaskAnswer(long mask, long answer)
{
    int key = 0;
    for (long bit : {GUI::MessageDialogC::MBR_CONT, GUI::MessageDialogC::MBR_YES, GUI::MessageDialogC::MBR_NO,
                     GUI::MessageDialogC::MBR_QUIT}) {
        // The key number advances only for answers the mask offers: with yes and no, yes is key 0
        // and no is key 1. An empty mask counts as offering MBR_CONT, in line with lastMaskAnswer.
        // An answer not on offer ends in -1.
        if ((mask & bit) != 0 || (bit == GUI::MessageDialogC::MBR_CONT && mask == 0)) {
            if (bit == answer) {
                return key;
            }
            ++key;
        }
    }
    return -1;
}

void logAnswer(const RoadMessageT& message, const RoadAnswerT& answer, const char* source)
{
    const std::string text = UTL::NarrowToUtf8(message.text.View());
    char line[512];
    // Text that does not fit the 512 characters is cut off by snprintf. Keys are logged from F1,
    // so an answer without a key (-1) appears as F0.
    std::snprintf(line, sizeof line, "Roads message %u: \"%s\" answered %ld (F%d) %s", message.titleToken, text.c_str(),
                  answer.result, answer.functionKey + 1, source);
    ABL::LogMessage(line);
}

} // namespace

RoadAnswerT RunRoadMessage(const RoadMessageT& message)
{
    const bool ownKeys = message.keys.size() != 0;
    RoadAnswerT answer;
    long queued = 0;
    // The queue is asked before anything else, so a queued answer also wins where a box could be
    // shown.
    if (ABL::MessageAnswersC::Take(queued)) {
        if (ownKeys) {
            answer.functionKey = static_cast<int>(queued);
        } else {
            answer.result = queued;
            answer.functionKey = keyOfMaskAnswer(message.resultMask, queued);
        }
        logAnswer(message, answer, "(queued)");
        return answer;
    }
    // A call from a thread other than the loop's gets the default answer too, since the box is
    // executed only on the loop thread.
    if (ABL::MessageAnswersC::IsHeadless() || !GUI::PresentationLoopC::IsBound() ||
        !GUI::PresentationLoopC::IsLoopThread()) {
        if (ownKeys) {
            answer.functionKey = std::data(message.keys)[message.keys.size() - 1].index;
        } else {
            answer.result = lastMaskAnswer(message.resultMask);
            answer.functionKey = keyOfMaskAnswer(message.resultMask, answer.result);
        }
        logAnswer(message, answer, "(default)");
        return answer;
    }
    GUI::MessageDialogC box;
    box.SetTxtApplicationId(ROADS_TEXT_APP);
    box.SetMessageTitle(message.messageType, message.titleToken);
    box.SetMessageStr(message.text);
    box.SetResultMask(message.resultMask);
    for (const RoadMessageT::KeyT& key : message.keys) {
        box.SetFunctionKey(key.index, key.appId, key.token);
    }
    answer.result = box.Execute();
    answer.functionKey = box.GetResultAsFK();
    logAnswer(message, answer, "(shown)");
    return answer;
}

namespace {

// Hands back the soft key, not the mask result: in a box offering yes and no, callers see 0 for
// yes.
int showText(unsigned short titleToken, const StringC& text, long mask)
{
    RoadMessageT message;
    message.titleToken = titleToken;
    message.text = text;
    message.resultMask = mask;
    return RunRoadMessage(message).functionKey;
}

} // namespace

int ShowMessage(unsigned short titleToken, unsigned short messageToken, long resultMask)
{
    return showText(titleToken, StringC(ROADS_TEXT_APP, messageToken), resultMask);
}

// Both distances are turned into text before formatting, so the message template must hold two
// string placeholders, not numeric ones.
int ShowDistanceMessage(unsigned short titleToken, unsigned short messageToken, double first, double second,
                        long resultMask)
{
    StringC text;
    (void)text.Format(StringC(ROADS_TEXT_APP, messageToken), GUI::EditDistanceCtrlC::Value2String(first, true, 0),
                      GUI::EditDistanceCtrlC::Value2String(second, true, 0));
    return showText(titleToken, text, resultMask);
}

void ShowTextMessage(unsigned short titleToken, unsigned short messageToken, const StringC& first,
                     const StringC& second, long resultMask)
{
    StringC text;
    (void)text.Format(StringC(ROADS_TEXT_APP, messageToken), first, second);
    (void)showText(titleToken, text, resultMask);
}

void ShowTextMessage3(unsigned short titleToken, unsigned short messageToken, const StringC& first,
                      const StringC& second, const StringC& third, long resultMask)
{
    StringC text;
    (void)text.Format(StringC(ROADS_TEXT_APP, messageToken), first, second, third);
    (void)showText(titleToken, text, resultMask);
}

bool IsArchiveVersion2(CPI::ArchiveC& archive)
{
    unsigned long version = 0;
    return archive.GetVersionNumber(&version) && version == 2;
}

// The null test sits in the loop condition and is evaluated before GetItemCount, so a null
// configuration adds nothing. With offset 1000, an item id of 1005 enters the menu as 5.
void AddMenuItems(GUI::MenuDialogC& menu, const MenuConfigC* config, long offset)
{
    for (unsigned short i = 0; config != nullptr && i < config->GetItemCount(); ++i) {
        const MenuItemT* item = config->GetItem(i);
        (void)menu.AddItemTok(item->textToken, static_cast<unsigned short>(item->applicationId), item->id - offset);
    }
}

void LoadLastChoice(GUI::MenuDialogC& menu, unsigned long applId, unsigned long key)
{
    CPI::ConfigSetArchiveC archive(applId, key);
    if (archive.Load() && IsArchiveVersion2(archive)) {
        // The value is extracted only after the version check, so a missing or differently
        // versioned record leaves the menu's selection alone.
        short selected = 0;
        archive >> selected;
        (void)menu.SetSelected(selected); // an entry no longer offered leaves the first
    }
}

bool StoreLastChoice(const GUI::MenuDialogC& menu, unsigned long applId, unsigned long key)
{
    CPI::ConfigSetArchiveC archive(applId, key);
    archive.Clear();
    if (!archive.SetVersionNumber(2)) {
        return false;
    }
    // Written after the version number and as a short, exactly as LoadLastChoice extracts it.
    // Entry ids must therefore fit 16 signed bits.
    archive << static_cast<short>(menu.GetSelected());
    return archive.Store();
}

bool UsesGuidanceMode2Or3()
{
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    return config != nullptr && (config->GetGuidance() == 2 || config->GetGuidance() == 3);
}

bool IsIndivStringlineSetout()
{
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    return type == 7 || type == 508;
}

bool IsExtraLineKind(long kind) { return kind != 0 && kind != 1 && kind != 11; }

} // namespace WYM
