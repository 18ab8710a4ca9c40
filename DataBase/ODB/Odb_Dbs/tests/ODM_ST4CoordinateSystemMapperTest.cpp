// The coordinate-system records of a job stored through their mappers:
// ellipsoids and control point pairs, committed by the object layer into a
// real job and into the global transformation set of a work directory,
// read back, selected through their extents, and refused where the record
// layer keeps a reference to them.
#include "ODM_ST4ControlPointCheck.h"
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4RawRecords.h"
#include "ODM_ST4SortProgram.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include "ODM_WString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4CoordinateSystemMapperTests {

using ODM::ControlPointPairC;
using ODM::CoordinatePointC;
using ODM::CoordinateQualityC;
using ODM::CoordinateReferenceSystemC;
using ODM::EllipsoidC;
using ODM::TransformationControlPointC;
using ODM::SO_Ascending;
using ODM::SO_Descending;
using Ids = std::vector<std::uint32_t>;

// The UTF-8 form of an ellipsoid name.
std::string utf8Of(const char16_t* name)
{
    char utf8[3 * EllipsoidC::MAX_ELLIPSOID_NAME_SIZE + 1] = {};
    (void)ODM::WStringC<EllipsoidC::MAX_ELLIPSOID_NAME_SIZE>(name).convertToUtf8(utf8, sizeof utf8);  // fits
    // The string ends at the first zero byte, so the unused rest of the buffer is not part of it.
    return utf8;
}

// A control point: id, class 25 or 30, reference system (system 3, datum
// 7, height 2 or system 1, datum 0, height 0), coordinates and quality.
TransformationControlPointC controlPoint(const std::u16string& id, bool source)
{
    // The six elements all differ, so two that change places on the way to the record and back are
    // noticed.
    const ODM::QMatrixC q = [] {
        ODM::QMatrixC m;
        m.setElem11(1.0f);
        m.setElem12(2.0f);
        m.setElem13(3.0f);
        m.setElem22(4.0f);
        m.setElem23(5.0f);
        m.setElem33(6.0f);
        return m;
    }();
    // The source point has a non-zero value in each of its parts, while the destination mixes in
    // zeros and a default Q matrix. Swapping the two points of a pair therefore shows up in class,
    // reference system, coordinates and quality alike.
    return source ? TransformationControlPointC(id.c_str(), TransformationControlPointC::CoordinateClassEnumT(25),
                                                CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT(3),
                                                                           CoordinateReferenceSystemC::GeodeticDatumKindT(7),
                                                                           CoordinateReferenceSystemC::HeightKindT(2)),
                                                CoordinatePointC(1.5, -2.25, 100.125), CoordinateQualityC(0.5f, q, 0x07))
                  : TransformationControlPointC(id.c_str(), TransformationControlPointC::CoordinateClassEnumT(30),
                                                CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT(1),
                                                                           CoordinateReferenceSystemC::GeodeticDatumKindT(0),
                                                                           CoordinateReferenceSystemC::HeightKindT(0)),
                                                CoordinatePointC(600000.0, 200000.0, 400.0),
                                                CoordinateQualityC(0.25f, ODM::QMatrixC(), 0));
}

// The bytes of record fields, one after the other.
template <class... FieldsT>
std::vector<std::uint8_t> bytesOf(const FieldsT&... fields)
{
    // The fold over the comma operator appends the arguments from left to right. An array is taken
    // by reference, so sizeof gives its whole size, and padding between two fields of a record
    // does not get into the result.
    std::vector<std::uint8_t> bytes;
    (bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&fields),
                  reinterpret_cast<const std::uint8_t*>(&fields) + sizeof fields),
     ...);
    return bytes;
}

