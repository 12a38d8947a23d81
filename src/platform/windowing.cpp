// Windows and messages over Qt widgets: the main window with its menu bar, scroll bars and
// client area, push buttons, timers, mouse capture, accelerators and the message loop.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/gdi.h"
#include "platform/qt_host.h"
#include "platform/resources.h"
#include "platform/testing_internal.h"

namespace platform {

namespace {

// Presents Qt widgets as numbered windows whose procedures receive messages. CreateWindow finds a
// registered class, builds the widget, its menu and its record in the windows map, and from then
// on Qt events are turned into messages that SendMessage delivers by looking the handle up.
// SendMessage calls the procedure at once, while PostMessage and queueCommand wait for Qt's event
// loop. Painting goes through ClientArea, which gathers an invalid rectangle and later asks for
// WM_PAINT. Classes and menu resources must be registered before a window that uses them is
// created, and InstallHost needs an existing QApplication.
struct ClassRecord {
    WNDCLASS wc;
    std::string menuName;
};
std::map<std::string, ClassRecord> classes;
std::map<HWND, host::Window> windows;
// The counter rises and is not set back, so a handle kept after DestroyWindow finds nothing
// instead of a newer window.
HWND nextHandle = 0x100;
HWND mainWindow = 0;
HWND captureWindow = 0;
int modalDepth = 0;
QPoint lastMousePos;
bool haveMousePos = false;
bool loopRunning = false;

// Menus: one per top-level window, items addressed by command id.
struct MenuRecord {
    QMenuBar* bar = nullptr;
    std::map<std::uint16_t, QAction*> items;
    // The check state as the program set it. It is kept apart from the QAction because Qt toggles
    // a checkable action by itself on a click.
    std::map<std::uint16_t, bool> checked;
};
std::map<HMENU, MenuRecord> menus;
HMENU nextMenu = 1;

const MenuEntry* findMenuResource(const std::string& name);

// Accelerator tables.
struct AccelTable {
    std::vector<AccelEntry> entries;
};
std::map<std::string, HACCEL> accelByName;
std::map<HACCEL, AccelTable> accelTables;
HACCEL activeAccel = 0;
HWND accelWindow = 0;

// Keyed by window and id together, so two windows can use the same timer id. The map owns the
// QTimer objects.
std::map<std::pair<HWND, std::uint16_t>, std::unique_ptr<QTimer>> timers;

// A type of its own in Qt's user range lets ClientArea::event remove queued paint requests without
// touching other events.
constexpr QEvent::Type kPaintRequest = static_cast<QEvent::Type>(QEvent::User + 17);

std::uint16_t keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    std::uint16_t k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// Each coordinate passes through a signed 16-bit value, so positions left of or above the client
// area survive: x = -1, y = 5 gives the words 0xFFFF and 0x0005. The receiver has to read the
// words back as signed.
LPARAM pointParam(const QPoint& p) {
    return MAKELONG(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.x())),
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(p.y())));
}

// The zero timer runs once control is back in the event loop, so a command that opens a dialog or
// destroys the window does not run inside the Qt signal that caused it. If the target is gone by
// then, SendMessage finds no window and returns 0.
void queueCommand(HWND target, WPARAM id, LPARAM l) {
    QTimer::singleShot(0, qApp, [target, id, l] { SendMessage(target, WM_COMMAND, id, l); });
}

