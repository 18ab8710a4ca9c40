#pragma once
// A job of several files moved between a remote client and a memory
// device. MsgUploadJobC writes the files of a job block by block, each in
// the job directory (or the code-list directory for a transformation set),
// and has the application side read its job list again after each file;
// MsgDownloadJobC asks the application side which files make up a job and
// sends them block by block as job blocks (250/150).
#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_MsgFileSequence.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

class SubControllerC;

class MsgUploadJobC {
public:
    // A transfer object without its port is a broken invariant.
    MsgUploadJobC(SubControllerC* subController, bool binary);
    virtual ~MsgUploadJobC();
    MsgUploadJobC(const MsgUploadJobC&) = delete;
    MsgUploadJobC& operator=(const MsgUploadJobC&) = delete;

    // Result code of the request.
    unsigned char uploadBlock(const JobRequestT& request, const unsigned char* data);

private:
    unsigned char startFile(const JobRequestT& request);
    void refreshJobList(unsigned char device, unsigned char fileKind);

    SubControllerC* m_subController;
    bool m_idle = true;
    unsigned short m_fileCount = 0;
    unsigned short m_fileNumber = 0;
    unsigned char m_fileKind = 0;
    bool m_previousComplete = true;
    CDT::FIL::FileUploadC m_upload;
};

class MsgDownloadJobC {
public:
    MsgDownloadJobC(SubControllerC* subController, bool binary);
    virtual ~MsgDownloadJobC();
    MsgDownloadJobC(const MsgDownloadJobC&) = delete;
    MsgDownloadJobC& operator=(const MsgDownloadJobC&) = delete;

    // `listKind` goes to the application side unchanged. Result code of the request.
    unsigned char downloadBlock(unsigned char device, const char* jobName, unsigned char listKind,
                                unsigned short blockLength, unsigned char requestType);

private:
    unsigned char start(unsigned char device, const char* jobName, unsigned char listKind,
                        unsigned short blockLength);
    unsigned char sendBlock();

    SubControllerC* m_subController;
    bool m_binary;
    unsigned char m_device = 0;
    JobBlockRecT m_reply;
    FileSequenceC m_files;
};

} // namespace OWI
