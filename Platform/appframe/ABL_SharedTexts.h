#pragma once
// Texts of the shared table (text application 0) that screens of several
// applications show by name.
namespace ABL {

// "None": a list's entry for no choice, and a name no record may take.
constexpr unsigned short TOK_NONE = 6371;

} // namespace ABL