// Walks the flat entry list with a stack of open popups: Popup pushes, EndPopup pops, and items go
// to the popup on top. For Popup, Item, Popup, Item, EndPopup, Item the last item lands in the
// outer popup again. Items and separators outside a popup are dropped; BarItem goes straight onto
// the bar. The list must finish with End, the sole stop of the loop.
HMENU buildMenu(HWND owner, host::TopWindow* top, const MenuEntry* entries) {
    const HMENU handle = nextMenu++;
    MenuRecord& rec = menus[handle];
    rec.bar = top->menuBar();
    std::vector<QMenu*> stack;
    auto addAction = [&](QAction* a, const MenuEntry& e) {
        // If an id occurs twice, the later action takes the place in the map, and EnableMenuItem
        // and CheckMenuItem reach that one.
        rec.items[e.id] = a;
        a->setEnabled(!(e.flags & (MF_GRAYED | MF_DISABLED)));
        if (e.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        rec.checked[e.id] = e.flags & MF_CHECKED;
        const std::uint16_t id = e.id;
        QObject::connect(a, &QAction::triggered, a, [a, owner, id, handle] {
            // The program sets check marks itself; undo Qt's own toggle.
            if (a->isCheckable()) a->setChecked(menus[handle].checked[id]);
            queueCommand(owner, id, 0);
        });
    };
    for (const MenuEntry* e = entries; e->kind != MenuEntry::End; ++e) {
        switch (e->kind) {
        case MenuEntry::Popup: {
            QMenu* m = stack.empty() ? rec.bar->addMenu(QString::fromUtf8(e->text))
                                     : stack.back()->addMenu(QString::fromUtf8(e->text));
            const int index = static_cast<int>(stack.size());
            // Sent directly, not queued, so the program can gray or check items before the popup
            // appears.
            QObject::connect(m, &QMenu::aboutToShow, m, [owner, handle, index] {
                SendMessage(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(handle), index);
            });
            stack.push_back(m);
            break;
        }
        case MenuEntry::EndPopup:
            if (!stack.empty()) stack.pop_back();
            break;
        case MenuEntry::Separator:
            if (!stack.empty()) stack.back()->addSeparator();
            break;
        case MenuEntry::Item:
            if (!stack.empty()) addAction(stack.back()->addAction(QString::fromUtf8(e->text)), *e);
            break;
        case MenuEntry::BarItem:
            addAction(rec.bar->addAction(QString::fromUtf8(e->text)), *e);
            break;
        case MenuEntry::End:
            break;
        }
    }
    return handle;
}

// Qt key to virtual key; 0 for keys the accelerator tables never name.
std::uint16_t virtualKey(int key) {
    // Letters, digits and function keys are mapped by their distance from the first of the run:
    // Key_C is 2 after Key_A and gives 'A' + 2 = 0x43, Key_F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint16_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint16_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<std::uint16_t>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    default: return 0;
    }
}

// Translates accelerator keys for the main window before anything else sees them.
class AcceleratorFilter : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees events for all kinds of objects. Returning false
    // passes the key on to its widget; returning true consumes it, which happens only after a
    // table entry matched and its command was sent.
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !activeAccel || !accelWindow || modalDepth > 0) return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        auto* w = qobject_cast<QWidget*>(target);
        host::TopWindow* top = host::TopOf(accelWindow);
        // The cast drops objects that are not widgets, and the window test leaves keys typed in
        // other windows alone.
        if (!w || !top || w->window() != top) return false;
        // While the menu bar is worked with the keyboard, its keys are its own.
        if (qobject_cast<QMenuBar*>(w) || top->menuBar()->activeAction()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const std::uint16_t vk = virtualKey(key->key());
        if (!vk) return false;
        // Starts from FVIRTKEY and adds one bit per modifier: Ctrl+Shift gives 0x01 | 0x04 | 0x08
        // = 0x0D.
        std::uint8_t mods = FVIRTKEY;
        if (key->modifiers() & Qt::ShiftModifier) mods |= FSHIFT;
        if (key->modifiers() & Qt::ControlModifier) mods |= FCONTROL;
        if (key->modifiers() & Qt::AltModifier) mods |= FALT;
        const std::uint16_t id = TranslateAcceleratorKey(activeAccel, vk, mods);
        if (!id) return false;
        // The high word 1 tells an accelerator from a menu choice, which sends 0, and from a
        // button, which sends its handle in the low word.
        SendMessage(accelWindow, WM_COMMAND, id, MAKELONG(0, 1));
        return true;
    }
};

// SIGTERM and SIGHUP become a close request of the main window.
int signalPipe[2] = {-1, -1};
// A signal handler may call only async-signal-safe functions, and Qt's are not among them. So it
// just writes one byte; the notifier set up in InstallHost reads it in the event loop and does the
// real work there.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

