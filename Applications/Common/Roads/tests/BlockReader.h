#pragma once
// A generic block read back as "key type quantity value" lines, sorted:
// what a record holds, held against a table written out by hand.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbVariant.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace WymTest {

// Reads a block as "key type quantity value" lines, sorted.
class BlockReaderC : public ODM::DbGenericResultAccessorC {
public:
    std::string Name() const { return GetGenericResult()->GetResultType(); }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        char key[32] = {};
        ODM::DbVariantC value;
        for (bool more = GetFirstVariant(key, value); more; more = GetNextVariant(key, value)) {
            char text[400] = {};
            const int type = value.GetValueType();
            if (type == 8) {
                std::snprintf(text, sizeof text, "%s 8 %d %.10g", key, static_cast<int>(value.GetPhysicalQuantity()),
                              value.GetDoubleVal());
            } else if (type == 2) {
                std::snprintf(text, sizeof text, "%s 2 %d %u", key, static_cast<int>(value.GetPhysicalQuantity()),
                              value.GetUCharVal());
            } else if (type == 9) {
                unsigned length = 0;
                const char16_t* wide = value.GetWStringVal(&length);
                std::string narrow(wide, wide + length); // the tests' texts are ASCII
                std::snprintf(text, sizeof text, "%s 9 %d %s", key, static_cast<int>(value.GetPhysicalQuantity()),
                              narrow.c_str());
            } else if (type == 10) {
                char buffer[256] = {};
                unsigned count = sizeof buffer - 1;
                value.CopyASCIIStringVal(buffer, count);
                std::snprintf(text, sizeof text, "%s 10 %d %s", key, static_cast<int>(value.GetPhysicalQuantity()),
                              std::string(buffer, count).c_str());
            } else {
                std::snprintf(text, sizeof text, "%s %d", key, type);
            }
            lines.push_back(text);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace WymTest
