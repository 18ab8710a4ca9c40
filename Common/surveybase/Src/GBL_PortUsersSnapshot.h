#pragma once
// Every configuration item of a set that the port check may switch off as a
// port's old user (real-time input and output, NMEA outputs, ASCII input,
// job export, internet over serial, hidden point, tilt and meteo sensors,
// PPS output and event inputs), as the set held them when the snapshot was
// taken. PutBack writes back each item that changed since, so that a use
// the set refuses after the check freed its port leaves every old user as
// it was.
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ExportJobConfig.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <array>
#include <tuple>

namespace GBL {

class PortUsersSnapshotC {
public:
    // Reads every item of the set of `proxy` (none: the current user set);
    // false when an item could not be read. Such an item is left out and
    // could not be put back: the check then switches no user off.
    [[nodiscard]] bool Take(const CCF::ConfigSetProxyPtrT& proxy);
    // Writes back, into the same set, each item taken that differs from
    // the snapshot; false when one was refused (the others are written all
    // the same). Nothing without a snapshot; the snapshot is used once.
    [[nodiscard]] bool PutBack();

private:
    using ItemsT = std::tuple<QCF::RtmeInConfigC, QCF::RtmeOutConfigC, QCF::NmeaOutConfigC, CCF::AsciiInputConfigC,
                              CCF::ExportJobConfigC, CCF::SerialNetConfigC, QCF::HiddenPntConfigC, QCF::TiltConfigC,
                              QCF::MeteoConfigC, QCF::PPSOutConfigC, QCF::EventInOutConfigC>;

    CCF::ConfigSetProxyPtrT m_proxy;
    ItemsT m_items;
    std::array<bool, std::tuple_size_v<ItemsT>> m_taken{};
};

} // namespace GBL
