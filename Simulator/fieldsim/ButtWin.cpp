/*
 * Draws a keypad key and turns mouse presses on it into key messages while the system runs; on the
 * PROG key, a press before that starts the firmware. A left press on a repeating key sets
 * `m_captured` and starts a timer, whose ticks send the key again until the button is released or
 * the pointer leaves the key.
 */
#include "ButtWin.h"

#include "HostState.h"
#include "KeyTable.h"
#include "SimWnd.h"

#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_PegMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

CButtWin::CButtWin(const KeyRowT& row, const QPixmap& image, QWidget* parent)
    : QWidget(parent), m_image(image), m_keyCode(row.keyCode), m_controlId(row.controlId), m_repeat(row.repeat)
{
    setObjectName(QString::number(row.controlId));
    setGeometry(row.left, row.top, row.width, row.height);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void CButtWin::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_pressed) {
        painter.drawPixmap(0, 0, m_image);
        return;
    }
    // The image moves two pixels down and right, which leaves room at the top and left for the
    // dark edge; dark there and light opposite make the key look sunken.
    painter.drawPixmap(2, 2, m_image);
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    painter.setPen(palette().color(QPalette::Button));
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

void CButtWin::sendKeyEvent() const
{
    PegMessage message = PegMessage::keyEvent(m_keyCode);
    GUI::GuiKeyboardEvent(message);
}

// Ends the pressed look and the repeat but leaves the timer running; its ticks do nothing without
// `m_captured`, and mouseReleaseEvent() stops it.
void CButtWin::releaseCapture()
{
    m_captured = false;
    m_pressed = false;
    update();
}

void CButtWin::mousePressEvent(QMouseEvent* event)
{
    CSimHostState& state = CSimHostState::instance();
    m_pressed = true;
    update();
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        if (ABL::IsSystemRunning()) {
            state.startRequested = false;
            // F1 to F12 go in as key-down messages through the pre-translate step, the other keys
            // as plain key events.
            if (m_keyCode >= KEY_F1 && m_keyCode <= KEY_F12) {
                GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyDown, m_keyCode, 1});
            } else {
                sendKeyEvent();
            }
            if (m_repeat) {
                m_captured = true;
                m_repeatCount = 0;
                m_timerId = startTimer(REPEAT_TIMER_MS);
                // startTimer() returns 0 on failure. The press itself has been sent by then, so
                // only the repeat is lost.
                if (m_timerId == 0) {
                    QApplication::beep();
                    QMessageBox::warning(this, QStringLiteral("Error"),
                                         QStringLiteral("Not possible to install timer,\nsimulation will not work properly!"));
                }
            }
        } else if (m_controlId == CONTROL_PROG) {
            state.startRequested = true;
            state.screenWindow->startFirmware();
        }
    } else if (event->button() == Qt::RightButton) {
        if (ABL::IsSystemRunning()) {
            state.startRequested = false;
            if (m_keyCode >= KEY_F7 && m_keyCode <= KEY_F12) {
                // Keeps the key's distance from F7: a code 2 above KEY_F7 becomes KEY_SHIFT_F7 +
                // 2. Other keys do nothing on a right click while the system runs.
                const auto shifted = static_cast<uint32_t>(GUI::KEY_SHIFT_F7 + (m_keyCode - KEY_F7));
                GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyDown, shifted, 1});
            }
        } else if (m_controlId == CONTROL_PROG && !state.startRequested) {
            state.startRequested = true;
            state.screenWindow->startFirmware();
        }
    }
}

void CButtWin::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftDown = false;
        if (m_timerId != 0) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
    }
    releaseCapture();
}

void CButtWin::mouseMoveEvent(QMouseEvent* event)
{
    // Once the pointer has left the key the repeat is over; moving back does not resume it, only a
    // new press does.
    if (m_captured && !rect().contains(event->position().toPoint())) {
        releaseCapture();
    }
}

void CButtWin::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || !ABL::IsSystemRunning() || !m_captured) {
        return;
    }
    if (!m_leftDown) {
        releaseCapture();
        return;
    }
    // The ticks at 100 to 500 ms are only counted, so the first repeat comes about 600 ms after
    // the press and a short click sends the key once.
    if (m_repeatCount < SILENT_TICKS) {
        ++m_repeatCount;
        return;
    }
    sendKeyEvent();
}
