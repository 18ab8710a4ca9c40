/*
 * Keeps the values behind the input lines and converts between what is stored, shown and typed.
 * Typed text enters through AcceptText, which checks it first and leaves the value alone when it
 * refuses. Numbers are held in standard units: AcceptText divides by DisplayFactor, and the
 * display functions scale the other way. The combo box holds its selection as an index, so
 * inserting, removing and sorting must all adjust it. Value and selection changes made here end in
 * Changed, which asks the desktop for a repaint.
 */
#include "uikit/GUI_EditCtrl.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

namespace GUI {

namespace {

// Each byte becomes one UTF-16 unit, which is right for ASCII alone. The unsigned cast keeps a
// byte above 0x7F from turning into a large sign-extended value.
StringC fromAscii(const char* text)
{
    std::u16string result;
    for (const char* c = text; *c != '\0'; ++c) {
        result.push_back(static_cast<unsigned char>(*c));
    }
    return StringC(std::move(result));
}

// The value rounded to `decimals` places (0 to 12). No "-0.000": a value
// that rounds to zero is shown without a sign.
std::string fixedAscii(double value, long decimals)
{
    const int places = static_cast<int>(std::max(0L, std::min(decimals, 12L)));
    // The first snprintf only measures. The second gets one byte more than the size, for the
    // terminator that falls on the string's own closing null.
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", places, value)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", places, value);
    // At 3 places -0.0004 prints as "-0.000", which reads back as zero and loses its sign; -0.0006
    // prints as "-0.001" and keeps it.
    if (text[0] == '-' && std::strtod(text.c_str(), nullptr) == 0.0) {
        text.erase(0, 1);
    }
    return text;
}

StringC fixed(double value, long decimals)
{
    return fromAscii(fixedAscii(value, decimals).c_str());
}

// The text as a plain decimal number (digits, one point, a leading sign).
bool parseNumber(const StringC& text, double& value)
{
    std::string ascii;
    for (char16_t c : text.View()) {
        if (c > 0x7F) {
            return false;
        }
        ascii.push_back(static_cast<char>(c));
    }
    // strtod alone would also take exponents, hexadecimal, "inf", "nan" and leading blanks; this
    // character check rules them out beforehand.
    if (ascii.empty() || ascii.find_first_not_of("+-.0123456789") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(ascii.c_str(), &end);
    // The whole text must be used up, so "1.2.3" and "5-" fail. A digit string too large for a
    // double becomes infinity and fails too.
    return end == ascii.c_str() + ascii.size() && std::isfinite(value);
}

} // namespace

bool EditCtrlC::IsTypingKey(char16_t key) const
{
    return TypedCharacter(key) != 0;
}

void EditCtrlC::Paint(CanvasC& canvas, const RectT& area, bool focused)
{
    if (focused) {
        canvas.FillRect(area, CanvasC::BLACK);
    }
    canvas.Text(area.left, area.top, GetDisplayStr().View(), focused ? CanvasC::WHITE : TextColor());
}

void EditCtrlC::Changed()
{
    DesktopC::Instance()->Invalidate();
}

void EditStringCtrlC::SetValueStr(const StringC& value)
{
    m_value = value;
    Changed();
}

StringC EditStringCtrlC::GetTypedDisplayStr(const StringC& typed) const
{
    return m_password ? StringC(std::u16string(typed.GetLength(), u'*')) : typed;
}

bool EditStringCtrlC::AcceptText(const StringC& text)
{
    // A text of exactly the maximum length is still accepted.
    if (m_maxChars > 0 && static_cast<long>(text.GetLength()) > m_maxChars) {
        return false;
    }
    SetValueStr(text);
    return true;
}

void EditIpCtrlC::SetIpNetworkByteOrder(uint32_t address)
{
    std::u16string text;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            text += u'.';
        }
        for (char c : std::to_string((address >> (8 * octet)) & 0xFF)) {
            text += static_cast<char16_t>(c);
        }
    }
    SetValueStr(StringC(text));
}

