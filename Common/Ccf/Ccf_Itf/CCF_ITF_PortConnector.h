#pragma once
// How the receiver's ports reach the outside-world interface: the interface
// controller offers each port, by its index 0..7, with a reader and a
// writer, tells it when a terminal is heard or lost on a port, exchanges the
// reader of a port it serves and takes a port back. Every operation answers
// a result code (RC_IVPARAM for an index above 7).
namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO

namespace CCF::ITF {

class PortConnectorI {
public:
    // Serve the port with this reader and writer; a null reader serves the
    // port for writing only. A port already served takes the new reader.
    [[nodiscard]] virtual long connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer) = 0;
    // A terminal was heard on the port (true) or timed out (false).
    [[nodiscard]] virtual long setTerminalMode(unsigned char index, bool on) = 0;
    // Replace the reader of a served port (null: stop reading it).
    [[nodiscard]] virtual long setPortReader(unsigned char index, BSS::BIO::ReaderC* reader) = 0;
    // Stop serving the port; RC_OK also for a port that was not served.
    [[nodiscard]] virtual long disconnectPort(unsigned char index) = 0;

protected:
    ~PortConnectorI() = default;
};

} // namespace CCF::ITF
