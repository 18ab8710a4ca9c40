/*
 * Describes a message box by its number, text, type and the mask of its answers, and builds the
 * text to show. The constructors keep the inserts as strings and end in SetShortForm, which
 * derives type and mask from the number, or SetLongForm, which takes them from the caller. GetText
 * later loads the format by text application and token and fills the inserts in, turning an insert
 * into a number where the format asks for one.
 */
#include "appframe/ABL_MsgDef.h"

#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_Format.h"

#include <algorithm>
#include <array>

namespace ABL {

namespace {

// The framework's messages that ask (yes or no); the others inform. 458
// asks whether to leave a measuring application: answered with only an
// acknowledge, its screens could never be left by their keys.
constexpr std::array<unsigned long, 11> FRAMEWORK_QUESTIONS = {67,   458,  956,  958,  973, 1060,
                                                               1650, 1652, 1656, 1728, 1731};

// The framework's messages whose number is also a shared text of another
// meaning (6001 the averaging's two positions, 6005 the phone's denied
// registration): their texts are shared texts of their own.
struct CatalogueTextT {
    unsigned long number;
    unsigned short token;
};
constexpr std::array<CatalogueTextT, 2> CATALOGUE_TEXTS = {{{6001, 6012}, {6005, 6013}}};

// The shared text of the framework's message `number`.
unsigned short CatalogueToken(unsigned long number)
{
    // 6001 gives 6012; a number without an entry, such as 458, is its own token.
    const auto* own = std::ranges::find(CATALOGUE_TEXTS, number, &CatalogueTextT::number);
    return own != CATALOGUE_TEXTS.end() ? own->token : static_cast<unsigned short>(number);
}

constexpr long ACKNOWLEDGE = GUI::MessageDialogC::MBR_CONT;
constexpr long MSG_DEF_YES_NO = GUI::MessageDialogC::MBR_YES | GUI::MessageDialogC::MBR_NO;

// Whether `text` is a whole decimal number (an optional minus sign, then
// digits); its value into `number`.
bool WholeNumber(std::u16string_view text, long long& number)
{
    const bool negative = !text.empty() && text.front() == u'-';
    if (negative) {
        text.remove_prefix(1);
    }
    // Eighteen digits fit a long long, so the sum below cannot overflow. A lone minus sign is
    // empty by now and is refused too.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            // `number` may already hold the digits before this one, so its value counts only when
            // the answer is true.
            return false;
        }
        // For "-12" this gives 1, then 1 * 10 + 2 = 12; the sign is put back after the loop.
        number = number * 10 + (c - u'0');
    }
    if (negative) {
        number = -number;
    }
    return true;
}

} // namespace

MsgDefC::MsgDefC(unsigned long number, unsigned long textApp)
{
    SetShortForm(number, textApp);
}

MsgDefC::MsgDefC(unsigned long number, unsigned long textApp, const MsgInsertT& insert1)
    : m_inserts{insert1.Text()}
{
    SetShortForm(number, textApp);
}

MsgDefC::MsgDefC(unsigned long number, unsigned long textApp, const MsgInsertT& insert1, const MsgInsertT& insert2)
    : m_inserts{insert1.Text(), insert2.Text()}
{
    SetShortForm(number, textApp);
}

MsgDefC::MsgDefC(unsigned long number, unsigned long textApp, std::initializer_list<MsgInsertT> inserts)
{
    for (const MsgInsertT& insert : inserts) {
        m_inserts.push_back(insert.Text());
    }
    SetShortForm(number, textApp);
}

MsgDefC::MsgDefC(long type, unsigned long number, unsigned long textApp, unsigned long tok1, unsigned long,
                 long resultMask)
{
    SetLongForm(type, number, textApp, tok1, resultMask);
}

MsgDefC::MsgDefC(long type, unsigned long number, unsigned long textApp, unsigned long tok1, unsigned long,
                 long resultMask, const MsgInsertT& insert1)
    : m_inserts{insert1.Text()}
{
    SetLongForm(type, number, textApp, tok1, resultMask);
}

