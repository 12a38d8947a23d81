/*
 * Handles the main window's messages, from layout and painting to mouse selection and closing.
 * MAINWNDPROC passes the work to helpers here or to functions of other modules. The helpers share
 * clientRect, which WM_SIZE and painting refresh and which PositionAtX uses to turn a pointer x
 * into a sample position. A drag runs from button down, which takes the capture, through mouse
 * moves and autoscroll ticks to button up, which puts the ends in order. One variable, timerKind,
 * tells whether a tick belongs to autoscroll, playback or recording.
 */
#include "shell/main_window.h"

#include <cstring>
#include <utility>

#include "audio/playback.h"
#include "document/command_dispatcher.h"
#include "document/sound_document.h"
#include "editing/undo.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"
#include "view/view_geometry.h"
#include "view/waveform_painting.h"

using namespace platform;

namespace {

constexpr std::uint16_t kAutoscrollTimer = 1;

// Pointer coordinates go negative left of a captured window: 0xFFFB must read as -5, not 65531, or
// dragTo would scroll the wrong way.
std::int16_t signedLow(LPARAM l) { return static_cast<std::int16_t>(LOWORD(l)); }

void layOutButtons(HWND window) {
    const HDC dc = GetDC(window);
    // 18 points in pixels: 18 * 96 / 72 = 24 at 96 dpi.
    const int h = MulDiv(18, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(window, dc);
    const int w = clientRect.right, height = clientRect.bottom;
    // Multiplying before dividing spreads the remainder: a width of 400 puts the buttons at 0, 66,
    // 133, 200, 266 and 333.
    for (int i = 0; i < 6; ++i)
        SetWindowPos(transportButtons[i].window, 0, (w * i) / 6, height - h, w / 6, h, SWP_NOZORDER);
    RedrawWindow(window, nullptr, 0, RDW_INVALIDATE);
}

void paint(HWND window) {
    if (!GetUpdateRect(window, nullptr, false)) return;
    PAINTSTRUCT ps;
    if (const HDC dc = BeginPaint(window, &ps)) {
        GetClientRect(window, &clientRect);
        const std::int32_t span = VisibleSampleSpan();
        // The furthest origin that still fills the view: 1000 samples with a span of 300 give 700,
        // and a span longer than the sound gives 0.
        const std::int32_t last = sampleCount - span > 0 ? sampleCount - span : 0;
        if (viewOrigin > last) viewOrigin = last;
        if (viewOrigin < 0) viewOrigin = 0;
        PaintWaveform(dc, viewOrigin, viewOrigin + span);
        SyncHorizontalThumb(viewOrigin);
        InvertSelection(selStart, selEnd, -1, -1, dc);
        UpdateReadout(dc, selStart, 0xFF);
        EndPaint(window, &ps);
    }
}

// The moving end follows the pointer; beyond the left or right edge the view scrolls by itself.
void dragTo(HWND window, std::uint16_t keys, int x) {
    // A press on the bottom strip takes no capture, so moving on from there selects nothing.
    if (!(keys & MK_LBUTTON) || GetCapture() != window) return;
    const std::int32_t span = VisibleSampleSpan();
    const int width = clientRect.right;
    auto beyondEdge = [&](bool canScroll, std::uint16_t request) {
        if (canScroll) {
            // SendMessage returns only after the scroll request is handled, so PositionAtX below
            // reads viewOrigin afterwards.
            SendMessage(window, WM_HSCROLL, request, 0);
            // SetTimer returns the id, 1, which is also the autoscroll kind; while timerKind marks
            // playback or recording, no autoscroll timer is started.
            if (timerKind == 0) timerKind = static_cast<std::int16_t>(SetTimer(window, kAutoscrollTimer, 100, nullptr));
        } else if (timerKind == 1) {
            KillTimer(window, kAutoscrollTimer);
            MessageBeep(0);
        }
    };
    if (x > width) {
        beyondEdge(viewOrigin + span < sampleCount, SB_LINEDOWN);
        x = width;
    } else if (x < 0) {
        beyondEdge(viewOrigin > 0, SB_LINEUP);
        x = 0;
    } else if (timerKind == 1) {
        KillTimer(window, kAutoscrollTimer);
        timerKind = 0;
    }
    SetSelection(selStart, PositionAtX(x));
}

LRESULT closeRequest(HWND window) {
    if (modified == 1) {
        const int answer = AskQuestion("Save changes to %s?", fileTitle[0] ? fileTitle : "file", 1);
        if (answer == IDCANCEL) return 0;
        if (answer == IDYES) {
            if (SendMessage(window, WM_COMMAND, IDM_SAVE, 0) != 0) return 0;
        } else if (answer != IDNO) {
            return 0;
        }
    }
    StopActiveDevices();
    PostQuitMessage(0);
    return 0;
}

void initMenu(HWND window) {
    const HMENU menu = GetMenu(window);
    EnableMenuItem(menu, IDM_PASTE, IsClipboardFormatAvailable(clipboardFormat) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, IDM_PLAYBACK, outputDevice == -1 ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, IDM_UNDO, MF_GRAYED);
    if (UndoSnapshotPresent()) EnableMenuItem(menu, IDM_UNDO, MF_ENABLED);
}

} // namespace

// Maps x linearly into the view: origin 1000, span 1600 and width 800 put x = 200 at 1400. The
// result may equal sampleCount, one past the last sample. The span is a double so that span * x
// cannot overflow 32 bits.
std::int32_t PositionAtX(int x) {
    const int width = clientRect.right;
    if (width <= 0) return viewOrigin;
    const double span = VisibleSampleSpan();
    std::int32_t p = viewOrigin + static_cast<std::int32_t>(span * x / width);
    if (p < 0) p = 0;
    if (p > sampleCount) p = sampleCount;
    return p;
}

LRESULT MAINWNDPROC(HWND window, std::uint16_t message, WPARAM wordParam, LPARAM longParam) {
    switch (message) {
    case WM_SIZE:
        GetClientRect(window, &clientRect);
        if (wordParam == SIZE_RESTORED || wordParam == SIZE_MAXIMIZED) layOutButtons(window);
        return 0;

    case WM_PAINT:
        paint(window);
        EnableTransportButtons();
        return 0;

    case WM_CLOSE:
        return closeRequest(window);

    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(longParam);
        info->ptMinTrackSize.x = 400;
        info->ptMinTrackSize.y = 250;
        return 0;
    }

    case WM_SYSCOMMAND:
        if (wordParam != SC_CLOSE) return DefWindowProc(window, message, wordParam, longParam);
        SendMessage(window, WM_COMMAND, IDM_EXIT, 0);
        return DispatchCommand(wordParam, LOWORD(longParam), HIWORD(longParam));

    case WM_COMMAND:
        return DispatchCommand(wordParam, LOWORD(longParam), HIWORD(longParam));

    case WM_TIMER:
        switch (timerKind) {
        case 1: {
            const std::uint32_t pos = GetMessagePos();
            // Screen coordinates can be negative with a monitor left of or above the main one,
            // hence the signed casts.
            POINT p{static_cast<std::int16_t>(pos & 0xFFFF), static_cast<std::int16_t>(pos >> 16)};
            ScreenToClient(window, &p);
            // A tick stands in for a mouse move, so scrolling goes on while the pointer rests
            // outside the window.
            dragTo(window, MK_LBUTTON, p.x);
            break;
        }
        case 2: PlaybackPositionTick(); break;
        case 3: RecordingPositionTick(); break;
        default: break;
        }
        return 0;

    case WM_MOUSEMOVE:
        dragTo(window, wordParam, signedLow(longParam));
        return 0;

    case WM_LBUTTONDOWN: {
        const unsigned x = LOWORD(longParam), y = HIWORD(longParam);
        // With a client height of 400, presses at y = 350 or lower down start no selection.
        if (y < static_cast<unsigned>((7 * clientRect.bottom) / 8)) {
            const std::int32_t p = PositionAtX(static_cast<int>(x));
            SetCapture(window);
            SetSelection(p, p);
        }
        return 0;
    }

    case WM_LBUTTONUP:
        if (timerKind == 1) {
            KillTimer(window, kAutoscrollTimer);
            timerKind = 0;
        }
        ReleaseCapture();
        // A leftward drag leaves the end before the start, for example 500 and 200; from here on
        // they read 200 and 500.
        if (selEnd < selStart) std::swap(selStart, selEnd);
        return 0;

    case WM_RBUTTONDOWN:
        SetSelection(0, 0);
        return 0;

    case WM_HSCROLL:
        ScrollHorizontally(wordParam, LOWORD(longParam));
        return 0;

    case WM_VSCROLL:
        ZoomView(wordParam, LOWORD(longParam));
        return 0;

    case WM_INITMENUPOPUP:
        initMenu(window);
        return 0;

    case MM_WOM_DONE:
        PlaybackBufferDone(wordParam, longParam);
        return 0;

    case MM_WIM_DATA:
        RecordBufferDone(wordParam, longParam);
        return 0;

    case WM_DESTROY:
        Shutdown();
        return 0;

    default:
        return DefWindowProc(window, message, wordParam, longParam);
    }
}
