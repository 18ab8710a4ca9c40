/*
 * Builds the host's dialogs and carries their results into the host state, the profile, the
 * toolkit or the firmware's path map. Constructors fill the controls from the current settings;
 * the overridden accept() methods store them, and a dialog stays open when its accept() returns
 * without calling QDialog::accept(). While the system runs, the port, serial number and sensor
 * type controls are disabled and a new devices root path is refused. Simulated hardware events
 * take another way, straight from a button to a subject of the running system.
 */
#include "HostDialogs.h"

#include "FirmwareThread.h"
#include "HostDisplay.h"
#include "HostState.h"
#include "PathCheck.h"
#include "SimProfile.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_SubSystem.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The receiver's version subject, which the configurator's interface
// controller keeps.
BSS::TSK::SubjectC* rxVersionInfoSubject()
{
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    return interfaces != nullptr ? interfaces->getRxVersionInfoSubject() : nullptr;
}

BSS::TSK::SubjectC* pcCardChangedSubject()
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    return hardware != nullptr ? hardware->getMemDeviceController()->getPCCardChangedSubject() : nullptr;
}

} // namespace

// An event holds a function that finds its subject rather than the subject itself, because the
// table is a compile-time constant and the lookup has to happen when the event is fired. param is
// passed on to notify(): 1 for attaching, 0 for removing.
struct CDlgDebug::HardwareEventT {
    const char* name;
    BSS::TSK::SubjectC* (*subject)();
    unsigned long param;
};

namespace {

constexpr std::array<CDlgDebug::HardwareEventT, 4> HARDWARE_EVENTS = {{
    {"Remove KTU", &rxVersionInfoSubject, 0},
    {"Attach KTU", &rxVersionInfoSubject, 1},
    {"Attach PCCard", &pcCardChangedSubject, 1},
    {"Remove PCCard", &pcCardChangedSubject, 0},
}};

// Pairs a radio button with the code stored in the profile. The codes have a gap (3 is followed by
// 10), so position and code are not interchangeable and go through the two conversion methods.
struct SensorTypeRadioT {
    const char* name;
    int code;
};
constexpr std::array<SensorTypeRadioT, 6> SENSOR_TYPES = {{
    {"Alder", 0}, {"Birch", 1}, {"Cedar", 2}, {"Larch", 3}, {"Rowan", 10}, {"RowanPro", 11},
}};

// The connections name QDialog's slots, but accept() is virtual, so OK runs the override of the
// dialog passed in.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

CResizingDialog::CResizingDialog(QWidget* parent) : QDialog(parent)
{
    setSizeGripEnabled(true);
}

void CResizingDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing sets the limit; otherwise a dialog enlarged, hidden and shown again
    // could no longer be shrunk to its first size.
    if (!m_minimumSet) {
        setMinimumSize(size());
        m_minimumSet = true;
    }
}

const QString CDlgWarning::TEXT = QStringLiteral(
    "This program simulates all functions and programs of the GPSZento series as well as possible. In some "
    "cases, a function could not be completely implemented because of inevitable differences between desktop "
    "computers and surveying instruments.");

