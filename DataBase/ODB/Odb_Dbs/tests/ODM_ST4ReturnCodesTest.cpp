/*
 * Checks how ODM::getRet turns a return code, a message and a default error kind into a thrown
 * error, and how appendReturnCodeText yields text and kind without throwing. The getRet tests go
 * through mappedError, which catches the error and hands back a copy with its class name, so that
 * kind, class and text can be compared afterwards. The table test compares the whole text, the
 * others the part they are about. The tests share no state and open no database.
 */
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first matching cast wins. "plain" means none of the four classes matched, so a wrong class
// shows up as a readable mismatch.
const char* classOf(const ODM::DbErrorC& error)
{
    if (dynamic_cast<const ODM::SystemErrorC*>(&error) != nullptr) {
        return "System";
    }
    if (dynamic_cast<const ODM::LogicalErrorC*>(&error) != nullptr) {
        return "Logical";
    }
    if (dynamic_cast<const ODM::RuntimeErrorC*>(&error) != nullptr) {
        return "Runtime";
    }
    if (dynamic_cast<const ODM::ConstraintErrorC*>(&error) != nullptr) {
        return "Constraint";
    }
    return "plain";
}

// The error getRet throws, with the name of its class.
struct MappedErrorT {
    // Held by value as the base class, so the copy loses the thrown type; errorClass has to keep
    // it.
    ODM::DbErrorC error;
    std::string errorClass;
};

MappedErrorT mappedError(short code, const std::string& message, unsigned long defaultKind)
{
    try {
        ODM::getRet(code, message, defaultKind, "mapper.cpp", 77);
    } catch (const ODM::DbErrorC& error) {
        // classOf must see the caught reference, which still has its dynamic type; asked about the
        // copied member it would answer "plain".
        return {error, classOf(error)};
    }
}
// One row: code and defaultKind go in, kind and errorClass are expected back. Where the two kinds
// differ, the code brings its own: ST4_ERR_DUPLICATE with default 40001 gives 40004. Where they
// agree, the default was kept, as for ST4_ERR_LOCK with 30000.
struct ReturnCodeCaseT {
    short code;
    unsigned long defaultKind;
    unsigned long kind;
    const char* errorClass;
    const char* codeText;  // what follows "ST4_Add()" in the message; empty for code 0
};

TEST(ST4ReturnCodes, EachCodeBecomesItsKindClassAndText)
{
    const std::string tail = "\n\t\tSource: mapper.cpp (Ln:77)\n";
    // Each row names its type because the element type of the list is deduced from the rows.
    // ST4_ERR_MEMORY appears with two defaults to show that both end at 10001,
    // ST4_ERR_ACCESS_DENIED with two to show that each default survives.
    for (const ReturnCodeCaseT& c : {
             ReturnCodeCaseT{ST4_OK, 40001, 40001, "Constraint", ""},
             ReturnCodeCaseT{ST4_OK, 30000, 30000, "Runtime", ""},
             ReturnCodeCaseT{ST4_ERR_INIT_MODE, 40002, 40002, "Constraint",
                             " returned 3338 (unspecified error)\n"},
             ReturnCodeCaseT{-1, 30002, 30002, "Runtime", " returned -1 (unspecified error)\n"},
             ReturnCodeCaseT{ST4_ERR_DUPLICATE, 40001, 40004, "Constraint",
                             " returned 3340 (a unique-constraint is violated; probably duplicate key)\n"},
             ReturnCodeCaseT{ST4_ERR_MEMORY, 40003, 10001, "System",
                             " returned 3354 (no more (memory) space left)\n"},
             ReturnCodeCaseT{ST4_ERR_MEMORY, 30000, 10001, "System",
                             " returned 3354 (no more (memory) space left)\n"},
             ReturnCodeCaseT{ST4_ERR_INVALID_DATA, 40001, 30003, "Runtime",
                             " returned 3334 (found or got record with invalid data)\n"},
             ReturnCodeCaseT{ST4_ERR_INCOMPLETE, 40001, 30003, "Runtime",
                             " returned 3341 (record is incomplete)\n"},
             ReturnCodeCaseT{ST4_ERR_PARAMETER, 40001, 30003, "Runtime",
                             " returned 3353 (got an invalid input parameter)\n"},
             ReturnCodeCaseT{ST4_ERR_NOT_IMPLEMENTED, 30002, 20001, "Logical",
                             " returned 5 (functionality not implemented)\n"},
             ReturnCodeCaseT{ST4_ERR_NOT_FOUND, 40003, 30002, "Runtime",
                             " returned 3347 (the specified object was not found)\n"},
             ReturnCodeCaseT{ST4_ERR_NO_MORE_KEYS, 40001, 10004, "System",
                             " returned 3367 (no more primary keys available)\n"},
             ReturnCodeCaseT{ST4_ERR_MEANING, 40001, 30024, "Runtime",
                             " returned 3369 (the database version has a different semantic meaning)\n"},
             ReturnCodeCaseT{ST4_ERR_TAKEN_BACK, 30019, 30025, "Runtime",
                             " returned 3370 (the open transaction could not be committed and was taken back)\n"},
             ReturnCodeCaseT{ST4_ERR_ACCESS_DENIED, 30020, 30020, "Runtime",
                             " returned 3363 (access denied: write-protected medium or locked drive)\n"},
             ReturnCodeCaseT{ST4_ERR_ACCESS_DENIED, 30026, 30026, "Runtime",
                             " returned 3363 (access denied: write-protected medium or locked drive)\n"},
             ReturnCodeCaseT{ST4_ERR_RELATION, 40003, 40005, "Constraint",
                             " returned 3350 (relations to existing other data are violated)\n"},
             ReturnCodeCaseT{ST4_ERR_LOCK, 30000, 30000, "Runtime",
                             " returned 3344 (unspecified error)\n"},
         }) {
        SCOPED_TRACE(c.code);
        const MappedErrorT mapped = mappedError(c.code, "ST4_Add()", c.defaultKind);
        EXPECT_EQ(c.kind, mapped.error.GetKind());
        EXPECT_EQ(c.errorClass, mapped.errorClass);
        // The first part comes from an error built from the kind alone, so the kind's wording is
        // not repeated here. For code 0 the source line follows "ST4_Add()" directly; for other
        // codes codeText ends in a line break of its own, which leaves an empty line before the
        // source.
        EXPECT_EQ(std::string(ODM::DbErrorC(c.kind).what()) + "\nST4_Add()" + c.codeText + tail, mapped.error.what());
    }
}

