#pragma once
// The simulator view: the controller's front with the screen window at
// (50, 5), the 62 key buttons, the legends of the front plate and the OFF
// area below the USER key. PC keys reach the toolkit while the system runs.
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <vector>

class CButtWin;
class CSimWnd;

class CSimView : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDTH = 430;
    static constexpr int HEIGHT = 640;
    static constexpr int SCREEN_LEFT = 50, SCREEN_TOP = 5;

    explicit CSimView(QWidget* parent);

    CSimWnd* screenWindow() const { return m_screen; }
    const std::vector<CButtWin*>& buttons() const { return m_buttons; }

    // The PC's virtual-key code of a Qt key, 0 when it has none.
    static uint32_t virtualKeyOf(int qtKey);
    // The largest font whose rendering of `text`, descenders included,
    // fits into a legend of the given size.
    static QFont legendFont(const QString& text, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    static QPixmap keyImage(const char* name, int width, int height);
    static QPixmap legendImage(const char* text, int width, int height);
    bool forwardKey(QKeyEvent* event, bool down);

    CSimWnd* m_screen = nullptr;
    std::vector<CButtWin*> m_buttons;
    std::vector<QPixmap> m_legendImages;
};
