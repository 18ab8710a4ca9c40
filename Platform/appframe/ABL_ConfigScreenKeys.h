#pragma once
// What the framework's configuration screens share at their keys: the CONT
// and QUIT texts, the message of a failed store, and ending the entry being typed
// before the screen takes its values.
namespace GUI {
class BaseDialogC;
}

namespace ABL {

constexpr unsigned short TOK_CONT = 6225;
constexpr unsigned short TOK_QUIT = 6227;
// "The settings could not be stored", on the message line.
constexpr unsigned short MSG_NOT_STORED = 7024;

// Ends the edit of the focused line of the dialog's shown page (the dialog
// itself when it has no pages): true when nothing was being typed or the
// line took it; false when the line refused it (the line says why).
[[nodiscard]] bool TakeTypedEntry(const GUI::BaseDialogC* dialog);

} // namespace ABL
