#pragma once
// One key of the keypad: paints its image (shifted by two pixels while
// pressed) and turns clicks into key events for the toolkit. Keys with the
// repeat flag send again every 100 ms from the sixth tick on while the left
// button stays down on them.
#include <QPixmap>
#include <QWidget>

#include <cstdint>

struct KeyRowT;

class CButtWin : public QWidget {
    Q_OBJECT
public:
    static constexpr int REPEAT_TIMER_MS = 100;
    static constexpr short SILENT_TICKS = 5;

    CButtWin(const KeyRowT& row, const QPixmap& image, QWidget* parent);

    uint16_t keyCode() const { return m_keyCode; }
    uint16_t controlId() const { return m_controlId; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void sendKeyEvent() const;
    void releaseCapture();

    QPixmap m_image;
    uint16_t m_keyCode;
    uint16_t m_controlId;
    bool m_repeat;
    int m_timerId = 0;
    short m_repeatCount = 0;
    bool m_pressed = false;
    bool m_captured = false;
    bool m_leftDown = false;
};