CDlgWarning::CDlgWarning(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Warning"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(TEXT);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_showAtStartup = new QCheckBox(QStringLiteral("&Show at startup"));
    m_showAtStartup->setChecked(CSimHostState::instance().showWarning);
    layout->addWidget(m_showAtStartup);
    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// Only this path stores the tick; dismissing the dialog with Escape goes through reject() and
// leaves the setting as it was.
void CDlgWarning::accept()
{
    CSimHostState::instance().showWarning = m_showAtStartup->isChecked();
    QDialog::accept();
}

// The running state is read once, while the dialog is built, so the controls do not follow a
// system that starts or stops while it is open.
CDlgDebug::CDlgDebug(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Debug"));
    const CSimHostState& state = CSimHostState::instance();
    const bool running = ABL::IsSystemRunning();
    auto* layout = new QGridLayout(this);
    m_port = new QComboBox;
    m_port->addItems({QStringLiteral("Com1"), QStringLiteral("Com2"), QStringLiteral("Com3")});
    m_port->setCurrentIndex(state.remoteGuiPortIndex);
    m_port->setEnabled(!running);
    m_enableRemotePort = new QCheckBox(QStringLiteral("Enable Remote Port"));
    m_enableRemotePort->setChecked(state.remoteGuiPortEnabled);
    m_enableRemotePort->setEnabled(!running);
    m_events = new QComboBox;
    if (GUI::SubSystemC::IsPegRunning()) {
        for (const HardwareEventT& event : HARDWARE_EVENTS) {
            m_events->addItem(QString::fromLatin1(event.name));
        }
    }
    auto* fire = new QPushButton(QStringLiteral("Fire Event"));
    fire->setEnabled(running);
    connect(fire, &QPushButton::clicked, this, [this] {
        if (!fireEvent(m_events->currentText())) {
            QApplication::beep(); // the system has no such subject (yet)
        }
    });
    layout->addWidget(m_port, 0, 0);
    layout->addWidget(m_enableRemotePort, 0, 1);
    layout->addWidget(m_events, 1, 0);
    layout->addWidget(fire, 1, 1);
    layout->addWidget(okCancel(this), 2, 0, 1, 2);
}

// Looks the name up in HARDWARE_EVENTS: "Attach PCCard" finds the card subject and notifies it
// with 1. The subject is fetched anew for each firing, as it may not have existed before.
bool CDlgDebug::fireEvent(const QString& name)
{
    for (const HardwareEventT& event : HARDWARE_EVENTS) {
        if (name == QLatin1String(event.name)) {
            BSS::TSK::SubjectC* subject = event.subject();
            if (subject == nullptr) {
                return false;
            }
            subject->notify(0, event.param);
            return true;
        }
    }
    return false;
}

// The state keeps the choice for the next firmware start, which writes it to the debug file; the
// toolkit is told at once. The port is stored as the list index, so Com2 is 1.
void CDlgDebug::accept()
{
    CSimHostState& state = CSimHostState::instance();
    state.remoteGuiPortEnabled = m_enableRemotePort->isChecked();
    state.remoteGuiPortIndex = static_cast<unsigned short>(m_port->currentIndex());
    GUI::GuiEnableReceiveThread(state.remoteGuiPortEnabled, state.remoteGuiPortIndex);
    QDialog::accept();
}

CDlgPaths::CDlgPaths(QWidget* parent) : CResizingDialog(parent)
{
    setWindowTitle(QStringLiteral("Data Paths"));
    const CSimHostState& state = CSimHostState::instance();
    auto* layout = new QGridLayout(this);
    // Builds one row and returns its edit field. The widgets are created without a parent; adding
    // them to the layout makes them children of this dialog, which then deletes them.
    const auto addRow = [&](int row, const QString& label, const QString& value, const QString& browseTitle) {
        auto* edit = new QLineEdit(value);
        // Wide enough for the whole path, up to most of the screen; the
        // tooltip shows a path still longer.
        const QScreen* screen = QApplication::primaryScreen();
        // On a screen 1920 wide the limit is 1280; 800 stands in when no screen is known. The two
        // extra letters below leave room beside the text.
        const int most = screen != nullptr ? screen->availableGeometry().width() * 2 / 3 : 800;
        const int whole = edit->fontMetrics().horizontalAdvance(value + QStringLiteral("MM"));
        edit->setMinimumWidth(std::min(whole, most));
        edit->setToolTip(value);
        connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::setToolTip);
        auto* browseButton = new QPushButton(QStringLiteral("Browse..."));
        auto* text = new QLabel(label);
        layout->addWidget(text, row, 0);
        layout->addWidget(edit, row, 1);
        layout->addWidget(browseButton, row, 2);
        // browseTitle is captured by value: the parameter refers to a temporary that is gone by
        // the time the button is clicked.
        connect(browseButton, &QPushButton::clicked, this, [this, edit, browseTitle] { browse(edit, browseTitle); });
        // In release mode the macro row is only hidden: its field keeps the stored path, and
        // accept() still checks it.
        if (state.releaseMode && row == 2) {
            text->hide();
            edit->hide();
            browseButton->hide();
        }
        return edit;
    };
    m_root = addRow(0, QStringLiteral("Devices root path:"), state.dataRoot, QStringLiteral("Language Files Path"));
    m_pcCard = addRow(1, QStringLiteral("PC card path:"), state.pcCardPath, QStringLiteral("Language Files Path"));
    m_macro = addRow(2, QStringLiteral("Macro Files Path (*.txt):"), state.macroPath, QStringLiteral("Macro Files Path"));
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
    layout->addWidget(okCancel(this), 4, 0, 1, 3);
}

void CDlgPaths::browse(QLineEdit* edit, const QString& title)
{
    const QString chosen = QFileDialog::getExistingDirectory(this, title, edit->text().left(258));
    if (!chosen.isEmpty()) {
        edit->setText(withTrailingSeparator(chosen));
    }
}

