/*
 * Builds the main window with its menus and two child frames, and carries out the menu commands.
 * The commands share the flags and paths of CSimHostState, from which the Tools menu is brought up
 * to date each time it opens. Playing a macro takes two steps, a command that posts an event and
 * the event that plays the file. Ending takes several: a close is refused while the firmware is
 * active, a timer polls until it has stopped, and a second close then goes through.
 */
#include "MainFrame.h"

#include "DebugWindow.h"
#include "FirmwareThread.h"
#include "HostDialogs.h"
#include "HostState.h"
#include "PathCheck.h"
#include "RunTests.h"
#include "SimProfile.h"
#include "SimView.h"
#include "SimWnd.h"

#include "Com/COM_ServiceFunctions.h"
#include "Qmn/QMN_MainFirmware.h"
#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_KeyMacro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstring>

namespace {

// How often a switch-off asked for by a signal looks at the firmware.
constexpr int SWITCH_OFF_POLL_MS = 50;

const QString TITLE = QStringLiteral("GPSZento PC Simulator");

// Sender and receiver both use this mapping, so the numbers agree: message 11 becomes QEvent::User
// + 11, in the range Qt leaves to applications.
QEvent::Type mainFrameEvent(unsigned offset)
{
    return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(offset));
}

} // namespace

CSimFrame::CSimFrame(QWidget* parent) : QMdiSubWindow(parent), m_view(new CSimView(this))
{
    setWidget(m_view);
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QApplication::applicationDisplayName());
    setFixedSize(WIDTH, HEIGHT);
}

// Refuses a close by any route, not only by the button the caption lacks. The main frame uses its
// pointer to this frame without a check, so the frame has to stay.
void CSimFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

CMainFrame::CMainFrame() : m_mdi(new QMdiArea(this))
{
    setWindowTitle(TITLE);
    setCentralWidget(m_mdi);
    // The toolbar and status bar exist but stay hidden.
    addToolBar(QStringLiteral("Standard"))->hide();
    statusBar()->hide();

    CSimHostState& state = CSimHostState::instance();
    state.debugWriting = true;
    state.releaseMode = true;

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, &CMainFrame::switchOffAndClose);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    m_debugAction = m_viewMenu->addAction(QStringLiteral("&Debug"), this, &CMainFrame::onToggleDebug);
    m_debugAction->setCheckable(true);

    QMenu* configuration = menuBar()->addMenu(QStringLiteral("&Configuration"));
    configuration->addAction(QStringLiteral("&Data Paths..."), this, &CMainFrame::onDataPaths);
    configuration->addAction(QStringLiteral("D&ebug..."), this, &CMainFrame::onDebugDialog);
    configuration->addAction(QStringLiteral("&Sensortype..."), this, &CMainFrame::onSensorType);

    m_toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    QMenu* tools = m_toolsMenu;
    m_runTestsAction = tools->addAction(QStringLiteral("&Run Tests..."), this, &CMainFrame::onRunTests);
    m_screenShotAction = tools->addAction(QStringLiteral("&Screenshot..."), this, &CMainFrame::onScreenShot);
    m_toolsSeparator = tools->addSeparator();
    m_macroMenu = tools->addMenu(QStringLiteral("Macro"));
    m_startRecordingAction =
        m_macroMenu->addAction(QStringLiteral("S&tart Recording"), this, &CMainFrame::onStartRecording);
    m_startRecordingAction->setCheckable(true);
    m_stopRecordingAction = m_macroMenu->addAction(QStringLiteral("Sto&p Recording"), this, &CMainFrame::onStopRecording);
    m_playAction = m_macroMenu->addAction(QStringLiteral("&Play"), this, &CMainFrame::onPlayMacro);
    m_playAction->setCheckable(true);
    // The flags and the system's state change without telling the menu, so the items are set just
    // before they are seen.
    connect(tools, &QMenu::aboutToShow, this, &CMainFrame::updateToolsMenu);
    connect(m_macroMenu, &QMenu::aboutToShow, this, &CMainFrame::updateToolsMenu);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    QMenu* window = m_windowMenu;
    window->addAction(QStringLiteral("Arrange &Horizontally"), this, [this] { onArrange(true); });
    window->addAction(QStringLiteral("Arrange &Vertically"), this, [this] { onArrange(false); });
    m_windowSeparator = window->addSeparator();
    m_clearDebugAction = window->addAction(QStringLiteral("&Clear Debug Window"), this, &CMainFrame::onClearDebug);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Warning..."), this, &CMainFrame::onWarning);
    help->addAction(QStringLiteral("&About GPSZento Simulator..."), this, &CMainFrame::onAbout);

    m_debugFrame = new CDebugFrame(m_mdi);
    m_mdi->addSubWindow(m_debugFrame);
    // A child hidden explicitly stays hidden when its parent is shown; the simulator frame, which
    // is not hidden, appears with the main window.
    m_debugFrame->hide();
    m_simFrame = new CSimFrame(m_mdi);
    m_mdi->addSubWindow(m_simFrame);
    m_simFrame->move(0, 0);
}