// Adds makers of pairs and ellipsoids to the shared fixture. The pair makers only create an object
// in a database; storing it is left to the caller's commit or transaction.
class ST4CoordinateSystemMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // A pair of the transformation `transformation` with status `status`
    // and points named `source` and `destination`.
    ControlPointPairC* newPair(std::uint32_t transformation, std::uint32_t status, const std::u16string& source,
                               const std::u16string& destination)
    {
        return newPairIn(*m_database, transformation, status, source, destination);
    }
    // Takes the database as an argument because the global set test creates pairs in databases
    // other than the fixture's own.
    static ControlPointPairC* newPairIn(ODM::d_DatabaseC& database, std::uint32_t transformation, std::uint32_t status,
                                        const std::u16string& source, const std::u16string& destination)
    {
        // The transformation is given by its object id alone, so a record added directly through
        // the record layer can serve as the parent. The points differ only in name from pair to
        // pair, and the residual is the same for all, which lets the tests compare against
        // constants.
        return new (&database, "ControlPointPairC") ControlPointPairC(
            ODM::d_RefC<ODM::TransformationC>(
                ODM::ObjectIdC(database.get_database_ref(), ODM::DCI_Transformation, transformation)),
            status, controlPoint(source, true), controlPoint(destination, false), CoordinatePointC(0.001, -0.002, 0.5));
    }

    // Ellipsoids of these names (axis 6378000 + i); their unique ids.
    Ids commitEllipsoids(const std::vector<std::u16string>& names)
    {
        // The objects are handed over in the order of the names, and the tests count on ids[i]
        // belonging to names[i].
        return commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (std::size_t i = 0; i < names.size(); ++i) {
                made.push_back(new (m_database.get(), "EllipsoidC")
                                   EllipsoidC(names[i].c_str(), 6378000.0 + double(i), 0.003, 0.0, 0));
            }
            return made;
        });
    }
};

TEST_F(ST4CoordinateSystemMapperTest, EllipsoidsByNameFollowTheBytesOfTheirNames)
{
    const std::vector<std::u16string> names = {u"b", u"B", u"alpha", u"\u00C4quator", u"\u20ACuro", u"Zulu", u"a"};
    const Ids ids = commitEllipsoids(names);
    std::vector<std::string> utf8Names;
    for (const std::u16string& name : names) {
        utf8Names.push_back(utf8Of(name.c_str()));
    }
    begin();
    std::vector<std::string> byName;
    // Sort criterion 1 is the name and 0 the unique id, as the expectations below show. The names
    // are loaded back through the ids, so the order checked is that of the stored objects.
    for (const std::uint32_t id : selected<EllipsoidC>(nullptr, SO_Ascending, 1)) {
        byName.push_back(utf8Of(load<EllipsoidC>(id)->getName()));
    }
    EXPECT_EQ(OdmTest::sortedInTheCLocale(utf8Names), byName);
    // Unique ids grow in the order of creation, so ordering by id gives the commit order, and
    // descending its exact reverse.
    EXPECT_EQ(ids, selected<EllipsoidC>(nullptr, SO_Ascending, 0));
    EXPECT_EQ(Ids(ids.rbegin(), ids.rend()), selected<EllipsoidC>(nullptr, SO_Descending, 0));
    // Ellipsoids have no filters: one given walks them all.
    const ODM::ApplTypeFilterC notForEllipsoids(15000, false);
    EXPECT_EQ(ids, selected<EllipsoidC>(&notForEllipsoids, SO_Ascending, 0));
    EXPECT_EQ(ids.size(), ODM::d_ExtentC<EllipsoidC>(m_database.get(), false).cardinality());
}

TEST_F(ST4CoordinateSystemMapperTest, AnEllipsoidIsFoundByItsExactName)
{
    // The commit order is not the name order: by name GRS80 comes last, after Clarke, yet its id
    // is ids[1].
    const Ids ids = commitEllipsoids({u"Bessel", u"GRS80", u"Clarke"});
    begin();
    ODM::d_ExtentC<EllipsoidC> extent(m_database.get(), false);
    const ODM::SortCriterionC<EllipsoidC> byName(SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<EllipsoidC>> iterator;
    // The iterator has to come from a select with the same criterion that find is given, since the
    // search runs along that order.
    extent.select(nullptr, &byName, iterator, nullptr);
    // Only the name counts in the search. The axis here is 0.0 while the stored GRS80 has
    // 6378001.0, and it is still found.
    EllipsoidC wanted(u"GRS80", 0.0, 0.0, 0.0, 0);
    ASSERT_TRUE(extent.find(iterator, &wanted, &byName, 1));
    EXPECT_EQ(ids[1], iterator.get_element().get_object_id().get_unique_id());
    EllipsoidC otherCase(u"grs80", 0.0, 0.0, 0.0, 0);
    EXPECT_FALSE(extent.find(iterator, &otherCase, &byName, 1));
    // A search without a match leaves the iterator at its end, although the search before had
    // placed it on GRS80.
    EXPECT_FALSE(iterator.not_done());
}


TEST_F(ST4CoordinateSystemMapperTest, AnEllipsoidATransformationSetUsesIsNotDeleted)
{
    const Ids ids = commitEllipsoids({u"Bessel", u"Spare"});
    (void)OdmTest::addRawTransformationSet(handle(), "Set", ids[0]);  // the record refers to Bessel
    begin();
    // Deleting raises nothing here; the refusal comes when the commit reaches the record layer.
    refTo<EllipsoidC>(ids[0]).delete_object();
    std::string text;
    // The object layer reports its own error 10005, and the text of the record layer's 40005 has
    // to be carried inside it so that the cause is not lost.
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 40005u)) << text;
    // The transaction whose commit failed is dropped before another begins. The second deletion
    // then shows that an ellipsoid without a reference can go, and that the refused one did not
    // stay marked for deletion.
    m_transaction.reset();
    begin();
    refTo<EllipsoidC>(ids[1]).delete_object();
    m_transaction->commit();
    begin();
    EXPECT_EQ(Ids{ids[0]}, selected<EllipsoidC>(nullptr, SO_Ascending));
    EXPECT_EQ(std::u16string(u"Bessel"), load<EllipsoidC>(ids[0])->getName());
}

