#pragma once
// Tables of golden record images: each row makes a fresh record, fills it
// with values off its defaults, and holds the image (in hexadecimal) that
// the filled record must write. The check writes it, compares, reads the
// image back into a fresh record and writes that again unchanged.
#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CCF::TEST {

using RecordBytesT = std::vector<unsigned char>;

// Written into a buffer as large as any item's.
template <class RecordT>
RecordBytesT recordImageOf(RecordT& record)
{
    RecordBytesT buffer(CONFIG_BUFFER_SIZE);
    unsigned short length = static_cast<unsigned short>(buffer.size());
    EXPECT_EQ(record.serialize2Buffer(length, buffer.data()), CPI::RC_OK);
    buffer.resize(length);
    return buffer;
}

inline std::string hexOfRecord(const RecordBytesT& bytes)
{
    std::string hex;
    char pair[3];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// An item reads its record from a set's buffer, a device record from
// exactly its bytes.
inline long readRecordImage(ConfigBaseC& item, RecordBytesT buffer)
{
    buffer.resize(CONFIG_BUFFER_SIZE);
    return item.deserializeFromBuffer(CONFIG_BUFFER_SIZE, buffer.data());
}

inline long readRecordImage(ITF::DeviceDataC& data, const RecordBytesT& buffer)
{
    unsigned short used = 0;
    const long rc = data.deserializeFromBuffer(static_cast<unsigned short>(buffer.size()), buffer.data(), &used);
    EXPECT_EQ(used, buffer.size());
    return rc;
}

template <class BaseT>
struct RecordImageCaseT {
    const char* name;
    std::function<std::shared_ptr<BaseT>()> fresh;
    std::function<void(BaseT&)> fill;
    std::string image;
};

template <class BaseT, class RecordT>
RecordImageCaseT<BaseT> recordImageCase(const char* name, std::function<void(RecordT&)> fill, std::string image)
{
    return {name, [] { return std::make_shared<RecordT>(); },
            [fill](BaseT& record) { fill(static_cast<RecordT&>(record)); }, image};
}

template <class BaseT>
void checkRecordImages(const std::vector<RecordImageCaseT<BaseT>>& cases)
{
    for (const RecordImageCaseT<BaseT>& c : cases) {
        SCOPED_TRACE(c.name);
        auto filled = c.fresh();
        c.fill(*filled);
        const RecordBytesT image = recordImageOf(*filled);
        EXPECT_EQ(hexOfRecord(image), c.image);
        EXPECT_NE(recordImageOf(*c.fresh()), image) << "the filled record must differ from a fresh one";

        auto read = c.fresh();
        ASSERT_EQ(readRecordImage(*read, image), CPI::RC_OK);
        EXPECT_EQ(recordImageOf(*read), image);
    }
}

} // namespace CCF::TEST
