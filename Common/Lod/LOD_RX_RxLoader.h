#pragma once
// Streams one object to the receiver board with the download protocol:
// start, header, numbered data blocks of up to 500 bytes, end of data and
// finish, each a message the receiver accepts or refuses.
#include "Lod/LOD_LSY_FirmwaresLoader.h"

#include <cstdint>

namespace CDV {
class RxCommunicationControllerC;
}

namespace LOD::RX {

class RxLoaderC : public LSY::FirmwaresLoaderC {
public:
    static constexpr unsigned short BUFFER_SIZE = 512;
    static constexpr unsigned short FRAME_BYTES = 5; // put around the message by the controller
    static constexpr unsigned short DATA_BYTES = 500;
    static constexpr unsigned short MAX_HEADER_LENGTH = 504;
    enum CommandT : unsigned char { CMD_START = 10, CMD_END_OF_DATA = 20, CMD_FINISH = 21, CMD_HEADER = 30, CMD_DATA = 31 };

    // Both take the controller from the common loader; it may be null.
    RxLoaderC();
    explicit RxLoaderC(unsigned long waitMs);

    [[nodiscard]] long startLoader(const unsigned char*& header) override;
    [[nodiscard]] long loadData(unsigned char* data, unsigned long length) override;
    [[nodiscard]] long finishPhyObjLoad() override;

protected:
    [[nodiscard]] long sendData(unsigned short length);

private:
    // Sends the command in the buffer with `length` bytes from the command
    // on; RC_NOTOK for a refusal, else the controller's result.
    [[nodiscard]] long send(unsigned short length, long timeout, unsigned short retries);

    CDV::RxCommunicationControllerC* m_controller;
    uint32_t m_blockNumber = 1;
    unsigned char m_buffer[BUFFER_SIZE] = {};
    uint16_t m_waiting = 0;
    uint32_t m_waitMs;
};

} // namespace LOD::RX
