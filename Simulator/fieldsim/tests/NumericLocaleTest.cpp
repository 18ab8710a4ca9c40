// The firmware prints and parses numbers with the C library: the program's
// start must leave the numeric locale at "C", whatever locale the user runs.
#include "HostFixture.h"

#include "SimApp.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class NumericLocale : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        const char* all = std::getenv("LC_ALL");
        m_savedAll = all ? std::optional<std::string>(all) : std::nullopt;
        // A user locale other than "C" that every C library here has built in.
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override
    {
        if (m_savedAll) {
            ::setenv("LC_ALL", m_savedAll->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
        std::setlocale(LC_ALL, "C");
        HostFixture::TearDown();
    }

private:
    std::optional<std::string> m_savedAll;
};

TEST_F(NumericLocale, TheApplicationKeepsTheCNumericLocaleUnderAUserLocale)
{
    writeQuietProfile();
    ArgumentsT arguments{"fieldsim"};
    CSimApp app(arguments.count, arguments.pointers.data());
    // The application object took the user's locale for everything else.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 1.25);
    EXPECT_STREQ(text, "1.25");
}

} // namespace
