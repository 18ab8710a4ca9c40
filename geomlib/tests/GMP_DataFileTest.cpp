/*
 * Exercises the object store behind DataFileC on real files in a temporary directory. A typical
 * test creates the file, stores records through DataObjectC, then fetches them by identifier or
 * walks their links with DataObjectIteratorC, and compares bytes, identifiers and return codes.
 * The fixture gives each test its own directory, so nothing on disk passes from one test to the
 * next. Two of the later tests reach below the interface: one has the system refuse reads in the
 * middle of an operation, the other reads the file from a forked process.
 */
#include "GMP_DataFile.h"
#include "GMP_Result.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace GMP;

class DataFileTest : public ::testing::Test {
protected:

    // A stored object holding `text`.
    static int32_t StoreText(DataFileC& file, const std::string& text)
    {
        // The object is bound to the file before anything is written. EXPECT is used because the
        // fatal ASSERT forms cannot stand in a function that returns a value.
        DataObjectC object(&file);
        EXPECT_EQ(S_OK, object.Write(text.data(), static_cast<uint32_t>(text.size())));
        EXPECT_EQ(S_OK, file.CreateObject(object));
        // The identifier is read after CreateObject, because an object that has not been stored
        // has none to give yet.
        return object.GetID();
    }

    // Rewinds before reading, so the result does not depend on where an earlier Write or Read left
    // the position. This moves the position of the caller's object, hence the non-const reference.
    static std::string TextOf(DataObjectC& object)
    {
        std::string text(object.GetSize(), '\0');
        object.Seek(0, StreamC::eSeekBegin);
        EXPECT_EQ(S_OK, object.Read(text.data(), object.GetSize()));
        return text;
    }

    // Must stay the first of the three members: they are initialised in order of declaration, and
    // both paths below are built from it.
    TestSupport::TempDir m_temp{"geomdf"};
    std::string m_dir = m_temp.path().string();
    std::string m_path = (m_temp / "objects.dat").string();
};

TEST_F(DataFileTest, IdentifiersStoreAndReload)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    // Identifiers in a new file start at 1 and rise by one. The look-ups further down by 2, 3 and
    // 99 rest on this.
    EXPECT_EQ(1, StoreText(file, "one"));
    EXPECT_EQ(2, StoreText(file, "two"));
    EXPECT_EQ(3, StoreText(file, "three"));

    DataObjectC loaded;
    ASSERT_EQ(S_OK, file.GetObjectByID(2, loaded));
    EXPECT_EQ("two", TextOf(loaded));
    // `loaded` was constructed without a file; the look-up attached it. That is why Store can be
    // called below with no file named.
    EXPECT_EQ(&file, loaded.GetDataFile());

    // Rewrite in place under the same identifier.
    loaded.Clear();
    ASSERT_EQ(S_OK, loaded.Write("TWO!", 4));
    ASSERT_EQ(S_OK, loaded.Store(nullptr, nullptr));
    DataObjectC again;
    ASSERT_EQ(S_OK, file.GetObjectByID(2, again));
    EXPECT_EQ("TWO!", TextOf(again));
    // A failed look-up leaves the object passed in as it was: `again` still holds the text of
    // object 2.
    EXPECT_EQ(E_FAIL, file.GetObjectByID(99, again));
    EXPECT_EQ("TWO!", TextOf(again));

    // The highest identifier comes back once nothing names it.
    DataObjectC third;
    ASSERT_EQ(S_OK, file.GetObjectByID(3, third));
    ASSERT_EQ(S_OK, third.Delete(false));
    // With 3 deleted the highest identifier in use is 2, so the next object gets 2 + 1 = 3 again.
    EXPECT_EQ(3, StoreText(file, "three again"));
}

