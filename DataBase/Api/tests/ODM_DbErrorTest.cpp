/*
 * Pins down the text and the class that go with each database error code. A code selects a fixed
 * text; further values can be streamed onto it, and message, function and source position can be
 * appended as separate lines. Throwing goes by the range of the code, which decides the class of
 * the exception, so callers can catch a whole group of errors. Several tests start from code
 * 25000, which has no text of its own, so that what() shows nothing but the appended parts.
 */
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ODM::DbErrorC;

// One code and the exact text expected for it. The comparison is on the whole string, so spelling
// and blanks count: the text of 40000 ends in a blank, that of 49999 does not.
struct ErrorTextCase {
    unsigned long code;
    const char* text;
};

// Every code of the table with the text callers are shown.
const ErrorTextCase kErrorTextCases[] = {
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
};

TEST(DbError, EveryCodeStartsWithItsTableText)
{
    for (const ErrorTextCase& c : kErrorTextCases) {
        // Nothing has been appended to the new error, so what() has to equal the table text and
        // not merely begin with it.
        const DbErrorC error(c.code);
        EXPECT_EQ(c.code, error.GetKind());
        EXPECT_STREQ(c.text, error.what()) << c.code;
    }
}

TEST(DbError, CodesOutsideTheTableHaveNoText)
{
    // The codes lie before, between and after the groups of the table; 20053 and 40009 come
    // directly after the last consecutive code of their groups. An unknown code is kept as it is
    // and gives an empty text, neither an error nor the text of a neighbour.
    for (unsigned long code : {1ul, 9999ul, 20053ul, 25000ul, 40009ul, 50000ul, 60000ul}) {
        const DbErrorC error(code);
        EXPECT_EQ(code, error.GetKind());
        EXPECT_STREQ("", error.what()) << code;
    }
    // Default construction is the same as code 0, which does have a text in the table.
    const DbErrorC none;
    EXPECT_EQ(0u, none.GetKind());
    EXPECT_STREQ("No Error has occured", none.what());
}

TEST(DbError, SetKindReplacesTheWholeText)
{
    DbErrorC error(20003);
    // The word appended here must be gone after set_kind, which starts the text again from the
    // table and does not just exchange its first part. With a code that has no text this leaves an
    // empty string, so set_kind(25000) also serves to clear an error for reuse.
    error << "more";
    error.set_kind(30010);
    EXPECT_EQ(30010u, error.GetKind());
    EXPECT_STREQ("The requested shared resource could not be acquired within the specified time.", error.what());
    error.set_kind(25000);
    EXPECT_STREQ("", error.what());
}

TEST(DbError, AppendedValuesUseTheirFormats)
{
    DbErrorC error(25000);
    // Values are joined without separators: abc, -3, 300, -70000, 4000000000, 0.5 and 1.25 run
    // together. The casts choose the overloads for the short types. The value 4000000000 is above
    // 2147483647 and would come out negative if it were handled as a signed 32-bit number. An
    // error appended to another adds its text, not its code.
    error << "a" << std::string("b") << 'c' << short(-3) << (unsigned short)300 << -70000L << 4000000000UL << 0.5
          << 1.25f << DbErrorC(20014);
    EXPECT_STREQ("abc-3300-7000040000000000.51.25The reference is null.", error.what());
    error.set_kind(25000);
    // Large values switch to the exponent form with a capital E, as the G format of printf writes
    // them.
    error << 1e20;
    EXPECT_STREQ("1E+20", error.what());
}

