#pragma once
// The small free helpers the road model, the layer, the set-out methods
// and the roads screens share: the working corridor, panel texts and
// positioning settings of the active configuration, the clock for
// throttling, plane helpers, the slope sign rule, the next station of a
// chainage grid, a job point in local grid coordinates, the roads
// application's message boxes and predicates on the active configuration.
//
// Decisions:
// - Every throttle reads the time through GetClockSeconds: the system's
//   clock (the presentation loop's ticks), never the computer's time of
//   day, which jumps at midnight and when the clock is set. Headless runs
//   bind the manual clock and move it on; they never sleep.
// - Message boxes answer a queued answer first (ABL::MessageAnswersC); a
//   box that nobody can answer (headless, no presentation loop) gives its
//   default answer: the last answer its mask offers, or, for a box with
//   function keys of its own, its last key. Queued answers of a box with
//   keys of its own are the key's number (0 = F1 ... 5 = F6); those of a
//   mask box are the result (2, 4, 8). Every box and its answer go to the
//   message log.
// - GetLocalGridCoords answers false, converting nothing, for a point id
//   that the data job does not hold.
#include "WYM_RoadValues.h"

#include "utilkit/String.h"

#include <functional>
#include <vector>

namespace CPI {
class ArchiveC;
}
namespace GUI {
class MenuDialogC;
}
namespace ODM {
class DbDatabaseC;
class DbDatabaseInfoC;
} // namespace ODM

namespace WYM {

// The roads application's text application id.
constexpr unsigned short ROADS_TEXT_APP = 10040;
// The caption of every roads screen.
constexpr unsigned short ROADS_CAPTION_TOKEN = 265;
// A menu's subject: an entry was chosen (the entry id).
constexpr unsigned short MENU_CHOICE_EVENT = 7;

// The seven positioning settings of the project configuration.
struct PositioningInfoT {
    long setting1 = 1;
    double setting2 = 0.005, setting3 = 0.002, setting4 = 0.005, setting5 = 0.005;
    long setting6 = 1;
    long setting7 = 4;
};

DoubleC GetHzWorkingCorridor();
StringC GetDialogTitleStr(long panelId);
StringC GetDialogHelpStr(long panelId);
PositioningInfoT GetPositioningInfo();

// Seconds on the system's clock (tick resolution).
double GetClockSeconds();
// The current time in days (the toolkit's GUI::EditTimeCtrlC::GetActualTime)
// that time-stamps road tasks, or a test's own clock.
double GetCurrentTime();
void SetCurrentTimeClock(std::function<double()> clock);

DoubleC GetHypotenuse(const DoubleC& a, const DoubleC& b);
// "across" is measured to the right of the direction (radians from east).
void MovePoint(Pt3DC& target, const Pt3DC& origin, double angle, double along, double across);
DoubleC AlignSign(const DoubleC& value, const DoubleC& reference, long mode, bool isGradeAngle);
long GetQuadrant(const DoubleC& a, const DoubleC& b, const DoubleC& c, const DoubleC& d);
double GetNextGridStation(double station, double base, double interval);

bool GetLocalGridCoords(const StringC& pointId, double* east, double* north, double* height);

void LoadElementTypeText(long type, StringC& text);

// A message box of the roads application (text application 10040) with
// the title (type, title token) and the text; the function key that closed
// it (0 = F1 ... 5 = F6), -1 when none did.
int ShowMessage(unsigned short titleToken, unsigned short messageToken, long resultMask);
int ShowDistanceMessage(unsigned short titleToken, unsigned short messageToken, double first, double second,
                        long resultMask);
void ShowTextMessage(unsigned short titleToken, unsigned short messageToken, const StringC& first,
                     const StringC& second, long resultMask);
void ShowTextMessage3(unsigned short titleToken, unsigned short messageToken, const StringC& first,
                      const StringC& second, const StringC& third, long resultMask);

// What a roads box shows and how it is answered.
struct RoadMessageT {
    long messageType = 0;
    unsigned short titleToken = 0;
    StringC text;
    long resultMask = 2;
    // Keys of the box's own: (soft key 0..5, text application, token).
    struct KeyT {
        int index;
        unsigned short appId;
        unsigned short token;
    };
    std::vector<KeyT> keys; // owned: keys assigned after construction stay valid
};
struct RoadAnswerT {
    long result = 0; // 2, 4, 8, 32 of the mask; 0 for a box with keys of its own
    int functionKey = -1;
};
RoadAnswerT RunRoadMessage(const RoadMessageT& message);

// True when the archive's version can be read and is 2: the roads
// configuration models load their stored settings only then.
bool IsArchiveVersion2(CPI::ArchiveC& archive);

class MenuConfigC;
// Appends the entries of `config` to `menu`, each id less `offset`; none
// for a null configuration.
void AddMenuItems(GUI::MenuDialogC& menu, const MenuConfigC* config, long offset);
// A roads menu's entry chosen last, kept in the record (applId, key) of the
// active configuration set, version 2, one signed 16-bit value. Loading
// selects it (an entry no longer offered leaves the first); storing answers
// false when the record could not be written.
void LoadLastChoice(GUI::MenuDialogC& menu, unsigned long applId, unsigned long key);
[[nodiscard]] bool StoreLastChoice(const GUI::MenuDialogC& menu, unsigned long applId, unsigned long key);
bool UsesGuidanceMode2Or3();
bool IsIndivStringlineSetout();
bool IsExtraLineKind(long kind);

} // namespace WYM
