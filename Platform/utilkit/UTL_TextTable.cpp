/*
 * Parses the built-in text tables into hash maps once and answers lookups from them. The first
 * call that needs the data runs tables(), which hands each data block to readTable; later calls
 * share the same constant result. A bad line is recorded as a problem and skipped, so the rest of
 * its table still loads.
 */
#include "utilkit/UTL_TextTable.h"

#include "utilkit/UTL_Format.h"
#include "utilkit/UTL_TextData.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

namespace UTL {

namespace {

struct TablesT {
    std::unordered_map<unsigned long, std::u16string> texts; // key: application << 16 | token
    std::unordered_map<unsigned short, std::size_t> counts;
    std::vector<std::string> problems;
};

unsigned long keyOf(unsigned short appId, unsigned short token)
{
    // The application fills the bits above the lower 16 and the token those 16, so no two pairs
    // share a key: application 1 with token 2 gives 0x10002.
    return static_cast<unsigned long>(appId) << 16 | token;
}

// Resolves the escapes of a text; false for an unknown one.
bool unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

void readTable(const TextDataT& data, TablesT& tables)
{
    const std::string_view all(reinterpret_cast<const char*>(data.bytes), data.size);
    size_t lineNumber = 0;
    size_t at = 0;
    std::string text;
    auto problem = [&](const char* reason) {
        tables.problems.push_back(std::string(data.fileName) + ":" + std::to_string(lineNumber) + ": " + reason);
    };
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        std::string_view line = all.substr(at, end - at);
        // After a last line without a line break, end equals the size, so this moves past it and
        // the loop stops.
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t tab = line.find('\t');
        unsigned token = 0;
        const auto [next, error] = std::from_chars(line.data(), line.data() + (tab == std::string_view::npos ? line.size() : tab), token);
        // The number must fill everything before the tab: "12x" stops the parse early and an empty
        // field is an error. The two reserved tokens are the highest 16-bit values, so one
        // comparison keeps both out and the later cast to unsigned short loses nothing.
        if (tab == std::string_view::npos || error != std::errc() || next != line.data() + tab || token >= TextTableC::NO_MENU_TEXT) {
            problem("expected a token below 65534, a tab and the text");
            continue;
        }
        if (!unescape(line.substr(tab + 1), text)) {
            problem("unknown escape in the text");
            continue;
        }
        // emplace leaves an existing entry alone, so the first text of a repeated token wins and
        // the repeat is not counted.
        if (!tables.texts.emplace(keyOf(data.appId, static_cast<unsigned short>(token)), WidenUtf8(text)).second) {
            problem("token given twice");
            continue;
        }
        ++tables.counts[data.appId];
    }
}

const TablesT& tables()
{
    // The language runs this initializer once even when several threads arrive together; the
    // others wait until it is done.
    static const TablesT all = [] {
        TablesT t;
        for (unsigned i = 0; i < g_textDataCount; ++i) {
            readTable(g_textData[i], t);
        }
        return t;
    }();
    return all;
}

} // namespace

std::optional<std::u16string> TextTableC::Find(unsigned short appId, unsigned short token)
{
    if (token == NO_TEXT || token == NO_MENU_TEXT) {
        // The reserved tokens give an empty text rather than no value, so a caller can tell them
        // from a missing token.
        return std::u16string();
    }
    const TablesT& t = tables();
    const auto found = t.texts.find(keyOf(appId, token));
    if (found == t.texts.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::u16string TextTableC::MissingText(unsigned short appId, unsigned short token)
{
    return WidenUtf8("[" + std::to_string(appId) + ":" + std::to_string(token) + "]");
}

std::vector<std::string> TextTableC::Problems()
{
    return tables().problems;
}

std::size_t TextTableC::Count(unsigned short appId)
{
    const TablesT& t = tables();
    const auto found = t.counts.find(appId);
    return found == t.counts.end() ? 0 : found->second;
}

} // namespace UTL
