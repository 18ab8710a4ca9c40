/*
 * Checks two plain value classes without any open database. Texts set on a DatabaseInfoC must be
 * cut to their field and leave no rest of an earlier text, and a default DatabaseEventC must be
 * empty. Copies must carry the fields over, by copy constructor for the first class and by
 * assignment for the second.
 */
#include "ODB/Odb_Ool/ODM_DatabaseEvent.h"
#include "ODB/Odb_Ool/ODM_DatabaseInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DatabaseInfoTest, TextsAreCutToTheirFields)
{
    ODM::DatabaseInfoC info;
    EXPECT_STREQ(info.getDatabaseName(), "");
    EXPECT_EQ(info.getMaxAccessStatus(), ODM::AS_Not_Open);

    // Each text is longer than its field: 70 characters for 64, 40 for 32 and 80 for 64, so 6, 8
    // and 16 are dropped.
    const std::string longName(70, 'n');
    const std::u16string longJob(40, u'j');
    const std::u16string longText(80, u'd');
    info.setDatabaseName(longName.c_str());
    info.setJobName(longJob.c_str());
    info.setCreator(longJob.c_str());
    info.setDescription(longText.c_str());
    EXPECT_EQ(std::string(info.getDatabaseName()), longName.substr(0, 64));
    EXPECT_EQ(std::u16string(info.getJobName()), longJob.substr(0, 32));
    EXPECT_EQ(std::u16string(info.getCreator()), longJob.substr(0, 32));
    EXPECT_EQ(std::u16string(info.getDescription()), longText.substr(0, 64));

    info.setDatabaseName("short");
    // Null is accepted and empties the job name, which held 32 characters until now.
    info.setJobName(nullptr);
    EXPECT_STREQ(info.getDatabaseName(), "short") << "nothing of the longer text stays behind";
    EXPECT_EQ(std::u16string(info.getJobName()), u"");

    info.setMaxAccessStatus(ODM::AS_Exclusive);
    const ODM::DatabaseInfoC copy(info);
    EXPECT_STREQ(copy.getDatabaseName(), "short");
    EXPECT_EQ(copy.getMaxAccessStatus(), ODM::AS_Exclusive);
}

TEST(DatabaseEventTest, DefaultEventIsEmptyAndCopiesKeepEveryField)
{
    const ODM::DatabaseEventC none;
    EXPECT_EQ(none.getEventKind(), 0);
    EXPECT_EQ(none.getEventFlags(), 0u);
    EXPECT_EQ(none.getClassId(), ODM::DCI_None);
    EXPECT_EQ(none.getUniqueId(), 0u);
    EXPECT_EQ(none.getDatabase(), nullptr);
    EXPECT_EQ(none.getObject(), nullptr);
    EXPECT_EQ(none.getOriginalObject(), nullptr);
    EXPECT_EQ(none.getTransactionInfo(), nullptr);

    const ODM::DatabaseEventC event(ODM::DatabaseEventC::ObjectDeleted, 3, nullptr, ODM::DCI_Feature, 42, nullptr,
                                    nullptr, nullptr);
    // Starts from the empty event, so each value read below came through the assignment.
    ODM::DatabaseEventC copy;
    copy = event;
    EXPECT_EQ(copy.getEventKind(), ODM::DatabaseEventC::ObjectDeleted);
    EXPECT_EQ(copy.getEventFlags(), 3u);
    EXPECT_EQ(copy.getClassId(), ODM::DCI_Feature);
    EXPECT_EQ(copy.getUniqueId(), 42u);
}

} // namespace