TEST_F(ST4CoordinateSystemMapperTest, AControlPointPairKeepsItsPointsAndItsBlocksFollowTheLayout)
{
    const std::uint32_t transformation = OdmTest::addRawTransformation(handle(), "T");
    // The id has the greatest length allowed, made of a character that takes three bytes in UTF-8,
    // so it is at the limit in characters and in encoded bytes.
    const std::u16string longestId(TransformationControlPointC::MAX_POINT_ID_SIZE, u'\u20AC');
    const Ids ids = commit([&] { return std::vector<ODM::d_ObjectC*>{newPair(transformation, 3, longestId, u"D1")}; });
    // The checks follow a reopen, so that they look at what was stored and not at the object just
    // built.
    reopen();
    begin();
    const ControlPointPairC* pair = load<ControlPointPairC>(ids[0]);
    EXPECT_EQ(transformation, pair->getTransformation().get_object_id().get_unique_id());
    EXPECT_EQ(ODM::DCI_Transformation, pair->getTransformation().get_object_id().get_class_id());
    EXPECT_EQ(3u, pair->getStatus());
    OdmTest::expectSameControlPoint(controlPoint(longestId, true), pair->getSourcePoint());
    OdmTest::expectSameControlPoint(controlPoint(u"D1", false), pair->getDestinationPoint());
    EXPECT_EQ(0.001, pair->getDestinationResidual().getOrd1());
    EXPECT_EQ(-0.002, pair->getDestinationResidual().getOrd2());
    EXPECT_EQ(0.5, pair->getDestinationResidual().getOrd3());

    ST4_TRF_CONTROL record{};
    // The unique id of a pair is also its record number. That allows the raw record to be fetched
    // past the mapper, so a mistake made alike in writing and reading cannot hide.
    record.ulRecId = ids[0];
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), record, state, ST4_KEY_TRFCONTROL_NUMBER, ST4_COMP_EQUAL, 0));
    // Datum, system and height kind, then the coordinate class.
    EXPECT_EQ((std::vector<std::uint8_t>{7, 3, 2, 25}), bytesOf(record.aucSrcAttr));
    // The constructor takes system 1 before datum 0, but the record puts the datum first. Source
    // and destination have the same layout.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 0, 30}), bytesOf(record.aucDstAttr));
    // 1.5, -2.25, 100.125, the default undulation 0.0 and its datum 0.
    const std::vector<std::uint8_t> coordinateBlock = {
        0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0x02, 0xC0, 0, 0, 0, 0, 0, 0x08, 0x59, 0x40, 0, 0, 0, 0, 0};
    // Three doubles, one float and one byte make 3 * 8 + 4 + 1 = 29 bytes. They are passed as
    // separate fields and compared as one block, which fixes their order and their widths.
    EXPECT_EQ(coordinateBlock, bytesOf(record.adSrcXYZ, record.fSrcValue, record.ucSrcAttr5));
    // Flags 7, mean error 0.5, Q matrix 1 to 6.
    const std::vector<std::uint8_t> qualityBlock = {7,    0, 0, 0,    0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0,    0x40, 0, 0,
                                                    0x40, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0xA0, 0x40, 0, 0, 0xC0, 0x40};
    // One byte and seven floats make 1 + 7 * 4 = 29 bytes. The mean error is the first of the
    // seven, and the six matrix elements follow it.
    EXPECT_EQ(qualityBlock, bytesOf(record.ucSrcAttr6, record.afSrcCofactors));
}

