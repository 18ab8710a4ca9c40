/*
 * Hands out successive ids by splitting the current id into prefix, running part and suffix,
 * adding m_increment to the running part and joining the three again. m_parsed is the split form
 * of m_currentId, so the two have to change together, and changing the increment type calls for a
 * new split. A wildcard made from the split tells whether ids belong to the same series, and
 * m_latestOriginalId keeps a member of that series to continue from. In time mode the id is built
 * from the sensor id and the local time instead, and the running state stays untouched. The sensor
 * id is shared by all generators and has a mutex of its own.
 */
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace CDT::IDG {

namespace {

using Id = std::u16string;

constexpr int64_t LOW_MODULUS = 100000000; // eight digits in the low half
constexpr unsigned PARSED_LIMIT = 18;       // width + prefix + suffix stay below

// Four characters and the terminator. The default keeps time-and-date ids at full length before
// SetSensorId is called.
char16_t g_sensorId[5] = u"0000";
// The static local is built on first use, so generators used during static initialisation find a
// ready mutex.
BSS::TSK::MutexC& sensorIdMutex()
{
    static BSS::TSK::MutexC mutex;
    return mutex;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetterOrDigit(char16_t c)
{
    return isDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Leading blanks dropped, cut to 16 characters.
Id normalized(const char16_t* id)
{
    Id text;
    if (id == nullptr) {
        return text;
    }
    // Blanks are skipped before the cut, so they don't use up any of the 16 characters. Blanks at
    // the end stay.
    while (*id == u' ') {
        ++id;
    }
    for (; *id != 0 && text.size() < IdGeneratorC::MAX_ID_LENGTH; ++id) {
        text.push_back(*id);
    }
    return text;
}

// Unlike normalized(), this keeps leading blanks; null gives an empty id.
Id fromBuffer(const char16_t* id)
{
    Id text;
    for (; id != nullptr && *id != 0 && text.size() < IdGeneratorC::MAX_ID_LENGTH; ++id) {
        text.push_back(*id);
    }
    return text;
}

// The buffer must hold MAX_ID_LENGTH + 1 characters, since copy() writes no terminator.
void toBuffer(const Id& id, char16_t* out)
{
    id.copy(out, IdGeneratorC::MAX_ID_LENGTH);
    out[id.size() < IdGeneratorC::MAX_ID_LENGTH ? id.size() : IdGeneratorC::MAX_ID_LENGTH] = 0;
}

Id ascii(const char* text)
{
    return Id(text, text + std::char_traits<char>::length(text));
}

// As printf's "%0*d": zeros between the sign and the digits up to `width`.
Id zeroPadded(int64_t value, int width)
{
    // A width of 3 turns -5 into "-05": the sign counts towards the width. A value longer than the
    // width is not cut.
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text = value < 0 ? "-" : "";
    const int zeros = width - static_cast<int>(text.size() + digits.size());
    text.append(zeros > 0 ? static_cast<size_t>(zeros) : 0, '0');
    text += digits;
    return Id(text.begin(), text.end());
}

// Returns false after the panic call, so that callers leave before they write through the null
// pointer, should SYS_PANIC return.
bool checkOutput(const void* pointer, const char* text)
{
    if (pointer == nullptr) {
        SYS_PANIC(text, 0, 0);
        return false;
    }
    return true;
}

// Takes two generator mutexes, the first one first.
class TwoGuardsT {
public:
    TwoGuardsT(BSS::TSK::MutexC& first, BSS::TSK::MutexC& second) : m_first(first), m_second(second)
    {
        m_first.acquire(-1);
        m_second.acquire(-1);
    }
    ~TwoGuardsT()
    {
        // Released in reverse order. The two mutexes must differ, which is why callers rule out
        // the same object first.
        m_second.release();
        m_first.release();
    }
    TwoGuardsT(const TwoGuardsT&) = delete;
    TwoGuardsT& operator=(const TwoGuardsT&) = delete;

private:
    BSS::TSK::MutexC& m_first;
    BSS::TSK::MutexC& m_second;
};

} // namespace

IdGeneratorC::IdGeneratorC()
{
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    std::random_device random;
    // The low half holds the week number and the high half 16 random bits, so generators made in
    // the same millisecond are still likely to differ.
    m_uniqueId[0] = (now.getWeek() & 0xFFFFu) | (random() & 0xFFFFu) << 16;
    m_uniqueId[1] = now.getMilliseconds();
}

IdGeneratorC::IdGeneratorC(const IdGeneratorC& other)
{
    // Just the source needs the lock, because no other thread can know the object under
    // construction yet.
    BSS::TSK::GuardC guard(other.m_mutex);
    copyFrom(other);
}

IdGeneratorC& IdGeneratorC::operator=(const IdGeneratorC& other)
{
    // Self-assignment would acquire the same mutex twice.
    if (this != &other) {
        TwoGuardsT guards(m_mutex, other.m_mutex);
        copyFrom(other);
    }
    return *this;
}

// The caller holds the locks. The mutex itself is not copied, but the unique id is, so a copy
// carries the same one. A new member has to be added here or copies will lose it.
void IdGeneratorC::copyFrom(const IdGeneratorC& other)
{
    m_currentId = other.m_currentId;
    m_parsed = other.m_parsed;
    m_individualId = other.m_individualId;
    m_previousId = other.m_previousId;
    m_templateId = other.m_templateId;
    m_latestOriginalId = other.m_latestOriginalId;
    m_seriesWildcard = other.m_seriesWildcard;
    m_seriesKind = other.m_seriesKind;
    m_seriesPositive = other.m_seriesPositive;
    m_inSeries = other.m_inSeries;
    m_incType = other.m_incType;
    m_mode = other.m_mode;
    m_lastMode = other.m_lastMode;
    m_increment = other.m_increment;
    m_cursor = other.m_cursor;
    m_uniqueId[0] = other.m_uniqueId[0];
    m_uniqueId[1] = other.m_uniqueId[1];
    m_timeMode = other.m_timeMode;
    m_returnOnce = other.m_returnOnce;
}

// Works from the right end, so the last number or character is the running one. With numeric ids
// "AB-012C" gives prefix "AB", value -12, width 4 including the sign, and suffix "C". An id
// without a running part returns false and leaves a default ParsedIdT.
bool IdGeneratorC::splitRunningId(const Id& id, ParsedIdT& parsed) const
{
    parsed = ParsedIdT{};
    const int length = static_cast<int>(id.size());
    int i = length - 1;
    if (m_incType == CPI::ID_INC_ALPHANUMERIC) {
        // Trailing signs go to the suffix: "AB9-" gives prefix "AB", character '9' and suffix "-".
        while (i >= 0 && !isLetterOrDigit(id[i])) {
            --i;
        }
        if (i < 0) {
            return false;
        }
        parsed.kind = 2;
        parsed.character = id[i];
        parsed.width = 1;
        parsed.prefix = id.substr(0, i);
        parsed.suffix = id.substr(i + 1);
    } else {
        int digits = 0;
        int firstDigit = length;
        int64_t low = 0;
        int64_t high = 0;
        int64_t scale = 1;
        bool negative = false;
        for (; i >= 0; --i) {
            const char16_t c = id[i];
            if (isDigit(c)) {
                // The ninth digit from the right starts the high half with a fresh scale:
                // "1234567890" gives low 34567890 and high 12. For ids of up to 16 characters both
                // halves fit 32 bits.
                if (digits == 8) {
                    scale = 1;
                }
                (digits < 8 ? low : high) += (c - u'0') * scale;
                scale *= 10;
                ++digits;
                firstDigit = i;
            } else if (digits > 0) {
                // The first character left of the digits ends the number. A minus there becomes
                // its sign, so "A-5" is followed by "A-4" with an increment of 1.
                negative = c == u'-';
                break;
            }
        }
        if (digits == 0) {
            return false;
        }
        int lastDigit = length - 1;
        // Ends without a bounds check because at least one digit was found.
        while (!isDigit(id[lastDigit])) {
            --lastDigit;
        }
        parsed.kind = 1;
        // Both halves carry the sign, so high * LOW_MODULUS + low gives the value back.
        parsed.low = static_cast<int32_t>(negative ? -low : low);
        parsed.high = static_cast<int32_t>(negative ? -high : high);
        parsed.width = static_cast<int16_t>(digits + (negative ? 1 : 0));
        parsed.prefix = id.substr(0, negative ? firstDigit - 1 : firstDigit);
        parsed.suffix = id.substr(lastDigit + 1);
    }
    // The three parts add up to the length of the id, so ids cut to MAX_ID_LENGTH stay below the
    // limit.
    if (parsed.width + parsed.prefix.size() + parsed.suffix.size() >= PARSED_LIMIT) {
        SYS_PANIC("false", parsed.width, parsed.prefix.size() + parsed.suffix.size());
        parsed = ParsedIdT{};
        return false;
    }
    return true;
}

// Changes parsed and result on success alone. The caller decides whether the new state becomes the
// current one.
bool IdGeneratorC::increment(ParsedIdT& parsed, Id& result) const
{
    Id middle;
    if (parsed.kind == 1) {
        const int64_t value = static_cast<int64_t>(parsed.high) * LOW_MODULUS + parsed.low + m_increment;
        // Division truncates towards zero, so the halves never have opposite signs: -100000005
        // gives low -5 and high -1.
        const int64_t low = value % LOW_MODULUS;
        const int64_t high = value / LOW_MODULUS;
        if (high != 0) {
            // The high half already shows the sign, so the low half is written without one and
            // always with eight digits. "99999999" plus 1 gives high 1 and low 0, hence
            // "100000000".
            const int64_t magnitude = low < 0 ? -low : low;
            middle = zeroPadded(high, parsed.width - 8 > 1 ? parsed.width - 8 : 1) + zeroPadded(magnitude, 8);
        } else {
            middle = zeroPadded(low, parsed.width);
        }
        // A number between prefix and suffix must keep its width, because its wildcard has one '?'
        // for each character. "A99B" therefore has no successor with an increment of 1, while
        // "A99" goes on to "A100".
        const bool enclosed = !parsed.prefix.empty() && !parsed.suffix.empty();
        if (enclosed && (middle.size() != static_cast<size_t>(parsed.width) ||
                         parsed.prefix.size() + parsed.width + parsed.suffix.size() > MAX_ID_LENGTH)) {
            return false;
        }
        if (parsed.prefix.size() + middle.size() + parsed.suffix.size() > MAX_ID_LENGTH) {
            return false;
        }
        parsed.low = static_cast<int32_t>(low);
        parsed.high = static_cast<int32_t>(high);
        // The width follows the text written, so "99" counted up to "100" goes back to "099", not
        // "99".
        parsed.width = static_cast<int16_t>(middle.size());
    } else if (parsed.kind == 2) {
        // The sequence has 62 characters, so a larger step would leave it from any start.
        if (m_increment > 61 || m_increment < -61) {
            return false;
        }
        const int old = parsed.character;
        int code = old + m_increment;
        // The sequence runs 0-9, A-Z, a-z: step over the gaps between them.
        if (m_increment > 0) {
            // '9' + 1 lands 7 codes before 'A', and 'Z' + 1 lands 6 before 'a'. The second test
            // uses the code already corrected by the first, so a step over both gaps works: '9' +
            // 27 gives 84, then 91, then 97, which is 'a'.
            if (old <= u'9' && code > u'9') {
                code += 7;
            }
            if (old <= u'Z' && code > u'Z') {
                code += 6;
            }
        } else {
            // Downwards the gaps are met in the other order: 'a' - 1 becomes 'Z' and 'A' - 1
            // becomes '9'.
            if (old >= u'a' && code < u'a') {
                code -= 6;
            }
            if (old >= u'A' && code < u'A') {
                code -= 7;
            }
        }
        // There is no wrap-around: 'z' has no successor and '0' no predecessor.
        if (code < u'0' || code > u'z') {
            return false;
        }
        parsed.character = static_cast<char16_t>(code);
        middle = Id(1, parsed.character);
    } else {
        return false;
    }
    result = parsed.prefix + middle + parsed.suffix;
    return true;
}

IdGeneratorC::Id IdGeneratorC::wildcardOf(const ParsedIdT& parsed, const Id& id) const
{
    Id wildcard;
    if (parsed.kind == 2) {
        wildcard = parsed.prefix + u"?" + parsed.suffix;
    } else if (parsed.kind == 1 && !parsed.prefix.empty() && !parsed.suffix.empty()) {
        wildcard = parsed.prefix + Id(static_cast<size_t>(parsed.width), u'?') + parsed.suffix;
    } else if (parsed.kind == 1) {
        wildcard = parsed.prefix + u"*" + parsed.suffix;
    } else {
        wildcard = id; // nothing to increment: the id matches only itself
    }
    if (wildcard.size() > MAX_ID_LENGTH) {
        SYS_PANIC("false", wildcard.size(), 0);
        wildcard.resize(MAX_ID_LENGTH);
    }
    return wildcard;
}

// Leaves m_previousId and the series alone, so it suits undoing and restoring. The caller holds
// the mutex.
void IdGeneratorC::setCurrent(const Id& id)
{
    m_currentId = id;
    splitRunningId(m_currentId, m_parsed);
}

bool IdGeneratorC::setNewCurrentRunningId(const Id& id)
{
    m_previousId = m_currentId;
    m_currentId = id;
    // The previous and current ids have already changed when this fails. A caller that wants the
    // old id back takes it from m_previousId, as SetNewIdFromDatabase does.
    if (!splitRunningId(m_currentId, m_parsed)) {
        return false;
    }
    const Id wildcard = wildcardOf(m_parsed, m_currentId);
    // The first id that can be split founds the series and becomes its template. Later ids are
    // measured against it.
    if (m_seriesWildcard.empty()) {
        m_templateId = m_currentId;
        m_latestOriginalId = m_currentId;
        m_seriesWildcard = wildcard;
        m_seriesKind = m_parsed.kind;
        m_seriesPositive = m_parsed.low >= 0 && m_parsed.high >= 0;
        m_inSeries = 1;
    } else {
        // An id outside the series becomes current but leaves m_latestOriginalId at the last known
        // member.
        m_inSeries = wildcard == m_seriesWildcard && m_parsed.kind == m_seriesKind;
        if (m_inSeries) {
            m_latestOriginalId = m_currentId;
        }
    }
    return true;
}

bool IdGeneratorC::GetNextId(char16_t* id, SDI::GPSTimeC* time)
{
    if (!checkOutput(id, "pszId != 0")) {
        return false;
    }
    if (m_timeMode) {
        GetTimeDateId(id, time);
        return true;
    }
    BSS::TSK::GuardC guard(m_mutex);
    // Kept so that a failed increment can put it back and Cancel still undoes the step before.
    const Id previous = m_previousId;
    m_previousId = m_currentId;
    m_lastMode = CPI::ID_MODE_RUNNING;
    // Hands out the current id once without incrementing, for an id that was set but not yet used.
    if (m_returnOnce) {
        m_returnOnce = 0;
        toBuffer(m_currentId, id);
        return true;
    }
    // Incrementing a copy keeps m_parsed matched to m_currentId if there is no next id.
    ParsedIdT parsed = m_parsed;
    Id next;
    if (!increment(parsed, next)) {
        // On failure the caller still gets the current id, together with false.
        toBuffer(m_currentId, id);
        m_previousId = previous;
        return false;
    }
    m_currentId = next;
    m_parsed = parsed;
    toBuffer(m_currentId, id);
    return true;
}

void IdGeneratorC::GetCurrentRunningId(char16_t* id, SDI::GPSTimeC* time)
{
    if (!checkOutput(id, "pszId != 0")) {
        return;
    }
    // In time mode the id is formed anew from the time, so calls without a time argument can give
    // different ids.
    if (m_timeMode) {
        GetTimeDateId(id, time);
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    toBuffer(m_currentId, id);
}

void IdGeneratorC::GetCurrentIndividuialId(char16_t* id)
{
    if (!checkOutput(id, "pszId != 0")) {
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    toBuffer(m_individualId, id);
}

bool IdGeneratorC::SetNewId(const char16_t* id)
{
    return SetNewId(id, m_mode);
}

bool IdGeneratorC::SetNewId(const char16_t* id, CPI::eIdTemplateMode mode)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (id == nullptr || id[0] == 0) {
        return false;
    }
    // Cancel looks at this, so an individual id set last is not answered by undoing a running one.
    m_lastMode = mode;
    if (mode == CPI::ID_MODE_RUNNING) {
        return setNewCurrentRunningId(normalized(id));
    }
    m_individualId = normalized(id);
    return true;
}

bool IdGeneratorC::SetNewIdFromDatabase(const char16_t* id)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Without an id from the database, counting starts at the template, which is itself the next
    // id handed out.
    if (id == nullptr || id[0] == 0) {
        setCurrent(m_templateId);
        m_returnOnce = 1;
        return true;
    }
    // Taken first, because the next call overwrites both arguments. With "A01" current, "A57"
    // shares "A*" and is accepted, and "B57" is not.
    const Id wildcardBefore = wildcardOf(m_parsed, m_currentId);
    const bool set = setNewCurrentRunningId(normalized(id));
    if (set && wildcardOf(m_parsed, m_currentId) == wildcardBefore) {
        return true;
    }
    setCurrent(m_previousId);
    // After a refused id, counting goes on from the latest original id if that differs from the
    // restored one. Otherwise the restored id is handed out once more before any increment.
    if (m_latestOriginalId != m_currentId) {
        setCurrent(m_latestOriginalId);
    } else {
        m_returnOnce = 1;
    }
    return false;
}

void IdGeneratorC::SetLatestOriginalId(const char16_t* id)
{
    const Id latest = fromBuffer(id);
    ParsedIdT parsed;
    splitRunningId(latest, parsed);
    m_latestOriginalId = latest;
    m_seriesWildcard = wildcardOf(parsed, latest);
    m_seriesKind = parsed.kind;
    m_seriesPositive = parsed.low >= 0 && parsed.high >= 0;
    const Id currentWildcard = wildcardOf(m_parsed, m_currentId);
    // The given id counts just when the current id has the same wildcard. Otherwise the current id
    // defines the series.
    if (currentWildcard != m_seriesWildcard) {
        m_seriesWildcard = currentWildcard;
        m_latestOriginalId = m_currentId;
        m_seriesKind = m_parsed.kind;
        m_seriesPositive = m_parsed.low >= 0 && m_parsed.high >= 0;
    }
}

void IdGeneratorC::Cancel()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_lastMode == CPI::ID_MODE_RUNNING) {
        // Goes back one step. m_previousId stays the same, so calling it again straight away
        // changes nothing more.
        setCurrent(m_previousId);
    }
}

bool IdGeneratorC::Synchronize(IdGeneratorC& other)
{
    // The same object would mean acquiring one mutex twice.
    if (&other == this) {
        return false;
    }
    TwoGuardsT guards(m_mutex, other.m_mutex);
    const Id wildcard = wildcardOf(m_parsed, m_currentId);
    if (m_seriesWildcard != other.m_seriesWildcard || wildcard != m_seriesWildcard ||
        m_parsed.kind != other.m_parsed.kind) {
        return false;
    }
    // If the other generator has left the series, its latest original id stands for it.
    const Id candidate = other.m_inSeries ? other.m_currentId : other.m_latestOriginalId;
    const bool candidatePositive = other.m_inSeries ? other.m_parsed.low >= 0 && other.m_parsed.high >= 0
                                                    : other.m_seriesPositive != 0;
    // Compares character codes, not values. For alphanumeric running characters this is their
    // sequence order, as 0-9, A-Z and a-z have rising codes.
    const int order = candidate.compare(m_currentId);
    const bool thisPositive = m_parsed.low > 0 || m_parsed.high > 0;
    bool further = false;
    if (m_parsed.kind == 2 || thisPositive) {
        further = m_increment >= 0 ? order > 0 : order < 0;
    } else {
        further = candidatePositive;
    }
    // Just the latest original id moves on; the current id of this generator stays.
    if (further) {
        m_latestOriginalId = candidate;
    }
    return false;
}

void IdGeneratorC::GetSearchInformations(char16_t* wildcard, char16_t* lastId, char16_t* nextId,
                                         CPI::eIdTemplateIncType* type)
{
    // All four outputs are required, and they are checked before the first is written.
    if (!checkOutput(wildcard, "pszWildcard != 0") || !checkOutput(lastId, "pszLastId != 0") ||
        !checkOutput(nextId, "pszNextId != 0") || !checkOutput(type, "peIncType != 0")) {
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    const Id current = m_currentId;
    const Id currentWildcard = wildcardOf(m_parsed, m_currentId);
    // If the current id is outside the series, the search starts from the current id itself.
    const Id last = m_seriesWildcard == currentWildcard ? m_latestOriginalId : m_currentId;
    ParsedIdT parsed;
    Id next;
    // The next id is a preview worked out on a local copy, so the generator doesn't advance. If
    // there is none, the last id is reported twice.
    if (!splitRunningId(last, parsed) || !increment(parsed, next)) {
        next = last;
    }
    toBuffer(currentWildcard, wildcard);
    toBuffer(last, lastId);
    toBuffer(next, nextId);
    *type = m_incType;
    setCurrent(current);
    // With both ids equal, a following Cancel leaves the current id as it is.
    m_previousId = current;
}

// A null pointer here means that the value isn't wanted. One lock covers the reads, so the values
// belong to the same moment.
void IdGeneratorC::GetIdGeneratorAttributes(char16_t* currentId, CPI::eIdTemplateIncType* type, long* increment,
                                            unsigned char* cursor, CPI::eIdTemplateMode* mode)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (currentId) {
        toBuffer(m_currentId, currentId);
    }
    if (type) {
        *type = m_incType;
    }
    if (increment) {
        *increment = m_increment;
    }
    if (cursor) {
        *cursor = m_cursor;
    }
    if (mode) {
        *mode = m_mode;
    }
}

// Zero and negative steps are accepted. Whether a step suits alphanumeric ids is decided later, in
// increment().
bool IdGeneratorC::SetIncrement(long increment)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_increment = static_cast<int32_t>(increment);
    return true;
}