namespace host {

ClientArea::ClientArea(HWND o, QWidget* parent) : QWidget(parent), owner(o) {
    // Without tracking, Qt reports mouse moves only while a button is held, and WM_MOUSEMOVE would
    // be missing for plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the widget with the stored image, so Qt need not clear the background
    // first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::invalidate(const QRect& r) {
    // Keeps one bounding rectangle, not a list. Two 10 x 10 squares at (0,0) and (50,50) merge
    // into one 60 x 60 rectangle, so more may be repainted than was asked for.
    invalidRect = invalid ? invalidRect.united(r) : r;
    invalid = true;
    schedulePaint();
}

void ClientArea::schedulePaint() {
    // Low priority lets events of normal priority already waiting go first, so several
    // invalidations can gather before the paint. Qt takes ownership of the posted event.
    QCoreApplication::postEvent(this, new QEvent(kPaintRequest), Qt::LowEventPriority);
}

bool ClientArea::event(QEvent* e) {
    if (e->type() == kPaintRequest) {
        // Drops the requests still queued, so a burst of invalidate calls ends in one WM_PAINT.
        QCoreApplication::removePostedEvents(this, kPaintRequest);
        // The flag is tested again because UpdateWindow may have sent WM_PAINT while the request
        // was waiting.
        if (invalid) SendMessage(owner, WM_PAINT, 0, 0);
        return true;
    }
    return QWidget::event(e);
}

// The image is the lasting copy of the client area. When Qt needs the widget redrawn, it is copied
// from there and the program gets no WM_PAINT.
void ClientArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void ClientArea::resizeEvent(QResizeEvent*) {
    // At least 1 x 1, because a QImage with a zero side is null and cannot be painted on.
    QImage next(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    next.fill(Qt::white);
    // The old picture is kept at the top left and newly gained space stays white until the program
    // paints it.
    if (!image.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image);
    }
    image = next;
    TopWindow* top = TopOf(owner);
    // The image has been resized already, but a minimized window reports no size here;
    // TopWindow::changeEvent has sent SIZE_MINIMIZED and will send the size on restoring.
    if (top && top->minimized) return;
    invalidate(rect());
    // Width goes in the low word and height in the high word: 800 x 500 arrives as 0x01F40320.
    SendMessage(owner, WM_SIZE, top && top->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELONG(static_cast<std::uint16_t>(width()), static_cast<std::uint16_t>(height())));
}

void ClientArea::mousePressEvent(QMouseEvent* e) {
    NoteMousePosition(e->globalPosition().toPoint());
    const std::uint16_t keys = keyState(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) SendMessage(owner, WM_LBUTTONDOWN, keys, pointParam(e->position().toPoint()));
    else if (e->button() == Qt::RightButton) SendMessage(owner, WM_RBUTTONDOWN, keys, pointParam(e->position().toPoint()));
}

void ClientArea::mouseMoveEvent(QMouseEvent* e) {
    NoteMousePosition(e->globalPosition().toPoint());
    SendMessage(owner, WM_MOUSEMOVE, keyState(e->buttons(), e->modifiers()), pointParam(e->position().toPoint()));
}

void ClientArea::mouseReleaseEvent(QMouseEvent* e) {
    NoteMousePosition(e->globalPosition().toPoint());
    // In a release event buttons() no longer includes the released button, so WM_LBUTTONUP comes
    // without MK_LBUTTON.
    if (e->button() == Qt::LeftButton)
        SendMessage(owner, WM_LBUTTONUP, keyState(e->buttons(), e->modifiers()), pointParam(e->position().toPoint()));
}

TopWindow::TopWindow(HWND o) : owner(o) {
    auto* frame = new QWidget(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    client = new ClientArea(o, frame);
    bars[SB_HORZ] = new QScrollBar(Qt::Horizontal, frame);
    bars[SB_VERT] = new QScrollBar(Qt::Vertical, frame);
    grid->addWidget(client, 0, 0);
    grid->addWidget(bars[SB_VERT], 0, 1);
    grid->addWidget(bars[SB_HORZ], 1, 0);
    setCentralWidget(frame);
    for (int bar = 0; bar < 2; ++bar) {
        QScrollBar* sb = bars[bar];
        // Clicking a scroll bar must not take the keyboard focus from the client area.
        sb->setFocusPolicy(Qt::NoFocus);
        sb->setRange(barMin[bar], barMax[bar]);
        const std::uint16_t message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        // Qt emits actionTriggered after moving the slider position but before taking it over as
        // the value, which leaves room to correct it. Both bars share the codes, so SB_LINEDOWN
        // from the horizontal bar means one step right.
        QObject::connect(sb, &QScrollBar::actionTriggered, sb, [this, sb, bar, message](int action) {
            std::uint16_t code = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove:
                SendMessage(owner, message, SB_THUMBTRACK, static_cast<std::uint16_t>(sb->sliderPosition()));
                return; // the thumb follows the pointer while it is dragged
            default: return;
            }
            SendMessage(owner, message, code, 0);
            // If barPos is 40 and the handler answers a line step with SetScrollPos to 42, the
            // thumb ends at 42; if the handler ignores the message, it returns to 40.
            sb->setSliderPosition(barPos[bar]); // the program places the thumb itself
        });
        QObject::connect(sb, &QScrollBar::sliderReleased, sb, [this, sb, bar, message] {
            // The final position is sent before SB_ENDSCROLL. Afterwards the thumb goes to barPos,
            // so a drag the program did not accept with SetScrollPos is undone.
            SendMessage(owner, message, SB_THUMBPOSITION, static_cast<std::uint16_t>(sb->sliderPosition()));
            SendMessage(owner, message, SB_ENDSCROLL, 0);
            QSignalBlocker block(sb);
            sb->setValue(barPos[bar]);
        });
    }
}

void TopWindow::closeEvent(QCloseEvent* e) {
    // The title bar's close goes through the window's own system command; the program
    // destroys the window itself when it decides to.
    e->ignore();
    // Posted, so that Qt has finished with the close event before anything is destroyed.
    // DefWindowProc turns the command into WM_CLOSE, where the program can still refuse.
    PostMessage(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TopWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    const bool nowMinimized = windowState() & Qt::WindowMinimized;
    // Only entering or leaving the minimized state is handled here; switching between normal and
    // maximized changes the client size and is reported by ClientArea::resizeEvent.
    if (nowMinimized == minimized) return;
    // Set before the message goes out, so that a WM_SIZE handler calling GetClientRect already
    // sees the new state.
    minimized = nowMinimized;
    if (minimized) {
        SendMessage(owner, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        // Restoring may bring back the very same size, in which case no resize event would follow;
        // the repaint and WM_SIZE are therefore issued here.
        client->invalidate(client->rect());
        SendMessage(owner, WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELONG(static_cast<std::uint16_t>(client->width()), static_cast<std::uint16_t>(client->height())));
    }
}

// A record whose widget is null counts as no window. The returned pointer stays good while other
// windows are added, since std::map does not move its entries, but it ends when DestroyWindow
// erases the record.
Window* FindWindow(HWND handle) {
    auto it = windows.find(handle);
    return it == windows.end() || !it->second.widget ? nullptr : &it->second;
}

// The cast relies on CreateWindow: a record with parent 0 holds a TopWindow, while a button has a
// nonzero parent. Button handles therefore give null here and in ClientOf.
TopWindow* TopOf(HWND handle) {
    Window* w = FindWindow(handle);
    return w && w->parent == 0 ? static_cast<TopWindow*>(w->widget.data()) : nullptr;
}

ClientArea* ClientOf(HWND handle) {
    TopWindow* t = TopOf(handle);
    return t ? t->client : nullptr;
}

HWND MainWindowHandle() { return mainWindow; }
// A counter instead of a flag, so nested dialogs work; each call needs its LeaveModal, or the
// accelerators stay switched off.
void EnterModal() { ++modalDepth; }
void LeaveModal() { --modalDepth; }
bool InModal() { return modalDepth > 0; }
void NoteMousePosition(const QPoint& global) {
    lastMousePos = global;
    haveMousePos = true;
}

} // namespace host

// ---- resources -------------------------------------------------------------------------------

namespace {
std::map<std::string, const MenuEntry*> menuResources;
const MenuEntry* findMenuResource(const std::string& name) {
    auto it = menuResources.find(name);
    return it == menuResources.end() ? nullptr : it->second;
}
} // namespace

// Keeps the pointer, not a copy, so the entries must outlive any later CreateWindow that uses the
// name. Registering a name again replaces its menu for windows created afterwards.
void RegisterMenuResource(const char* name, const MenuEntry* entries) { menuResources[name] = entries; }

void RegisterAcceleratorResource(const char* name, const AccelEntry* entries, int count) {
    // Tables are not removed, so size + 1 is a fresh handle; the first is 1, and 0 remains free
    // for "none". Registering a name again adds a table and leaves the old handle usable.
    const HACCEL h = static_cast<HACCEL>(accelTables.size() + 1);
    accelTables[h].entries.assign(entries, entries + count);
    accelByName[name] = h;
}

HACCEL LoadAccelerators(HINSTANCE, const char* name) {
    auto it = accelByName.find(name);
    return it == accelByName.end() ? 0 : it->second;
}

// Modifiers must match exactly: an entry for Ctrl (0x08) does not answer Ctrl+Shift (0x0C).
// FVIRTKEY is set on both sides before comparing, so its presence makes no difference. The first
// matching entry wins.
std::uint16_t TranslateAcceleratorKey(HACCEL table, std::uint16_t vk, std::uint8_t mods) {
    auto it = accelTables.find(table);
    if (it == accelTables.end()) return 0;
    for (const AccelEntry& e : it->second.entries)
        if (e.key == vk && (e.flags | FVIRTKEY) == (mods | FVIRTKEY)) return e.id;
    return 0;
}

int AcceleratorCount(HACCEL table) {
    auto it = accelTables.find(table);
    return it == accelTables.end() ? 0 : static_cast<int>(it->second.entries.size());
}

// ---- classes and windows ---------------------------------------------------------------------

std::uint16_t RegisterClass(const WNDCLASS& wc) {
    if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
    // The menu name is copied into a string, because CreateWindow looks it up later, when the
    // caller's buffer may be gone.
    ClassRecord rec{wc, wc.lpszMenuName ? wc.lpszMenuName : ""};
    classes[wc.lpszClassName] = rec;
    return static_cast<std::uint16_t>(classes.size());
}

// "BUTTON" makes a push button inside the parent's client area and takes menuOrChildId as its
// command id. Other names must be registered classes and make a top-level window, whose menu comes
// from the class. A missing parent, an unknown class or an injected failure returns 0.
HWND CreateWindow(const char* className, const char* caption, std::uint32_t style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrChildId, HINSTANCE, void*) {
    if (testing_internal::FailNextWindow()) return 0;
    const std::string cls = className ? className : "";
    if (cls == "BUTTON") {
        host::ClientArea* area = host::ClientOf(parent);
        if (!area) return 0;
        const HWND h = nextHandle++;
        auto* button = new QPushButton(QString::fromUtf8(caption ? caption : ""), area);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(x, y, width, height);
        button->setVisible(style & WS_VISIBLE);
        const std::uint16_t id = static_cast<std::uint16_t>(menuOrChildId);
        QObject::connect(button, &QPushButton::clicked, button, [parent, id, h] {
            queueCommand(parent, id, MAKELONG(static_cast<std::uint16_t>(h), 0));
        });
        // The null procedure marks a control without program code; SendMessage then handles its
        // messages itself.
        windows[h] = host::Window{h, nullptr, parent, id, button, 0};
        return h;
    }
    auto it = classes.find(cls);
    if (it == classes.end()) return 0;
    const HWND h = nextHandle++;
    auto* top = new host::TopWindow(h);
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    if (it->second.wc.hIcon) top->setWindowIcon(host::IconOf(it->second.wc.hIcon));
    // The record must be in place before the first SendMessage below, which finds the procedure
    // through it.
    windows[h] = host::Window{h, it->second.wc.lpfnWndProc, 0, 0, top, 0};
    if (!mainWindow) mainWindow = h;
    if (const MenuEntry* m = findMenuResource(it->second.menuName)) windows[h].menu = buildMenu(h, top, m);

    MINMAXINFO info;
    // The structure starts out as zeros, so a program that ignores the message sets no minimum. It
    // is asked before the resize, so that the minimum already applies to the initial size.
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (info.ptMinTrackSize.x > 0) top->setMinimumSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
    const int w = width == CW_USEDEFAULT ? 800 : width, hgt = height == CW_USEDEFAULT ? 520 : height;
    top->resize(w, hgt);
    // With the default x no move is made, and the placement is left to the window system.
    if (x != CW_USEDEFAULT) top->move(x, y);
    // Lay the window out now, so that its client rectangle is known before it is shown.
    top->setAttribute(Qt::WA_DontShowOnScreen, false);
    top->layout()->activate();
    // The outer layout has to come first, since it gives the central widget the space that the
    // inner grid then divides. A WM_CREATE handler can thus rely on GetClientRect.
    top->centralWidget()->layout()->activate();
    SendMessage(h, WM_CREATE, 0, 0);
    return h;
}

bool DestroyWindow(HWND window) {
    host::Window* w = host::FindWindow(window);
    if (!w) return false;
    if (w->parent == 0) {
        for (auto& [id, child] : windows)
            if (child.parent == window) child.widget = nullptr; // deleted with their parent below
        // Sent while the record still exists, so the handler can go on using the window's handle.
        // Its buttons are no longer found by then.
        SendMessage(window, WM_DESTROY, 0, 0);
        for (auto it = timers.begin(); it != timers.end();)
            it = it->first.first == window ? timers.erase(it) : std::next(it);
        if (captureWindow == window) captureWindow = 0;
        if (accelWindow == window) accelWindow = 0;
    }
    QWidget* widget = w->widget;
    windows.erase(window);
    if (window == mainWindow) mainWindow = 0;
    if (widget) {
        widget->hide();
        // Deferred, because this may be running inside an event handler of the widget itself or of
        // one of its children.
        widget->deleteLater();
    }
    return true;
}

bool IsWindow(HWND window) { return host::FindWindow(window) != nullptr; }

bool ShowWindow(HWND window, int) {
    host::Window* w = host::FindWindow(window);
    if (!w) return false;
    w->widget->show();
    return true;
}

void UpdateWindow(HWND window) {
    host::ClientArea* area = host::ClientOf(window);
    // Paints at once instead of waiting for the queued request, which ClientArea::event ignores if
    // nothing is invalid when it arrives.
    if (area && area->invalid) SendMessage(window, WM_PAINT, 0, 0);
}

bool SetWindowText(HWND window, const char* text) {
    host::Window* w = host::FindWindow(window);
    if (!w) return false;
    const QString t = QString::fromUtf8(text ? text : "");
    if (auto* b = qobject_cast<QPushButton*>(w->widget.data())) b->setText(t);
    else w->widget->setWindowTitle(t);
    return true;
}

int GetWindowText(HWND window, char* buffer, int size) {
    host::Window* w = host::FindWindow(window);
    if (!w || size <= 0) return 0;
    QString t;
    if (auto* b = qobject_cast<QPushButton*>(w->widget.data())) t = b->text();
    else t = w->widget->windowTitle();
    const QByteArray bytes = t.toUtf8();
    // Leaves room for the closing zero: with size 4, "Hello" is stored as "Hel" and 3 is returned.
    const int n = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

void GetClientRect(HWND window, RECT* rect) {
    *rect = RECT{};
    host::TopWindow* top = host::TopOf(window);
    if (top) {
        // A minimized window has an empty client rectangle, in line with the zero size sent with
        // SIZE_MINIMIZED.
        if (top->minimized) return;
        rect->right = static_cast<std::int16_t>(top->client->width());
        rect->bottom = static_cast<std::int16_t>(top->client->height());
        return;
    }
    if (host::Window* w = host::FindWindow(window)) {
        rect->right = static_cast<std::int16_t>(w->widget->width());
        rect->bottom = static_cast<std::int16_t>(w->widget->height());
    }
}

bool SetWindowPos(HWND window, HWND, int x, int y, int width, int height, std::uint16_t flags) {
    host::Window* w = host::FindWindow(window);
    if (!w) return false;
    QWidget* widget = w->widget;
    if (!(flags & SWP_NOMOVE)) widget->move(x, y);
    if (!(flags & SWP_NOSIZE)) widget->resize(width, height);
    return true;
}

bool GetWindowRectOf(HWND window, RECT* rect) {
    host::Window* w = host::FindWindow(window);
    if (!w) return false;
    // A RECT's right and bottom lie just outside the area, while QRect::right() is the last column
    // inside. Hence left + width: left 10 and width 80 give right 90.
    const QRect g = w->widget->geometry();
    *rect = RECT{static_cast<std::int16_t>(g.left()), static_cast<std::int16_t>(g.top()),
                 static_cast<std::int16_t>(g.left() + g.width()), static_cast<std::int16_t>(g.top() + g.height())};
    return true;
}

bool EnableWindow(HWND window, bool enable) {
    host::Window* w = host::FindWindow(window);
    if (!w) return false;
    // The return value describes the state before the call: true if the window was disabled.
    const bool wasDisabled = !w->widget->isEnabled();
    w->widget->setEnabled(enable);
    return wasDisabled;
}

bool IsWindowEnabled(HWND window) {
    host::Window* w = host::FindWindow(window);
    return w && w->widget->isEnabled();
}

void InvalidateRect(HWND window, const RECT* rect, bool) {
    host::ClientArea* area = host::ClientOf(window);
    if (!area) return;
    // QRect built from two points includes both, so the exclusive right and bottom are lowered by
    // one: {0, 0, 10, 10} becomes the points (0,0) and (9,9), 10 pixels each way. A null rect
    // means the whole client area.
    area->invalidate(rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)) : area->rect());
}

void RedrawWindow(HWND window, const RECT* rect, HRGN, std::uint16_t flags) {
    // Invalidating comes first, so that an immediate update requested in the same call covers the
    // new rectangle too.
    if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, flags & RDW_ERASE);
    if (flags & RDW_UPDATENOW) UpdateWindow(window);
}

