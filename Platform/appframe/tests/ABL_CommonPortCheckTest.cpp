// The port check's port: kept in the one byte the configuration items keep
// ports in; a number that does not fit is refused, never cut to another
// port.
#include "appframe/ABL_CommonPortCheck.h"

#include <gtest/gtest.h>

#include <optional>

namespace AblCommonPortCheckTests {

class PortOnlyCheckC : public ABL::CommonPortCheckC {
public:
    long Execute() override { return RESULT_FREE; }
};

TEST(CommonPortCheckTest, APortNumberFitsTheByteOrIsRefused)
{
    struct CaseT {
        long port;
        std::optional<unsigned char> narrow;
    };
    // -1 is "no port chosen"; 256 and 259 would be ports 0 and 3 cut to a byte.
    const CaseT cases[] = {
        {-1, std::nullopt}, {0, 0}, {4, 4}, {255, 255}, {256, std::nullopt}, {259, std::nullopt},
        {-256, std::nullopt},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(ABL::PortNumber(c.port), c.narrow);
        PortOnlyCheckC check;
        ASSERT_TRUE(check.SetPort(2));
        EXPECT_EQ(check.SetPort(c.port), c.narrow.has_value());
        EXPECT_EQ(check.GetPort(), c.narrow.value_or(2)) << "a refused port leaves the port as it was";
    }
}

} // namespace AblCommonPortCheckTests
