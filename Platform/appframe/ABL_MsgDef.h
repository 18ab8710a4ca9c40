#pragma once
// A message the framework shows in a box: its text, box type and answers.
//
// Forms:
// - MsgDefC(number, textApp [, insert [, insert]] or {inserts}): textApp 0 is the
//   framework's message `number` (its shared text as the catalogue below says);
//   any other textApp is text token `number` of that text application.
// - MsgDefC(type, number, textApp, tok1, tok2, resultMask [, insert
//   [, insert]]): a box of the given type (0 information, 1 warning, 2
//   query, 3 error) offering the answers of the result mask (2 acknowledge,
//   12 yes and no).
//
// Decisions of this stand-in:
// - Inserts are texts or numbers; they replace the text's conversions in
//   order: %s takes the insert's text, an integer conversion (%d, %u, ...)
//   an insert that is a whole number as that number.
// - The framework's catalogue is the shared text table: message n is shared
//   text n, except where that text means something else (6001, 6005),
//   whose messages have shared texts of their own. Its questions
//   (delete, overwrite, store, continue and the like) are query boxes with
//   yes and no, every other framework message and every short-form text of
//   an application an information box with one acknowledge answer.
// - Long form: textApp 0xFFFFFFFF stands for the framework; its text is
//   then token tok1 of the shared texts, and `number` is only the message's
//   number. With a real text application the text is token `number`. The
//   toolkit's box labels its answers itself, so tok1 and tok2 name no keys.
// - The default answer, given when nobody can answer (ABL_ShowMessage.h),
//   is the one the box gives on ESC: the last answer offered (no for a
//   yes/no query).
// - SetTextTok names the text for a caller whose messages are numbered apart
//   from their texts (a message number with a text token of its own in the
//   long form): the text is then that token of that text application.
#include "utilkit/String.h"
#include "utilkit/UTL_TextTable.h"

#include <initializer_list>
#include <type_traits>
#include <vector>

namespace ABL {

// The framework's message "%s: no value entered": a line left empty that
// needs a value (the insert names the line).
constexpr unsigned long MSG_NO_VALUE = 66;
// The framework's message "%s: this name is already used": a name another
// record holds, or one kept for the system (the insert names it).
constexpr unsigned long MSG_NAME_USED = 65;

class MsgInsertT {
public:
    MsgInsertT(const StringC& text) : m_text(text) {}
    MsgInsertT(const char16_t* text) : m_text(text) {}
    template <class T>
        requires std::is_arithmetic_v<T>
    MsgInsertT(T number)
    {
        if constexpr (std::is_floating_point_v<T>) {
            m_text.Format(u"%g", static_cast<double>(number));
        } else {
            m_text.Format(u"%lld", static_cast<long long>(number));
        }
    }

    const StringC& Text() const { return m_text; }

private:
    StringC m_text;
};

class MsgDefC {
public:
    static constexpr unsigned long FRAMEWORK_TEXT_APP = 0xFFFFFFFFul;

    MsgDefC(unsigned long number, unsigned long textApp);
    MsgDefC(unsigned long number, unsigned long textApp, const MsgInsertT& insert1);
    MsgDefC(unsigned long number, unsigned long textApp, const MsgInsertT& insert1, const MsgInsertT& insert2);
    // The short form with any number of inserts.
    MsgDefC(unsigned long number, unsigned long textApp, std::initializer_list<MsgInsertT> inserts);
    MsgDefC(long type, unsigned long number, unsigned long textApp, unsigned long tok1, unsigned long tok2,
            long resultMask);
    MsgDefC(long type, unsigned long number, unsigned long textApp, unsigned long tok1, unsigned long tok2,
            long resultMask, const MsgInsertT& insert1);
    MsgDefC(long type, unsigned long number, unsigned long textApp, unsigned long tok1, unsigned long tok2,
            long resultMask, const MsgInsertT& insert1, const MsgInsertT& insert2);

    // The box's title: text `token` of text application `appId`. Without
    // one (token UTL::TextTableC::NO_TEXT) the box shows the word of its type.
    void SetTitle(unsigned short appId, unsigned short token)
    {
        m_titleApp = appId;
        m_titleToken = token;
    }
    void SetTextTok(unsigned short appId, unsigned short token)
    {
        m_textApp = appId;
        m_token = token;
    }
    unsigned short GetTitleApp() const { return m_titleApp; }
    unsigned short GetTitleToken() const { return m_titleToken; }

    unsigned long GetNumber() const { return m_number; }
    long GetType() const { return m_type; }
    long GetResultMask() const { return m_mask; }
    // The text with its inserts.
    StringC GetText() const;

private:
    void SetShortForm(unsigned long number, unsigned long textApp);
    void SetLongForm(long type, unsigned long number, unsigned long textApp, unsigned long tok1, long resultMask);

    unsigned long m_number = 0;
    unsigned short m_textApp = 0;
    unsigned short m_token = 0;
    long m_type = 0;
    long m_mask = 0;
    unsigned short m_titleApp = 0;
    unsigned short m_titleToken = UTL::TextTableC::NO_TEXT;
    std::vector<StringC> m_inserts;
};

} // namespace ABL
