#pragma once
// Lists the files of one kind on a memory device for a remote client, ten
// entries a page (250/3): type 0 starts, 1 gives the next page, 2 the last
// page again. Ring-buffer and raw-data files carry their start and end
// times and which of them is being written now.
#include "Cdt/Cdt_Fil/CDT_FIL_FileList.h"
#include "Owi/OWI_MessageRecords.h"

#include <string>

namespace OWI {

class SubControllerC;

class MsgDirectoryOfMemoryC : public CDT::FIL::FileListC {
public:
    // A listing without its port is a broken invariant.
    MsgDirectoryOfMemoryC(SubControllerC* subController, bool binary);

    // `pattern`: the names to list for kind 200; `currentOnly`: only the
    // file being written (kinds 54 and 61). Result code of the request.
    unsigned char list(unsigned char device, unsigned char fileKind, unsigned char requestType, const char* pattern,
                       bool currentOnly);

private:
    unsigned char start(unsigned char device, unsigned char fileKind, const char* pattern, bool currentOnly);
    unsigned char fillPage(unsigned char requestType);
    void addEntry();
    // The file the ring buffers (kind 61) or the raw-data log (kind 54) write now.
    bool findCurrentFile(unsigned char fileKind);
    unsigned char sendEmptyPage();
    unsigned char sendPage();
    void stop();

    SubControllerC* m_subController;
    bool m_binary;
    unsigned char m_fileKind = 200;
    bool m_running = false;
    DirectoryPageT m_page;
    char m_currentFile[31] = {};
    bool m_currentKnown = false;
};

} // namespace OWI