void IdGeneratorC::SetIncrementType(CPI::eIdTemplateIncType type)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_incType = type;
    // The type decides the split: "A12" runs on the number 12 or on the character '2'.
    splitRunningId(m_currentId, m_parsed);
}

bool IdGeneratorC::SetCursorPosition(unsigned char position)
{
    BSS::TSK::GuardC guard(m_mutex);
    // MAX_ID_LENGTH itself is allowed, which puts the cursor behind the last character of a full
    // id.
    if (position > MAX_ID_LENGTH) {
        return false;
    }
    m_cursor = position;
    return true;
}

void IdGeneratorC::SetMode(CPI::eIdTemplateMode mode)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_mode = mode;
}

void IdGeneratorC::GetUniqueGeneratorId(unsigned long (&id)[2])
{
    BSS::TSK::GuardC guard(m_mutex);
    id[0] = m_uniqueId[0];
    id[1] = m_uniqueId[1];
}

void IdGeneratorC::SetUniqueGeneratorId(const unsigned long (&id)[2])
{
    BSS::TSK::GuardC guard(m_mutex);
    // The members hold 32 bits, so higher bits of a wider unsigned long are dropped.
    m_uniqueId[0] = static_cast<uint32_t>(id[0]);
    m_uniqueId[1] = static_cast<uint32_t>(id[1]);
}

