#pragma once
// Remote file and job transfer: files of a memory device listed, deleted,
// uploaded and downloaded in blocks of at most 450 bytes, and whole jobs
// moved file by file (the job's files come from the application side
// through the exchange controller). Codes as the instrument services give
// them; the block codes 13056-13060 are those of the file sessions.
//
// Every name a peer sends stays inside the directory it is meant for:
// a name that climbs out, starts at the top, names a drive or leads out
// through a symbolic link is refused with 2 and nothing is touched.
#include <cstdint>

namespace COM {

constexpr unsigned short TRANSFER_MAX_BLOCKSIZE = 450;

struct TRANSFER_BLOCK {
    unsigned short length = 0;
    char data[TRANSFER_MAX_BLOCKSIZE] = {};
};

struct FTR_MODDATE {
    uint8_t day = 0;
    uint8_t month = 0;
    uint8_t year = 0; // of the century
};

struct FTR_DIRINFO {
    char name[81] = {};
    uint32_t size = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
    FTR_MODDATE date;
};

[[nodiscard]] unsigned short FTR_SetupList(int32_t device, int32_t kind, const char* path);
[[nodiscard]] unsigned short FTR_List(unsigned short next, unsigned short& last, FTR_DIRINFO& info);
[[nodiscard]] unsigned short FTR_AbortList();
[[nodiscard]] unsigned short FTR_Delete(int32_t device, int32_t kind, const FTR_MODDATE& date, const char* name,
                          unsigned short& count);
[[nodiscard]] unsigned short FTR_SetupUpload(int32_t device, int32_t kind, const char* name, unsigned short blocks);
[[nodiscard]] unsigned short FTR_Upload(unsigned short block, const TRANSFER_BLOCK& data);
[[nodiscard]] unsigned short FTR_AbortUpload();
[[nodiscard]] unsigned short FTR_SetupDownload(int32_t device, int32_t kind, const char* name, unsigned short blockSize,
                                 unsigned short& blocks);
[[nodiscard]] unsigned short FTR_Download(unsigned short block, TRANSFER_BLOCK& data);
[[nodiscard]] unsigned short FTR_AbortDownload();

// `name`: SERVICE_TEXT_SIZE bytes.
[[nodiscard]] unsigned short CSV_SetupDownloadJob(int32_t device, int32_t include, const char* job, unsigned short& files);
[[nodiscard]] unsigned short CSV_SetupDownloadJobFile(unsigned short file, unsigned short blockSize, int32_t& type, char* name,
                                        unsigned short& blocks);
[[nodiscard]] unsigned short CSV_DownloadJob(unsigned short block, TRANSFER_BLOCK& data);
[[nodiscard]] unsigned short CSV_AbortDownloadJob();
[[nodiscard]] unsigned short CSV_SetupUploadJob(int32_t device, const char* job, unsigned short files);
[[nodiscard]] unsigned short CSV_SetupUploadJobFile(unsigned short file, int32_t type, const char* name, unsigned short blocks);
[[nodiscard]] unsigned short CSV_UploadJob(unsigned short block, const TRANSFER_BLOCK& data);
[[nodiscard]] unsigned short CSV_AbortUploadJob();

} // namespace COM

namespace COM {

// One object of a list; texts cut to their room.
struct CSV_LIST_ENTRY {
    char name[31] = {};
    char information[81] = {};
    unsigned short number1 = 0;
    unsigned short number2 = 0;
    char extra[31] = {};
};

[[nodiscard]] unsigned short CSV_SetupList(int32_t device, int32_t kind);
[[nodiscard]] unsigned short CSV_List(CSV_LIST_ENTRY& entry);
[[nodiscard]] unsigned short CSV_AbortList();
// Device 2 for the two-parameter form.
[[nodiscard]] unsigned short CSV_Delete(int32_t device, int32_t kind, const char* name);

} // namespace COM
