// Every stored class at its limits: one object of each, its texts as long
// as their record fields allow (names of three-byte characters), committed
// in one transaction, read back after the job was closed and opened again
// and compared field by field. A new family adds its row to the table.
#include "ODM_ST4JobFixture.h"

#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4MapperRoundTripTests {

using ODM::d_DatabaseC;
using ODM::d_ObjectC;

// As many three-byte characters as a name of N characters holds.
template <unsigned N>
const std::u16string kLongest(N, u'\u20AC');
// A narrow file name as long as the field holds.
const std::string longestFileName(char fill)
{
    return std::string(ODM::TESSELModelC::MAX_FILE_NAME_SIZE, fill);
}

// One stored class: `make` creates an object in the job (inside the open
// transaction); `compare` checks the object loaded after the reopening.
struct RoundTripRowT {
    const char* family;
    std::function<d_ObjectC*(d_DatabaseC*)> make;
    std::function<void(const d_ObjectC&)> compare;
};

template <class T>
RoundTripRowT row(const char* family, std::function<T*(d_DatabaseC*)> make, std::function<void(const T&)> compare)
{
    return {family, std::move(make), [compare = std::move(compare)](const d_ObjectC& loaded) {
                const auto* typed = dynamic_cast<const T*>(&loaded);
                ASSERT_NE(nullptr, typed);
                compare(*typed);
            }};
}

std::vector<RoundTripRowT> rows()
{
    using ODM::GeoidModelC;
    using ODM::TESSELModelC;
    return {
        row<GeoidModelC>(
            "geoid model",
            [](d_DatabaseC* database) {
                return new (database, "GeoidModelC")
                    GeoidModelC(kLongest<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>.c_str(), longestFileName('g').c_str(),
                                GeoidModelC::CoordSystemKindT(3), GeoidModelC::GeodeticDatumKindT(200), 58123.25);
            },
            [](const GeoidModelC& model) {
                EXPECT_EQ(kLongest<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>, model.getName());
                EXPECT_EQ(longestFileName('g'), model.getFileName());
                EXPECT_EQ(3, model.getSystemKind());
                EXPECT_EQ(200, model.getDatumKind());
                EXPECT_EQ(58123.25, model.getLastModified());
            }),
        row<TESSELModelC>(
            "TESSEL model",
            [](d_DatabaseC* database) {
                return new (database, "TESSELModelC")
                    TESSELModelC(kLongest<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>.c_str(),
                                 longestFileName('f').c_str(), longestFileName('o').c_str(),
                                 TESSELModelC::TESSELModelKindT(255), -1.5e9);
            },
            [](const TESSELModelC& model) {
                EXPECT_EQ(kLongest<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>, model.getName());
                EXPECT_EQ(longestFileName('f'), model.getFileName());
                EXPECT_EQ(longestFileName('o'), model.getOriginalFileName());
                EXPECT_EQ(255, model.getModelKind());
                EXPECT_EQ(-1.5e9, model.getLastModified());
            }),
    };
}

class ST4MapperRoundTripTest : public OdmTest::ST4JobFixture {};

TEST_F(ST4MapperRoundTripTest, EveryFamilyAtItsTextLimitsReadsBackFieldByFieldAfterReopening)
{
    const std::vector<RoundTripRowT> table = rows();
    std::vector<ODM::ObjectIdC> stored;
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        std::vector<d_ObjectC*> made;
        for (const RoundTripRowT& r : table) {
            made.push_back(r.make(m_database.get()));
        }
        transaction.checkpoint();
        for (const d_ObjectC* object : made) {
            stored.push_back(object->get_object_id());
        }
        transaction.commit();
    }
    reopen();
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].family);
        const ODM::ObjectIdC id(m_database->get_database_ref(), stored[i].get_class_id(),
                                stored[i].get_unique_id());
        const d_ObjectC* loaded = ODM::d_Ref_AnyC(id).get_object();
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(d_ObjectC::Stored, loaded->get_state()) << "loaded clean";
        table[i].compare(*loaded);
    }
}

}  // namespace ST4MapperRoundTripTests
