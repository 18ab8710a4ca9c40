#pragma once
// The texts of the text applications: application 0 holds the shared texts,
// 10005 stake-out, 10010 reference line, 10020 calculations, 10030
// coordinate-system determination, 10035 reference plane, 10040 roads.
//
// Each application's table is a data file of this library, texts/<id>.txt,
// built into it: UTF-8 lines "<token><TAB><text>", where "\n", "\t" and "\\"
// in a text stand for a line break, a tab and a backslash; empty lines and
// lines starting with '#' are skipped. The tables are read once, on first
// use, from any thread.
#include <optional>
#include <string>
#include <vector>

namespace UTL {

class TextTableC {
public:
    static constexpr unsigned short NO_TEXT = 0xFFFF;
    static constexpr unsigned short NO_MENU_TEXT = 0xFFFE;

    TextTableC() = delete;

    // The text, or nothing when the application has no such token.
    static std::optional<std::u16string> Find(unsigned short appId, unsigned short token);
    // "[<application>:<token>]": what a screen shows for a missing text.
    static std::u16string MissingText(unsigned short appId, unsigned short token);
    // Lines of the built-in tables that could not be read ("<file>:<line>:
    // <reason>"); empty for sound tables.
    static std::vector<std::string> Problems();
    static std::size_t Count(unsigned short appId);
};

} // namespace UTL