bool GetUpdateRect(HWND window, RECT* rect, bool) {
    host::ClientArea* area = host::ClientOf(window);
    if (!area || !area->invalid) {
        if (rect) *rect = RECT{};
        return false;
    }
    if (rect) {
        const QRect r = area->invalidRect;
        *rect = RECT{static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
                     static_cast<std::int16_t>(r.right() + 1), static_cast<std::int16_t>(r.bottom() + 1)};
    }
    return true;
}

bool ScreenToClient(HWND window, POINT* point) {
    host::ClientArea* area = host::ClientOf(window);
    if (!area) return false;
    const QPoint p = area->mapFromGlobal(QPoint(point->x, point->y));
    point->x = static_cast<std::int16_t>(p.x());
    point->y = static_cast<std::int16_t>(p.y());
    return true;
}

bool ClientToScreen(HWND window, POINT* point) {
    host::ClientArea* area = host::ClientOf(window);
    if (!area) return false;
    const QPoint p = area->mapToGlobal(QPoint(point->x, point->y));
    point->x = static_cast<std::int16_t>(p.x());
    point->y = static_cast<std::int16_t>(p.y());
    return true;
}

// ---- messages --------------------------------------------------------------------------------

LRESULT SendMessage(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        // The targets are copied first, because a procedure may create or destroy windows and so
        // change the map during the loop.
        std::vector<std::pair<HWND, WNDPROC>> tops;
        for (auto& [h, w] : windows)
            if (w.parent == 0 && w.proc && w.widget) tops.emplace_back(h, w.proc);
        for (auto& [h, proc] : tops) proc(h, message, wParam, lParam);
        return 0;
    }
    host::Window* w = host::FindWindow(window);
    if (!w) return 0;
    // Recorded before the procedure runs and only for a window that exists; broadcasts return
    // earlier and are not recorded.
    if (message == WM_COMMAND) testing_internal::NoteCommand(wParam);
    if (w->proc) return w->proc(window, message, wParam, lParam);
    // Push buttons answer the few messages the program sends them.
    if (message == WM_SETFONT) {
        if (wParam) w->widget->setFont(host::FontOf(static_cast<HFONT>(wParam)));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The result tells whether the message was queued, not how it was answered. The handle is looked
// up on delivery, so a message for a window destroyed meanwhile has no effect.
bool PostMessage(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam) {
    return QMetaObject::invokeMethod(
        qApp, [window, message, wParam, lParam] { SendMessage(window, message, wParam, lParam); }, Qt::QueuedConnection);
}

LRESULT DefWindowProc(HWND window, std::uint16_t message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing, so 0xF063 counts as 0xF060. WM_CLOSE
        // goes through SendMessage and not straight to DestroyWindow, which lets the program's
        // procedure ask or refuse first.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return 0;
    }
}

