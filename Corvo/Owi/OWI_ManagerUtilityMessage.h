#pragma once
// The transfers, listings and file commands of one port. For each kind of
// transfer one object per encoding (binary, text) lives from the first
// request or block of a transfer to its end, so that a binary and a text
// session can run side by side; delete and copy objects live for one
// request. Called under the port's lock.
#include "Owi/OWI_MsgFileIntake.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

#include <memory>

namespace OWI {

class SubControllerC;
class MsgDirectoryOfMemoryC;
class MsgDownloadFileC;
class MsgDownloadJobC;
class MsgDownloadRingBufferC;
class MsgMessageLogC;
class MsgUploadFileC;
class MsgUploadJobC;

class ManagerUtilityMessageC {
public:
    explicit ManagerUtilityMessageC(SubControllerC& subController);
    ~ManagerUtilityMessageC();
    ManagerUtilityMessageC(const ManagerUtilityMessageC&) = delete;
    ManagerUtilityMessageC& operator=(const ManagerUtilityMessageC&) = delete;

    // Get requests of class 250 for a listing or a download, and the message
    // log's page requests ("MSG"); other requests are left alone (0). Result
    // code of the request.
    unsigned char handleOutputRequest(const MsgRequestT& request);
    // One block of a file upload; block 0 ends the upload. Result code of
    // the request, or NO_ACKNOWLEDGEMENT when `answer` gives it later.
    int uploadFileBlock(const UlfRequestT& request, const unsigned char* data, const IntakeAnswerT& answer);
    // One block of a job upload; the last block of the last file ends it.
    unsigned char uploadJobBlock(const JobRequestT& request, const unsigned char* data);
    unsigned char deleteFile(const DelRequestT& request);
    unsigned char deleteSystemObject(const DsoRequestT& request);
    unsigned char transferFile(const TrfRequestT& request);

private:
    // One object of a kind per encoding.
    template <class T>
    struct PairT {
        std::unique_ptr<T> binary;
        std::unique_ptr<T> text;
        std::unique_ptr<T>& of(bool isBinary) { return isBinary ? binary : text; }
    };

    // The object of the request's encoding, made when missing.
    template <class T>
    T& instance(PairT<T>& pair, bool binary);
    // Ends the transfer of the request's encoding and acknowledges that.
    template <class T>
    unsigned char stop(PairT<T>& pair, const MsgRequestT& request, const char* code);

    unsigned char listDirectory(const MsgRequestT& request);
    unsigned char listSystemInformation(const MsgRequestT& request);
    unsigned char downloadFile(const MsgRequestT& request);
    unsigned char downloadJob(const MsgRequestT& request);
    unsigned char downloadRingBuffer(const MsgRequestT& request);
    unsigned char pageMessageLog(const MsgRequestT& request);

    SubControllerC& m_subController;
    PairT<MsgDirectoryOfMemoryC> m_directory;
    PairT<MsgUploadFileC> m_fileUpload;
    PairT<MsgDownloadFileC> m_fileDownload;
    PairT<MsgUploadJobC> m_jobUpload;
    PairT<MsgDownloadJobC> m_jobDownload;
    PairT<MsgDownloadRingBufferC> m_ringBufferDownload;
    // One paging position for both encodings.
    std::unique_ptr<MsgMessageLogC> m_messageLog;
};

} // namespace OWI
