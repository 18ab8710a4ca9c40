/*
 * Turns an error code into an exception that carries the code and a readable text. A code is
 * looked up in a fixed table, the raising site's details are appended to the text found, and the
 * finished error is thrown as the class that its range selects. The throwSpecializedError
 * overloads run these steps in that order; throwSpecialized does the last one alone for an error
 * already built. Setting the code starts the text afresh, so it has to come before anything is
 * appended.
 */
#include "Api/ODM_DbError.h"

#include <cstdio>
#include <cstring>

namespace ODM {

namespace {

// One row of the table. The text is a literal, so the pointer handed out by findDescription stays
// valid for the whole run.
struct ErrorTextT {
    unsigned long code;
    const char* text;
};

// Searched in this order up to the end marker; the texts are what callers
// have always been shown, spelling included.
constexpr unsigned long kEndMarker = 50000;
// The codes have gaps: 20052 is followed by 29999, for example. A code in a gap, such as 20500,
// still gets its class from its range but has no table text. A new row must stand before the end
// marker to be found.
constexpr ErrorTextT kErrorTexts[] = {
    {0, "No Error has occured"},
    {10000, "A severe system failure has occured."},
    {10001, "Cannot allocate memory"},
    {10002, "There is no more disk space available."},
    {10003, "The database does not have the schema information about a class."},
    {10004, "Cannot generate new primary keys."},
    {10005, "Cannot put request to storage."},
    {19999, "A severe system failure has occured."},
    {20000, "A logical error has occured. Make sure that all parameters are correctly set."},
    {20001, "The requested functionality is not implemented in the current version."},
    {20002, "The database handle is missing or is invald."},
    {20003, "Got an unexpected null pointer."},
    {20004, "Input data required for processing."},
    {20005, "The type is invalid and cannot be safely converted to the requested type"},
    {20006, "An enumeration member variable has an invalid value."},
    {20007, "A string constant has an invalid value."},
    {20008, "The extent is invalid"},
    {20009, "The iterator is invalid"},
    {20010, "The iterator is exhausted"},
    {20011, "Cannot read because iterator was not initialized."},
    {20012, "Filtermask contains too many values."},
    {20013, "The reference is invalid and the database cannot resolve it."},
    {20014, "The reference is null."},
    {20015, "References (d_RefC<>) across different databases are not allowed. d_RefCs must belong to the same d_DatabaseC-instance."},
    {20016, "The key string is empty."},
    {20017, "Naming convention for key string hurt."},
    {20018, "The BLOB format of the BLOB tried to deserialize is not supported."},
    {20019, "The Db handle set by the new set variant object differs from internal Db handle."},
    {20020, "The variant tried to strore in the GenericResult is too big (BLOB size exceeded)."},
    {20021, "The variant object hosts value of another type than the requested."},
    {20022, "The buffer for insert has too many characters."},
    {20023, "The integrity rules of filter list were hurt"},
    {20024, "A CoordinateReferenceSystem is used which is inappropriate here."},
    {20025, "Cannot host this value as the type you want to store it."},
    {20026, "Cannot create lonely parent object. At least one child-object must refer to the parent."},
    {20027, "String value exceed the specified max size for the attribute."},
    {20028, "The passed name is not valid for a registered object."},
    {20029, "The specified size for an object is not valid."},
    {20030, "The index was either not specified or is wrong in this context."},
    {20031, "A position within a collection has been supplied that exceeds the range of the index"},
    {20032, "The physical storage was not initialized."},
    {20033, "The connection to the storage is invalid."},
    {20034, "The connection is already used by a different database."},
    {20035, "The connection was already connected to a specific storage."},
    {20036, "The specified address to connect to the storage has no valid format."},
    {20037, "Cannot connect to Storage."},
    {20038, "There is no connection to a physical storage."},
    {20039, "The database is closed; objects cannot be accessed."},
    {20040, "The storage holds an open database."},
    {20041, "The database was opened in Read-Only-Mode. Write-Access is not possible."},
    {20042, "The specified name of the database has no valid format."},
    {20043, "The requested access status was not accepted when trying to open the database."},
    {20044, "The database has an unknown data format. Conversion is probably necessary."},
    {20045, "The size of the job or the codelist cannot be read."},
    {20046, "Name of database file cannot be read."},
    {20047, "The transaction is not active."},
    {20048, "A transaction is already active."},
    {20049, "The active transaction was started in flag 'AllowDirtyReadOnly'. Write-Access is not possible."},
    {20050, "An internal error occured. Cannot handle transaction."},
    {20051, "The application type value is not allowed in this context"},
    {20052, "The feature type value is not allowed in this context"},
    {29999, "A logical error has occured. Make sure that all parameters are correctly set."},
    {30000, "A runtime error occured."},
    {30001, "No data was found."},
    {30002, "Cannot load persistent object from database. Object not found."},
    {30003, "The data object is corrupted and cannot be read."},
    {30004, "The data object has a string field that is uninitialized or badly formatted."},
    {30005, "The attempt to write an element to stream failed. A fatal error occured."},
    {30006, "The attempt to read an element from stream failed. A fatal error occured."},
    {30007, "The attempt to read an element from BLOB failed."},
    {30008, "Cannot set caching policy."},
    {30009, "The received character buffer cannot be converted from UTF8-Format to a wide character string."},
    {30010, "The requested shared resource could not be acquired within the specified time."},
    {30011, "The task holding the lock yielded execution to a concurrent task and could not regain the lock."},
    {30012, "The requested mutex could not be initialized."},
    {30013, "The requested storage cannot be found."},
    {30014, "Database already exist"},
    {30015, "Database not found"},
    {30016, "Database locked by another task"},
    {30017, "The database file is empty. No information can be retrieved."},
    {30018, "Cannot open the database"},
    {30019, "Cannot close the database"},
    {30020, "Cannot create the database."},
    {30021, "Cannot remove the database."},
    {30022, "Cannot get information about existing databases."},
    {30023, "The database name cannot be changed."},
    {30024, "Cannot open the database because its semantics version number differs from that of the ST4 library."},
    {30025, "The open transaction could not be committed and was taken back."},
    {30026, "The database was closed; the date of its last change could not be written to its medium."},
    {39999, "A runtime error occured."},
    {40000, "A database constraint was violated. "},
    {40001, "Cannot create persistent object in database"},
    {40002, "Cannot modify persistent object in database"},
    {40003, "Cannot delete persistent object in database"},
    {40004, "A unique constraint was violated."},
    {40005, "The referential integrity was violated."},
    {40006, "Error on transaction commit"},
    {40007, "Error on transaction checkpoint"},
    {40008, "The internal state of a persistent object is not consistent."},
    {49999, "A database constraint was violated."},
    {kEndMarker, nullptr},
};

// A function name with exactly this text counts as no name, and appendToErrorString leaves its
// line out.
constexpr const char* kUnknownFunction = "<unknown function>";

// Renders one number by a printf format. The format must fit the type of the value passed, since
// the template hands it on unchanged; the callers cast short and float values to the type their
// format expects.
template <class Value>
std::string formatted(const char* format, Value value)
{
    // Ample for the formats used here: an unsigned long of 64 bits has at most 20 digits, and %G
    // with its six significant digits stays shorter still. A longer result would be cut by
    // snprintf, not written past the end.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

bool hasText(const char* text)
{
    // The null test must come first, as the second operand reads the character.
    return text != nullptr && *text != 0;
}

}  // namespace

// Goes through the table like any other code, so a default error has a text and not an empty
// string.
DbErrorC::DbErrorC() : DbErrorC(0) {}

DbErrorC::DbErrorC(unsigned long kind)
{
    // The constructor and later changes share this one path, which keeps the code and the table
    // text in step.
    set_kind(kind);
}

DbErrorC::~DbErrorC() = default;

void DbErrorC::set_kind(unsigned long kind)
{
    m_kind = kind;
    const char* description = findDescription(kind);
    // A std::string cannot be assigned from a null pointer, so a code without a row becomes an
    // empty text. The assignment also drops whatever had been appended for the former code.
    m_text = description != nullptr ? description : "";
}

const char* DbErrorC::findDescription(unsigned long code)
{
    // A linear search in which the first match wins; it does not depend on the rows being sorted.
    for (const ErrorTextT& entry : kErrorTexts) {
        // The marker's own code is never reported as found: asking for 50000 ends here and gives
        // null, just as 20500 does after passing all rows.
        if (entry.code == kEndMarker) {
            break;
        }
        if (entry.code == code) {
            return entry.text;
        }
    }
    return nullptr;
}

// There is no overload for int, so a plain int argument is ambiguous between the number overloads
// and has to be cast, for instance to long.
DbErrorC& DbErrorC::operator<<(const char* text)
{
    // A null pointer adds nothing, so optional texts can be streamed without a test at the call.
    if (text != nullptr) {
        m_text += text;
    }
    return *this;
}

DbErrorC& DbErrorC::operator<<(const std::string& text)
{
    m_text += text;
    return *this;
}

DbErrorC& DbErrorC::operator<<(const DbErrorC& other)
{
    // Takes over the text alone; this error keeps its own code, and with it the class it will be
    // thrown as.
    m_text += other.m_text;
    return *this;
}

DbErrorC& DbErrorC::operator<<(char c)
{
    // Appends the character itself, not its number: 'A' adds the letter, not 65.
    m_text += c;
    return *this;
}

DbErrorC& DbErrorC::operator<<(short value)
{
    m_text += formatted("%d", int(value));
    return *this;
}

DbErrorC& DbErrorC::operator<<(unsigned short value)
{
    m_text += formatted("%u", unsigned(value));
    return *this;
}

DbErrorC& DbErrorC::operator<<(long value)
{
    m_text += formatted("%ld", value);
    return *this;
}

DbErrorC& DbErrorC::operator<<(unsigned long value)
{
    m_text += formatted("%lu", value);
    return *this;
}

DbErrorC& DbErrorC::operator<<(float value)
{
    m_text += formatted("%G", double(value));
    return *this;
}

DbErrorC& DbErrorC::operator<<(double value)
{
    // %G keeps six significant digits and changes to exponent form for large values: 0.5 is added
    // as 0.5, but 6378137.0 as 6.37814E+06. Values that need full precision have to be formatted
    // by the caller.
    m_text += formatted("%G", value);
    return *this;
}

void DbErrorC::appendToErrorString(const char* message, const char* function, const char* file,
                                   unsigned long line)
{
    // hasText has to be asked first, because strcmp must not be given a null pointer.
    if (hasText(function) && std::strcmp(function, kUnknownFunction) != 0) {
        m_text += "\nFunction: ";
        m_text += function;
    }
    if (hasText(message)) {
        m_text += "\n";
        m_text += message;
    }
    // The line number is meaningless without its file, so both are left out together.
    if (hasText(file)) {
        m_text += "\nSource: ";
        m_text += file;
        m_text += ", line ";
        m_text += formatted("%lu", line);
    }
}

void DbErrorC::appendToErrorString(const std::string& message, const char* function, const char* file,
                                   unsigned long line)
{
    // Passing c_str() ends the message at its first null character, should the string contain one.
    appendToErrorString(message.c_str(), function, file, line);
}

void DbErrorC::throwSpecializedError(unsigned long code, const char* message, const char* function,
                                     const char* file, unsigned long line)
{
    // Built as the plain base class first; the specialized class is chosen only once the text is
    // complete.
    DbErrorC error(code);
    error.appendToErrorString(message, function, file, line);
    throwSpecialized(error);
}

// Each branch makes a new object of the derived class from the base, which copies code and text.
// What a derived class might hold beyond DbErrorC would not be carried over.
void DbErrorC::throwSpecialized(const DbErrorC& error)
{
    const unsigned long code = error.GetKind();
    // The limits are tested in ascending order, and each test relies on the earlier ones having
    // failed: 30015 passes over the first two and becomes a RuntimeErrorC. Code 0 also falls into
    // this first range.
    if (code < 20000) {
        throw SystemErrorC(error);
    }
    if (code < 30000) {
        throw LogicalErrorC(error);
    }
    if (code < 40000) {
        throw RuntimeErrorC(error);
    }
    // Must remain unconditional: the function is declared noreturn, so no path may reach its end.
    // Codes beyond the table, 50000 and up, arrive here as well.
    throw ConstraintErrorC(error);
}

void DbErrorC::throwSpecializedError(unsigned long code, const std::string& message, const char* function,
                                     const char* file, unsigned long line)
{
    // The pointer into the message needs to live only until the text is appended, since the error
    // holds its own copy.
    throwSpecializedError(code, message.c_str(), function, file, line);
}

}  // namespace ODM
