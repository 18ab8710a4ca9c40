#pragma once
// Counts the record layer's finds and reads of application records in this
// test program. The program defines ST4_Find and ST4_Read of application
// records itself: the job database library takes its functions from the
// program first, so its own calls come here too, are counted and go on to
// the library's functions.
namespace OdmTest {

struct RecordReadsT {
    unsigned long finds = 0;
    unsigned long reads = 0;
    bool operator==(const RecordReadsT&) const = default;
};

// The calls of all threads so far.
RecordReadsT applicationRecordReads();

}  // namespace OdmTest
