/*
 * Converts code descriptors to fixed-size records and back, and registers the mapper for their
 * class id. Texts pass through UTF-8 fields, the code group through its unique id, and the display
 * attributes through a group of numeric fields. The two directions mirror each other, so a change
 * to how a field is stored has to be made in both.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4DisplayAttributes.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

// One UTF-16 unit needs at most three bytes of UTF-8, since a surrogate pair takes four bytes for
// two units. The 48 bytes of a code id thus hold any 16 units.
constexpr unsigned int kCodeIdBytes = 3 * CodeDescriptorC::MAX_CODE_ID_SIZE;
constexpr unsigned int kDescriptionBytes = 3 * CodeDescriptorC::MAX_DESCRIPTION_SIZE;
// How an empty description is stored: the record layer keeps no empty one.
constexpr char16_t kEmptyDescription[] = u"\uFFFF";

const ST4StorageC::MapperEntryT<ST4CodeDescriptorMapperC> kCodeDescriptorMapperEntry(DCI_CodeDescriptor);

}  // namespace

ExtentImplI* ST4CodeDescriptorMapperC::createExtentImpl()
{
    // The storage mutex covers reading the handle and database reference as well as building the
    // extent.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4CodeDescriptorExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4CodeDescriptorMapperC::objectToRecord(CodeDescriptorC& descriptor, ST4_CODE_DESCRIPTOR& record,
                                              BlobsT& /*blobs*/)
{
    record = ST4_CODE_DESCRIPTOR{};
    putUtf8Field(WStringC<CodeDescriptorC::MAX_CODE_ID_SIZE>(descriptor.getCodeId()), record.szCodeId, kCodeIdBytes,
                 c_source, __LINE__);
    const WStringC<CodeDescriptorC::MAX_DESCRIPTION_SIZE> description(descriptor.getDescription());
    // The substitute takes three bytes in UTF-8, well within the 96 allowed; recordToObject turns
    // it back into an empty text.
    putUtf8Field(description.isEmpty() ? WStringC<CodeDescriptorC::MAX_DESCRIPTION_SIZE>(kEmptyDescription)
                                       : description,
                 record.szDescription, kDescriptionBytes, c_source, __LINE__);
    record.ulCodeDescrNum = descriptor.get_unique_id();
    // The group reference is synchronised before its id is read on the next line.
    descriptor.sync_references();
    record.ulGroupNum = descriptor.getCodeGroup().get_object_id().get_unique_id();
    record.ulShortcut = descriptor.getShortCut();
    record.dModifyTime = descriptor.getLastModificationTime();
    record.dUsageTime = descriptor.getLastUsageTime();
    record.ucIntendedUse = std::uint8_t(descriptor.getIntendedUse());
    // The status goes into usAttr0, apart from the display attributes that fill the other
    // attribute fields; recordToObject hands it back as the last constructor argument.
    record.usAttr0 = descriptor.getStatus();
    displayAttributesToRecord(descriptor.getDisplayAttributes(), record.ulAttr1, record.ausAttr, record.ulAttr7);
}

std::unique_ptr<CodeDescriptorC> ST4CodeDescriptorMapperC::recordToObject(const ST4_CODE_DESCRIPTOR& record,
                                                                          const ObjectIdC& id)
{
    d_RefC<CodeGroupC> group;
    // Group number 0 stands for no group, so the reference stays null instead of naming an object
    // with id 0.
    if (record.ulGroupNum != 0) {
        group = d_RefC<CodeGroupC>(ObjectIdC(m_storage.getDatabaseRef(), DCI_CodeGroup, record.ulGroupNum));
    }
    // The size of the whole field is passed along with the text for both strings.
    const auto codeId = getUtf8Field<CodeDescriptorC::MAX_CODE_ID_SIZE>(record.szCodeId, sizeof record.szCodeId,
                                                                         c_source, __LINE__);
    auto description = getUtf8Field<CodeDescriptorC::MAX_DESCRIPTION_SIZE>(
        record.szDescription, sizeof record.szDescription, c_source, __LINE__);
    // Undoes the substitution made when writing, so callers see an empty description and not the
    // stored U+FFFF.
    if (description == WStringC<CodeDescriptorC::MAX_DESCRIPTION_SIZE>(kEmptyDescription)) {
        description = WStringC<CodeDescriptorC::MAX_DESCRIPTION_SIZE>();
    }
    return std::make_unique<CodeDescriptorC>(
        id, CodeDescriptorC::IntendedUseKindT(record.ucIntendedUse), codeId.wcstr(), description.wcstr(), group,
        record.ulShortcut, record.dModifyTime, record.dUsageTime,
        recordToDisplayAttributes(record.ulAttr1, record.ausAttr, record.ulAttr7), record.usAttr0);
}

void ST4CodeDescriptorMapperC::printDBG()
{
    printRecords(
        ">>>>>> STORED CODE DESCRIPTORS >>>>>\n\n"
        "CDeNum | CDeID  |    CDeDescr    | CDeGrpNum | CDeIntUse |   CDeSCut   | CDeUsageT | CDeModT \n",
        [](const ST4_CODE_DESCRIPTOR& record) {
            // The casts match the %lu conversions, whatever the width of the record's integer
            // types. The description is printed as stored, so an empty one shows up as its
            // substitute character.
            std::printf("  %2lu   |  %4s  |  %6s  |%8lu   |  %8lu |  %10lu | %5.5f | %5.5f |\n",
                        static_cast<unsigned long>(record.ulCodeDescrNum), record.szCodeId, record.szDescription,
                        static_cast<unsigned long>(record.ulGroupNum), static_cast<unsigned long>(record.ucIntendedUse),
                        static_cast<unsigned long>(record.ulShortcut), record.dUsageTime, record.dModifyTime);
        },
        93);
}

}  // namespace ODM
