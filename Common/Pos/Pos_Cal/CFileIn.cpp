/*
 * Reads a text settings file line by line, turns each line to lower case and tries it against a
 * table of sscanf patterns. The first pattern that yields its value has its handler write that
 * value into the settings, and the search for that line ends. Lines that match nothing are
 * skipped, settings that no line names keep the value the caller passed in, and a later line
 * overrides an earlier one for the same setting.
 */
#include "Pos/Pos_Cal/CFileIn.h"

#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_EngineFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int FILE_IN_LINE_SIZE = 119;
constexpr int SMOOTH_TABLE = 10;

// Chooses the member of ValueT that sscanf writes to. It must agree with the conversion in the
// pattern: %lf for Real, %hd for Short, %hu for UShort and %[ or %s for Text; a mismatch would
// write the wrong size through the pointer.
enum class KindT { Text, Real, Short, UShort };

struct ValueT {
    // The text conversions have no width limit, so this buffer is as large as the line they read
    // from.
    char text[FILE_IN_LINE_SIZE + 1];
    double real;
    int16_t s;
    uint16_t us;
    char line[FILE_IN_LINE_SIZE + 1];
};

// One setting: a pattern with exactly one stored conversion and the handler for its value. A part
// such as %*[riance] skips a run of those letters in any order, at least one of them, and a blank
// matches any amount of white space, even none. "variance code l1 : 0.25" thus passes va, riance,
// code l and 1, and stores 0.25.
struct KeyT {
    const char* pattern;
    KindT kind;
    void (*apply)(EngineSettingsT& s, const ValueT& v);
};

// Only the first letter counts; a value starting with anything but y means off.
bool yes(const ValueT& v) { return v.text[0] == 'y'; }

// "count v1 v2 ..." after the first colon; false when fewer values than the
// count were found or the count exceeds the table.
bool readList(const ValueT& v, double* table)
{
    // The scan delivered only the count, so the list is read again from the line itself. A count
    // above the table size is refused before anything is written.
    const char* colon = std::strchr(v.line, ':');
    if (colon == nullptr || v.s > SMOOTH_TABLE) {
        return false;
    }
    char rest[FILE_IN_LINE_SIZE + 1];
    // strtok_r cuts up its buffer, so it works on a copy of the line.
    std::strcpy(rest, colon + 1);
    char* save = nullptr;
    char* word = strtok_r(rest, " \t\r\n", &save); // the count
    int stored = 0;
    while (word != nullptr && stored < v.s) {
        // The count is still the current word on entry, so moving on first skips it. "3 0.5 1 2"
        // stores three values and succeeds; "3 0.5 1" stores two and fails, with those two already
        // in the table.
        word = strtok_r(nullptr, " \t\r\n", &save);
        if (word != nullptr) {
            table[stored++] = std::atof(word);
        }
    }
    return stored == v.s;
}

void applySmoothList(EngineSettingsT& s, const ValueT& v, double* table, bool storeCount)
{
    // One count serves both tables. The scales line sets it, the class line does not, but a zero
    // count or a short list in either line sets it to 0.
    if (v.s <= 0) {
        s.m_sSmoothScales = 0;
        return;
    }
    if (storeCount) {
        s.m_sSmoothScales = v.s;
    }
    if (!readList(v, table)) {
        s.m_sSmoothScales = 0;
    }
}

