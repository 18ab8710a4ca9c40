#include "SimApp.h"

#include "ComLineInfo.h"
#include "FirmwareThread.h"
#include "HostDialogs.h"
#include "HostDisplay.h"
#include "HostSignals.h"
#include "HostState.h"
#include "MainFrame.h"
#include "PluginModules.h"
#include "SimProfile.h"
#include "SimView.h"
#include "SimWnd.h"
#include "VncListener.h"

#include "GBL_SubSystem.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_SimWindow.h"
#include "uikit/RSC_Beep.h"
#include "utilkit/ExceptionLog.h"

#include <QMenuBar>
#include <QScreen>

#include <clocale>
#include <cstdio>

namespace {
constexpr int FRAME_MARGIN = 4;
}

CSimApp::CSimApp(int& argc, char** argv) : m_application(argc, argv)
{
    QApplication::setOrganizationName(QString::fromLatin1(CSimProfile::ORGANISATION));
    QApplication::setApplicationName(QString::fromLatin1(CSimProfile::APPLICATION));
    // No display name: the window library would add it to the main window's
    // title, which names the product already.
    // The application object takes the user's locale; the firmware writes and
    // reads numbers with the C library (sentences, files, settings), which must
    // keep '.' as the decimal point whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
}

CSimApp::~CSimApp()
{
    CFirmwareThread::instance().join();
    m_signals.reset();
    // The window empties the framework's containers; the plug-ins' code goes
    // after it, as the members' order has it.
    m_mainFrame.reset();
}

int CSimApp::initInstance()
{
    CComLineInfo commandLine;
    commandLine.parse(QApplication::arguments().mid(1));
    if (const std::optional<int> status = commandLine.answerBeforeStart()) {
        return *status;
    }
    QString reason;
    if (!CVncListener::restrict(reason)) {
        std::fprintf(stderr, "fieldsim: %s\n", qUtf8Printable(reason));
        return 1;
    }

    // A crash leaves its report beside the program.
    CExceptionParse::SetSymbolPath(QCoreApplication::applicationDirPath().toStdString());
    CExceptionParse::EnableSymbolSearch(1);
    CExceptionLog::AppendToLogfile(1);

    m_mainFrame = std::make_unique<CMainFrame>();
    CSimHostState& state = CSimHostState::instance();
    if (const QString failure = state.loadFromProfile(m_mainFrame.get()); !failure.isEmpty()) {
        CHostDisplay::refuse(failure);
        return 1;
    }
    // Loads the survey application base, whose screens and commands
    // register as it loads.
    LoadSpecializedBL();
    // The survey applications, whose commands register as they load.
    m_plugins = std::make_unique<CPluginModules>(QCoreApplication::applicationDirPath().toStdString());
    m_signals = std::make_unique<CHostSignals>([this](int /*signal*/) { m_mainFrame->switchOffAndClose(); });

    if (!state.dataRootLock.take(state.dataRoot, reason)) {
        CHostDisplay::refuse(reason);
        return 1;
    }
    state.endRequested = false;
    state.beep = !commandLine.beepOff;
    state.autoStart = commandLine.autoStart;
    state.autoStop = commandLine.autoStop;
    RSC::SIMEnableBeep(state.beep);
    // On a platform nobody sees, a framework message box that waited for a
    // key would wait for ever: it gives its default answer and logs it.
    ABL::MessageAnswersC::SetHeadless(CHostDisplay::isUnseen());

    const bool placed = m_mainFrame->restorePlacement();
    CSimFrame* simFrame = m_mainFrame->simFrame();
    simFrame->setGeometry(0, 0, CSimFrame::WIDTH, CSimFrame::HEIGHT);
    simFrame->show();
    if (!placed) {
        // Fit the simulator frame with a small margin, centred on the screen.
        // The toolbar and status bar are hidden: only the menu bar is above the client area.
        const QSize size(CSimFrame::WIDTH + 2 * FRAME_MARGIN,
                         CSimFrame::HEIGHT + 2 * FRAME_MARGIN + m_mainFrame->menuBar()->sizeHint().height());
        m_mainFrame->resize(size);
        if (QScreen* screen = QApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            m_mainFrame->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
        }
        m_mainFrame->show();
    }
    m_mainFrame->removeReleaseModeItems();

    if (state.showWarning) {
        if (CHostDisplay::isUnseen()) {
            CHostDisplay::log(QStringLiteral("Warning"), CDlgWarning::TEXT);
        } else {
            CDlgWarning warning(m_mainFrame.get());
            warning.exec();
        }
    }
    if (state.autoStart && !state.endRequested) {
        state.screenWindow->postUserMessage(GUI::UM_START_FIRMWARE);
    }
    return 0;
}

int CSimApp::run()
{
    if (CSimHostState::instance().endRequested && !m_mainFrame->isVisible()) {
        return 0; // a signal came during the start and the window is closed
    }
    return QApplication::exec();
}