void PostQuitMessage(int exitCode) {
    testing_internal::NoteQuit(exitCode);
    // QCoreApplication::exit has no effect before the loop runs. An earlier quit is therefore only
    // noted, and RunMessageLoop picks it up.
    if (loopRunning) QCoreApplication::exit(exitCode);
}

int RunMessageLoop(HWND window, HACCEL accelerators) {
    accelWindow = window;
    activeAccel = accelerators;
    // Covers a program that quit while creating its window: entering the loop now would wait for a
    // quit that has already happened.
    if (testing_internal::QuitPosted()) return testing_internal::QuitCode();
    loopRunning = true;
    const int code = QApplication::exec();
    loopRunning = false;
    return code;
}

void SetAcceleratorTarget(HWND window, HACCEL accelerators) {
    accelWindow = window;
    activeAccel = accelerators;
}

void ProcessPendingMessages() {
    // Handling one event often queues another: a button click queues its command, and what that
    // command invalidates is painted by a further event. Three rounds cover such short chains;
    // longer ones may be left over.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

std::uint32_t GetMessagePos() {
    // Prefers the position of the last mouse event over the pointer's present place, which may
    // have moved on while the event was handled.
    const QPoint p = haveMousePos ? lastMousePos : QCursor::pos();
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.x())) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y())) << 16);
}