// The window's place is not saved here but in closeEvent, so a window destroyed without an
// accepted close leaves the old place in the profile.
CMainFrame::~CMainFrame()
{
    CSimHostState::instance().saveToProfile();
}

bool CMainFrame::restorePlacement()
{
    const auto placement = WindowPlacementT::parse(CSimProfile::getString(CSimProfile::WINDOWS, "MainFramePos", {}));
    if (!placement) {
        return false;
    }
    // Set before maximising, so that leaving the maximised state returns to this rectangle.
    setGeometry(placement->normalGeometry());
    if (placement->flags & WindowPlacementT::FLAG_MAXIMISED) {
        showMaximized();
    } else {
        show();
    }
    return true;
}

// Removing an action from a menu does not delete it. The member pointers stay valid, and
// updateToolsMenu goes on setting the removed items.
void CMainFrame::removeReleaseModeItems()
{
    menuBar()->removeAction(m_viewMenu->menuAction());
    m_toolsMenu->removeAction(m_runTestsAction);
    m_toolsMenu->removeAction(m_toolsSeparator);
    m_toolsMenu->removeAction(m_macroMenu->menuAction());
    m_windowMenu->removeAction(m_windowSeparator);
    m_windowMenu->removeAction(m_clearDebugAction);
}

// Recording and playing exclude each other, and both need a running system. Stop depends on the
// recording flag alone, so a recording can still be ended after the system has gone off. The check
// marks are set from the flags because a click on a checkable item flips its mark even when the
// command is then cancelled.
void CMainFrame::updateToolsMenu()
{
    const CSimHostState& state = CSimHostState::instance();
    const bool running = ABL::IsSystemRunning();
    m_screenShotAction->setEnabled(running);
    m_startRecordingAction->setChecked(state.recording);
    m_startRecordingAction->setEnabled(!state.recording && !state.playing && running);
    m_stopRecordingAction->setEnabled(state.recording);
    m_playAction->setChecked(state.playing);
    m_playAction->setEnabled(!state.recording && !state.playing && running);
}

