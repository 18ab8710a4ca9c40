// Every receiver item against the image its record had before the items
// listed their fields once for both directions: each item, filled with
// values off its defaults, writes exactly the stored image, reads it back
// into a fresh item and writes it again unchanged.
#include "Ccf/tests/CcfRecordImage.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_PowerConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace QCF {
namespace {

using CCF::TEST::RecordImageCaseT;

// Derives the other fields from the port so that neighbouring values differ. An odd port is active
// and an even one is not: notifyOn(3, 1) is active with port kind 4, notifyOn(4, 2) is inactive
// with port kind 5. Both states therefore occur in the lists that hold an odd and an even port.
NotifyConfigItemC notifyOn(unsigned char port, unsigned char mode)
{
    NotifyConfigItemC item;
    item.setActive(port % 2 == 1);
    item.setPortKind(static_cast<unsigned char>(port + 1));
    item.setPort(port);
    item.setMode(mode);
    return item;
}

// Works for any entry type with these three setters. The port kind is the port plus 2, so port 7
// gets kind 9; the two never match, and writing them in the wrong order would change the image.
// notifyOn() adds 1 instead, which keeps an entry and a notification on the same port
// distinguishable.
template <class ItemT>
void placeOnPort(ItemT& item, unsigned char port)
{
    item.setActive(true);
    item.setPortKind(static_cast<unsigned char>(port + 2));
    item.setPort(port);
}

// Wraps the shared helper with CCF::ConfigBaseC as the base, which gives cases for different item
// types one common type and lets them sit in a single vector. ItemT has to be named at each call,
// because it cannot be deduced from a lambda passed as a std::function.
template <class ItemT>
RecordImageCaseT<CCF::ConfigBaseC> imageCase(const char* name, std::function<void(ItemT&)> fill, const char* image)
{
    return CCF::TEST::recordImageCase<CCF::ConfigBaseC, ItemT>(name, fill, image);
}

// Each case pairs a fill function with the hex image expected from it, and adjacent string
// literals join into one image. The two belong together: changing a value in a fill, or a default
// that a fill leaves untouched, can make the image wrong. The helpers above take part too, since
// their port kinds and active flags end up in the records.
std::vector<RecordImageCaseT<CCF::ConfigBaseC>> imageCases()
{
    return {
        imageCase<AntennaConfigC>(
            "antenna",
            [](AntennaConfigC& item) {
                // Both heights have an exact binary form, so their stored bytes do not depend on
                // rounding. They differ in sign and size, which makes a mix-up of the static and
                // moving heights visible.
                item.setStaticHeight({-0.75f, false});
                item.setMovingHeight({1.875f, false});
                item.setRoverAntennaName(u"Pole antenna 2");
            },
            "0002000040bf000000f03f001f50006f006c006500200061006e00740065006e006e0061002000320000000000000000"
            "000000000000000000000000000000000000000000000000000000"),
        imageCase<PositionConfigC>(
            "position",
            [](PositionConfigC& item) {
                item.setPositionRate(50);
                item.setEngineMode(4);
                item.setModeThreshold(-2.5f);
                item.setEngineFlag(false);
                // The quarter needs a double. Floats of this size are 0.5 apart, so a value
                // narrowed to float on its way through the item would come back changed.
                item.setValue(6378137.25);
            },
            "00023200000004000020c00000000050a6545841"),
        imageCase<SatSettingsConfigC>(
            "satellites",
            [](SatSettingsConfigC& item) {
                item.setTrackingMode(1);
                item.setElevationMask(25);
                item.setHealthOverrideOn(true);
                // Satellites are numbered from 1, and SATELLITES itself is included. The health
                // values run 1, 2, 0, 1, 2, 0, so neighbours always differ and a table shifted by
                // one place does not match.
                for (unsigned prn = 1; prn <= SatSettingsConfigC::SATELLITES; ++prn) {
                    item.setSatelliteHealth(prn, static_cast<uint8_t>(prn % 3));
                }
                item.setSbasOn(true);
                item.setSbasSelection(7);
                item.setSbasValue(120);
                item.setFlag(true);
            },
            "0003011901077801010200010200010200010200010200010200010200010200010200010200010201"),
        imageCase<RawDataLogConfigC>(
            "raw-data log",
            [](RawDataLogConfigC& item) {
                RawDataLogConfigC::DataT d;
                // The settings are collected in a DataT and handed over in one setData() call at
                // the end, so a field missing here keeps the value DataT starts with. The five
                // GpsC values all differ in both arguments, from (3, 1500) to (7, 5500), so times
                // stored in each other's place are noticed.
                d.mdbType = 1;
                d.logMode = 2;
                d.logAfterTime = BSS::TIM::GpsC(3, 1500);
                d.logForMinimum = BSS::TIM::GpsC(4, 2500);
                d.staticRate = 15000;
                d.kinematicRate = 100;
                d.timeOrSize = 2;
                // Two different bytes, so a wrong byte order shows.
                d.maxFileSize = 0xBEEF;
                d.maxLogTime = BSS::TIM::GpsC(5, 3500);
                d.storageMedium = 3;
                for (unsigned i = 0; i < RawDataLogConfigC::TEXT_SIZE; ++i) {
                    // The cast keeps the low byte: index 36 gives 252, and index 37 gives 259,
                    // stored as 3. As 7 is odd, a value does not come back until 256 places later,
                    // so a lost or repeated stretch of the text shifts the pattern.
                    d.text[i] = static_cast<unsigned char>(i * 7);
                }
                // Neighbouring switches are set to opposite values here, which reveals a swap of
                // the first two or of the second and third.
                d.rinexFormat = true;
                d.obsSmoothing = false;
                d.splitFiles = true;
                d.fileSplitTime = BSS::TIM::GpsC(6, 4500);
                d.deleteFiles = true;
                d.deleteFilesAfter = BSS::TIM::GpsC(7, 5500);
                d.splitTracks = true;
                item.setData(d);
            },
            "000401020300dc0500000400c4090000983a00006400000002efbe0500ac0d0000030100010600941100000107007c15"
            "00000100070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9e0e7eef5fc030a11181f262d34"
            "3b424950575e656c737a81888f969da4abb2b9c0c7ced5dce3eaf1f8ff060d141b222930373e454c535a61686f767d84"
            "8b9299a0a7aeb5bcc3cad1d8dfe6edf4fb020910171e252c333a41484f565d646b727980878e959ca3aab1b8bfc6cdd4"
            "dbe2e9f0f7fe050c131a21282f363d444b525960676e757c838a91989fa6adb4bbc2c9d0d7dee5ecf3fa01080f161d24"
            "2b323940474e555c636a71787f868d949ba2a9b0b7bec5ccd3dae1e8eff6fd040b121920272e353c434a51585f666d74"
            "7b828990979ea5acb3bac1c8cfd6dde4ebf2"),
        imageCase<RawDataAutoLogConfigC>(
            "auto log",
            [](RawDataAutoLogConfigC& item) {
                RawDataAutoLogConfigC::DataT d;
                d.autoLoggingOn = true;
                d.criteria = 3;
                d.criteriaTime = BSS::TIM::GpsC(1, 400);
                // The float values in this case, 12.5, -1.5, 0.125 and 0.75, are all exact in
                // binary and all different.
                d.criteriaDistance = 12.5f;
                d.criteriaHeightDiff = -1.5f;
                d.stopAndGoPosition = 0.125f;
                d.stopAndGoTime = BSS::TIM::GpsC(2, 6000);
                d.pointStorageType = 4;
                d.startCriteria = 2;
                d.cqMonitorOn = true;
                d.cqLimit = 0.75f;
                d.beepCriteria = 1;
                item.setData(d);
            },
            "00010103010090010000000048410000c0bf0000003e0200701700000402010000403f01"),
        imageCase<RawDataRingBufferConfigC>(
            "ring buffers",
            [](RawDataRingBufferConfigC& item) {
                // Fills each buffer from its index, with remainders of 2, 3 and 4 so that a
                // combination repeats only after twelve buffers. Buffer 5, for example, gets type
                // 2, number 25, on false, rates 205 and 305, five files and storage medium 1.
                for (unsigned i = 0; i < RawDataRingBufferConfigC::BUFFERS; ++i) {
                    RawDataRingBufferConfigC::RingBuffConfigDataT b;
                    b.mdbType = static_cast<uint8_t>(i % 3);
                    b.number = static_cast<uint8_t>(i + 20);
                    // True for buffers 1, 4, 7 and so on, which are the ones whose mdbType is 1.
                    b.on = i % 3 == 1;
                    b.staticRate = 200 + i;
                    b.kinematicRate = 300 + i;
                    b.dataIntervalTime = BSS::TIM::GpsC(static_cast<uint16_t>(i), 1000 + i);
                    b.continueFlag = static_cast<uint8_t>(i % 2);
                    // Counts down while the other numbers count up. The subtraction is unsigned,
                    // so this suits indexes up to 10; index 11 would wrap and be stored as 255.
                    b.numberOfFiles = static_cast<uint8_t>(10 - i);
                    b.fileSplitTime = BSS::TIM::GpsC(static_cast<uint16_t>(i + 1), 2000 + i);
                    b.dynamicMode = i % 2 == 1;
                    // The opposite of dynamicMode in each buffer, so the two flags cannot be
                    // exchanged unnoticed.
                    b.obsSmoothing = i % 2 == 0;
                    b.storageMedium = static_cast<uint8_t>(i % 4);
                    item.setBuffer(i, b);
                }
            },
            "0004001400c80000002c0100000000e8030000000a0100d0070000000100011501c90000002d0100000100e903000001"
            "090200d1070000010001021600ca0000002e0100000200ea03000000080300d2070000000102001700cb0000002f0100"
            "000300eb03000001070400d3070000010003011801cc000000300100000400ec03000000060500d40700000001000219"
            "00cd000000310100000500ed03000001050600d5070000010001001a00ce000000320100000600ee03000000040700d6"
            "070000000102011b01cf000000330100000700ef03000001030800d7070000010003021c00d0000000340100000800f0"
            "03000000020900d8070000000100001d00d1000000350100000900f103000001010a00d9070000010001"),
        imageCase<NmeaOutConfigC>(
            "NMEA output",
            [](NmeaOutConfigC& item) {
                NmeaOutConfigItemC first;
                placeOnPort(first, 2);
                // Three bytes, so the terminating zero is copied along with the two letters.
                std::memcpy(first.m_acTalker, "GL", 3);
                // Gives each message of the first entry its own values. Message 3, for example, is
                // not in use and has trigger 0, point type 3, delay 30, rate 400, quality control
                // 1 and a limit of 1.5.
                for (unsigned i = 0; i < NmeaOutConfigItemC::MESSAGE_COUNT; ++i) {
                    NmeaMessageCfgT& message = first.m_aMessageCfg[i];
                    message.use = i % 2 == 0;
                    message.outputTrigger = static_cast<uint8_t>(i % 3);
                    message.pointType = static_cast<uint8_t>(i);
                    message.outputDelay = 10 * i;
                    message.rate = 100 * (i + 1);
                    message.coordQualityControl = static_cast<uint8_t>(i % 2);
                    message.maxCoordQuality = 0.5f * static_cast<float>(i);
                }
                NmeaOutConfigItemC second;
                placeOnPort(second, 5);
                // The second entry changes this one rate and leaves its other message settings as
                // constructed, so its part of the image depends on the defaults of
                // NmeaMessageCfgT. The fixed index 11 needs at least twelve messages.
                second.m_aMessageCfg[11].rate = 60000;
                item.m_vecItems = {first, second};
            },
            "000602010402474c0001000000000000640000000000000000010001010a000000c8000000010000003f020102021400"
            "00002c010000000000803f030000031e00000090010000010000c03f0401010428000000f40100000000000040050002"
            "0532000000580200000100002040060100063c000000bc02000000000040400700010746000000200300000100006040"
            "0801020850000000840300000000008040090000095a000000e803000001000090400a01010a640000004c0400000000"
            "00a0400c00020b6e000000b0040000010000b0400d01070547500000000300000000e803000000cdcc4c3d0100000300"
            "000000e803000000cdcc4c3d0200000300000000e803000000cdcc4c3d0300000300000000e803000000cdcc4c3d0400"
            "000300000000e803000000cdcc4c3d0500000300000000e803000000cdcc4c3d0600000300000000e803000000cdcc4c"
            "3d0700000300000000e803000000cdcc4c3d0800000300000000e803000000cdcc4c3d0900000300000000e803000000"
            "cdcc4c3d0a00000300000000e803000000cdcc4c3d0c0000030000000060ea000000cdcc4c3d0d"),
        imageCase<PPSOutConfigC>(
            "PPS output",
            [](PPSOutConfigC& item) {
                item.m_bPPSOn = true;
                item.m_ulPeriod = 2000;
                item.m_bDelayOn = true;
                // Negative and outside the 16-bit range, so both the sign and the upper bytes have
                // to survive the round trip.
                item.m_lDelay = -123456;
                item.m_ucPolarity = 2;
                // One active and one inactive notification, because notifyOn() goes by whether the
                // port is odd.
                item.m_vecNotifications = {notifyOn(3, 1), notifyOn(4, 2)};
            },
            "000103d0070000c01dfeff02020104030100050402"),
        imageCase<EventInOutConfigC>(
            "event inputs",
            [](EventInOutConfigC& item) {
                for (unsigned i = 0; i < item.m_aChannels.size(); ++i) {
                    EventChannelCfgT& channel = item.m_aChannels[i];
                    channel.timeGuard = 40 + i;
                    channel.polarity = static_cast<uint8_t>(i);
                    channel.eventMode = static_cast<uint8_t>(i + 1);
                    channel.factoryBias = i == 1;
                    // The index is unsigned, and the cast keeps the subtraction in signed
                    // arithmetic. Channel 0 gets -70000 and channel 1 gets -70001, both too large
                    // for 16 bits.
                    channel.internalBias = -70000 - static_cast<int32_t>(i);
                    channel.externalBias = 80000 + static_cast<int32_t>(i);
                    // Copies exactly seven characters and no terminator, so the rest of
                    // description stays as the channel was constructed. Both words have seven
                    // letters; a word of another length needs another count.
                    std::copy_n(i == 0 ? u"Shutter" : u"Trigger", 7, channel.description);
                }
                // The channels get lists of different lengths, one entry and two, so each list has
                // to be read with its own count or the data after it would be misplaced.
                item.m_aChannels[0].notifications = {notifyOn(1, 3)};
                item.m_aChannels[1].notifications = {notifyOn(2, 4), notifyOn(5, 5)};
            },
            "0003000128000000000190eefeff80380100530068007500740074006500720000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000010102010301022900000001"
            "028feefeff81380100540072006900670067006500720000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000020003020401060505"),
        imageCase<MeteoConfigC>(
            "meteo sensor",
            [](MeteoConfigC& item) {
                // Meteo and tilt share this entry type. This case sets the flag and adds a
                // notification, and the tilt case below does neither, so between them they cover a
                // filled and an empty notification list.
                MeteoTiltCfgItemC entry;
                placeOnPort(entry, 4);
                entry.m_ulRate = 30000;
                entry.m_bFlag = true;
                entry.m_vecNotifications = {notifyOn(7, 2)};
                item.m_vecItems = {entry};
            },
            "00010101060430750000010101080702"),
        imageCase<TiltConfigC>(
            "tilt sensor",
            [](TiltConfigC& item) {
                MeteoTiltCfgItemC entry;
                placeOnPort(entry, 6);
                entry.m_ulRate = 500;
                item.m_vecItems = {entry};
            },
            "000101010806f40100000000"),
        imageCase<OccupationConfigC>(
            "occupation",
            [](OccupationConfigC& item) {
                item.m_ucPointOccupation = OccupationConfigC::INSTANTANEOUS_OCCUPATION;
                item.m_ucAutoOccupy = OccupationConfigC::AUTO_OCCUPY;
                item.m_bAutoStop = true;
                item.m_ucRealtimeStop = NUM_POS_INDICATOR;
                item.m_ucPostProcessingStop = STO_OBS_INDICATOR;
                // 513 is 2 * 256 + 1, so its two bytes differ; read in the wrong order it would
                // become 258.
                item.m_usNumberOfPositions = 513;
                // Neither 0.015 nor 0.025 is exact in binary, so a detour through float would
                // alter the stored double.
                item.m_dPositionQuality = 0.015;
                item.m_dHeightQuality = 0.025;
                item.m_ulStopTime = 90000;
                // Above 65535, like the stop time before it, so a field cut to 16 bits would lose
                // part of the value.
                item.m_ulNumberOfObservations = 70000;
                for (unsigned i = 0; i < OccupationConfigC::SAT_TIMES; ++i) {
                    // Rises by 1000 per place, starting at 1000 rather than 0, so no element is
                    // zero and the order of the array is visible.
                    item.m_aulSatellitesTime[i] = 1000 * (i + 1);
                }
                item.m_bAutoStore = true;
                item.m_ucEndSurvey = OccupationConfigC::AUTO_SURVEY_END;
                item.m_ucBeepFlags = 2;
            },
            "000201010102040102b81e85eb51b88e3f9a9999999999993f905f010070110100e8030000d0070000b80b0000a00f00"
            "0088130000010102"),
        imageCase<ExtOscillatorConfigC>(
            "oscillator",
            [](ExtOscillatorConfigC& item) {
                item.m_ucValueA = 7;
                item.m_ucExtOscillator = 3;
                item.m_ucValueB = 8;
                // Three coefficients of different magnitude, the middle one negative, so their
                // order and sign both count. The single-byte values 7, 8 and 9 are likewise
                // distinct.
                item.m_adCoefficients[0] = 2.5e-22;
                item.m_adCoefficients[1] = -4.0e-20;
                item.m_adCoefficients[2] = 1.0e-18;
                item.m_ucValueC = 9;
            },
            "00010703084f9b0e0ab4e3723b2342920ca19ce7bbac43d2d15d72323c09"),
        imageCase<HiddenPntConfigC>(
            "hidden point",
            [](HiddenPntConfigC& item) {
                // The entry has nothing to set beyond its placement: active, port kind 9, port 7.
                HiddenPntConfigItemC entry;
                placeOnPort(entry, 7);
                item.m_vecItems = {entry};
            },
            "000101010907"),
        imageCase<PowerConfigC>(
            "power",
            [](PowerConfigC& item) {
                // Switches off sources 0 and 2 and leaves the one between them as the item was
                // constructed.
                item.m_abWakeupSource[0] = false;
                item.m_abWakeupSource[2] = false;
                item.m_ucExtPowerFailureRecovery = 2;
                item.m_ucPreferredBattery = 1;
            },
            "00010001000201"),
        imageCase<RtmeInConfigC>(
            "real-time input",
            [](RtmeInConfigC& item) {
                RtmeInConfigItemC entry;
                placeOnPort(entry, 3);
                entry.m_ucAcceptance = RtmeInConfigItemC::ACCEPT_1ST;
                entry.m_ucEngineFlags = 3;
                entry.m_ucRefReceiverType = 9;
                // Fifteen characters without the terminator, so whatever follows the name in the
                // array is left from construction.
                std::copy_n(u"Base choke ring", 15, entry.m_wszRefAntennaName);
                entry.m_ucService = SERVICE_VRS;
                entry.m_ucCasterType = CASTER_NTRIP;
                for (unsigned i = 0; i < RtmeInConfigItemC::TEXT_A_SIZE; ++i) {
                    // Counts down from 255 to 0 and starts again, so index 255 holds 0 and index
                    // 256 holds 255 once more. Taking the remainder first keeps the subtraction
                    // from going below zero in a longer text.
                    entry.m_aucTextA[i] = static_cast<uint8_t>(255 - i % 256);
                }
                entry.m_bSendUserId = true;
                // Each text differs from the others, so two exchanged fields would not match the
                // image. strcpy also writes the terminator, so an array must hold one character
                // more than its text; the password here takes 13.
                std::strcpy(entry.m_szUserId1, "rover-a");
                std::strcpy(entry.m_szUserId2, "rover-b");
                std::strcpy(entry.m_szNtripUser, "field");
                std::strcpy(entry.m_szNtripPassword, "not-a-secret");
                std::strcpy(entry.m_szNtripMountPoint, "MOUNT7");
                // The station numbers and options of the CMR and RTCM3 formats are filled in as
                // well, although this entry selects RTCM2.
                entry.m_ucFormat = FORMAT_RTCM2;
                entry.m_ucCmrVariant = 0;
                entry.m_ucCmrStationId = 17;
                entry.m_ucRtcm2Message = 5;
                entry.m_usRtcm2StationId = 777;
                entry.m_ucRtcm2Version = RTCM2_2;
                entry.m_bEightBitsPerByte = true;
                entry.m_usRtcm3StationId = 2500;
                // A full copy that then differs in format and port kind alone. Both entries stay
                // on port 3, and the kind drops from 5 to 0.
                RtmeInConfigItemC second = entry;
                second.m_ucFormat = FORMAT_SBAS;
                second.setPortKind(0);
                item.m_vecItems = {entry, second};
            },
            "0005020105030103091f42006100730065002000630068006f006b0065002000720069006e0067000000000000000000"
            "00000000000000000000000000000000000000000000000001fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0efeeedecebeae9"
            "e8e7e6e5e4e3e2e1e0dfdedddcdbdad9d8d7d6d5d4d3d2d1d0cfcecdcccbcac9c8c7c6c5c4c3c2c1c0bfbebdbcbbbab9"
            "b8b7b6b5b4b3b2b1b0afaeadacabaaa9a8a7a6a5a4a3a2a1a09f9e9d9c9b9a999897969594939291908f8e8d8c8b8a89"
            "8887868584838281807f7e7d7c7b7a797877767574737271706f6e6d6c6b6a696867666564636261605f5e5d5c5b5a59"
            "5857565554535251504f4e4d4c4b4a494847464544434241403f3e3d3c3b3a393837363534333231302f2e2d2c2b2a29"
            "2827262524232221201f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100fffefdfcfb0172"
            "6f7665722d6100000000000000000000726f7665722d6200000000000000000000016669656c64000000000000000000"
            "00000000000000000000000000000000000000000000006e6f742d612d73656372657400000000000000000000000000"
            "0000000000000000000000004d4f554e5437000000000000000000000000000000000000000000000000000000000000"
            "000100110509030201c4090100030103091f42006100730065002000630068006f006b0065002000720069006e006700"
            "000000000000000000000000000000000000000000000000000000000000000001fffefdfcfbfaf9f8f7f6f5f4f3f2f1"
            "f0efeeedecebeae9e8e7e6e5e4e3e2e1e0dfdedddcdbdad9d8d7d6d5d4d3d2d1d0cfcecdcccbcac9c8c7c6c5c4c3c2c1"
            "c0bfbebdbcbbbab9b8b7b6b5b4b3b2b1b0afaeadacabaaa9a8a7a6a5a4a3a2a1a09f9e9d9c9b9a999897969594939291"
            "908f8e8d8c8b8a898887868584838281807f7e7d7c7b7a797877767574737271706f6e6d6c6b6a696867666564636261"
            "605f5e5d5c5b5a595857565554535251504f4e4d4c4b4a494847464544434241403f3e3d3c3b3a393837363534333231"
            "302f2e2d2c2b2a292827262524232221201f1e1d1c1b1a191817161514131211100f0e0d0c0b0a090807060504030201"
            "00fffefdfcfb01726f7665722d6100000000000000000000726f7665722d6200000000000000000000016669656c6400"
            "000000000000000000000000000000000000000000000000000000000000006e6f742d612d7365637265740000000000"
            "00000000000000000000000000000000000000004d4f554e543700000000000000000000000000000000000000000000"
            "0000000000000000000300110509030201c409"),
        imageCase<RtmeOutConfigC>(
            "real-time output",
            [](RtmeOutConfigC& item) {
                RtmeOutConfigItemC entry;
                placeOnPort(entry, 1);
                // The two bytes differ, so the byte order is part of what the image fixes.
                entry.m_usEndOfMessage = 0x0A0D;
                entry.m_bTimeSlicing = true;
                entry.m_ucNumTSRefStn = 3;
                entry.m_ucTSRefStnNo = 2;
                entry.m_ucCasterType = CASTER_NTRIP;
                // The password and mount point differ from each other and from those of the input
                // case. As there, strcpy needs room for the terminator.
                std::strcpy(entry.m_szNtripPassword, "caster-pass");
                std::strcpy(entry.m_szNtripMountPoint, "OUT2");
                entry.m_ucFormat = FORMAT_CMR;
                entry.m_ucCmrVariant = 2;
                entry.m_ucCmrStationId = 30;
                // The data, coordinate and info rates of the formats below are all different
                // numbers, from 250 to 90000, so a rate stored under the wrong format or message
                // is noticed. Those of 70000 and 90000 also need more than 16 bits.
                entry.m_ulCmrDataRate = 500;
                entry.m_ulCmrCoordRate = 20000;
                entry.m_ulCmrInfoRate = 90000;
                entry.m_ucRtcm2Message = 8;
                entry.m_usRtcm2StationId = 1000;
                entry.m_ucRtcm2Version = RTCM1_x;
                entry.m_ulRtcm2Rate1And9 = 2000;
                entry.m_ulRtcm2Rate2 = 40000;
                entry.m_ulRtcm2Rate18To21 = 3000;
                entry.m_ulRtcm2CoordRate = 25000;
                entry.m_ucRtcm2Rate2Repeat = 5;
                entry.m_ucRtcm2SatsInMsg9 = 4;
                entry.m_ucRtcm2PosMessages = POS_MODE_23_24;
                entry.m_usRtcm3StationId = 3333;
                entry.m_bRtcm3ExtendedObs = false;
                entry.m_ulRtcm3DataRate = 250;
                entry.m_ulRtcm3CoordRate = 11000;
                entry.m_ulRtcm3InfoRate = 70000;
                entry.m_ucOptionValue = RtmeOutConfigItemC::OPTION_VALUE_SET;
                entry.m_bRefIds = true;
                // The two identifiers differ by one, which is enough to tell them apart if they
                // are written in the wrong order.
                entry.m_ucRefId1 = 11;
                entry.m_ucRefId2 = 12;
                // Copied after the first entry is complete, then placed again, which moves it to
                // port 2 and its port kind from 3 to 4. With FORMAT_RTCM3 in place of FORMAT_CMR,
                // the same set of values is stored under two different formats.
                RtmeOutConfigItemC second = entry;
                placeOnPort(second, 2);
                second.m_ucFormat = FORMAT_RTCM3;
                item.m_vecItems = {entry, second};
            },
            "0004020103010d0a010302016361737465722d7061737300000000000000000000000000000000000000000000000000"
            "004f55543200000000000000000000000000000000000000000000000000000000000000000000021ef4010000204e00"
            "00905f010008e80300d0070000409c0000b80b0000a861000005040c050d00fa000000f82a0000701101000d010b0c01"
            "04020d0a010302016361737465722d7061737300000000000000000000000000000000000000000000000000004f5554"
            "3200000000000000000000000000000000000000000000000000000000000000000002021ef4010000204e0000905f01"
            "0008e80300d0070000409c0000b80b0000a861000005040c050d00fa000000f82a0000701101000d010b0c"),
    };
}

// Hands over the whole list at once, so an item type is covered as soon as it has a case in
// imageCases() and needs no test of its own.
TEST(ReceiverRecordFieldsTest, EveryItemWritesTheStoredImageAndReadsItBack)
{
    CCF::TEST::checkRecordImages(imageCases());
}

} // namespace
} // namespace QCF