TEST_F(ST4CoordinateSystemMapperTest, ATransformationFilterYieldsExactlyItsPairs)
{
    const std::uint32_t first = OdmTest::addRawTransformation(handle(), "First");
    const std::uint32_t second = OdmTest::addRawTransformation(handle(), "Second");
    // The parents alternate, so the order by id differs from the order by transformation: pairs 0
    // and 2 belong to second, and 1, 3 and 4 to first.
    const Ids pairs = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newPair(second, 1, u"A", u"A"), newPair(first, 0, u"B", u"B"),
                                            newPair(second, 2, u"C", u"C"), newPair(first, 3, u"D", u"D"),
                                            newPair(first, 1, u"E", u"E")};
    });
    begin();
    const auto of = [&](std::uint32_t transformation) {
        return ODM::CtrlPntPairParentFilterC(
            ODM::d_RefC<ODM::TransformationC>(ODM::ObjectIdC(m_database->get_database_ref(), ODM::DCI_Transformation,
                                                             transformation)));
    };
    struct CaseT {
        const char* name;
        ODM::CtrlPntPairParentFilterC filter;
        Ids ascending;
    };
    // Each expected list is in ascending id order and is reversed for the descending walk. The
    // last case names a transformation that does not exist, which must give an empty selection and
    // not an error.
    const CaseT cases[] = {
        {"first", of(first), {pairs[1], pairs[3], pairs[4]}},
        // The transformation with the greatest key: its last pair is the
        // very last record.
        {"second", of(second), {pairs[0], pairs[2]}},
        {"none", of(second + 1000), {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ascending, selected<ControlPointPairC>(&c.filter, SO_Ascending));
        EXPECT_EQ(Ids(c.ascending.rbegin(), c.ascending.rend()), selected<ControlPointPairC>(&c.filter, SO_Descending));
        // Criterion 1 sorts by transformation and then by id, so within a single transformation it
        // gives the same order as the default.
        EXPECT_EQ(c.ascending, selected<ControlPointPairC>(&c.filter, SO_Ascending, 1));
    }
    // A status filter alone tests every pair; with the transformation in a
    // list only that transformation's.
    const ODM::CtrlPntPairStatusFilterC flagged(0x01, 0x02);
    // The first mask names bits that must be set, the second bits that must be clear. Of the
    // statuses 1, 0, 2, 3, 1 only the two 1s pass: 3 has bit 0, but bit 1 as well.
    EXPECT_EQ((Ids{pairs[0], pairs[4]}), selected<ControlPointPairC>(&flagged, SO_Ascending));
    ODM::FilterListC<ControlPointPairC, ODM::FT_ControlPointPairList> list(true);
    ODM::CtrlPntPairParentFilterC ofFirst = of(first);
    ODM::CtrlPntPairStatusFilterC alsoFlagged = flagged;
    // The status filter goes in first, so the transformation filter has to take effect from second
    // place in the list. Both must pass: the pairs of first have statuses 0, 3 and 1, which leaves
    // pairs[4].
    list.appendFilter(&alsoFlagged);
    list.appendFilter(&ofFirst);
    EXPECT_EQ((Ids{pairs[4]}), selected<ControlPointPairC>(&list, SO_Ascending));
    EXPECT_EQ(pairs, selected<ControlPointPairC>(nullptr, SO_Ascending));
    // The transformation added first has the smaller key, so its three pairs come before the two
    // of second.
    EXPECT_EQ((Ids{pairs[1], pairs[3], pairs[4], pairs[0], pairs[2]}),
              selected<ControlPointPairC>(nullptr, SO_Ascending, 1));
    EXPECT_EQ(5u, ODM::d_ExtentC<ControlPointPairC>(m_database.get(), false).cardinality());

    // The dump: 'H' for bit 1, 'P' for bit 0.
    const std::string dashes = std::string(88, '-') + "\n";
    // The expected table is built as text and compared whole, so widths, blanks and line ends of
    // the dump all count.
    std::string table = ">>>>>> STORED TRF_CONTROLs >>>>>\n\nRec-ID | ulTrfNum | Flags | Source-Point-ID | "
                        "Dest-Point-ID  | ResidX | ResidY | ResidZ \n" +
                        dashes;
    const char* const names[] = {"A", "B", "C", "D", "E"};
    const std::uint32_t transformations[] = {second, first, second, first, first};
    // One entry for each pair, following from the statuses 1, 0, 2, 3, 1 given above; names and
    // transformations are in the same order.
    const char flags[][2] = {{'.', 'P'}, {'.', '.'}, {'H', '.'}, {'H', 'P'}, {'.', 'P'}};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The format pads names to 16 characters and cuts them there, and prints six decimals, so
        // the residual 0.5 appears as 0.500000.
        char row[256];
        (void)std::snprintf(row, sizeof row, "%6lu | %8lu   | ..%c%c  | %16.16s| %16.16s| %6.6f | %6.6f | %6.6f \n",
                            static_cast<unsigned long>(pairs[i]), static_cast<unsigned long>(transformations[i]),
                            flags[i][0], flags[i][1], names[i], names[i], 0.001, -0.002, 0.5);  // fits
        table += row;
    }
    table += dashes;
    // Capturing has to start before the mapper prints, and fetching the text ends it.
    testing::internal::CaptureStdout();
    storage().createClassMapper(ODM::DCI_ControlPointPair)->printDBG();
    EXPECT_EQ(table, testing::internal::GetCapturedStdout());
}

