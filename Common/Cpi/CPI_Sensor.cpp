/*
 * Gives applications their entry point to the instrument: a sensor handle whose calls go to the
 * registered implementation. The implementation passes the system's controllers on to its embedded
 * template categories and application communicator, which have to be connected before they can use
 * them. Path and file calls go directly to the path maps and use nothing of the implementation.
 */
#include "Cpi/CPI_Sensor.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CPI {

SensorImplC* SensorImplC::m_poSensor = nullptr;

SensorImplC::SensorImplC() = default;

SensorImplC::~SensorImplC()
{
    // Destroying an instance that is not the registered one must leave the registered pointer
    // alone.
    if (m_poSensor == this) {
        m_poSensor = nullptr;
    }
}

API::BaseC* SensorImplC::GetApiBase() const
{
    return lazyApiBase<SensorC>();
}

void SensorImplC::Cleanup()
{
    m_oTemplateCategories.Cleanup();
    // The object must have been created with new, and neither it nor its embedded objects may be
    // used after this call. The destructor also withdraws the instance pointer if it names this
    // object.
    delete this;
}

void SensorImplC::connect(CDT::DatControllerC& datController)
{
    m_oTemplateCategories.connect(&datController);
}

void SensorImplC::disconnect(CDT::DatControllerC& datController)
{
    m_oTemplateCategories.disconnect(&datController);
}

void SensorImplC::connect(CCF::CommonConfiguratorC& configurator)
{
    m_poConfigurator = &configurator;
    m_oApplCommunicator.connect(configurator);
}

void SensorImplC::disconnect(CCF::CommonConfiguratorC& configurator)
{
    // Undone in the reverse order of connect: the communicator lets go of the configurator before
    // the sensor forgets it.
    m_oApplCommunicator.disconnect(configurator);
    m_poConfigurator = nullptr;
}

void SensorImplC::connect(CDV::DeviceDataControllerC& deviceData)
{
    m_oApplCommunicator.connect(deviceData);
}

void SensorImplC::disconnect(CDV::DeviceDataControllerC& deviceData)
{
    m_oApplCommunicator.disconnect(deviceData);
}

SensorC::SensorC(API::ImplObjectC* impl) : BaseC(impl) {}

SensorC* SensorC::GetInstance()
{
    SensorImplC* sensor = SensorImplC::GetInstance();
    // Null while no implementation is registered, so callers have to test the result before using
    // it.
    return sensor == nullptr ? nullptr : static_cast<SensorC*>(sensor->GetApiBase());
}

SensorC* Sensor()
{
    return SensorC::GetInstance();
}

SensorImplC* SensorC::GetImpl() const
{
    // Hides the base class's method to give the implementation its own type; the cast is
    // unchecked.
    return static_cast<SensorImplC*>(BaseC::GetImpl());
}

bool SensorC::Activate()
{
    return GetImpl()->Activate();
}

void SensorC::Deactivate()
{
    GetImpl()->Deactivate();
}

void* SensorC::GetMeasSubject()
{
    return GetImpl()->GetMeasSubject();
}

unsigned short SensorC::GetMeasHandleLast()
{
    return GetImpl()->GetMeasHandleLast();
}

bool SensorC::GetPosition(unsigned short handle, SDI::PositionC& position)
{
    return GetImpl()->GetPosition(handle, position);
}

IdTemplateCategoriesC* SensorC::GetTemplateCategories()
{
    return static_cast<IdTemplateCategoriesC*>(GetImpl()->getTemplateCategories().GetApiBase());
}

ApplCommunicatorC* SensorC::GetApplCommunicator()
{
    return static_cast<ApplCommunicatorC*>(GetImpl()->getApplCommunicator().GetApiBase());
}

bool SensorC::GetPath(unsigned char device, unsigned char fileType, char* path)
{
    return CDT::FIL::PathMapC::getPath(device, fileType, path);
}

long SensorC::CopyFileA(const char* source, const char* destination)
{
    return BSS::HAL::PathMapC::copyFile(source, destination, false);
}

long SensorC::RenameFile(const char* from, const char* to, bool overwrite)
{
    return BSS::HAL::PathMapC::renameFile(from, to, overwrite);
}

long SensorC::MakeDir(const char* path)
{
    return BSS::HAL::PathMapC::makeDir(path);
}

long SensorC::RemoveFile(const char* path)
{
    return BSS::HAL::PathMapC::removeFile(path);
}

long SensorC::RemoveDir(const char* path)
{
    return BSS::HAL::PathMapC::removeDir(path);
}

bool SensorC::GetInstrumentId(char16_t* id)
{
    constexpr unsigned ID_CHARACTERS = 4;
    CCF::InstIdConfigC item;
    // A failed read leaves id untouched, without even a terminator.
    if (item.get() != RC_OK) {
        return false;
    }
    const char16_t* stored = item.getInstrumentIdW();
    unsigned i = 0;
    // Copies at most four characters and stops early at a terminator, so id needs room for five
    // units: a stored "123456" gives "1234", and "12" stays "12".
    for (; i < ID_CHARACTERS && stored[i] != u'\0'; ++i) {
        id[i] = stored[i];
    }
    id[i] = u'\0';
    return true;
}

} // namespace CPI