TEST(DbError, AppendToErrorStringAddsOnlyTheGivenParts)
{
    // One call of appendToErrorString and the text it should leave. The parts come in a fixed
    // order, function, message, source, and each present part starts on a new line. A null or
    // empty part is left out together with its label, and the name <unknown function> counts as
    // absent. Without a file the line number 42 is dropped too, so the fourth row ends after msg.
    struct Case {
        const char* message;
        const char* function;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"msg", "fn", "src/x", "T\nFunction: fn\nmsg\nSource: src/x, line 42"},
        {"msg", "<unknown function>", "src/x", "T\nmsg\nSource: src/x, line 42"},
        {"", "", "src/x", "T\nSource: src/x, line 42"},
        {"msg", nullptr, "", "T\nmsg"},
        {nullptr, "fn", nullptr, "T\nFunction: fn"},
        {nullptr, nullptr, nullptr, "T"},
    };
    for (const Case& c : cases) {
        DbErrorC error(25000);
        // The T stands in for a table text, so the expected strings show where the first line
        // break goes.
        error << "T";
        error.appendToErrorString(c.message, c.function, c.file, 42);
        EXPECT_STREQ(c.expected, error.what()) << (c.message ? c.message : "(null)");
    }
    // With no text before it the first part still begins with a line break, so the result starts
    // with an empty line. This call also goes through std::string for the message, where the table
    // uses character pointers.
    DbErrorC error(25000);
    error.appendToErrorString(std::string("text"), "", "f", 7);
    EXPECT_STREQ("\ntext\nSource: f, line 7", error.what());
}

// The class of the thrown error, by the code's range.
template <class Error>
bool dbErrorThrowsAs(unsigned long code)
{
    // Handlers are tried in order, so the class asked for comes before the general DbErrorC, which
    // would otherwise take it as well. Reaching the second handler means that another class of
    // database error was thrown. An exception outside that hierarchy is not caught here and fails
    // the calling test.
    try {
        DbErrorC::throwSpecializedError(code, "", "", "", 0);
    } catch (const Error&) {
        return true;
    } catch (const DbErrorC&) {
        return false;
    }
    // Reached when nothing was thrown, which counts as a mismatch too.
    return false;
}

TEST(DbError, ThrownClassFollowsTheCodeRange)
{
    // The samples include both ends of the range. Code 0 is thrown as a system error even though
    // its text says that there was no error.
    for (unsigned long code : {0ul, 10003ul, 19999ul}) {
        EXPECT_TRUE(dbErrorThrowsAs<ODM::SystemErrorC>(code)) << code;
    }
    // 25000 has no text in the table but still gets its class, so the range decides and not the
    // table entry.
    for (unsigned long code : {20000ul, 25000ul, 29999ul}) {
        EXPECT_TRUE(dbErrorThrowsAs<ODM::LogicalErrorC>(code)) << code;
    }
    for (unsigned long code : {30000ul, 30010ul, 39999ul}) {
        EXPECT_TRUE(dbErrorThrowsAs<ODM::RuntimeErrorC>(code)) << code;
    }
    // The last group has no upper end at 49999: 50000 is thrown as a constraint error as well.
    for (unsigned long code : {40000ul, 40007ul, 50000ul}) {
        EXPECT_TRUE(dbErrorThrowsAs<ODM::ConstraintErrorC>(code)) << code;
    }
    // A counter-check for the helper: a constraint error must not pass as a logical one, which it
    // would if one class derived from the other or if the helper accepted everything.
    EXPECT_FALSE(dbErrorThrowsAs<ODM::LogicalErrorC>(40001));
}

TEST(DbError, ThrownErrorCarriesCodeAndComposedText)
{
    std::string text;
    // dbErrorOf runs the lambda and returns the code of the error it throws; the text is handed
    // out through the pointer in the second argument.
    EXPECT_EQ(20003u, OdmTest::dbErrorOf(
                          [] {
                              DbErrorC::throwSpecializedError(
                                  20003,
                                  std::string("API-Wrapper-Class: in GetImpl(void)-Function: cannot "
                                              "'dynamic_cast' from OO-Layer-Object"),
                                  "", "DataBase/Api/ODM_DbJob", 120);
                          },
                          &text));
    EXPECT_EQ("Got an unexpected null pointer.\nAPI-Wrapper-Class: in GetImpl(void)-Function: cannot "
              "'dynamic_cast' from OO-Layer-Object\nSource: DataBase/Api/ODM_DbJob, line 120",
              text);
}

}  // namespace
