/*
 * Turns a record-layer return code into message text and an error kind, and throws the matching
 * DbErrorC. getRet starts from the caller's default kind, lets appendReturnCodeText replace it
 * from the constant table, then checks that the result lies in a valid range before throwing. No
 * state is kept between calls.
 */
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <array>
#include <optional>

namespace ODM {

namespace {

// A kind of 0 and no kind differ: 0 is stored as it stands, while an empty kind gives way to the
// caller's default.
struct ReturnCodeRowT {
    short code;
    const char* text;
    std::optional<unsigned long> kind;  // none: the caller's default kind
};

// Codes without a row (ST4_ERR_INIT_MODE, ST4_ERR_LOCK, ST4_ERR_QUALITY, ...)
// take the caller's default kind.
constexpr std::array<ReturnCodeRowT, 31> c_returnCodes{{
    {ST4_OK, "(okay)\n", 0},
    {ST4_ERR_NOT_IMPLEMENTED, "(functionality not implemented)\n", 20001},
    {ST4_ERR_CREATE, "(the database file could not be created)\n", 30020},
    {ST4_ERR_NOT_OPEN, "(database is not open)\n", 20039},
    {ST4_ERR_ALREADY_OPEN, "(database is already open)\n", 20040},
    {ST4_ERR_NOT_FOUND_DB, "(database file was not found)\n", 30015},
    {ST4_ERR_EXISTS, "(database already exists)\n", 30014},
    {ST4_ERR_EMPTY, "(database is empty)\n", 30017},
    {ST4_ERR_INVALID_DATA, "(found or got record with invalid data)\n", 30003},
    {ST4_ERR_BAD_STRING, "(uninitialized or bad formatted string passed)\n", 30004},
    {ST4_ERR_BAD_INDEX, "(bad index information)\n", 20030},
    {ST4_ERR_INVALID_KEY, "(invalid key for the requested data structure)\n", 20013},
    {ST4_ERR_RANGE, "(values in invalid range)\n", 20031},
    {ST4_ERR_DUPLICATE, "(a unique-constraint is violated; probably duplicate key)\n", 40004},
    {ST4_ERR_INCOMPLETE, "(record is incomplete)\n", 30003},
    {ST4_ERR_INVALID_ID, "(invalid database id)\n", 20002},
    {ST4_ERR_PATH, "(invalid path name)\n", 20036},
    {ST4_ERR_NO_DATA, "(no data found)\n", 30001},
    {ST4_ERR_NOT_FOUND, "(the specified object was not found)\n", 30002},
    {ST4_ERR_DISK_FULL, "(no more disk space available)\n", 10002},
    {ST4_ERR_CLOSE, "(could not close database due to a system error)\n", 30019},
    {ST4_ERR_RELATION, "(relations to existing other data are violated)\n", 40005},
    {ST4_ERR_NULL, "(got an unexpected null pointer)\n", 20003},
    {ST4_ERR_FORMAT, "(database has unknown data format; conversion necessary)\n", 20044},
    {ST4_ERR_PARAMETER, "(got an invalid input parameter)\n", 30003},
    {ST4_ERR_MEMORY, "(no more (memory) space left)\n", 10001},
    {ST4_ERR_NOT_INITIALISED, "(system not initialized)\n", 20032},
    {ST4_ERR_NO_MORE_KEYS, "(no more primary keys available)\n", 10004},
    {ST4_ERR_MEANING, "(the database version has a different semantic meaning)\n", 30024},
    {ST4_ERR_TAKEN_BACK, "(the open transaction could not be committed and was taken back)\n", 30025},
    // A write the medium refused: what it means is the caller's.
    {ST4_ERR_ACCESS_DENIED, "(access denied: write-protected medium or locked drive)\n", std::nullopt},
}};

}  // namespace

void appendReturnCodeText(short code, std::string& message, unsigned long& kind, unsigned long defaultKind)
{
    message += " returned ";
    message += std::to_string(static_cast<int>(code));
    message += ' ';
    // The first row with the code wins and ends the function, so the text after the loop is
    // reached only by codes without a row.
    for (const ReturnCodeRowT& row : c_returnCodes) {
        if (row.code == code) {
            message += row.text;
            kind = row.kind.value_or(defaultKind);
            return;
        }
    }
    message += "(unspecified error)\n";
    kind = defaultKind;
}

// Throws for code 0 as well, so call it only once the operation counts as failed. `message` is a
// copy, and the text appended to it leaves the caller's string unchanged.
void getRet(short code, std::string message, unsigned long defaultKind, const char* file, unsigned long line)
{
    unsigned long kind = defaultKind;
    // Code 0 skips the table because its row would set the kind to 0, which the range check
    // refuses. With code 0 and default 30001, the kind stays 30001 and the message gets no
    // return-code text.
    if (code != ST4_OK) {
        appendReturnCodeText(code, message, kind, defaultKind);
    }
    // The four error ranges without their catch-all codes x9999.
    if (kind >= 10000 && kind <= 49998 && kind % 10000 != 9999) {
        // Kind 20039 gets here; 29999 does not, since 29999 % 10000 is 9999.
        DbErrorC error(kind);
        error << "\n" << message << "\n\t\tSource: " << (file != nullptr ? file : "") << " (Ln:" << line << ")\n";
        DbErrorC::throwSpecialized(error);
    }
    // Every non-zero kind in the table passes the check, so only a default kind ends up here. The
    // message still carries the failed call's text, but the position given is this one, and the
    // caller's `file` and `line` are not reported.
    message += "Unknown ErrorKindT ";
    message += std::to_string(static_cast<int>(kind));
    message += " \n";
    DbErrorC::throwSpecializedError(10000, message, nullptr, __FILE__, __LINE__);
}

std::string uniqueIdText(std::uint32_t uniqueId)
{
    return "\nd_ObjectC::ObjectIdC.UniqueId   = " + std::to_string(uniqueId) + " \n";
}

}  // namespace ODM