uint32_t EditIpCtrlC::GetIpNetworkByteOrder() const
{
    uint32_t address = 0;
    uint32_t part = 0;
    int octet = 0;
    for (char16_t c : GetValueStr().View()) {
        if (c == u'.') {
            // A dot files the finished part in its byte and moves on to the next one.
            address |= (part & 0xFF) << (8 * octet++);
            part = 0;
        } else if (c >= u'0' && c <= u'9' && part <= 255) {
            // Since the part is tested before it grows, it reaches 2559 at most; one more digit
            // then gives 0 instead of an overflow.
            part = part * 10 + static_cast<uint32_t>(c - u'0');
        } else {
            return 0;
        }
    }
    return octet == 3 && part <= 255 ? address | part << 24 : 0;
}

bool EditIpCtrlC::IsTypingKey(char16_t key) const
{
    const char16_t c = TypedCharacter(key);
    return (c >= u'0' && c <= u'9') || c == u'.';
}

bool EditIpCtrlC::AcceptText(const StringC& text)
{
    int parts = 0;
    // -1 means that no digit of the part has been read yet, which tells a missing part from a 0.
    // That is how "1..2.3" and a closing dot are refused.
    long part = -1;
    for (char16_t c : text.View()) {
        if (c == u'.') {
            if (part < 0) {
                return false;
            }
            ++parts;
            part = -1;
        } else if (c >= u'0' && c <= u'9') {
            part = (part < 0 ? 0 : part) * 10 + (c - u'0');
            // Testing after each digit also keeps the number from overflowing on long input.
            if (part > 255) {
                return false;
            }
        } else {
            return false;
        }
    }
    if (part < 0 || parts != 3) {
        return false;
    }
    // The length limit of the base class, if one is set, still applies to a well-formed address.
    return EditStringCtrlC::AcceptText(text);
}

EditValueCtrlC::EditValueCtrlC(QuantityT quantity) : m_quantity(quantity) {}

void EditValueCtrlC::SetValueStd(double value)
{
    // Halves round away from zero: 2.5 is stored as 3 and -2.5 as -3.
    m_value = m_quantity == Q_Integer ? std::round(value) : value;
    m_empty = false;
    Changed();
}

