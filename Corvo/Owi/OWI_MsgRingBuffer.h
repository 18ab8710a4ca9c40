#pragma once
// The files of one ring buffer read out for a remote client block by block
// as ring-buffer blocks (250/164), the files in the order the directory
// gives them.
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_MsgFileSequence.h"

namespace OWI {

class SubControllerC;

class MsgDownloadRingBufferC {
public:
    // A transfer object without its port is a broken invariant.
    MsgDownloadRingBufferC(SubControllerC* subController, bool binary);
    virtual ~MsgDownloadRingBufferC();
    MsgDownloadRingBufferC(const MsgDownloadRingBufferC&) = delete;
    MsgDownloadRingBufferC& operator=(const MsgDownloadRingBufferC&) = delete;

    // Result code of the request.
    unsigned char downloadBlock(unsigned char device, unsigned char ringBuffer, unsigned short blockLength,
                                unsigned char requestType);

private:
    unsigned char start(unsigned char device, unsigned char ringBuffer, unsigned short blockLength);
    unsigned char sendBlock();

    SubControllerC* m_subController;
    bool m_binary;
    RingBufferBlockRecT m_reply;
    FileSequenceC m_files;
};

} // namespace OWI
