#pragma once
// Database requests of a remote client handed to the application side: an
// action on a job (the "GDB" request) and a query whose answer goes back as
// a database message (250/174).
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

namespace OWI {

class SubControllerC;

class MsgGeoDatabaseC {
public:
    // A database object without its port is a broken invariant.
    MsgGeoDatabaseC(SubControllerC* subController, bool binary);
    virtual ~MsgGeoDatabaseC() = default;
    MsgGeoDatabaseC(const MsgGeoDatabaseC&) = delete;
    MsgGeoDatabaseC& operator=(const MsgGeoDatabaseC&) = delete;

    // Result codes of the request.
    unsigned char execute(const GdbRequestT& request);
    unsigned char query(const MsgRequestT& request);

private:
    SubControllerC* m_subController;
    bool m_binary;
};

} // namespace OWI