void EditValueCtrlC::SetRangeStd(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

// An integer has no places whatever was set; then the input's own setting counts, then the user's
// for distances and angles, and 3 for the rest.
long EditValueCtrlC::GetDecimalPlaces() const
{
    if (m_quantity == Q_Integer) {
        return 0;
    }
    if (m_decimals >= 0) {
        return m_decimals;
    }
    switch (m_quantity) {
    case Q_Distance: return ConfigC::GetDecimalPlacesDistance();
    case Q_Angle: return ConfigC::GetDecimalPlacesAngle();
    default: return 3;
    }
}

double EditValueCtrlC::DisplayFactor(QuantityT quantity)
{
    switch (quantity) {
    // DistanceFactor is metres per display unit, hence the inverse: with a factor of 0.3048, 1 m
    // is shown as 3.281.
    case Q_Distance: return 1.0 / ConfigC::DistanceFactor(ConfigC::GetUnitDistance());
    // Format 0 divides the half circle into 200, the others into 180: a right angle of pi/2 shows
    // as 100 or 90.
    case Q_Angle: return ConfigC::GetFormatAngleHoriz() == 0 ? 200.0 / std::numbers::pi : 180.0 / std::numbers::pi;
    case Q_Grade:
    case Q_Fraction: return 100.0;
    default: return 1.0;
    }
}

StringC EditValueCtrlC::GetDisplayStr() const
{
    if (m_empty) {
        return {};
    }
    // Angles need their own formatter, because format 3 splits the value into degrees, minutes and
    // seconds, which one factor cannot do.
    if (m_quantity == Q_Angle) {
        return EditAngleCtrlC::Value2String(m_value, GetDecimalPlaces(), false);
    }
    return fixed(m_value * DisplayFactor(m_quantity), GetDecimalPlaces());
}

StringC EditValueCtrlC::GetUnitStr() const
{
    // A unit given with SetUnitStr takes precedence over the one that follows from the quantity.
    const StringC own = EditCtrlC::GetUnitStr();
    if (!own.IsEmpty()) {
        return own;
    }
    switch (m_quantity) {
    case Q_Distance: return ConfigC::DistanceAbbreviation(ConfigC::GetUnitDistance());
    case Q_Angle: return UnitAngleC::GetUnitAbbreviation(ConfigC::GetFormatAngleHoriz());
    case Q_Pressure: return u"hPa";
    case Q_Temperature: return u"°C";
    case Q_Grade:
    case Q_Fraction: return u"%";
    default: return {};
    }
}

bool EditValueCtrlC::IsTypingKey(char16_t key) const
{
    const char16_t c = TypedCharacter(key);
    return (c >= u'0' && c <= u'9') || (c == u'.' && m_quantity != Q_Integer);
}

bool EditValueCtrlC::AcceptText(const StringC& text)
{
    double shown = 0.0;
    if (!parseNumber(text, shown)) {
        return false;
    }
    // The conversion comes before the range check, as the limits are in standard units: "50" typed
    // for a fraction is checked and stored as 0.5. Both limits are themselves allowed.
    const double value = shown / DisplayFactor(m_quantity);
    if (value < m_min || value > m_max) {
        return false;
    }
    SetValueStd(value);
    return true;
}

StringC EditDistanceCtrlC::Value2String(double metres, bool withUnit, long format)
{
    const long unit = ConfigC::GetUnitDistance();
    const double shown = metres / ConfigC::DistanceFactor(unit);
    const long decimals = ConfigC::GetDecimalPlacesDistance();
    StringC text;
    if (format == DF_Station1 || format == DF_Station2 || format == DF_Station3) {
        // Stations: thousands, a plus, the rest with three whole digits. The
        // value is rounded before it is split, so that a rest rounding up to
        // a thousand carries into the thousands.
        const size_t digits = static_cast<size_t>(format - 1);
        // With 3 decimals 1234.5678 becomes "1234.568" and then "1+234.568"; 999.9996 becomes
        // "1000.000" and then "1+000.000".
        std::string number = fixedAscii(shown, decimals);
        // The sign is set aside so that the padding zeros go behind it: -12.5 in the one-digit
        // format ends as "-0+012.500".
        const bool negative = number[0] == '-';
        if (negative) {
            number.erase(0, 1);
        }
        // Without decimals there is no point, and the end of the text takes its place.
        size_t point = std::min(number.find('.'), number.size());
        // The split needs three whole digits: "12.500" is filled up to "012.500", which leaves the
        // thousands empty for the padding below.
        if (point < 3) {
            number.insert(0, 3 - point, '0');
            point = 3;
        }
        std::string thousands = number.substr(0, point - 3);
        if (thousands.size() < digits) {
            thousands.insert(0, digits - thousands.size(), '0');
        }
        text = fromAscii(((negative ? "-" : "") + thousands + "+" + number.substr(point - 3)).c_str());
    } else {
        text = fixed(shown, decimals);
    }
    if (withUnit) {
        text += StringC(u" ") + ConfigC::DistanceAbbreviation(unit);
    }
    return text;
}

StringC EditDistanceCtrlC::GetDisplayStr() const
{
    return IsEmpty() ? StringC() : Value2String(GetValueStd(), false, m_format);
}

StringC EditAngleCtrlC::Value2String(double radians, long decimals, bool withUnit)
{
    const long format = ConfigC::GetFormatAngleHoriz();
    StringC text;
    if (format == 3) {
        double degrees = std::fabs(radians) * 180.0 / std::numbers::pi;
        // The first four places stand for the minutes and seconds, and only further ones are
        // decimals of a second: 6 places give a scale of 100.
        const double secondsScale = std::pow(10.0, std::max(0L, decimals - 4));
        // Rounding once, to a whole count of the smallest unit shown, lets carries run through:
        // with 4 places 29.99999 degrees is 107999.964 seconds, rounds to 108000 and shows 30
        // degrees 00'00" rather than 60 seconds.
        long long totalSeconds = std::llround(degrees * 3600.0 * secondsScale);
        const long long whole = static_cast<long long>(3600 * secondsScale);
        const long long deg = totalSeconds / whole;
        totalSeconds -= deg * whole;
        const long long minutes = totalSeconds / static_cast<long long>(60 * secondsScale);
        const double seconds = (static_cast<double>(totalSeconds) - static_cast<double>(minutes) * 60 * secondsScale) / secondsScale;
        char buffer[64];
        // The field width covers two whole digits, the point and the decimals, so 7.5 seconds with
        // 6 places prints as "07.50".
        std::snprintf(buffer, sizeof buffer, "%s%lld°%02lld'%0*.*f\"", radians < 0 ? "-" : "", deg, minutes,
                      decimals > 4 ? static_cast<int>(decimals - 4 + 3) : 2, static_cast<int>(std::max(0L, decimals - 4)),
                      seconds);
        // The degree sign takes two bytes in the buffer. fromAscii would turn them into two
        // characters, so the pair is folded into one here.
        std::u16string wide;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(buffer); *c != 0; ++c) {
            if (*c == 0xC2 && c[1] == 0xB0) { // the degree sign in UTF-8
                wide.push_back(u'°');
                ++c;
            } else {
                wide.push_back(*c);
            }
        }
        // The text carries its own degree, minute and second marks, so withUnit plays no part in
        // this format.
        return StringC(std::move(wide));
    }
    text = fixed(radians * EditValueCtrlC::DisplayFactor(EditValueCtrlC::Q_Angle), decimals);
    if (withUnit) {
        const StringC unit = UnitAngleC::GetUnitAbbreviation(format);
        if (!unit.IsEmpty()) {
            // Only format 0 puts a blank between the number and its unit.
            text += (format == 0 ? StringC(u" ") : StringC()) + unit;
        }
    }
    return text;
}

