// The feature geometry and quad-tree files of a project.
#include "ST4_TestSupport.h"

#include "GMP_QuadTreeIterator.h"
#include "KillSweep.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using St4Test::St4Fixture;
namespace fs = std::filesystem;

class GeometryFilesTest : public St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        ASSERT_TRUE(createAndOpenJob(m_handle));
    }
    short m_handle = 0;
};

TEST_F(GeometryFilesTest, FeatureRecordsComeWithTheirGeometryFile)
{
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4I_OpenFileSlot(16));
    EXPECT_EQ(1, ST4I_Lib().current->project.aucSlotState[24]);
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "PRJ0001.X16"));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "PRJ0001.X24"));
    EXPECT_EQ(3, ST4I_Lib().current->project.aucSlotState[24]);
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));

    // The slot states went into the control file; reopened, both open again.
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_GE(stored.aucSlotState[16], 2);  // present (kept as left open, which the next open turns to 2)
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    EXPECT_EQ(ST4_OK, ST4I_OpenFileSlot(16));
    EXPECT_EQ(ST4_OK, ST4I_OpenFileSlot(24));
    EXPECT_EQ(ST4_ERR_CREATE, ST4I_CreateFileSlot(24));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));

    // A geometry file left without its record file does not block the records.
    fs::remove(fs::path(m_work) / "PRJ0001.X16");
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    ST4I_Lib().current->project.aucSlotState[16] = 1;
    EXPECT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
}

// The geometry files flush on a change to a higher level; a flush the
// system fails is reported, again on a second try, and the project keeps
// its level. Here the system fails it in a copy of this process.
TEST_F(GeometryFilesTest, ALevelChangeTheGeometryFilesCannotTakeIsReported)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
    ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(0));
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(m_handle, ST4_SECLEVEL_LOW));
    constexpr std::int32_t kFirstTry = 1;
    constexpr std::int32_t kSecondTry = 2;
    constexpr std::int32_t kLevelAfter = 3;
    const short handle = m_handle;
    const TestSupport::KillSweep::Run run =
        TestSupport::KillSweep(m_work).before([] {}).failSync(EIO).run(0, [handle] {
            TestSupport::KillSweep::note(kFirstTry, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_HIGH));
            TestSupport::KillSweep::note(kSecondTry, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_HIGH));
            ST4_SECLEVEL level = ST4_SECLEVEL_HIGH;
            if (ST4_GetSecurityLevel(handle, level) == ST4_OK) {
                TestSupport::KillSweep::note(kLevelAfter, level);
            }
        });
    EXPECT_EQ(ST4_ERR_INVALID_DATA, run.last(kFirstTry, -1));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, run.last(kSecondTry, -1));
    EXPECT_EQ(ST4_SECLEVEL_LOW, run.last(kLevelAfter, -1));
    EXPECT_EQ(ST4_OK, ST4_SetSecurityLevel(m_handle, ST4_SECLEVEL_HIGH));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
}

TEST_F(GeometryFilesTest, QuadTreesAreMadeStoredAndLoadedAgain)
{
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4I_LoadQuadTree(0));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_CreateQuadTree(3));
    for (int tree = 0; tree < 3; ++tree) {
        ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(tree)) << tree;
        EXPECT_TRUE(ST4I_QuadTreeLoaded(tree));
    }
    std::int32_t ids[3];
    for (int tree = 0; tree < 3; ++tree) {
        ids[tree] = ST4I_Lib().current->project.alQuadTreeDescId[tree];
        EXPECT_GT(ids[tree], 0);
    }
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(m_handle, ST4_SECLEVEL_MEDIUM));
    ASSERT_EQ(ST4_OK, ST4_CloseAllPrjFiles(m_handle));
    EXPECT_FALSE(ST4I_QuadTreeLoaded(0));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));

    // The descriptor ids are kept in the control file; the trees load again.
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    for (int tree = 0; tree < 3; ++tree) {
        EXPECT_EQ(ids[tree], stored.alQuadTreeDescId[tree]);
    }
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    for (int tree = 0; tree < 3; ++tree) {
        EXPECT_EQ(ST4_OK, ST4I_LoadQuadTree(tree)) << tree;
        EXPECT_TRUE(ST4I_QuadTreeLoaded(tree));
    }
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));

    ST4_PROJECT byFile {};
    std::strcpy(byFile.szFileName, "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Remove(byFile, 0));
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "PRJ0001.X22"));
}

