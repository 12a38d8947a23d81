// Internal to the platform layer: the Qt objects behind window handles and device contexts.
#pragma once
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/windows.h"

class QMenuBar;
class QScrollBar;
class QAction;

namespace platform {

// Called once by main() and by the test runner, after the application object exists.
// `closeOnSignals`: SIGTERM and SIGHUP become a close request of the main window.
void InstallHost(const char* argv0, bool closeOnSignals = true);

namespace host {

// The client area of a top-level window: a backing image that device contexts draw into.
class ClientArea : public QWidget {
public:
    explicit ClientArea(HWND owner, QWidget* parent);
    QImage image;
    HWND owner;
    bool invalid = false;
    QRect invalidRect;
    void invalidate(const QRect& r);
    void schedulePaint();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;
};

class TopWindow : public QMainWindow {
public:
    explicit TopWindow(HWND owner);
    HWND owner;
    ClientArea* client = nullptr;
    QScrollBar* bars[2] = {nullptr, nullptr};
    int barMin[2] = {0, 0}, barMax[2] = {100, 100}, barPos[2] = {0, 0};
    bool minimized = false;

protected:
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
};

struct Window {
    HWND handle = 0;
    WNDPROC proc = nullptr;
    HWND parent = 0;
    std::uint16_t childId = 0;
    QPointer<QWidget> widget;   // TopWindow for top-level windows, QPushButton for buttons
    HMENU menu = 0;
};

Window* FindWindow(HWND handle);
TopWindow* TopOf(HWND handle);
ClientArea* ClientOf(HWND handle);
// The window whose client area a widget belongs to, or 0.
HWND MainWindowHandle();
// Nested modal loops of the platform (message boxes, dialogs): accelerators wait meanwhile.
void EnterModal();
void LeaveModal();
bool InModal();
// Records the last mouse position in screen coordinates.
void NoteMousePosition(const QPoint& global);
// The font behind a font handle (default font when unknown).
QFont FontOf(HFONT font);
int LogicalDpiY();
// The icon behind an icon handle, as a window icon.
QIcon IconOf(HICON icon);

} // namespace host
} // namespace platform