StringC EditGradeCtrlC::Value2String(double ratio, ConfigC::FormatGradeT format)
{
    switch (format) {
    case ConfigC::FG_PerMille: return fixed(ratio * 1000.0, 1) + StringC(u"‰");
    case ConfigC::FG_Ratio:
        // A level grade has no finite run, so the division below is avoided. A ratio of 0.02 gives
        // "1:50.0".
        if (ratio == 0.0) {
            return u"1:∞";
        }
        return StringC(u"1:") + fixed(1.0 / std::fabs(ratio), 1);
    // The ratio is the tangent of the slope angle: 1.0 shows as 45.00 degrees.
    case ConfigC::FG_Degrees: return fixed(std::atan(ratio) * 180.0 / std::numbers::pi, 2) + StringC(u"°");
    // Percent leaves the switch, so the return below also serves a value that matches no case.
    case ConfigC::FG_Percent: break;
    }
    return fixed(ratio * 100.0, 2) + StringC(u"%");
}

StringC EditGradeCtrlC::GetDisplayStr() const
{
    return IsEmpty() ? StringC() : Value2String(GetValueStd(), m_format);
}

int ComboBoxCtrlC::AddItemTok(unsigned short token, unsigned short appId, long id)
{
    return InsertItemTok(GetItemCount(), token, appId, id);
}

int ComboBoxCtrlC::AddItemStr(const StringC& text, long id)
{
    return InsertItem(GetItemCount(), {text, UTL::TextTableC::NO_TEXT, id});
}

int ComboBoxCtrlC::InsertItemTok(int index, unsigned short token, unsigned short appId, long id)
{
    // The text is made once, here, and kept beside its token: sorting and display use the text,
    // SetSelectedTok the token.
    return InsertItem(index, {StringC(appId, token), token, id});
}

int ComboBoxCtrlC::InsertItem(int index, const ItemT& item)
{
    // An index equal to the item count is valid and appends.
    if (index < 0 || index > GetItemCount()) {
        return -1;
    }
    // Ids must stay unique, since selecting, removing and restoring the selection after a sort all
    // find an item by its id.
    for (const ItemT& present : m_items) {
        if (present.id == item.id) {
            return -1;
        }
    }
    m_items.insert(m_items.begin() + index, item);
    // Items from the index on move down one place: with item 2 selected, inserting at 1 makes it
    // 3. Without a selection, -1 is below every valid index and stays.
    if (m_selected >= index) {
        ++m_selected;
    }
    Sort();
    Changed();
    // Sorting may have moved the new item, so its position is looked up instead of returning the
    // index given.
    return PositionOf(item.id);
}