void IdGeneratorC::SetTimeMode(bool timeMode)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_timeMode = timeMode;
}

void IdGeneratorC::SetReturnOnce(bool returnOnce)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_returnOnce = returnOnce;
}

void IdGeneratorC::GetLatestOriginalId(char16_t* id)
{
    if (!checkOutput(id, "pszId != 0")) {
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    toBuffer(m_latestOriginalId, id);
}

// Emptying m_seriesWildcard lets the next running id found a new series. Settings such as the
// increment, its type and the mode are kept.
void IdGeneratorC::ClearStrings()
{
    BSS::TSK::GuardC guard(m_mutex);
    m_currentId.clear();
    m_parsed = ParsedIdT();
    m_individualId.clear();
    m_previousId.clear();
    m_templateId.clear();
    m_latestOriginalId.clear();
    m_seriesWildcard.clear();
    m_seriesKind = 0;
    m_seriesPositive = 0;
    m_inSeries = 0;
}

void IdGeneratorC::Init()
{
    BSS::TSK::GuardC guard(m_mutex);
    splitRunningId(m_currentId, m_parsed);
    // Leaves Cancel nothing to undo.
    m_previousId = m_currentId;
    m_lastMode = CPI::ID_MODE_RUNNING;
}

// Four characters: leading blanks dropped, zeros put in front of a shorter
// id. Longer ids are cut so that time-and-date ids stay 16 characters long.
void IdGeneratorC::SetSensorId(const char16_t* sensorId)
{
    Id head;
    // The first four characters are looked at, dropped blanks included: " 12345" gives "123" and
    // then "0123". Null gives "0000".
    for (int i = 0; sensorId != nullptr && i < 4 && sensorId[i] != 0; ++i) {
        if (!(head.empty() && sensorId[i] == u' ')) {
            head.push_back(sensorId[i]);
        }
    }
    // head has at most four characters here, so the subtraction can't wrap.
    head.insert(0, 4 - head.size(), u'0');
    BSS::TSK::GuardC guard(sensorIdMutex());
    head.copy(g_sensorId, 4);
    g_sensorId[4] = 0;
}

void IdGeneratorC::GetTimeDateId(char16_t* id, SDI::GPSTimeC* time)
{
    if (!checkOutput(id, "pszId != 0")) {
        return;
    }
    // Without a given time the current time is used; both are converted to local time.
    const BSS::TIM::GpsC gps = time ? BSS::TIM::GpsC(*time) : BSS::TIM::GpsC::getCurrentTime();
    const BSS::TIM::YmdhmsC local = BSS::TIM::GpsTimeC(gps).calcAsLocalYmdhms();
    char text[32];
    // Twelve digits from month to hundredths, without the year. With sensor id "0012", 7 March
    // 14:05:09.42 gives "0012030714050942", exactly 16 characters.
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", local.month, local.day, local.hour, local.minute,
                  local.second, local.hundredths);
    BSS::TSK::GuardC guard(sensorIdMutex());
    toBuffer(Id(g_sensorId) + ascii(text), id);
}

} // namespace CDT::IDG