// The global transformation set of a work directory of its own, open in
// the object layer.
struct GlobalSetT {
    explicit GlobalSetT(const std::string& work)
    {
        // The order matters: the storage type is selected before connecting, and the database
        // needs the connected connection before it can open the set.
        EXPECT_TRUE(connection.selectStorageType(nullptr));
        connection.connect(work.c_str());
        database.use_connection(&connection);
        database.open(ODM::ST4StorageC::c_globalTrafoSetName, ODM::AS_Read_Write);
        // Handle 0 addresses the global set in the record layer, the same 0 under which the test
        // below adds its raw transformations.
        EXPECT_EQ(ST4_OK, ST4_Create(short(0)));  // the record layer makes the set's file
    }
    // Closes the set while the connection it uses still exists.
    ~GlobalSetT() { database.close(); }
    // Nothing loaded; the set's directory is the record layer's.
    void reopen()
    {
        // The file is already there, so no ST4_Create is needed this time.
        database.close();
        database.open(ODM::ST4StorageC::c_globalTrafoSetName, ODM::AS_Read_Write);
    }
    // Declared before the database so that it is destroyed after it; the database keeps using it
    // until then.
    ODM::ConnectionC connection;
    ODM::d_DatabaseC database{ODM::ST4StorageC::c_globalTrafoSetName};
};

TEST_F(ST4CoordinateSystemMapperTest, GlobalSetRecordsReadInTheirOwnWorkDirectory)
{
    // Two work directories, each with a global set holding one ellipsoid
    // and one control point pair: both sets give them the same unique ids.
    std::vector<std::unique_ptr<GlobalSetT>> sets;
    Ids ids;
    Ids pairIds;
    for (const char* name : {"first", "second"}) {
        // Held by pointer so that the connection and the database keep their addresses when the
        // vector grows.
        sets.push_back(std::make_unique<GlobalSetT>((m_dir / name).string()));
        ODM::d_TransactionC transaction;
        transaction.begin();
        const std::u16string wide(name, name + std::char_traits<char>::length(name));
        auto* ellipsoid = new (&sets.back()->database, "EllipsoidC") EllipsoidC(wide.c_str(), 1.0, 0.0, 0.0, 0);
        // Handle 0 names no directory. The raw transformation goes to the set just opened, which
        // is why each set is filled before the next one is made.
        ControlPointPairC* pair =
            newPairIn(sets.back()->database, OdmTest::addRawTransformation(0, name), 0, wide, wide);
        // The checkpoint stores the new objects but keeps the transaction open, so the pointers
        // can still be asked for their ids before the commit.
        transaction.checkpoint();
        ids.push_back(ellipsoid->get_unique_id());
        pairIds.push_back(pair->get_unique_id());
        transaction.commit();
    }
    // Equal ids are what gives the test its force: a read from the wrong directory would then find
    // a record and return the other set's name.
    ASSERT_EQ(ids[0], ids[1]);
    ASSERT_EQ(pairIds[0], pairIds[1]);
    for (const auto& set : sets) {
        set->reopen();
    }
    // The second directory was used last; each set reads its own.
    for (const std::size_t i : {0u, 1u, 0u}) {
        SCOPED_TRACE(i);
        ODM::d_TransactionC transaction;
        transaction.begin();
        // Class and id are the same for both sets; only the database reference tells them apart.
        const ODM::d_RefC<EllipsoidC> ellipsoid(
            ODM::ObjectIdC(sets[i]->database.get_database_ref(), ODM::DCI_Ellipsoid, ids[i]));
        const std::u16string name = i == 0 ? u"first" : u"second";
        EXPECT_EQ(name, ellipsoid->getName());
        const ODM::d_RefC<ControlPointPairC> pair(
            ODM::ObjectIdC(sets[i]->database.get_database_ref(), ODM::DCI_ControlPointPair, pairIds[i]));
        // Pairs are checked as well as ellipsoids, since both kinds of record have to come from
        // the right directory. The source point was given the set's name as its id.
        EXPECT_EQ(name, pair->getSourcePoint().getPointId());
        transaction.commit();
    }
}

}  // namespace ST4CoordinateSystemMapperTests