// ---- menus -----------------------------------------------------------------------------------

HMENU GetMenu(HWND window) {
    host::Window* w = host::FindWindow(window);
    return w ? w->menu : 0;
}

namespace {
QAction* menuItem(HMENU menu, std::uint16_t id) {
    auto m = menus.find(menu);
    if (m == menus.end()) return nullptr;
    auto it = m->second.items.find(id);
    return it == m->second.items.end() ? nullptr : it->second;
}
std::uint16_t stateOf(HMENU menu, std::uint16_t id, QAction* a) {
    return static_cast<std::uint16_t>((a->isEnabled() ? 0 : MF_GRAYED) | (menus[menu].checked[id] ? MF_CHECKED : 0));
}
} // namespace

std::uint16_t EnableMenuItem(HMENU menu, std::uint16_t id, std::uint16_t flags) {
    QAction* a = menuItem(menu, id);
    // 0xFFFF stands for an unknown menu or id; otherwise the result is the state before the
    // change.
    if (!a) return 0xFFFF;
    const std::uint16_t before = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return before;
}

std::uint16_t CheckMenuItem(HMENU menu, std::uint16_t id, std::uint16_t flags) {
    QAction* a = menuItem(menu, id);
    if (!a) return 0xFFFF;
    const bool was = menus[menu].checked[id];
    const bool now = flags & MF_CHECKED;
    // This record is what GetMenuState reports and what the click handler in buildMenu restores,
    // so it must change together with the action.
    menus[menu].checked[id] = now;
    // An unchecked item shows no indicator at all, as on the original menus.
    a->setCheckable(now);
    // Has to follow setCheckable, since Qt ignores setChecked on an action that is not checkable.
    a->setChecked(now);
    return was ? MF_CHECKED : MF_UNCHECKED;
}