// Handles the rows in order: root, PC card, macro. Each text is normalised and checked; a changed
// path is stored, its public flag set, and root and card go on to the path map. A row that stops
// the loop leaves the dialog open, and rows handled before it remain stored, also when the dialog
// is then cancelled.
void CDlgPaths::accept()
{
    CSimHostState& state = CSimHostState::instance();
    const struct {
        QLineEdit* edit;
        QString* value;
        const QString* defaultValue;
        bool* changed;
        void (*handOver)(const char*);
    } rows[] = {
        {m_root, &state.dataRoot, &state.defaultRoot, &rootChanged, &BSS::HAL::PathMapC::setRootPath},
        {m_pcCard, &state.pcCardPath, &state.defaultPcCardPath, &pcCardChanged, &BSS::HAL::PathMapC::setCFCardPath},
        {m_macro, &state.macroPath, &state.defaultMacroPath, &macroChanged, nullptr},
    };
    for (const auto& row : rows) {
        const QString entered = withTrailingSeparator(row.edit->text().trimmed());
        const QString path = checkedPathOrDefault(entered, *row.defaultValue, this);
        if (path != *row.value) {
            // The running firmware keeps its files open in the root it started
            // on, and the lock must stay there as long: a second simulator
            // would otherwise start on them.
            if (row.value == &state.dataRoot && (ABL::IsSystemRunning() || CFirmwareThread::instance().isActive())) {
                CHostDisplay::warn(this, windowTitle(),
                                   QStringLiteral("The devices root path cannot change while the system runs; "
                                                  "switch it off first. It stays %1")
                                       .arg(*row.value));
                row.edit->setText(*row.value);
                return;
            }
            QString reason;
            // The lock on the new root comes before anything is stored for it; if it is refused,
            // the old root, its lock and the path map still agree.
            if (row.value == &state.dataRoot && !state.dataRootLock.take(path, reason)) {
                CHostDisplay::warn(this, windowTitle(), reason);
                return;
            }
            *row.value = path;
            *row.changed = true;
            // The drive map follows the value, so that the firmware uses what is saved.
            if (row.handOver != nullptr) {
                row.handOver(path.toLocal8Bit().constData());
            }
        }
        // The substitute is already stored at this point, so only the field lags behind; the later
        // rows wait for the next OK.
        if (path != entered) {
            row.edit->setText(path); // the default took its place: the dialog stays to show it
            return;
        }
    }
    QDialog::accept();
}

// The profile, not the host state, fills this dialog: the firmware thread's start() copies these
// two values from the profile into the state.
CDlgSensorType::CDlgSensorType(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Define Sensortype"));
    const bool running = ABL::IsSystemRunning();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_serial = new QLineEdit(QString::number(CSimProfile::getInt(CSimProfile::CONFIGURATION, "SerialNumber", 1)));
    // The validator only restrains typing; an empty field can still reach OK, so accept() checks
    // the range again.
    m_serial->setValidator(new QIntValidator(SERIAL_MIN, SERIAL_MAX, m_serial));
    m_serial->setEnabled(!running);
    form->addRow(QStringLiteral("Serial Number:"), m_serial);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("Sensortype"));
    auto* groupLayout = new QVBoxLayout(group);
    m_types = new QButtonGroup(this);
    for (std::size_t i = 0; i < SENSOR_TYPES.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(SENSOR_TYPES[i].name));
        radio->setEnabled(!running);
        m_types->addButton(radio, static_cast<int>(i));
        groupLayout->addWidget(radio);
    }
    m_types->button(indexOfSensorType(CSimProfile::getInt(CSimProfile::CONFIGURATION, "SensorType", 0)))
        ->setChecked(true);
    layout->addWidget(group);
    QDialogButtonBox* buttons = okCancel(this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!running);
    layout->addWidget(buttons);
}

// Code 10 gives index 4 (Rowan); a code not in the table, such as 7, gives 0 (Alder), so the
// constructor has a button to check for whatever the profile holds.
int CDlgSensorType::indexOfSensorType(int code)
{
    for (std::size_t i = 0; i < SENSOR_TYPES.size(); ++i) {
        if (SENSOR_TYPES[i].code == code) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Index 5 gives code 11. The bounds test also catches the -1 that checkedId() returns when no
// button is checked, which becomes code 0.
int CDlgSensorType::sensorTypeOfIndex(int index)
{
    return index >= 0 && index < static_cast<int>(SENSOR_TYPES.size()) ? SENSOR_TYPES[index].code : 0;
}

// Nothing is written unless the serial number passes, so a rejected number does not leave a new
// sensor type behind in the profile. The values reach the firmware at its next start, which reads
// them from there.
void CDlgSensorType::accept()
{
    bool ok = false;
    const qulonglong serial = m_serial->text().trimmed().toULongLong(&ok);
    if (!ok || serial < SERIAL_MIN || serial > SERIAL_MAX) {
        QApplication::beep();
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Please enter an integer between %1 and %2.").arg(SERIAL_MIN).arg(SERIAL_MAX));
        return;
    }
    CSimProfile::writeInt(CSimProfile::CONFIGURATION, "SerialNumber", static_cast<int>(serial));
    CSimProfile::writeInt(CSimProfile::CONFIGURATION, "SensorType", sensorTypeOfIndex(m_types->checkedId()));
    QDialog::accept();
}

// Only asks: the dialog's result tells the caller which button was chosen, and no setting is
// changed here.
CDlgEnWriteDebug::CDlgEnWriteDebug(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Enable write debug"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("You must enable writing into the debug window")));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Enable"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
