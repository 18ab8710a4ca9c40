// Random project operations in one work directory held against a model:
// which projects exist, which are open under which handle.
#include "ST4_TestSupport.h"

#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;

// The expected state, kept by file name. A name in openHandles is also in projects, because a
// project enters only after a successful open and an open project can't be removed.
struct Model {
    std::set<std::string> projects;            // file names
    std::map<std::string, short> openHandles;  // file name -> handle

    // Tries handles upward from 1 and returns the first that no open project holds: with 1 and 3
    // in use it gives 2. The map is finite, so the loop ends.
    short smallestFreeHandle() const
    {
        for (short h = 1;; ++h) {
            bool taken = false;
            for (const auto& [name, handle] : openHandles) {
                taken = taken || handle == h;
            }
            if (!taken) {
                return h;
            }
        }
    }
};

class ProjectModelTest : public St4Fixture {};

TEST_F(ProjectModelTest, RandomOperationsMatchTheModel)
{
    // The fixed seed repeats the same operations on each run, so a step number in a failure trace
    // can be reproduced.
    std::mt19937 random(20261213);
    Model model;
    const char* names[] = {"PRJA", "PRJB", "PRJC", "PRJD", "PRJE"};
    for (int step = 0; step < 400; ++step) {
        const std::string name = names[random() % 5];
        const bool exists = model.projects.count(name) != 0;
        const bool isOpen = model.openHandles.count(name) != 0;
        SCOPED_TRACE("step " + std::to_string(step) + " " + name);
        const int op = int(random() % 5);
        switch (op) {
        case 0: {
            ST4_PROJECT p = sampleProject(name.c_str(), name.c_str());
            ASSERT_EQ(exists ? ST4_ERR_EXISTS : ST4_OK, ST4_Create(p));
            // Runs after a refused create too, where inserting a name the set already holds
            // changes nothing.
            model.projects.insert(name);
            break;
        }
        case 1: {
            short handle = 0;
            const short expected = !exists ? ST4_ERR_NOT_FOUND_DB : isOpen ? ST4_ERR_ALREADY_OPEN : ST4_OK;
            // Taken before the model records this open; afterwards the new handle would count as
            // used.
            const short wantHandle = model.smallestFreeHandle();
            ASSERT_EQ(expected, open(name.c_str(), handle));
            if (expected == ST4_OK) {
                EXPECT_EQ(wantHandle, handle);
                model.openHandles[name] = handle;
            }
            break;
        }
        case 2:
            if (isOpen) {
                ASSERT_EQ(ST4_OK, ST4_Close(model.openHandles[name]));
                model.openHandles.erase(name);
            } else {
                // At most five projects are open and each gets the smallest free handle, so
                // handles stay within 1 to 5 and 50 is never in use.
                EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_Close(short(50)));
            }
            break;
        case 3: {
            ST4_PROJECT p {};
            std::strcpy(p.szFileName, name.c_str());
            // Removal is refused while the project is open, so erasing the name below can't leave
            // a handle behind in openHandles.
            const short expected = !exists ? ST4_ERR_NOT_FOUND_DB : isOpen ? ST4_ERR_ALREADY_OPEN : ST4_OK;
            ASSERT_EQ(expected, ST4_Remove(p, 0));
            if (expected == ST4_OK) {
                model.projects.erase(name);
            }
            break;
        }
        default:
            if (isOpen) {
                // A change while open: the tail is written back at close.
                ST4_PROJECT param {};
                ASSERT_EQ(ST4_OK, ST4_GetPrjParam(model.openHandles[name], &param));
                EXPECT_STREQ(name.c_str(), param.szName);
                ST4I_Lib().current->project.dLastUpdate += 0.001;
                const short created = ST4I_CreateFileSlot(0);
                // This branch can run repeatedly for one open project, so a refused create is
                // accepted as well; the open that follows must succeed either way.
                ASSERT_TRUE(created == ST4_OK || created == ST4_ERR_CREATE) << created;
                ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(0));
            }
            break;
        }
        // The list of the directory and the shared table agree with the model.
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(false));
        std::set<std::string> listed;
        std::set<int> numbers;
        ST4_PROJECT p {};
        // Any result other than ST4_OK ends the walk, so a read that fails early shows up as names
        // missing from the comparison below.
        for (short rc = ST4_Read(p, ST4_SEQ_FIRST, 0); rc == ST4_OK; rc = ST4_Read(p, ST4_SEQ_NEXT, 0)) {
            listed.insert(p.szFileName);
            numbers.insert(p.usProjectNum);
        }
        ASSERT_EQ(model.projects, listed);
        // Equal sizes mean distinct numbers: three names numbered 1, 2, 2 would give 3 against 2.
        ASSERT_EQ(listed.size(), numbers.size()) << "two projects share a number";
        ASSERT_EQ(int(model.openHandles.size()), ST4I_OpenProjectCount());
    }
    for (const auto& [name, handle] : model.openHandles) {
        EXPECT_EQ(ST4_OK, ST4_Close(handle)) << name;
    }
}

}  // namespace
