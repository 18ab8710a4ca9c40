#pragma once
// A file moved in numbered blocks between a remote client and a memory
// device of the receiver: MsgUploadFileC writes the blocks a client sends,
// MsgDownloadFileC reads the blocks a client asks for and sends each as a
// file block message (250/142). One object of each per port and encoding
// lives from the first block to the end of the transfer; a file is named
// only inside its kind's directory.
#include "Cdt/Cdt_Fil/CDT_FIL_FileDownload.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"
#include "Owi/OWI_MsgFileIntake.h"
#include "Owi/OWI_Requests.h"

#include <string>

namespace OWI {

class SubControllerC;

class MsgUploadFileC : public CDT::FIL::FileUploadC {
public:
    // A transfer object without its port is a broken invariant.
    MsgUploadFileC(SubControllerC* subController, bool binary);
    ~MsgUploadFileC() override;

    // Block 1 starts the file again; the last block of a configuration set,
    // antenna list, transformation set or station list sent to the RAM disk
    // takes the file into the system. Result code of the request, or
    // NO_ACKNOWLEDGEMENT when the intake answers through `answer` later.
    int uploadBlock(const UlfRequestT& request, const unsigned char* data, const IntakeAnswerT& answer);

private:
    unsigned char start(const UlfRequestT& request);
    int takeIntoSystem(unsigned char fileKind, const IntakeAnswerT& answer);
    void stop();

    SubControllerC* m_subController;
    unsigned char m_device = 2;
    bool m_running = false;
    std::string m_path;
};

class MsgDownloadFileC : public CDT::FIL::FileDownloadC {
public:
    MsgDownloadFileC(SubControllerC* subController, bool binary);
    // Removes the file a configuration set was packed into.
    ~MsgDownloadFileC() override;

    // Sends block `blockNumber` (1 starts again) of the file. On the RAM
    // disk a configuration-set name is packed into an exportable file
    // first. Result code of the request.
    unsigned char downloadBlock(unsigned char device, unsigned char fileKind, unsigned short blockLength,
                                unsigned short blockNumber, const char* fileName);

private:
    unsigned char start(unsigned char device, unsigned char fileKind, unsigned short blockLength,
                        const char* fileName);
    void stop();

    SubControllerC* m_subController;
    unsigned char m_fileKind = 200;
    bool m_binary;
    unsigned char m_device = 255;
    bool m_running = false;
    std::string m_packedFile; // exportable set file made for this download
};

} // namespace OWI