std::uint16_t GetMenuState(HMENU menu, std::uint16_t id, std::uint16_t) {
    QAction* a = menuItem(menu, id);
    return a ? stateOf(menu, id, a) : 0xFFFF;
}

// ---- scroll bars -----------------------------------------------------------------------------

void SetScrollRange(HWND window, int bar, int minimum, int maximum, bool) {
    host::TopWindow* top = host::TopOf(window);
    if (!top || bar < 0 || bar > 1) return;
    top->barMin[bar] = minimum;
    top->barMax[bar] = maximum;
    QSignalBlocker block(top->bars[bar]);
    top->bars[bar]->setRange(minimum, maximum);
    // A page is a twentieth and a line a two-hundredth of the range, but at least 1: for 0 to 1000
    // that is 50 and 5, for 0 to 10 it is 1 and 1. The page step also determines the length of
    // Qt's thumb.
    top->bars[bar]->setPageStep(std::max(1, (maximum - minimum) / 20));
    top->bars[bar]->setSingleStep(std::max(1, (maximum - minimum) / 200));
    top->bars[bar]->setValue(top->barPos[bar]);
}

int SetScrollPos(HWND window, int bar, int position, bool) {
    host::TopWindow* top = host::TopOf(window);
    if (!top || bar < 0 || bar > 1) return 0;
    const int before = top->barPos[bar];
    // With a range of 0 to 100, position 130 is stored as 100. std::clamp requires that barMin
    // does not exceed barMax.
    top->barPos[bar] = std::clamp(position, top->barMin[bar], top->barMax[bar]);
    QSignalBlocker block(top->bars[bar]);
    top->bars[bar]->setValue(top->barPos[bar]);
    return before;
}