TEST_F(DataFileTest, StoreArgumentsAndOwnership)
{
    DataFileC file(m_path.c_str());
    DataFileC other((m_dir + "/other.dat").c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    ASSERT_EQ(S_OK, other.Create(nullptr));

    DataObjectC loose;
    // With no file attached and none passed, Store has nowhere to write and answers E_FAIL. Naming
    // a file other than the attached one is an argument error instead, in Store as in
    // CreateObject.
    EXPECT_EQ(E_FAIL, loose.Store(nullptr, nullptr));
    DataObjectC attached(&file);
    EXPECT_EQ(E_INVALIDARG, attached.Store(&other, nullptr));
    EXPECT_EQ(E_INVALIDARG, other.CreateObject(attached));

    int32_t id = 0;
    ASSERT_EQ(S_OK, attached.Store(&file, &id));
    // The second argument does not deliver the new identifier: it is 0 after a store that gave the
    // object identifier 1. Callers take the identifier from GetID.
    EXPECT_EQ(0, id);
    EXPECT_EQ(1, attached.GetID());
    // Once stored, the object cannot be moved to another file.
    EXPECT_EQ(E_FAIL, attached.SetDataFile(&other));
}

TEST_F(DataFileTest, ObjectSizeLimitAndBufferReuse)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    DataObjectC big(&file);
    // 30000 bytes is the most an object takes. The full amount is accepted in one write, and a
    // single byte more is refused without harming what is held, as the size of the reloaded object
    // shows.
    std::vector<uint8_t> bytes(30000, 0xAB);
    ASSERT_EQ(S_OK, big.Write(bytes.data(), 30000));
    EXPECT_EQ(E_FAIL, big.Write(bytes.data(), 1));
    ASSERT_EQ(S_OK, file.CreateObject(big));
    DataObjectC back;
    ASSERT_EQ(S_OK, file.GetObjectByID(big.GetID(), back));
    EXPECT_EQ(30000u, back.GetSize());
    // The object already holds 30000 bytes, so a maximum of 10 is refused.
    EXPECT_EQ(E_FAIL, back.SetMaxSize(10));
    EXPECT_EQ(E_NOTIMPL, back.Cut(1));

    DataObjectC thousand(&file);
    std::vector<uint8_t> k(1000, 1);
    ASSERT_EQ(S_OK, thousand.Write(k.data(), 1000));
    ASSERT_EQ(S_OK, file.CreateObject(thousand));
    DataObjectC holder(&file);
    std::vector<uint8_t> h(1400, 2);
    ASSERT_EQ(S_OK, holder.Write(h.data(), 1400));
    // The holder goes into the load with 1400 bytes of its own and is not cleared first. The size
    // must drop to the record's 1000, not stay at the larger old value.
    ASSERT_EQ(S_OK, holder.Load(thousand.GetID(), nullptr));
    EXPECT_EQ(1000u, holder.GetSize());
}

// An emptied object loads another object whether its buffer holds the
// record or not, and stays empty when there is none to load.
TEST_F(DataFileTest, AnEmptiedObjectLoadsAnyObjectOrStaysEmpty)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    // Both long texts stay under the 30000 byte limit and are far longer than the 5 bytes of
    // "small", so the steps below make the content grow, shrink and grow again: 5, 20000, 5,
    // 15000, 20000.
    const std::string large(20000, 'L');
    const int32_t small = StoreText(file, "small");
    const int32_t big = StoreText(file, large);
    const int32_t middle = StoreText(file, std::string(15000, 'M'));

    DataObjectC object;
    ASSERT_EQ(S_OK, file.GetObjectByID(small, object));
    struct StepT {
        int32_t id;
        std::string text;
    };
    // Larger than the buffer, then into it, then of another size into it.
    for (const StepT& step : {StepT{big, large}, StepT{small, "small"}, StepT{middle, std::string(15000, 'M')},
                              StepT{big, large}}) {
        ASSERT_EQ(S_OK, object.Clear());
        ASSERT_EQ(S_OK, object.Load(step.id, nullptr)) << step.id;
        // The object takes over the identifier of the record it loaded, so a later Store would go
        // to that record and not to the one held before.
        EXPECT_EQ(step.id, object.GetID());
        EXPECT_EQ(step.text, TextOf(object)) << step.id;
    }
    ASSERT_EQ(S_OK, object.Clear());
    // The file holds identifiers 1 to 3, so big + 100 = 102 names nothing. The object was cleared
    // first and must stay at size 0, with nothing of the last record coming back.
    EXPECT_EQ(E_FAIL, object.Load(big + 100, nullptr));
    EXPECT_EQ(0u, object.GetSize());
}

