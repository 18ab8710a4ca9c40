/*
 * Stands in for the record layer's raw-data callbacks with three functions that share the one
 * table behind rawDataFiles(). A save picks the record number and hands it back in the block;
 * later reads and updates find the record by that number. The guard object swaps the callbacks in
 * and out, and tests steer or inspect them through the same table.
 */
#include "ODM_RawDataFiles.h"

#include "ODB/Odb_Ool/tests/ODM_GPSMeasDataCheck.h"

#include <cstdio>
#include <cstring>

namespace OdmTest {

namespace {

using BlockT = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

int readRawRecord(SDI::GPSMeasDataImplC* data, BlockT& block)
{
    RawDataFilesT& files = rawDataFiles();
    // Counted and copied before the lookup, so failed reads show up too, and lastBlock holds the
    // request before pointValue is filled in.
    ++files.reads;
    files.lastBlock = block;
    const auto found = files.records.find(block.recordOffset);
    const bool there = std::strcmp(block.fileExtension, "M01") == 0 && found != files.records.end();
    if (files.readsFail || !there) {
        // A failing read may have written into the data already.
        *data = occupationData(1, -1.0f);
        // `readsFail` wins over a missing record: -1 even where the number is unknown.
        return files.readsFail ? -1 : SDI::NexoMdbInterface::READ_NOT_THERE;
    }
    *data = found->second;
    const auto owner = files.owners.find(block.recordOffset);
    // A record put into the table without an owner reads back with 0.
    block.pointValue = owner != files.owners.end() ? owner->second : 0;
    return 0;
}

// Saves a point's data as a new record of the "M01" files.
int saveRawRecord(const ODM::PositionC* /*position*/, const SDI::GPSMeasDataImplC* data, BlockT& block)
{
    if (data == nullptr) {
        return -1;
    }
    RawDataFilesT& files = rawDataFiles();
    // Numbered from the table's size: into an empty table, the first save gets 100, the second
    // 101.
    const auto number = std::uint32_t(100 + files.records.size());
    files.records[number] = *data;
    files.owners[number] = block.pointValue;
    std::snprintf(block.fileExtension, sizeof block.fileExtension, "M01");
    block.recordOffset = number;
    return 0;
}

// Points a record at its point (no data) or replaces its data.
int updateRawRecord(const SDI::GPSMeasDataImplC* data, BlockT& block)
{
    RawDataFilesT& files = rawDataFiles();
    const auto found = files.records.find(block.recordOffset);
    if (found == files.records.end()) {
        return -1;
    }
    if (data != nullptr) {
        found->second = *data;
    }
    files.owners[block.recordOffset] = block.pointValue;
    return 0;
}

}  // namespace

RawDataFilesT& rawDataFiles()
{
    static RawDataFilesT files;
    return files;
}

RawDataFilesC::RawDataFilesC()
{
    SDI::NexoMdbInterface* callbacks = SDI::NexoMdbInterface::getNexoMdbInterface();
    m_previousRead = callbacks->get_pfReadMdbPointRecord();
    m_previousSave = callbacks->get_pfSaveMdbPointRecord();
    m_previousUpdate = callbacks->get_pfUpdateMdbPointRecord();
    callbacks->set_pfReadMdbPointRecord(&readRawRecord);
    callbacks->set_pfSaveMdbPointRecord(&saveRawRecord);
    callbacks->set_pfUpdateMdbPointRecord(&updateRawRecord);
    // Also resets the read count, `readsFail` and the last block, so a test fills the table after
    // constructing this.
    rawDataFiles() = RawDataFilesT{};
}

RawDataFilesC::~RawDataFilesC()
{
    // The table keeps its contents; nested instances must end in reverse order to restore the
    // right callbacks.
    SDI::NexoMdbInterface* callbacks = SDI::NexoMdbInterface::getNexoMdbInterface();
    callbacks->set_pfReadMdbPointRecord(m_previousRead);
    callbacks->set_pfSaveMdbPointRecord(m_previousSave);
    callbacks->set_pfUpdateMdbPointRecord(m_previousUpdate);
}

}  // namespace OdmTest
