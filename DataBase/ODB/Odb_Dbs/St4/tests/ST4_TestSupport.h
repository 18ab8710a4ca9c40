#pragma once
// What the record layer's tests share: each run of the test program gets a
// temporary directory of its own (the numbering file lives in it), handed on
// to second processes; a fixture gives each test a fresh work directory.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <functional>
#include <string>

namespace St4Test {

// A project record with every text and number of the caller's part set.
ST4_PROJECT sampleProject(const char* name, const char* fileName);

class St4Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens an existing project of the work directory by file name.
    short open(const char* fileName, short& handle, ST4_OPENMODE mode = ST4_OPEN_EXCLUSIVE);
    // What `read` answers (a count below 100, or below 0 for what it found
    // torn) of the project `fileName` opened shared in another process, as
    // a second opener reads it; -1 also when it does not open or close there.
    int readInAnotherProcess(const char* fileName, const std::function<int(short handle)>& read);
    // Creates the sample project "Job" (file PRJ0001) and opens it
    // exclusively: where most tests start.
    ::testing::AssertionResult createAndOpenJob(short& handle);

    TestSupport::TempDir m_dir{"st4"};
    std::string m_work;  // the work directory, ending in '/'
};

// Where most tests start: the sample job, open exclusively in m_handle. A
// test that closes the job for good sets m_handle to 0; the tear-down closes
// what is still open and switches off a write failure a test asked for.
class St4JobFixture : public St4Fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The record file behind a slot of the current session.
    static KRF_Context* slot(int n);

    short m_handle = 0;
};

// A file that even this process (root, too) cannot open for writing while
// it lives, as on write-protected media: the file system's immutable
// attribute, taken off again at the end.
class WriteProtectedProjectFile {
public:
    explicit WriteProtectedProjectFile(const std::filesystem::path& file) : m_file(file) { m_set = setAttribute(true); }
    ~WriteProtectedProjectFile()
    {
        if (m_set) {
            (void)setAttribute(false);  // nothing more to do when it stays: the temporary directory reports it
        }
    }
    WriteProtectedProjectFile(const WriteProtectedProjectFile&) = delete;
    WriteProtectedProjectFile& operator=(const WriteProtectedProjectFile&) = delete;
    bool set() const { return m_set; }

private:
    bool setAttribute(bool on) const;

    std::filesystem::path m_file;
    bool m_set = false;
};

}  // namespace St4Test