// A cleared object's buffer reads as zeros wherever its next content does
// not reach: growing it after a load, a failed load or a write shows no byte
// of what it held before the clear.
TEST_F(DataFileTest, AClearedObjectIsZeroPastItsNextContent)
{
    class SizedObjectC : public DataObjectC {
    public:
        using DataObjectC::DataObjectC;
        // Gives the test the grown buffer itself, so the bytes past the content can be compared
        // directly.
        uint8_t* Resize(uint32_t size) { return static_cast<uint8_t*>(SetNewSize(static_cast<int32_t>(size), eSeekBegin)); }
    };
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    constexpr uint32_t kHeld = 7000;
    // Long enough for the buffer that held kHeld bytes to keep it.
    const std::string record(6000, 'R');
    const int32_t stored = StoreText(file, record);
    struct CaseT {
        const char* name;
        std::string content;  // what the object holds before it grows again
        // Answers S_OK when the step went as the case intends. The failed load therefore turns its
        // expected E_FAIL into S_OK, and a load that wrongly succeeds into a failure.
        std::function<int32_t(SizedObjectC&)> next;
    };
    const CaseT cases[] = {
        {"nothing", "", [](SizedObjectC&) { return S_OK; }},
        {"a load", record, [&](SizedObjectC& object) { return object.Load(stored, nullptr); }},
        {"a failed load", "", [&](SizedObjectC& object) { return object.Load(stored + 100, nullptr) == E_FAIL ? S_OK : E_FAIL; }},
        {"a write", "xyz", [](SizedObjectC& object) { return object.Write("xyz", 3); }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        SizedObjectC object(&file);
        // A non-zero pattern, so a byte left over from before the clear differs from the zeros
        // expected.
        const std::vector<uint8_t> old(kHeld, 0xAB);
        ASSERT_EQ(S_OK, object.Write(old.data(), kHeld));
        ASSERT_EQ(S_OK, object.Clear());
        ASSERT_EQ(S_OK, c.next(object));
        ASSERT_EQ(c.content.size(), object.GetSize());
        // Grows the object back to the 7000 bytes it held before. After the write of "xyz", 3
        // characters and then 6997 zeros are expected; after the load, 6000 times 'R' and then
        // 1000 zeros.
        const uint8_t* bytes = object.Resize(kHeld);
        ASSERT_NE(nullptr, bytes);
        std::string expected = c.content;
        expected.resize(kHeld, '\0');
        EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(bytes), kHeld));
    }
}