void CMainFrame::onScreenShot()
{
    CSimHostState& state = CSimHostState::instance();
    QFileDialog dialog(this, QStringLiteral("Screenshot"), state.screenShotPath, QStringLiteral("Bitmap files (*.bmp)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    takeScreenShot(dialog.selectedFiles().first());
}

bool CMainFrame::takeScreenShot(const QString& path)
{
    // Remembered before the write, so the next dialog opens in this folder even if the write
    // fails: /tmp/shots/a.bmp leaves /tmp/shots/.
    CSimHostState::instance().screenShotPath = withTrailingSeparator(QFileInfo(path).absolutePath());
    const int error = GUI::GuiScreenShot(QFile::encodeName(path).constData());
    if (error != 0) {
        QMessageBox::warning(this, TITLE,
                             QStringLiteral("The screenshot could not be written to\n%1\n%2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    return true;
}

// Serves recording and playing alike. AnyFile accepts a name that does not exist yet, which a new
// recording needs. An empty answer means cancelled, and both callers then leave their flags as
// they are; the macro folder changes only when a file was accepted.
QString CMainFrame::chooseMacroFile(const QString& title)
{
    CSimHostState& state = CSimHostState::instance();
    QFileDialog dialog(this, title, state.macroPath, QStringLiteral("Text files (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString path = dialog.selectedFiles().first();
    state.macroPath = withTrailingSeparator(QFileInfo(path).absolutePath());
    return path;
}

void CMainFrame::onStartRecording()
{
    CSimHostState& state = CSimHostState::instance();
    if (state.recording) {
        return;
    }
    const QString path = chooseMacroFile(QStringLiteral("Start Recording"));
    if (path.isEmpty()) {
        return;
    }
    const int error = GUI::GuiAddListener(QFile::encodeName(path).constData());
    if (error != 0) {
        QMessageBox::warning(this, TITLE,
                             QStringLiteral("The macro file\n%1\ncannot be written: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    // Set only once the listener has taken the file, so a failure leaves the menu offering a new
    // start.
    state.recording = true;
    state.playing = false;
}

void CMainFrame::onStopRecording()
{
    CSimHostState& state = CSimHostState::instance();
    // The flag keeps the listener from being removed when none was added by a recording.
    if (state.recording) {
        state.recording = false;
        GUI::GuiRemoveListener(GUI::KeyMacroC::LISTENER_ID);
    }
}

void CMainFrame::onPlayMacro()
{
    CSimHostState& state = CSimHostState::instance();
    if (state.recording) {
        return;
    }
    const QString path = chooseMacroFile(QStringLiteral("Play"));
    if (path.isEmpty()) {
        return;
    }
    state.playing = true;
    // The posted event carries no data, so the name waits in a member. Posting lets this command
    // return to the event loop before playing begins; the flag is set already, so the menu offers
    // neither recording nor playing in between.
    m_macroFile = path;
    QCoreApplication::postEvent(this, new QEvent(mainFrameEvent(UM_PLAY_MACRO)));
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == mainFrameEvent(UM_PLAY_MACRO)) {
        std::string reason;
        if (!GUI::GuiMacroPlay(QFile::encodeName(m_macroFile).constData(), reason)) {
            QMessageBox::warning(this, TITLE, QString::fromStdString(reason));
        }
        // Cleared after success and failure alike, and only when the warning has been dismissed.
        // Without this, the record and play items would stay disabled.
        CSimHostState::instance().playing = false;
        return true;
    }
    return QMainWindow::event(event);
}

// The debug frame gets what the simulator frame leaves free. In an area 1000 wide and 900 high,
// horizontally gives it x 430 and width 570, vertically y 670 and height 230. An area only 400
// wide would give -30, which is raised to 0.
void CMainFrame::onArrange(bool horizontally)
{
    m_simFrame->setGeometry(0, 0, CSimFrame::WIDTH, CSimFrame::HEIGHT);
    if (m_debugFrame == nullptr || !m_debugFrame->isVisible()) {
        return;
    }
    // A minimised or maximised frame has to be back in its normal state before a geometry of its
    // own can take effect.
    if (m_debugFrame->isMinimized() || m_debugFrame->isMaximized()) {
        m_debugFrame->showNormal();
    }
    const QRect area = m_mdi->viewport()->rect();
    if (horizontally) {
        m_debugFrame->setGeometry(CSimFrame::WIDTH, 0, std::max(0, area.width() - CSimFrame::WIDTH), area.height());
    } else {
        m_debugFrame->setGeometry(0, CSimFrame::HEIGHT, area.width(), std::max(0, area.height() - CSimFrame::HEIGHT));
    }
}

void CMainFrame::onToggleDebug()
{
    m_debugFrame->setVisible(!m_debugFrame->isVisible());
    // Read back from the frame, so the mark shows the real state whatever the click did to it.
    m_debugAction->setChecked(m_debugFrame->isVisible());
}

void CMainFrame::onClearDebug()
{
    m_debugFrame->view()->clearText();
}

void CMainFrame::onDataPaths()
{
    CDlgPaths dialog(this);
    dialog.exec();
}

void CMainFrame::onDebugDialog()
{
    CDlgDebug dialog(this);
    dialog.exec();
}

void CMainFrame::onSensorType()
{
    CDlgSensorType dialog(this);
    dialog.exec();
}

void CMainFrame::onRunTests()
{
    runSelfChecks(this);
}

void CMainFrame::onWarning()
{
    CDlgWarning dialog(this);
    dialog.exec();
}

QString CMainFrame::aboutText()
{
    short release = 0, version = 0, subversion = 0;
    COM::COM_GetSWVersion(release, version, subversion);
    return QStringLiteral("%1\nVersion %2.%3.%4").arg(TITLE).arg(release).arg(version).arg(subversion);
}

void CMainFrame::onAbout()
{
    QMessageBox::about(this, QStringLiteral("About GPSZento Simulator"), aboutText());
}

// Exit, a refused close and an ending signal can all arrive here, even while a switch-off runs.
// The flag lets only the first one through, so there is a single chain of timers and a single OFF
// key. It is not cleared here again: the ending cannot be called off.
void CMainFrame::switchOffAndClose()
{
    CSimHostState& state = CSimHostState::instance();
    if (state.endRequested) {
        return; // already under way
    }
    state.endRequested = true;
    m_offKeySent = false;
    continueSwitchOff();
}

// One look at the firmware, repeated every 50 ms until its thread has ended and the system is off.
// During a start the state is not yet RUNNING, so passes only wait; the first pass that sees
// RUNNING sends the OFF key, and later ones wait for the end. If nothing runs at the first call,
// the window closes at once.
void CMainFrame::continueSwitchOff()
{
    if (CFirmwareThread::instance().isActive() || ABL::IsSystemRunning()) {
        if (!m_offKeySent && ABL::IsSystemRunning() &&
            QMN::FirmwareStatusC::get().state == QMN::FirmwareStateT::RUNNING) {
            m_offKeySent = true;
            m_simFrame->view()->screenWindow()->sendUserMessage(GUI::UM_OFF_KEY);
        }
        QTimer::singleShot(SWITCH_OFF_POLL_MS, this, &CMainFrame::continueSwitchOff);
        return;
    }
    // closeEvent tests the same two conditions, finds both false now and accepts.
    close();
    // Modal dialogs have event loops of their own: all of them end.
    QCoreApplication::exit(0);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (ABL::IsSystemRunning() || CFirmwareThread::instance().isActive()) {
        // The window goes once the system is off.
        event->ignore();
        switchOffAndClose();
        return;
    }
    // Reached only by the accepted close. The normal geometry is stored beside the maximised flag,
    // because the current one would be the full screen.
    CSimProfile::writeString(CSimProfile::WINDOWS, "MainFramePos",
                             WindowPlacementT::of(isMaximized(), normalGeometry()).format());
    event->accept();
}
