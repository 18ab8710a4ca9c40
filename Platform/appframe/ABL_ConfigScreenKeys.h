#pragma once
// What the framework's configuration screens share at their keys: the CONT
// and QUIT texts and the message of a failed store. A value still being
// typed when a soft key is pressed is taken (or refused, the key not run)
// before the key's handler runs (GUI_Desktop.h), so a handler reads the
// lines as they stand.
namespace ABL {

constexpr unsigned short TOK_CONT = 6225;
constexpr unsigned short TOK_QUIT = 6227;
// "The settings could not be stored", on the message line.
constexpr unsigned short MSG_NOT_STORED = 7024;

} // namespace ABL
