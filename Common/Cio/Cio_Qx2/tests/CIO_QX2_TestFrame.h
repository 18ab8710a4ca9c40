#pragma once
// A QX2 frame as the tests build it: sync, length, id, the sub-id when there
// is one, the body and the checksum that makes the sum of length to checksum
// zero. Summed here rather than by the codec, so that what the code under
// test writes is checked against a frame built independently.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace CIO::QX2::TEST {

// subId -1: none.
inline std::vector<std::uint8_t> qx2Frame(std::uint8_t id, int subId, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> frame{0x9C, 0xAE, 0, 0, id};
    if (subId >= 0) {
        frame.push_back(static_cast<std::uint8_t>(subId));
    }
    frame.insert(frame.end(), body.begin(), body.end());
    const std::size_t length = frame.size(); // with the checksum, without the sync
    frame[2] = static_cast<std::uint8_t>(length);
    frame[3] = static_cast<std::uint8_t>(length >> 8);
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i) {
        sum += frame[i];
    }
    const auto check = static_cast<std::uint16_t>(0x10000u - (sum & 0xFFFFu));
    frame.push_back(static_cast<std::uint8_t>(check));
    frame.push_back(static_cast<std::uint8_t>(check >> 8));
    return frame;
}

} // namespace CIO::QX2::TEST