// The order matters because the first match ends the search. The pattern with peation must stand
// before the one with peation fix, whose wider set would also accept the plain name. The opening
// entry catches lines starting with # and does nothing, which makes them comments. Since a skipped
// set needs just one of its letters, "use code l1" and "code l1" reach the same entry.
const KeyT kKeys[] = {
    {"%[#]", KindT::Text, [](EngineSettingsT&, const ValueT&) {}},
    {"%*[use c]ode l1 : %[yesno]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) { s.m_abUseCode[0] = s.m_abUseCodeAlso[0] = yes(v); }},
    {"%*[use c]ode l2 : %[yesno]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) { s.m_abUseCode[1] = s.m_abUseCodeAlso[1] = yes(v); }},
    {"va%*[riance] %*[code l]1 : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) {
         s.m_adCodeVar[0] = v.real;
         // Set by each of the three code variances and by the smoothing factor; the phase
         // variances leave it alone.
         s.m_bVariancesSet = 1;
     }},
    {"va%*[riance] %*[code l]2 : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) {
         s.m_adCodeVar[1] = v.real;
         s.m_bVariancesSet = 1;
     }},
    {"va%*[riance] %*[code l]1p: %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) {
         s.m_adCodeVar[2] = v.real;
         s.m_bVariancesSet = 1;
     }},
    {"sm%*[ooth] %*[factor] : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) {
         s.m_dSmoothFactor = v.real;
         s.m_bVariancesSet = 1;
     }},
    {"%*[use p]hase l1 : %[yesno]", KindT::Text, [](EngineSettingsT& s, const ValueT& v) { s.m_abUsePhase[0] = yes(v); }},
    {"%*[use p]hase l2 : %[yesno]", KindT::Text, [](EngineSettingsT& s, const ValueT& v) { s.m_abUsePhase[1] = yes(v); }},
    {"ph%*[ase] ch%*[eck]         : %[flagonly phasecheckr]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) { s.m_lPhaseCheck = v.text[1] == 'h' ? 2 : v.text[0] == 'f' ? 1 : 0; }},
    {"float amb only solutions : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) {
         // The file value replaces the low 16 bits only and the upper half is kept: 1 on top of
         // 0x00020000 gives 0x00020001. The cast to unsigned stops a negative value from spreading
         // its sign into the upper half.
         s.m_lFloatOnly = static_cast<int32_t>((static_cast<uint32_t>(s.m_lFloatOnly) & 0xFFFF0000u) |
                                               static_cast<uint16_t>(v.s));
     }},
    {"va%*[riance] %*[phase l]1 : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_adPhaseVar[0] = v.real; }},
    {"va%*[riance] %*[phase l]2 : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_adPhaseVar[1] = v.real; }},
    {"i%*[nit] io%*[nospheric] va%*[riance] : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) { s.m_dIonoInitVar = v.real; }},
    {"e%*[poch] io%*[nospheric] va%*[riance] : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) { s.m_dIonoEpochVar = v.real; }},
    {"re%*[start] al%*[pha] : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_dRestartAlpha = v.real; }},
    {"m%*[in] v%*[al] al%*[pha] : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_dMinAlpha = v.real; }},
    {"ma%*[ximum number of]am%*[biguities] : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { s.m_sMaxAmbSats = v.s; }},
    {"st%*[atic update] li%*[mit] : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) { s.m_dStaticLimitSq = v.real * v.real; }},
    {"ho%*[ld after no of]%*[restart] : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { s.m_sHoldAfterRestarts = v.s; }},
    {"am%*[biguity search]%*[ount] : %hd", KindT::Short, [](EngineSettingsT& s, const ValueT& v) { s.m_sSearchCount = v.s; }},
    {"am%*[b after re]%*[start] : %hd", KindT::Short, [](EngineSettingsT& s, const ValueT& v) { s.m_sAmbAfterRestart = v.s; }},
    {"fi%*[rst search sta]%*[ndard] : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { s.m_sFirstSearchStd = v.s; }},
    {"st%*[andard] up%*[date rate] : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_dUpdateRate = v.real; }},
    {"am%*[biguity search]%*[peation] : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { s.m_sSearchRepeat = v.s; }},
    {"am%*[biguity search]%*[peation fix] : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { s.m_sSearchRepeatFix = v.s; }},
    {"am%*[biguity search]wa%*[ve length] : %[fulha]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         // The pattern also lets through words starting with u, l or a; these leave the setting
         // unchanged.
         if (v.text[0] == 'f' || v.text[0] == 'h') {
             s.m_bHalfWave = v.text[0] == 'h';
         }
     }},
    {"cs%*[ scanig] : %[noscaig_retmb_lp_fu]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         static const char letters[] = "nrsf";
         // The position of the first letter in the list is the stored number, so s gives 2. strchr
         // also finds the terminating zero, and the second test keeps an empty value from being
         // stored as 4. The other letter lists below work the same way.
         if (const char* p = std::strchr(letters, v.text[0]); p != nullptr && *p != '\0') {
             s.m_lSlipScan = static_cast<int32_t>(p - letters);
         }
     }},
    {"multi%*[path bias] : %[yesno]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         if (v.text[0] == 'n' || v.text[0] == 'y') {
             s.m_lSearchType = v.text[0] == 'y';
         }
     }},
    {"se%*[arch combi]nation : %[yesno]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         // The cases follow the first letter, and the numbers are not consecutive: no letter
         // selects 1.
         switch (v.text[0]) {
         case 'n': s.m_lSearchCombination = 0; break;
         case 'o': s.m_lSearchCombination = 2; break;
         case 'e': s.m_lSearchCombination = 3; break;
         case 's': s.m_lSearchCombination = 4; break;
         default: break;
         }
     }},
    {"frequence used : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) {
         // The numbers in the file differ from the stored ones: 1 becomes 2 and 5 becomes 1.
         // Values outside 0 to 5 would index past the table and are ignored.
         static const int32_t mapped[6] = {0, 2, 3, 4, 5, 1};
         if (v.s >= 0 && v.s <= 5) {
             s.m_lFrequencyUsed = mapped[v.s];
         }
     }},
    {"posi%*[tion output abso]lut : %[yesno]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) { s.m_bAbsolutePosOutput = yes(v); }},
    {"re%*[start after]ix : %[yesno]", KindT::Text, [](EngineSettingsT& s, const ValueT& v) { s.m_bRestartAfterFix = yes(v); }},
    {"pp re%*[start after]ix : %[yesno]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) { s.m_bPpRestartAfterFix = yes(v); }},
    {"re%*[start after]p%*[och] : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { s.m_sRestartAfterEpoch = v.s; }},
    {"ap%*[riori ]li%*[mit] : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_dAprioriLimit = v.real; }},
    {"cl%*[ock] mo%*[delling ] : %[oneclkfstrphaigdmw ]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         static const char letters[] = "posari";
         // A first letter p stores 0 and i stores 5; a letter not in the list keeps the current
         // model.
         if (const char* p = std::strchr(letters, v.text[0]); p != nullptr && *p != '\0') {
             s.m_sClockModel = static_cast<int16_t>(p - letters);
         }
     }},
    {"cl%*[ock] w%*[alk variance] : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) { s.m_dClockWalkVar = std::max(v.real, 1e-6); }},
    {"filter length : %hu", KindT::UShort, [](EngineSettingsT& s, const ValueT& v) { s.m_usFilterLength = v.us; }},
    {"max height deviation : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_dMaxHeightDev = v.real; }},
    {"max height dev scale : %lf", KindT::Real, [](EngineSettingsT& s, const ValueT& v) { s.m_dMaxHeightDevScale = v.real; }},
    {"smoothing scales\t: %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { applySmoothList(s, v, s.m_adSmoothScale, true); }},
    {"smoothing class : %hd", KindT::Short,
     [](EngineSettingsT& s, const ValueT& v) { applySmoothList(s, v, s.m_adSmoothClass, false); }},
    {"iono scale factor msg59 : %lf", KindT::Real,
     [](EngineSettingsT& s, const ValueT& v) {
         // Values are pulled into range instead of refused: 1.7 stores 1.0 and 0.1 stores 0.3. The
         // flag records that the file gave a value.
         s.m_dIonoScale59 = std::clamp(v.real, 0.3, 1.0);
         s.m_bIonoScale59Set = 1;
     }},
    {"io%*[nospheric] mo%*[delling] : %s", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         static const char letters[] = "nscgk";
         if (const char* p = std::strchr(letters, v.text[0]); p != nullptr && *p != '\0') {
             s.m_lIonoModel = static_cast<int32_t>(p - letters);
         }
     }},
    {"io%*[nospheric] es%*[timation] : %s", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         static const char letters[] = "nlr";
         if (const char* p = std::strchr(letters, v.text[0]); p != nullptr && *p != '\0') {
             s.m_lIonoEstimation = static_cast<int32_t>(p - letters);
         }
     }},
    {"io%*[nospheric] de%*[gree] : %s", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         int32_t degree = -1;
         switch (v.text[0]) {
         case 'd': degree = 0; break;
         case 'l': degree = 1; break;
         case 'h': degree = 3; break;
         case 'n': degree = 5; break;
         // Leaving here keeps both settings below untouched, so the initial -1 is never stored.
         default: return;
         }
         s.m_lIonoDegree = degree;
         // Naming a degree also selects estimation 1, the same value the estimation line stores
         // for l. Whichever of the two lines comes later in the file decides.
         s.m_lIonoEstimation = 1;
     }},
    // A name without a supported model is refused: the model in use stays.
    {"tr%*[opsheric] mo%*[deling ] : %[satmoinedfhpl ]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         // A leading m settles the model at once. It must be tested first, or a value starting
         // with ma would be judged by its second letter and give 2.
         if (v.text[0] == 'm') {
             s.m_meteo.lModel = 0;
             return;
         }
         switch (v.text[1]) {
         case 'i': s.m_meteo.lModel = 1; break;
         case 'a': s.m_meteo.lModel = 2; break;
         case 's': s.m_meteo.lModel = 3; break;
         default: break;
         }
     }},
    {"re%*[set] mo%*[de] : %s", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         // Only r and p change the mode; any other word leaves it.
         if (v.text[0] == 'r') {
             s.m_lResetMode = 0;
         } else if (v.text[0] == 'p') {
             s.m_lResetMode = 2;
         }
     }},
    {"we%*[ight] mo%*[del] : %[equalwightvondprscz]", KindT::Text,
     [](EngineSettingsT& s, const ValueT& v) {
         static const char letters[] = "lorq";
         // Here the second letter decides: a value starting with eq stores 3. For a value of one
         // letter text[1] is the terminating zero, which the second test rejects.
         if (const char* p = std::strchr(letters, v.text[1]); p != nullptr && *p != '\0') {
             s.m_lWeightModel = static_cast<int32_t>(p - letters);
         }
     }},
};

bool scan(const KeyT& key, ValueT& value)
{
    // Success means the one stored conversion was filled. A mismatch gives 0 and a line that ends
    // too early gives EOF, so both count as no match.
    switch (key.kind) {
    case KindT::Text: return std::sscanf(value.line, key.pattern, value.text) == 1;
    case KindT::Real: return std::sscanf(value.line, key.pattern, &value.real) == 1;
    case KindT::Short: return std::sscanf(value.line, key.pattern, &value.s) == 1;
    case KindT::UShort: return std::sscanf(value.line, key.pattern, &value.us) == 1;
    }
    return false;
}

} // namespace

int32_t CFileIn::ReadSettingsFile(std::FILE* file, EngineSettingsT* settings)
{
    ValueT value{};
    while (!POS::CAL::isEngineFileEnd(file)) {
        // A failed read ends the loop even if the end test has not fired; what was applied up to
        // then stays.
        if (POS::CAL::readEngineLine(value.line, FILE_IN_LINE_SIZE, file) == nullptr) {
            break;
        }
        // Patterns and handlers know lower case only, so names and values may be written in any
        // case. The cast is needed because tolower is undefined for negative char values.
        for (char* c = value.line; *c != '\0'; ++c) {
            *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        }
        for (const KeyT& key : kKeys) {
            // The buffer is reused for all keys and lines, and handlers look at the first two
            // characters. Clearing them keeps letters of an earlier value from being taken for
            // this one.
            value.text[0] = value.text[1] = '\0';
            if (scan(key, value)) {
                key.apply(*settings, value);
                break;
            }
        }
    }
    return 0;
}