TEST_F(DataFileTest, LinksDeleteRules)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    DataObjectC parent(&file);
    DataObjectC child(&file);
    ASSERT_EQ(S_OK, parent.Write("p", 1));
    ASSERT_EQ(S_OK, child.Write("c", 1));
    ASSERT_EQ(S_OK, file.CreateObject(parent));
    ASSERT_EQ(S_OK, file.CreateObject(child));
    ASSERT_EQ(S_OK, parent.Connect(child.GetID()));
    // Linking the same pair again succeeds but adds nothing, which the walk below confirms by
    // ending after one child.
    ASSERT_EQ(S_OK, parent.Connect(child.GetID()));

    DataObjectIteratorC children;
    ASSERT_EQ(S_OK, parent.GetChildObjects(children));
    DataObjectC walked;
    ASSERT_EQ(S_OK, children.Next(walked));
    EXPECT_EQ(child.GetID(), walked.GetID());
    EXPECT_NE(S_OK, children.Next(walked)); // one link only

    // A parent that still has a child cannot be deleted, and the variant with true is not
    // implemented. Both calls leave the parent in place for the steps below.
    EXPECT_EQ(E_FAIL, parent.Delete(false));
    EXPECT_EQ(E_NOTIMPL, parent.Delete(true));
    EXPECT_EQ(E_FAIL, parent.Disconnect(12345));
    // The child may go although the parent links to it, and its link goes with it. The parent then
    // has no children, GetChildObjects no longer answers S_OK, and the parent itself can be
    // deleted.
    ASSERT_EQ(S_OK, child.Delete(false));
    DataObjectIteratorC none;
    EXPECT_NE(S_OK, parent.GetChildObjects(none));
    EXPECT_EQ(S_OK, parent.Delete(false));
}

TEST_F(DataFileTest, IdentifierNamedByALinkIsNotHandedOut)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    const int32_t a = StoreText(file, "a");
    DataObjectC parent;
    ASSERT_EQ(S_OK, file.GetObjectByID(a, parent));
    // A link to an object that does not exist yet must not be inherited.
    ASSERT_EQ(S_OK, parent.Connect(7));
    int32_t newest = 0;
    // Identifier 1 is taken by "a". Counting up one at a time, five stores would use 2 to 6 and
    // the sixth would reach 7, so eight are enough to get past it. The loop does not demand which
    // numbers are skipped besides 7.
    for (int i = 0; i < 8; ++i) {
        newest = StoreText(file, "x");
        EXPECT_NE(7, newest);
    }
    EXPECT_GT(newest, 7);
}

TEST_F(DataFileTest, IteratorsReturnTheRightObjectsAfterDeletions)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    const int32_t gone = StoreText(file, "gone");
    const int32_t parentId = StoreText(file, "parent");
    // The reuse described below depends on this object having been the first one in the file.
    ASSERT_EQ(gone, 1);
    DataObjectC goneObject;
    ASSERT_EQ(S_OK, file.GetObjectByID(gone, goneObject));
    ASSERT_EQ(S_OK, goneObject.Delete(false));
    // Record number 1 is now free and is reused by the next record.
    const int32_t childId = StoreText(file, "child");
    const int32_t otherChild = StoreText(file, "other child");
    DataObjectC parent;
    ASSERT_EQ(S_OK, file.GetObjectByID(parentId, parent));
    ASSERT_EQ(S_OK, parent.Connect(childId));
    ASSERT_EQ(S_OK, parent.Connect(otherChild));

    DataObjectIteratorC children;
    ASSERT_EQ(S_OK, parent.GetChildObjects(children));
    // Collected in a set because the order of the walk is not under test here. The texts are
    // compared, not just the identifiers, so a walk that mixed up record numbers and identifiers
    // would show.
    std::set<std::string> seen;
    DataObjectC walked;
    while (children.Next(walked) == S_OK) {
        seen.insert(TextOf(walked));
    }
    EXPECT_EQ((std::set<std::string>{"child", "other child"}), seen);

    DataObjectC child;
    ASSERT_EQ(S_OK, file.GetObjectByID(childId, child));
    DataObjectIteratorC parents;
    // Follows the same link from its other end. Text and identifier must both be the parent's, so
    // that the object handed out is consistent in itself.
    ASSERT_EQ(S_OK, child.GetParentObjects(parents));
    ASSERT_EQ(S_OK, parents.Next(walked));
    EXPECT_EQ("parent", TextOf(walked));
    EXPECT_EQ(parentId, walked.GetID());
}

