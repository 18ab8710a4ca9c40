/*
 * Builds the receiver's factory default sets as ready-made file images in memory and hands them
 * out by configuration id and set number. The id selects a group, and each preset in the group has
 * a role from which its item values are derived. For every preset, the common records and the
 * receiver records are joined into a set image, and a list of keys becomes the archive image. The
 * first request for a size or an image builds all groups at once into a static cache; later
 * requests only look it up. The size and data getters share that lookup, so their answers agree.
 */
#include "Qcf/QCF_USR_DefaultConfigSet.h"

#include "Ccf/CCF_ConfigSetFile.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Qcf/QCF_DefaultImage.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"

#include <array>
#include <string_view>

namespace QCF::USR {

namespace {

// What a built-in set is for; its item values follow from it.
enum class RoleT { NEUTRAL, STATIC, ROVER, REFERENCE, STATION };

// The name is more than a label: realtimeLinks() chooses the correction format of a reference by
// its "DGPS" prefix, so renaming a set can change its contents.
struct PresetT {
    const char16_t* name;
    RoleT role;
};

struct GroupT {
    const char16_t* description;
    const char16_t* creator;
    std::vector<PresetT> sets;
};

// The date the built-in sets carry (modified Julian date of 1 January 2007).
constexpr double BUILT_IN_DATE = 54101.0;

// The position in this array is the group number that groupOf() returns, so a group inserted or
// moved here needs the same change there.
const GroupT GROUPS[] = {
    {u"", u"ARVENA MERIDEX", {{u"DEFAULT", RoleT::NEUTRAL}}},
    {u"Default", u"Arvena Meridex",
     {{u"PP Static(5 sec)", RoleT::STATIC}, {u"DGPS Rover", RoleT::ROVER}, {u"DGPS Reference", RoleT::REFERENCE}}},
    {u"Default", u"Arvena Meridex",
     {{u"PP Static(5 sec)", RoleT::STATIC}, {u"RTK Rover", RoleT::ROVER}, {u"RTK Reference", RoleT::REFERENCE}}},
    {u"DEFAULT", u"ARVENA MERIDEX", {{u"Ref Station", RoleT::STATION}}},
};
constexpr size_t GROUP_COUNT = std::size(GROUPS);

// The group of a default configuration id: 2 and 4, 5, 6 and 7; every other
// id (0, 8 and above) the neutral one.
size_t groupOf(unsigned long id)
{
    // Several ids can share a group: 2 and 4 both give group 1 and thus the same three sets, while
    // 8 falls to the neutral group 0.
    switch (id) {
    case 2:
    case 4:
        return 1;
    case 5:
        return 2;
    case 6:
    case 7:
        return 3;
    default:
        return 0;
    }
}

// Puts the version record first, then the info item with the preset's texts, then the remaining
// common items at their default values.
std::vector<CDT::SimpleIndexedFileC::RecordT> commonRecords(const GroupT& group, const PresetT& preset)
{
    std::vector<CDT::SimpleIndexedFileC::RecordT> records;
    const unsigned short base = CCF::USR::CommonUserConfigSetC::BASE_ID;
    records.push_back(DEF::versionRecord(0));
    CCF::InfoConfigC info;
    info.setName(preset.name);
    info.setDescription(group.description);
    info.setCreatorText(group.creator);
    info.setTimeStamp(BUILT_IN_DATE);
    info.setSetKind(CCF::InfoConfigC::SET_FACTORY_DEFAULT);
    records.push_back(DEF::itemRecord(info, CCF::InfoConfigC::ID - base));
    // The record ends with the creator code, which is the receiver's
    // whichever set the serialiser finds running.
    records.back().data.back() = CorvoUserConfigSetC::CONFIG_CREATOR;
    CCF::USR::CommonUserConfigSetC defaults;
    for (const auto* entry = CCF::USR::CommonUserConfigSetC::ConfigSetTable; entry->item != nullptr; ++entry) {
        // The info item is left out because it was added above with its own texts. The serial net
        // item goes only into the reference station set; for the other roles its record is absent
        // from the image.
        const bool wanted = entry->id != CCF::InfoConfigC::ID &&
                            (entry->id != CCF::SerialNetConfigC::ID || preset.role == RoleT::STATION);
        if (wanted) {
            records.push_back(DEF::itemRecord(entry->item(defaults), static_cast<unsigned short>(entry->id - base)));
        }
    }
    return records;
}

// The correction links of a built-in set: a rover receives CMR on port 1, a
// reference sends RTCM 2 code corrections (DGPS) or CMR (RTK) there, a
// reference station has an RTCM 3 output on port 2 ready to switch on.
void realtimeLinks(const PresetT& preset, RtmeInConfigC& in, RtmeOutConfigC& out)
{
    // The neutral set keeps both link items as their constructors left them.
    if (preset.role == RoleT::NEUTRAL) {
        return;
    }
    RtmeInConfigItemC input;
    input.setPort(1);
    // Every other role gets the input entry on port 1, but only a rover has it switched on.
    input.setActive(preset.role == RoleT::ROVER);
    in.m_vecItems = {input};
    // Two output entries are created, and only the first is adjusted. For a static or rover set it
    // is given port 1 and is not switched on here.
    out.m_vecItems = {RtmeOutConfigItemC{}, RtmeOutConfigItemC{}};
    RtmeOutConfigItemC& first = out.m_vecItems.front();
    first.setPort(1);
    if (preset.role == RoleT::REFERENCE) {
        first.setActive(true);
        // "DGPS Reference" takes this branch; "RTK Reference" takes the other, which sets the CMR
        // rates and leaves the format at the entry's default.
        if (std::u16string_view(preset.name).starts_with(u"DGPS")) {
            first.m_ucFormat = FORMAT_RTCM2;
            first.m_ucRtcm2Message = 1;
        } else {
            first.m_ulCmrDataRate = 1000;
            first.m_ulCmrCoordRate = 10000;
            first.m_ulCmrInfoRate = 15000;
        }
    } else if (preset.role == RoleT::STATION) {
        // Shrinking the list to one entry leaves the reference to the first entry valid. The port
        // set above is replaced by 2, and the output is not activated.
        out.m_vecItems.resize(1);
        first.setPort(2);
        first.m_ucFormat = FORMAT_RTCM3;
    }
}

// Sets up one object per receiver item, changes only the values that depend on the role, and
// serialises them all behind the common records.
std::vector<unsigned char> setImage(const GroupT& group, const PresetT& preset)
{
    std::vector<CDT::SimpleIndexedFileC::RecordT> records = commonRecords(group, preset);
    const bool neutral = preset.role == RoleT::NEUTRAL;

    AntennaConfigC antenna;
    if (preset.role == RoleT::ROVER) {
        antenna.setStaticHeight({2.0f, true});
        antenna.setMovingHeight({2.0f, true});
    }
    switch (preset.role) {
    case RoleT::NEUTRAL:
        break;
    case RoleT::ROVER:
        antenna.setRoverAntennaName(ANT::BUILT_IN_POLE_ANTENNA);
        break;
    case RoleT::STATION:
        antenna.setRoverAntennaName(ANT::BUILT_IN_PILLAR_ANTENNA);
        break;
    // Static and reference sets share the tripod antenna. The neutral set has its own case above
    // so that it keeps the default antenna name.
    default:
        antenna.setRoverAntennaName(ANT::BUILT_IN_TRIPOD_ANTENNA);
        break;
    }

    PositionConfigC position;
    position.setPositionRate(neutral ? 1000 : 200);

    RawDataLogConfigC log;
    RawDataLogConfigC::DataT logData;
    logData.logMode = preset.role == RoleT::STATIC || preset.role == RoleT::STATION ? 1 : 0;
    // Only the static role uses 5000, which matches the "5 sec" in its name; the others use 1000
    // for both rates.
    logData.staticRate = logData.kinematicRate = preset.role == RoleT::STATIC ? 5000 : 1000;
    // The neutral set keeps the default values of these two times.
    if (!neutral) {
        logData.logAfterTime = BSS::TIM::GpsC(0, 5000);
        logData.logForMinimum = BSS::TIM::GpsC(0, 300000);
    }
    if (preset.role == RoleT::STATION) {
        logData.rinexFormat = true;
        logData.obsSmoothing = false;
        logData.splitFiles = true;
        logData.fileSplitTime = BSS::TIM::GpsC(0, 3600000);
        logData.splitTracks = true;
    }
    // The item takes its values from logData, so the role-dependent changes have to be finished
    // before this call.
    log.setData(logData);

    SatSettingsConfigC satellites;
    satellites.setFlag(!neutral);
    RawDataRingBufferConfigC ringBuffers;
    RawDataAutoLogConfigC autoLog;
    PPSOutConfigC pps;
    EventInOutConfigC events;
    MeteoConfigC meteo;
    TiltConfigC tilt;
    NmeaOutConfigC nmea;
    PowerConfigC power;
    OccupationConfigC occupation;
    ExtOscillatorConfigC oscillator;
    HiddenPntConfigC hiddenPoint;
    RtmeInConfigC realtimeIn;
    RtmeOutConfigC realtimeOut;
    // The links have to be filled in before the loop below turns the items into records.
    realtimeLinks(preset, realtimeIn, realtimeOut);

    const unsigned short base = CCF::USR::CommonUserConfigSetC::BASE_ID;
    records.push_back(DEF::versionRecord(CorvoUserConfigSetC::VERSION_RECORD));
    // The items come in the same order as in the set's ItemTable. The array size must match the
    // number of items: with fewer entries than 17 the rest would be null pointers, which the loop
    // dereferences.
    for (CCF::ConfigBaseC* item : std::array<CCF::ConfigBaseC*, 17>{
             &antenna, &power, &occupation, &position, &log, &ringBuffers, &autoLog, &satellites, &realtimeIn,
             &realtimeOut, &pps, &oscillator, &events, &meteo, &tilt, &hiddenPoint, &nmea}) {
        // The record number is the id less the base, the same rule by which the set's load() finds
        // the item again.
        records.push_back(DEF::itemRecord(*item, static_cast<unsigned short>(item->getId() - base)));
    }
    return CDT::SimpleIndexedFileC::buildImage(CCF::SET_FILE_SLOTS, records);
}

// The neutral set gets 7 keys. All other roles share one list of 27, made of 23 keys in group 0
// and 4 further pairs.
std::vector<unsigned char> archiveImage(const PresetT& preset)
{
    if (preset.role == RoleT::NEUTRAL) {
        return DEF::archiveImage({{0, 53}, {0, 1}, {0, 116}, {0, 167}, {0, 102}, {0, 104}, {0, 414}});
    }
    std::vector<DEF::ArchiveKeyT> keys;
    for (unsigned long key : {1, 7, 53, 102, 104, 110, 111, 112, 113, 116, 119, 120, 124, 132, 135, 140, 144, 147,
                              151, 159, 167, 414, 416}) {
        keys.push_back({0, key});
    }
    keys.insert(keys.end(), {{10005, 1}, {10010, 1}, {10021, 1}, {10030, 0}});
    return DEF::archiveImage(keys);
}

struct ImagesT {
    std::vector<unsigned char> set;
    std::vector<unsigned char> archive;
};

// The images of (id, n); null for n beyond the group.
const ImagesT* imagesOf(unsigned long id, unsigned long n)
{
    // The static is initialised once, even if several threads arrive together, and is not changed
    // afterwards. Pointers into it therefore stay valid for later callers, who must not free them.
    static const std::array<std::vector<ImagesT>, GROUP_COUNT> cache = [] {
        std::array<std::vector<ImagesT>, GROUP_COUNT> images;
        for (size_t g = 0; g < GROUP_COUNT; ++g) {
            for (const PresetT& preset : GROUPS[g].sets) {
                images[g].push_back({setImage(GROUPS[g], preset), archiveImage(preset)});
            }
        }
        return images;
    }();
    const std::vector<ImagesT>& images = cache[groupOf(id)];
    // Set numbers start at 0: a group of three sets accepts 0 to 2, and 3 gives null.
    return n < images.size() ? &images[n] : nullptr;
}

} // namespace

unsigned long DefaultConfigSetC::getDefConfigNo(unsigned long id)
{
    // The count comes straight from the table and builds no images. Id 5 gives 3 and id 7 gives 1.
    return GROUPS[groupOf(id)].sets.size();
}

unsigned long DefaultConfigSetC::getFWDefConfigDataSize(unsigned long id, unsigned long n)
{
    const ImagesT* images = imagesOf(id, n);
    // A size of 0 goes with the null pointer that getFWDefConfigData() returns for the same
    // arguments.
    return images != nullptr ? images->set.size() : 0;
}

unsigned long DefaultConfigSetC::getApplDefConfigDataSize(unsigned long id, unsigned long n)
{
    const ImagesT* images = imagesOf(id, n);
    return images != nullptr ? images->archive.size() : 0;
}

const unsigned char* DefaultConfigSetC::getFWDefConfigData(unsigned long id, unsigned long n)
{
    const ImagesT* images = imagesOf(id, n);
    // The bytes belong to the cache; their number comes from getFWDefConfigDataSize() with the
    // same id and n.
    return images != nullptr ? images->set.data() : nullptr;
}

const unsigned char* DefaultConfigSetC::getApplDefConfigData(unsigned long id, unsigned long n)
{
    const ImagesT* images = imagesOf(id, n);
    return images != nullptr ? images->archive.data() : nullptr;
}

} // namespace QCF::USR
