#pragma once
// What the object layer's tests share: each run of the test program has a
// named-object scope of its own (handed on to its second processes), and
// its object-layer mutexes are removed when it ends; a test shortens the
// standard wait for as long as a ShortStandardWait lives; dbErrorOf tells
// which database error an action raises, carriesTextOf which failure its
// text names.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"

#include <functional>
#include <string>

namespace OdmTest {

class ShortStandardWait {
public:
    explicit ShortStandardWait(unsigned long ms) { ODM::NamedMutexC::setStandardWaitForTests(ms); }
    ~ShortStandardWait() { ODM::NamedMutexC::setStandardWaitForTests(ODM::NamedMutexC::c_standardWait); }
    ShortStandardWait(const ShortStandardWait&) = delete;
    ShortStandardWait& operator=(const ShortStandardWait&) = delete;
};

// The code of the DbErrorC that `action` raises, 0 when it raises none; the
// text goes to `text` when given.
inline unsigned long dbErrorOf(const std::function<void()>& action, std::string* text = nullptr)
{
    try {
        action();
    } catch (const ODM::DbErrorC& error) {
        if (text != nullptr) {
            *text = error.what();
        }
        return error.GetKind();
    }
    return 0;
}

// Whether an error's text carries the table text of `code`: the failure
// beneath a commit's 10005 is told by its text. A code without a table text
// proves nothing and is not carried.
inline bool carriesTextOf(const std::string& text, unsigned long code)
{
    const std::string expected = ODM::DbErrorC(code).what();
    return !expected.empty() && text.find(expected) != std::string::npos;
}

}  // namespace OdmTest