TEST_F(DataFileTest, NodeObjectsAreTheUnlinkedOnes)
{
    DataFileC file(m_path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    const int32_t a = StoreText(file, "a");
    StoreText(file, "b");
    const int32_t c = StoreText(file, "c");
    StoreText(file, "d");
    DataObjectC parent;
    ASSERT_EQ(S_OK, file.GetObjectByID(a, parent));
    // Both ends of a link count as linked: this takes out "a" as parent and "c" as child, leaving
    // "b" and "d". The vector also fixes the order, that in which they were stored.
    ASSERT_EQ(S_OK, parent.Connect(c));
    DataObjectIteratorC nodes;
    ASSERT_EQ(S_OK, file.GetNodeObjects(nodes));
    std::vector<std::string> seen;
    DataObjectC walked;
    while (nodes.Next(walked) == S_OK) {
        seen.push_back(TextOf(walked));
    }
    EXPECT_EQ((std::vector<std::string>{"b", "d"}), seen);
}

TEST_F(DataFileTest, NamesOpenAndSecurityLevel)
{
    // A file object may exist without a name; GetFilename then answers null.
    DataFileC file(nullptr);
    EXPECT_EQ(nullptr, file.GetFilename());
    EXPECT_EQ(E_POINTER, file.SetFilename(nullptr));
    EXPECT_EQ(E_INVALIDARG, file.SetFilename(""));
    // 260 characters are too long for a name, whether given to SetFilename, Create or Open. None
    // of the refused calls leaves a name behind.
    const std::string tooLong(260, 'a');
    EXPECT_EQ(E_INVALIDARG, file.SetFilename(tooLong.c_str()));
    EXPECT_EQ(E_INVALIDARG, file.Create(tooLong.c_str()));
    EXPECT_EQ(E_INVALIDARG, file.Open(tooLong.c_str()));
    EXPECT_EQ(nullptr, file.GetFilename());

    EXPECT_EQ(S_OK, file.SetSecurityLevel(DataFileC::eSecurityNormal));
    ASSERT_EQ(S_OK, file.Create(m_path.c_str()));
    // Opening again under the name already open succeeds. While the file is open, another name is
    // refused, both for Open and for SetFilename.
    EXPECT_EQ(S_OK, file.Open(m_path.c_str()));
    EXPECT_EQ(E_FAIL, file.Open((m_dir + "/else.dat").c_str()));
    EXPECT_EQ(E_FAIL, file.SetFilename("x.dat"));
    ASSERT_EQ(S_OK, file.Close());
    // Close keeps the name, so a null argument reopens the same file. The security level set
    // before Create still holds afterwards.
    ASSERT_EQ(S_OK, file.Open(nullptr));
    EXPECT_EQ(DataFileC::eSecurityNormal, file.GetSecurityLevel());

    DataFileC same(m_path.c_str());
    // `same` has not been opened; the two objects compare equal through the name they share.
    EXPECT_TRUE(file == same);
    EXPECT_TRUE(file != DataFileC((m_dir + "/else.dat").c_str()));
    // Called while the file is still open, and it must be gone from the disk afterwards.
    ASSERT_EQ(S_OK, file.Delete());
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

// Delete answers whether the file is gone: one that was never made is gone
// already, one that cannot be removed (here a directory) stays and is refused.
TEST_F(DataFileTest, DeleteAnswersWhetherTheFileWent)
{
    const std::string blocked = m_dir + "/blocked.dat";
    std::filesystem::create_directory(blocked);
    // The entry inside keeps the directory from being removed even by a call that takes empty
    // directories.
    std::filesystem::create_directory(blocked + "/inside");
    struct {
        std::string name;
        int32_t expected;
        bool remains;
    } const cases[] = {
        {m_dir + "/never-made.dat", S_OK, false},
        {blocked, E_FAIL, true},
    };
    for (const auto& c : cases) {
        DataFileC file(c.name.c_str());
        EXPECT_EQ(c.expected, file.Delete()) << c.name;
        EXPECT_EQ(c.remains, std::filesystem::exists(c.name)) << c.name;
    }
}

// The descriptor through which this process reads the file at `path`; -1
// unless exactly one is open on it.
int DescriptorOf(const std::string& path)
{
    // The links in /proc/self/fd give absolute, resolved paths, so the wanted path is brought to
    // the same form first. canonical throws when the file does not exist.
    const std::filesystem::path file = std::filesystem::canonical(path);
    int found = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The overload with an error code keeps an entry that cannot be read as a link from
        // throwing; such an entry is passed over.
        if (std::filesystem::read_symlink(entry.path(), error) == file && !error) {
            // With two descriptors on the file there is no telling which one the reads go through,
            // so neither is returned.
            if (found >= 0) {
                return -1;
            }
            found = std::stoi(entry.path().filename().string());
        }
    }
    return found;
}

// An operation whose look-up in the file the system refuses fails and
// leaves the file as it was: no search or read cut short is taken for an
// object, a link or an identifier that is not there (a walk of the unlinked
// objects hands out no linked one). The file holds a parent linked to its
// child and a loose object, each of many pages; reopened, it is read as far
// as `warm` goes, then every read that the engine's pages in memory do not
// answer is refused. Writes still reach the file, so that one made on a
// misread would show.
TEST_F(DataFileTest, AnOperationWhoseLookUpIsRefusedFailsAndChangesNothing)
{
    constexpr int32_t kParent = 1;
    constexpr int32_t kChild = 2;
    constexpr int32_t kLoose = 3;
    const auto load = [](DataFileC& file, int32_t id) {
        DataObjectC object;
        return file.GetObjectByID(id, object);
    };
    // Write has to succeed even while reads are refused; only the result of CreateObject is handed
    // back for judging.
    const auto create = [](DataFileC& file) {
        DataObjectC object(&file);
        EXPECT_EQ(S_OK, object.Write("new", 3));
        return file.CreateObject(object);
    };
    struct CaseT {
        const char* name;
        // Runs before reads are refused. What it loads stays answerable from memory, which moves
        // the first refused read to a later step of the operation; the two "new object" cases
        // differ in this alone.
        std::function<void(DataFileC&)> warm;
        std::function<int32_t(DataFileC&)> refused;
    };
    const CaseT cases[] = {
        {"load", [](DataFileC&) {}, [&](DataFileC& file) { return load(file, kLoose); }},
        {"new object, the look-up of the last identifier", [](DataFileC&) {}, create},
        {"new object, the read of the last object", [&](DataFileC& file) { EXPECT_EQ(S_OK, load(file, kParent)); },
         create},
        {"delete of the parent", [&](DataFileC& file) { EXPECT_EQ(S_OK, load(file, kParent)); },
         [](DataFileC& file) {
             // The look-up must succeed under refusal, since `warm` has read the parent already.
             // Deleting a linked parent fails in any case, so the real check comes after
             // reopening: links misread as absent would have let the parent go.
             DataObjectC parent;
             EXPECT_EQ(S_OK, file.GetObjectByID(kParent, parent));
             return parent.Delete(false);
         }},
        {"second link", [&](DataFileC& file) { EXPECT_EQ(S_OK, load(file, kParent)); },
         [](DataFileC& file) {
             // If the cut-short search for an existing link were taken for "no link", a second one
             // would be written. The walk of the children after reopening would then find the
             // child twice.
             DataObjectC parent;
             EXPECT_EQ(S_OK, file.GetObjectByID(kParent, parent));
             return parent.Connect(kChild);
         }},
        {"walk of the unlinked", [&](DataFileC& file) { EXPECT_EQ(S_OK, load(file, kParent)); },
         [&](DataFileC& file) {
             DataObjectIteratorC nodes;
             EXPECT_EQ(S_OK, file.GetNodeObjects(nodes));
             DataObjectC walked;
             const int32_t result = nodes.Next(walked);
             EXPECT_NE(kParent, walked.GetID()) << "a linked object handed out";
             return result;
         }},
    };
    const std::string big(20000, 'x');
    int made = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir + "/refused" + std::to_string(++made) + ".dat";
        {
            DataFileC file(path.c_str());
            ASSERT_EQ(S_OK, file.Create(nullptr));
            ASSERT_EQ(kParent, StoreText(file, "parent" + big));
            ASSERT_EQ(kChild, StoreText(file, "child" + big));
            ASSERT_EQ(kLoose, StoreText(file, "loose" + big));
            DataObjectC parent;
            ASSERT_EQ(S_OK, file.GetObjectByID(kParent, parent));
            ASSERT_EQ(S_OK, parent.Connect(kChild));
            // Closed before the next object opens the file, so that the tested one starts without
            // the pages used here.
            ASSERT_EQ(S_OK, file.Close());
        }
        const std::uintmax_t sizeBefore = std::filesystem::file_size(path);
        {
            DataFileC file(path.c_str());
            ASSERT_EQ(S_OK, file.Open(nullptr));
            c.warm(file);
            // Set up after `warm`, whose reads must get through. Being declared after `file`, it
            // is destroyed before it.
            const TestSupport::RefusedReads refused(DescriptorOf(path), path);
            ASSERT_TRUE(refused.set());
            EXPECT_EQ(E_FAIL, c.refused(file));
        }
        // A third, fresh object judges by what is on disk, with reads working again.
        DataFileC file(path.c_str());
        ASSERT_EQ(S_OK, file.Open(nullptr));
        std::vector<int32_t> nodes;
        DataObjectIteratorC walk;
        ASSERT_EQ(S_OK, file.GetNodeObjects(walk));
        for (DataObjectC walked; walk.Next(walked) == S_OK;) {
            nodes.push_back(walked.GetID());
        }
        EXPECT_EQ(std::vector<int32_t>{kLoose}, nodes);
        DataObjectC parent;
        ASSERT_EQ(S_OK, file.GetObjectByID(kParent, parent));
        DataObjectIteratorC children;
        ASSERT_EQ(S_OK, parent.GetChildObjects(children));
        std::vector<int32_t> linked;
        for (DataObjectC walked; children.Next(walked) == S_OK;) {
            linked.push_back(walked.GetID());
        }
        EXPECT_EQ(std::vector<int32_t>{kChild}, linked) << "the one link, once";
        // Identifiers 1 to 3 are in use, so 4 is the one a wrongly created object would have
        // received.
        EXPECT_EQ(E_FAIL, load(file, 4)) << "no object added";
        EXPECT_EQ(sizeBefore, std::filesystem::file_size(path));
    }
}

TEST_F(DataFileTest, SecondProcessReadsWhatTheFirstWrote)
{
    int32_t id = 0;
    {
        DataFileC file(m_path.c_str());
        ASSERT_EQ(S_OK, file.Create(nullptr));
        StoreText(file, "first");
        id = StoreText(file, "written by the parent");
        ASSERT_EQ(S_OK, file.Close());
    }
    // The file was closed above, so the child inherits no open descriptor of it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status, since a failed expectation there would not reach
    // the parent: 2 for a failed look-up, 4 for a failed read, 3 for wrong text. _exit skips
    // destructors and exit handlers, which keeps the child from removing the temporary directory
    // the parent still uses.
    if (pid == 0) {
        DataFileC file(m_path.c_str());
        DataObjectC object;
        // The child names the file but does not call Open; the look-up has to work all the same.
        if (file.GetObjectByID(id, object) != S_OK) {
            ::_exit(2);
        }
        std::string text(object.GetSize(), '\0');
        if (object.Read(text.data(), object.GetSize()) != S_OK) {
            ::_exit(4);
        }
        ::_exit(text == "written by the parent" ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    // Tells a child that ended by itself from one killed by a signal, for which the exit status
    // means nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

} // namespace