// A quad-tree file whose creation the control file cannot record is not
// left open as if it had been made: the creation fails, the file is closed
// and reads as there, and the next tree's creation opens and records it.
TEST_F(GeometryFilesTest, AQuadTreeFileTheControlFileCannotRecordIsLeftClosed)
{
    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::vector<std::uint8_t> good = TestSupport::readBytes(control);
    fs::remove(control);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_CreateQuadTree(0));
    EXPECT_EQ(ST4I_SLOT_PRESENT, ST4I_Lib().current->project.aucSlotState[22]);
    EXPECT_FALSE(ST4I_QuadTreeLoaded(0));
    TestSupport::writeBytes(control, good);
    ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(0));
    EXPECT_EQ(ST4I_SLOT_OPEN, ST4I_Lib().current->project.aucSlotState[22]);
    const std::int32_t id = ST4I_Lib().current->project.alQuadTreeDescId[0];
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_EQ(ST4I_SLOT_PRESENT, stored.aucSlotState[22]);
    EXPECT_EQ(id, stored.alQuadTreeDescId[0]);
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    EXPECT_EQ(ST4_OK, ST4I_LoadQuadTree(0));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
}

// A tree made in the quad-tree file whose id the control file cannot take
// at once is named by the session: the close stores the id, and the tree
// loads in the next session.
TEST_F(GeometryFilesTest, ATreeWhoseIdTheControlFileCannotTakeAtOnceIsStoredByTheClose)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(0));
    ASSERT_EQ(ST4_OK, ST4_CloseAllPrjFiles(m_handle));  // the tail stored, nothing left to store
    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::vector<std::uint8_t> good = TestSupport::readBytes(control);
    fs::remove(control);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_CreateQuadTree(1));
    const std::int32_t id = ST4I_Lib().current->project.alQuadTreeDescId[1];
    EXPECT_GT(id, 0);
    TestSupport::writeBytes(control, good);
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_EQ(id, stored.alQuadTreeDescId[1]);
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    EXPECT_EQ(ST4_OK, ST4I_LoadQuadTree(1));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
}

}  // namespace

namespace {

TEST_F(GeometryFilesTest, FinishedAreaIterationsReleaseTheirQueries)
{
    const std::uint32_t first = ST4I_AddSpatialIterator(new GMP::QuadTreeIteratorC());
    const std::uint32_t second = ST4I_AddSpatialIterator(new GMP::QuadTreeIteratorC());
    ASSERT_EQ(2u, ST4I_SpatialIteratorCount());

    ST4_ITERATORSTATE area {second, 9};
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_FinalizeIteration(m_handle, 5, area));
    ST4_ITERATORSTATE byName {second, 1};
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_FinalizeIteration(m_handle, 28, byName));
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_FinalizeIteration(0, 28, area));

    // The last entry shrinks the list; an earlier one leaves a null entry.
    ASSERT_EQ(ST4_OK, ST4_FinalizeIteration(m_handle, 9, area));
    EXPECT_EQ(1u, ST4I_SpatialIteratorCount());
    ST4I_AddSpatialIterator(new GMP::QuadTreeIteratorC());
    ST4_ITERATORSTATE earlier {first, 9};
    ASSERT_EQ(ST4_OK, ST4_FinalizeIteration(m_handle, 7, earlier));
    EXPECT_EQ(2u, ST4I_SpatialIteratorCount());
    EXPECT_EQ(nullptr, ST4I_SpatialIterator(first));
    EXPECT_NE(nullptr, ST4I_SpatialIterator(1));
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));  // the rest go with the session
}

}  // namespace
