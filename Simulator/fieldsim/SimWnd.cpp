/*
 * Shows the emulated frame buffer in a Qt widget and passes the widget's events on to the toolkit.
 * Requests from other threads go through Qt's event queue: postUserMessage() posts a user event,
 * event() turns its type back into the offset, and sendUserMessage() acts on it. Whether the
 * system runs is asked anew for each event and each paint, so the same window serves before the
 * start, during the run and after the switch-off.
 */
#include "SimWnd.h"

#include "FirmwareThread.h"
#include "HostState.h"
#include "KeyTable.h"

#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_PegMessage.h"
#include "uikit/GUI_SubSystem.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace {

QEvent::Type userEventType(unsigned offset)
{
    return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(offset));
}

GUI::WndMessageKindT messageKind(QEvent::Type type)
{
    // Qt reports the second press of a double click as MouseButtonDblClick instead of another
    // MouseButtonPress. Without that case the toolkit would get a release with no press before it.
    switch (type) {
    case QEvent::Paint: return GUI::WndMessageKindT::Paint;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return GUI::WndMessageKindT::MouseDown;
    case QEvent::MouseButtonRelease: return GUI::WndMessageKindT::MouseUp;
    case QEvent::MouseMove: return GUI::WndMessageKindT::MouseMove;
    default: return GUI::WndMessageKindT::Other;
    }
}

} // namespace

CSimWnd::CSimWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Test"));
    setWindowTitle(QStringLiteral("Test"));
    setFixedSize(GUI::FrameBufferC::WIDTH, GUI::FrameBufferC::HEIGHT);
    setCursor(Qt::ArrowCursor);
    // Qt then leaves out erasing the background, so paintEvent() has to cover the whole widget. It
    // does on both paths, since the fixed size equals the frame buffer's.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSimWnd::~CSimWnd()
{
    // Each global pointer is cleared only while it still names this window, so that another window
    // registered since then stays registered.
    if (GUI::SubSystemC::GetSimWindowHandle() == this) {
        GUI::SubSystemC::SetSimWindowHandle(nullptr);
    }
    if (CSimHostState::instance().screenWindow == this) {
        CSimHostState::instance().screenWindow = nullptr;
    }
    ABL::CommandFactoryContainerC::Cleanup();
    ABL::ComboLineFactoryContainerC::Cleanup();
    ABL::ControllerFactoryContainerC::Cleanup();
}

void CSimWnd::postUserMessage(unsigned offset)
{
    // The event must come from the heap: the queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(this, new QEvent(userEventType(offset)));
}

void CSimWnd::screenChanged()
{
    // Painting belongs to the UI thread, so only a request is queued here. The empty qOverload
    // picks the update() without arguments among its overloads.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void CSimWnd::beep()
{
    QMetaObject::invokeMethod(qApp, &QApplication::beep, Qt::QueuedConnection);
}

void CSimWnd::reportFirmwareFailure(const QString& reason)
{
    // The reason is captured by value because the lambda runs after this method has returned.
    // Without an application object there is nothing to deliver the call, and the report is
    // dropped.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // The window may go at any time on the UI thread, so it is looked up there.
    QMetaObject::invokeMethod(
        application,
        [reason] {
            CSimWnd* window = CSimHostState::instance().screenWindow;
            if (window == nullptr) {
                return;
            }
            auto* box = new QMessageBox(QMessageBox::Critical, QApplication::applicationDisplayName(),
                                        QStringLiteral("The firmware could not be started:\n%1").arg(reason),
                                        QMessageBox::Ok, window);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show(); // not modal: a run with AUTOSTOP still ends
        },
        Qt::QueuedConnection);
}

void CSimWnd::startFirmware()
{
    if (CSimHostState::instance().endRequested) {
        return; // the program is ending
    }
    QString reason;
    if (!CFirmwareThread::instance().start(reason)) {
        QApplication::beep();
        QMessageBox::critical(this, QApplication::applicationDisplayName(),
                              QStringLiteral("The firmware could not be started:\n%1").arg(reason));
    }
}

void CSimWnd::sendUserMessage(unsigned offset)
{
    switch (offset) {
    case GUI::UM_START_FIRMWARE:
        startFirmware();
        break;
    case GUI::UM_SYSTEM_OFF:
        update(); // back to the white screen
        if (CSimHostState::instance().autoStop) {
            // Queued, so that the handling of this message finishes before the event loop is told
            // to quit.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        break;
    case GUI::UM_OFF_KEY:
        if (ABL::IsSystemRunning()) {
            PegMessage message = PegMessage::keyEvent(GUI::KEY_OFF);
            GUI::GuiKeyboardEvent(message);
        }
        break;
    default:
        break;
    }
}

bool CSimWnd::event(QEvent* event)
{
    const int type = event->type();
    // The 16 offsets from 0 to 15 belong to this window. They are consumed here even when
    // sendUserMessage() has no case for them, and never reach the toolkit.
    if (type >= QEvent::User && type <= QEvent::User + 15) {
        sendUserMessage(static_cast<unsigned>(type - QEvent::User));
        return true;
    }
    if (ABL::IsSystemRunning()) {
        intptr_t point = 0;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The position is packed with x in the low and y in the high 16 bits: (10, 20) becomes
            // 20 * 65536 + 10 = 1310730.
            point = (at.x() & 0xFFFF) | ((at.y() & 0xFFFF) << 16);
        }
        const int answer = GUI::GuiWndProc({messageKind(event->type()), 0, point});
        // An event the toolkit has handled ends here. QWidget::event() is what calls paintEvent(),
        // so a paint event answered this way is not drawn below.
        if (answer == GUI::WNDPROC_HANDLED) {
            return true;
        }
    }
    return QWidget::event(event);
}

void CSimWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!ABL::IsSystemRunning()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // QImage only refers to the memory it is given, so this local snapshot has to outlive
    // drawImage(). A row takes WIDTH * 4 bytes, one 32-bit word per pixel.
    const std::vector<uint32_t> pixels = GUI::SubSystemC::GetFrameBuffer().snapshot();
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), GUI::FrameBufferC::WIDTH,
                       GUI::FrameBufferC::HEIGHT, GUI::FrameBufferC::WIDTH * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
}