MsgDefC::MsgDefC(long type, unsigned long number, unsigned long textApp, unsigned long tok1, unsigned long,
                 long resultMask, const MsgInsertT& insert1, const MsgInsertT& insert2)
    : m_inserts{insert1.Text(), insert2.Text()}
{
    SetLongForm(type, number, textApp, tok1, resultMask);
}

void MsgDefC::SetShortForm(unsigned long number, unsigned long textApp)
{
    m_number = number;
    m_textApp = static_cast<unsigned short>(textApp);
    m_token = textApp == 0 ? CatalogueToken(number) : static_cast<unsigned short>(number);
    // The table holds for text application 0 alone: 458 there is a query with yes and no, while
    // 458 of another application informs and takes an acknowledge.
    const bool question = textApp == 0 && std::ranges::find(FRAMEWORK_QUESTIONS, number) != FRAMEWORK_QUESTIONS.end();
    m_type = question ? GUI::MessageDialogC::MT_Query : GUI::MessageDialogC::MT_Info;
    m_mask = question ? MSG_DEF_YES_NO : ACKNOWLEDGE;
}

void MsgDefC::SetLongForm(long type, unsigned long number, unsigned long textApp, unsigned long tok1, long resultMask)
{
    m_number = number;
    m_type = type;
    m_mask = resultMask;
    // For the framework the text comes from tok1 in text application 0 and the number only
    // identifies the message; for other applications the number is the token as well. The
    // replacement tokens of CatalogueToken play no part in this form.
    if (textApp == FRAMEWORK_TEXT_APP) {
        m_textApp = 0;
        m_token = static_cast<unsigned short>(tok1);
    } else {
        m_textApp = static_cast<unsigned short>(textApp);
        m_token = static_cast<unsigned short>(number);
    }
}

StringC MsgDefC::GetText() const
{
    const StringC format(m_textApp, m_token);
    // Without inserts the text goes out as loaded, with no formatting pass over its percent signs.
    if (m_inserts.empty()) {
        return format;
    }
    // The conversion letters of the format, in order.
    std::u16string conversions;
    const std::u16string_view pattern = format.View();
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != u'%') {
            continue;
        }
        ++at;
        // Skips flags, width, precision and length, so that "%-05ld" yields just its letter d.
        while (at < pattern.size() &&
               std::u16string_view(u"-+ #0123456789.lhwIzjtqL").find(pattern[at]) != std::u16string_view::npos) {
            ++at;
        }
        // The second sign of "%%" takes no insert and is left out, which keeps the letters in step
        // with the inserts: "%d%% %s" gives d and s.
        if (at < pattern.size() && pattern[at] != u'%') {
            conversions.push_back(pattern[at]);
        }
    }
    std::vector<UTL::FormatArgT> args;
    for (std::size_t i = 0; i < m_inserts.size(); ++i) {
        const StringC& insert = m_inserts[i];
        // The insert's text is converted only where its own placeholder is an integer one. With
        // "%d %s" and the inserts "12" and "12", the first is passed as a number and the second as
        // text. An insert beyond the last placeholder stays text.
        const bool integer = i < conversions.size() &&
                             std::u16string_view(u"diuxXo").find(conversions[i]) != std::u16string_view::npos;
        long long number = 0;
        if (integer && WholeNumber(insert.View(), number)) {
            args.push_back(UTL::MakeFormatArg(number));
        } else {
            // Also taken when an integer placeholder meets text that is no whole number, such as
            // "1.5". The pointer is into m_inserts, which outlives the formatting below.
            args.push_back(UTL::MakeFormatArg(insert.c_str()));
        }
    }
    std::u16string text;
    UTL::FormatInto(text, format.View(), args);
    return StringC(std::move(text));
}

} // namespace ABL