TEST(ST4ReturnCodes, EmptyMessageStartsWithTheCodeText)
{
    const std::string text = mappedError(ST4_ERR_NOT_FOUND, "", 30002).error.what();
    const std::size_t firstBreak = text.find('\n');
    ASSERT_NE(std::string::npos, firstBreak);
    // The kind's text ends at the first line break. With no message, the 10 characters after it
    // must be " returned ", with nothing in between.
    EXPECT_EQ(0u, text.compare(firstBreak + 1, 10, " returned "));
}

// The ranges end one short of each ten thousand; a kind in no range is a
// caller's mistake and becomes a system error that names it.
TEST(ST4ReturnCodes, DefaultKindOutsideTheRangesIsASystemErrorNamingIt)
{
    struct KindCaseT {
        unsigned long defaultKind;
        const char* named;
    };
    for (const KindCaseT& c : {KindCaseT{0, "Unknown ErrorKindT 0 \n"}, KindCaseT{19999, "Unknown ErrorKindT 19999 \n"},
                               KindCaseT{29999, "Unknown ErrorKindT 29999 \n"},
                               KindCaseT{39999, "Unknown ErrorKindT 39999 \n"},
                               KindCaseT{49999, "Unknown ErrorKindT 49999 \n"},
                               KindCaseT{50000, "Unknown ErrorKindT 50000 \n"}}) {
        SCOPED_TRACE(c.defaultKind);
        // ST4_ERR_INIT_MODE has no kind of its own, as the table test shows with 40002, so the
        // default kind under test decides the outcome.
        const MappedErrorT mapped = mappedError(ST4_ERR_INIT_MODE, "ST4_Find()", c.defaultKind);
        EXPECT_EQ(10000u, mapped.error.GetKind());
        EXPECT_EQ("System", mapped.errorClass);
        const std::string text = mapped.error.what();
        EXPECT_NE(std::string::npos, text.find(std::string("ST4_Find() returned 3338 (unspecified error)\n") + c.named))
            << text;
        // This error carries no source position, unlike those of the table test.
        EXPECT_EQ(std::string::npos, text.find("mapper.cpp")) << text;
    }
}

TEST(ST4ReturnCodes, AppendedTextForMappersThatThrowTheirOwnError)
{
    std::string message = "ST4_Add()";
    // Starts at a value neither call is expected to give, so the check for 40004 proves that it
    // was written.
    unsigned long kind = 1;
    ODM::appendReturnCodeText(ST4_ERR_DUPLICATE, message, kind, 40001);
    EXPECT_EQ("ST4_Add() returned 3340 (a unique-constraint is violated; probably duplicate key)\n", message);
    EXPECT_EQ(40004u, kind);
    // The function appends, so the first text has to go; kind stays at 40004 to show that the next
    // call overwrites it.
    message.clear();
    ODM::appendReturnCodeText(ST4_OK, message, kind, 40001);
    EXPECT_EQ(" returned 0 (okay)\n", message);
    // Code 0 gives kind 0 here and ignores the default, and its text is " returned 0 (okay)";
    // getRet keeps the default and adds no text for it.
    EXPECT_EQ(0u, kind);
}

}  // namespace
