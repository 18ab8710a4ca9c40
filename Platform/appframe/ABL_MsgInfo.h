#pragma once
// The text of a message box shown with ShowMessageBox: a loaded or given
// text. Errors of other libraries derive from it and carry their error's
// text.
#include "utilkit/String.h"

namespace ABL {

class MsgInfoC {
public:
    MsgInfoC() = default;
    explicit MsgInfoC(const StringC& text) : m_text(text) {}
    // Text token `token` of text application `appId`.
    MsgInfoC(unsigned short appId, unsigned short token) : m_text(appId, token) {}
    virtual ~MsgInfoC() = default;

    virtual StringC GetText() const { return m_text; }

private:
    StringC m_text;
};

} // namespace ABL