int GetScrollPos(HWND window, int bar) {
    host::TopWindow* top = host::TopOf(window);
    return top && bar >= 0 && bar <= 1 ? top->barPos[bar] : 0;
}

void GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    host::TopWindow* top = host::TopOf(window);
    *minimum = top ? top->barMin[bar & 1] : 0;
    *maximum = top ? top->barMax[bar & 1] : 0;
}

// ---- timers and capture ----------------------------------------------------------------------

std::uint16_t SetTimer(HWND window, std::uint16_t id, std::uint16_t milliseconds, void*) {
    if (!host::FindWindow(window) || testing_internal::FailTimers()) return 0;
    auto& slot = timers[{window, id}];
    // A repeated call for the same window and id reuses the QTimer and restarts it with the new
    // interval. Connecting again would send WM_TIMER twice per timeout.
    if (!slot) {
        slot = std::make_unique<QTimer>();
        QObject::connect(slot.get(), &QTimer::timeout, [window, id] { SendMessage(window, WM_TIMER, id, 0); });
    }
    slot->start(milliseconds);
    return id;
}

bool KillTimer(HWND window, std::uint16_t id) {
    auto it = timers.find({window, id});
    if (it == timers.end()) return false;
    // A timer may be killed from inside its own timeout: let Qt finish with it first.
    it->second->stop();
    // release() takes the timer out of the unique_ptr, so the erase below does not delete it on
    // the spot.
    it->second.release()->deleteLater();
    timers.erase(it);
    return true;
}

HWND SetCapture(HWND window) {
    const HWND before = captureWindow;
    // Only the handle is remembered. Drags beyond the client area are still reported because Qt
    // keeps sending moves to the widget where the button was pressed.
    captureWindow = window;
    return before;
}
HWND GetCapture() { return captureWindow; }
void ReleaseCapture() { captureWindow = 0; }

// ---- the host --------------------------------------------------------------------------------

void InstallHost(const char* argv0, bool closeOnSignals) {
    testing_internal::SetProgramPath(argv0);
    // Static, so the filter lives on after this function returns; the application holds only a
    // pointer to it.
    static AcceleratorFilter filter;
    qApp->installEventFilter(&filter);
    // The descriptor test keeps a second call from making another socket pair and notifier.
    if (closeOnSignals && signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
            char c;
            [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
            // A signal ends in the same WM_CLOSE as the title bar's close, so the program's own
            // closing code runs.
            if (mainWindow) SendMessage(mainWindow, WM_CLOSE, 0, 0);
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        // The handlers are installed after the socket pair exists, because onSignal writes to it.
        // SA_RESTART lets interrupted system calls that support it resume instead of failing with
        // EINTR.
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
}

} // namespace platform