int ComboBoxCtrlC::PositionOf(long id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ComboBoxCtrlC::SetSortMode(int mode)
{
    m_sortMode = mode;
    Sort();
    Changed();
}

void ComboBoxCtrlC::Sort()
{
    if (m_sortMode != SM_Ascending && m_sortMode != SM_Descending) {
        return;
    }
    // The id must be read before the sort, as the index may point at another item afterwards.
    const long selectedId = GetSelectedId();
    const bool ascending = m_sortMode == SM_Ascending;
    // A stable sort keeps items that compare equal in the order they had.
    std::stable_sort(m_items.begin(), m_items.end(), [ascending](const ItemT& a, const ItemT& b) {
        const int order = a.text.Compare(b.text, false);
        return ascending ? order < 0 : order > 0;
    });
    if (m_selected >= 0) {
        m_selected = PositionOf(selectedId);
    }
}

bool ComboBoxCtrlC::AskForList()
{
    if (m_autoOpen) {
        return false;
    }
    GetSubject()->Notify(EV_LIST_ASKED, 1);
    return true;
}

bool ComboBoxCtrlC::RemoveItem(long id)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != id) {
            continue;
        }
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        const int removed = static_cast<int>(i);
        // Later items move up one place: with item 3 selected, removing item 1 makes it 2.
        // Otherwise the index would slip to the neighbour.
        if (m_selected == removed) {
            m_selected = -1;
        } else if (m_selected > removed) {
            --m_selected;
        }
        Changed();
        return true;
    }
    return false;
}

// An unknown id leaves the selection as it was. Unlike Step, this does not notify EV_SELECTED, so
// observers are not told of a selection set by the program.
bool ComboBoxCtrlC::SetSelectedId(long id)
{
    const int position = PositionOf(id);
    if (position < 0) {
        return false;
    }
    m_selected = position;
    Changed();
    return true;
}

long ComboBoxCtrlC::GetSelectedId() const
{
    return m_selected >= 0 ? m_items[static_cast<std::size_t>(m_selected)].id : -1;
}

bool ComboBoxCtrlC::SetSelectedTok(unsigned short token)
{
    // Tokens, unlike ids, may occur more than once; the first item in the present order wins.
    for (const ItemT& item : m_items) {
        if (item.token == token) {
            return SetSelectedId(item.id);
        }
    }
    return false;
}

unsigned short ComboBoxCtrlC::GetSelectedTok() const
{
    return m_selected >= 0 ? m_items[static_cast<std::size_t>(m_selected)].token : UTL::TextTableC::NO_TEXT;
}

bool ComboBoxCtrlC::SetSelectedStr(const StringC& text)
{
    for (const ItemT& item : m_items) {
        if (item.text == text) {
            return SetSelectedId(item.id);
        }
    }
    return false;
}

void ComboBoxCtrlC::RemoveAllItems()
{
    m_items.clear();
    m_selected = -1;
    Changed();
}

StringC ComboBoxCtrlC::GetItemStr(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)].text : StringC();
}

StringC ComboBoxCtrlC::GetDisplayStr() const
{
    return m_selected >= 0 ? m_items[static_cast<std::size_t>(m_selected)].text : StringC();
}

bool ComboBoxCtrlC::Step(int direction)
{
    if (m_items.empty()) {
        return false;
    }
    const int count = static_cast<int>(m_items.size());
    // Stepping wraps at both ends. The remainder of a negative number is negative in C++, so the
    // count is added once more: from item 0 of 3, -1 gives -1, then 2. Without a selection either
    // direction picks the first item.
    const int next = m_selected < 0 ? 0 : ((m_selected + direction) % count + count) % count;
    // With a single item already selected the step leads back to it, which counts as no change: no
    // repaint and no event.
    if (next == m_selected) {
        return false;
    }
    m_selected = next;
    Changed();
    // The new selection is stored before observers are notified, so one that asks the box already
    // gets the new item.
    GetSubject()->Notify(EV_SELECTED, static_cast<unsigned long>(m_items[static_cast<std::size_t>(next)].id));
    return true;
}

} // namespace GUI
