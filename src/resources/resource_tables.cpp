/*
 * Holds the menu and the keyboard shortcuts as constant tables and hands them, with the icons, to
 * the platform. The menu is a flat array in which popup and end entries bracket each level, so
 * nesting is carried by order alone. The shortcuts are rows of modifier flags, key and command id.
 * Both tables use the ids from sonquill.h, so a menu pick and its shortcut lead to the same
 * command. Nothing is registered until RegisterProgramResources is called.
 */
#include "resources/resource_tables.h"

#include "platform/windows.h"
#include "resources/icons.h"
#include "resources/sonquill.h"

using platform::MenuEntry;
using platform::AccelEntry;

namespace {
// An initial state only: initMenu in main_window.cpp sets Undo and Paste afresh whenever a popup
// is about to open.
constexpr std::uint16_t G = platform::MF_GRAYED;
constexpr std::uint16_t C = platform::MF_CHECKED;
constexpr MenuEntry popup(const char* t) { return {MenuEntry::Popup, t, 0, 0}; }
constexpr MenuEntry item(const char* t, std::uint16_t id, std::uint16_t f = 0) { return {MenuEntry::Item, t, id, f}; }
constexpr MenuEntry sep() { return {MenuEntry::Separator, nullptr, 0, 0}; }
// Closes the innermost open popup, so each popup() needs its own end(); MenuEntry::End is a
// different entry that finishes the whole table.
constexpr MenuEntry end() { return {MenuEntry::EndPopup, nullptr, 0, 0}; }
} // namespace

// The text after \t is just a label: the key works through its row in SONQUILLACC, so a changed
// shortcut must be edited in both places. Zoom sits directly on the bar and carries a command id,
// with no popup below it.
const MenuEntry SONQUILLMENU[] = {
    popup("&File"),
        item("&New", IDM_NEW),
        item("&Open...", IDM_OPEN),
        item("&Save", IDM_SAVE),
        item("Save &As...", IDM_SAVEAS),
        sep(),
        item("&Devices...", IDM_DEVICES),
        item("&Playback...", IDM_PLAYBACK),
        sep(),
        popup("P&references"),
            item("&Scale", IDM_SCALE, C),
            sep(),
            item("S&econds", IDM_SECONDS, C),
            item("S&amples", IDM_SAMPLES),
        end(),
        sep(),
        item("E&xit", IDM_EXIT),
    end(),
    popup("&Edit"),
        item("&Undo\tAlt+BkSp", IDM_UNDO, G),
        sep(),
        item("Cu&t\tShift+Del", IDM_CUT, G),
        item("&Copy\tCtrl+Ins", IDM_COPY, G),
        item("&Paste\tShift+Ins", IDM_PASTE, G),
        item("&Delete\tDel", IDM_DELETE, G),
        sep(),
        item("D&uplicate Selection", IDM_DUPLICATE, G),
        item("E&rase Selection", IDM_ERASE, G),
        item("&Insert Silence", IDM_INSERTSILENCE, G),
    end(),
    popup("&Transforms"),
        popup("&Fourier"),
            item("&Polar FFT", IDM_POLARFFT),
            item("&Rectangular FFT", IDM_RECTFFT),
            sep(),
            item("&Polar IFT", IDM_POLARIFT),
            item("&Rectangular IFT", IDM_RECTIFT),
            sep(),
            item("&Auto Spectrum", IDM_AUTOSPECTRUM),
        end(),
        popup("F&ilters"),
            item("&Low Pass Filter", IDM_LOWPASS),
            item("&Band Pass", IDM_BANDPASS),
            item("&High Pass", IDM_HIGHPASS),
            item("Band &Reject", IDM_BANDREJECT),
            sep(),
            item("&Approximate", IDM_APPROXIMATE),
        end(),
        sep(),
        item("Ec&ho...", IDM_ECHO),
        item("&Volume...", IDM_VOLUME),
        item("&Reverse", IDM_REVERSE),
    end(),
    popup("&Waves"),
        item("&Cosine", IDM_COSINE),
        item("&Square", IDM_SQUARE),
        item("&Triangle", IDM_TRIANGLE),
        item("Sa&wtooth", IDM_SAWTOOTH),
        item("&Noise", IDM_NOISE),
    end(),
    {MenuEntry::BarItem, "&Zoom!", IDM_ZOOM, 0},
    popup("&Help"),
        item("&Menu Commands", IDM_HELPINDEX),
        item("&Controls", IDM_HELPCONTROLS),
        item("&Help on Help", IDM_HELPONHELP),
        sep(),
        item("&About Sonquill", IDM_ABOUT),
    end(),
    {MenuEntry::End, nullptr, 0, 0},
};

namespace {
using namespace platform;
// With FVIRTKEY the key field holds a virtual key code, not a character, so 'R' below means the R
// key in either case.
constexpr std::uint8_t V = FVIRTKEY;
constexpr std::uint8_t S = FVIRTKEY | FSHIFT;
constexpr std::uint8_t K = FVIRTKEY | FCONTROL;
constexpr std::uint8_t KS = FVIRTKEY | FCONTROL | FSHIFT;
} // namespace

// Each modifier combination takes a row of its own. Up appears under V, S, K and KS, so it zooms
// out with or without Shift and Ctrl, while Delete cuts with Shift and deletes without.
const AccelEntry SONQUILLACC[] = {
    {FVIRTKEY | FALT, VK_BACK, IDM_UNDO},
    {S, VK_DELETE, IDM_CUT},
    {K, VK_INSERT, IDM_COPY},
    {S, VK_INSERT, IDM_PASTE},
    {V, VK_DELETE, IDM_DELETE},
    {K, 'R', IDM_REWIND}, {K, 'P', IDM_PLAY}, {K, 'F', IDM_TOEND},
    {K, 'S', IDM_STOP}, {K, 'E', IDM_RECORD}, {K, 'L', IDM_LOOPPLAY},
    {V, VK_F1, IDM_HELPINDEX},
    {V, VK_UP, IDM_ZOOMOUT}, {S, VK_UP, IDM_ZOOMOUT}, {K, VK_UP, IDM_ZOOMOUT}, {KS, VK_UP, IDM_ZOOMOUT},
    {V, VK_DOWN, IDM_ZOOMIN}, {S, VK_DOWN, IDM_ZOOMIN}, {K, VK_DOWN, IDM_ZOOMIN}, {KS, VK_DOWN, IDM_ZOOMIN},
    {V, VK_LEFT, IDM_LEFT},
    {V, VK_RIGHT, IDM_RIGHT},
    {V, VK_PRIOR, IDM_PAGEUP}, {K, VK_PRIOR, IDM_PAGEUP},
    {V, VK_NEXT, IDM_PAGEDOWN}, {K, VK_NEXT, IDM_PAGEDOWN},
    {V, VK_HOME, IDM_HOME},
    {V, VK_END, IDM_END},
    {K, VK_HOME, IDM_CTRLHOME},
    {K, VK_END, IDM_CTRLEND},
    {S, VK_LEFT, IDM_SHIFTLEFT},
    {S, VK_RIGHT, IDM_SHIFTRIGHT},
    {S, VK_PRIOR, IDM_SHIFTPAGEUP}, {KS, VK_PRIOR, IDM_SHIFTPAGEUP},
    {S, VK_NEXT, IDM_SHIFTPAGEDOWN}, {KS, VK_NEXT, IDM_SHIFTPAGEDOWN},
    {S, VK_HOME, IDM_SHIFTHOME},
    {S, VK_END, IDM_SHIFTEND},
    {KS, VK_HOME, IDM_CTRLSHIFTHOME},
    {KS, VK_END, IDM_CTRLSHIFTEND},
    {K, VK_LEFT, IDM_CTRLLEFT},
    {K, VK_RIGHT, IDM_CTRLRIGHT},
    {KS, VK_LEFT, IDM_CTRLSHIFTLEFT},
    {KS, VK_RIGHT, IDM_CTRLSHIFTRIGHT},
};
const int SONQUILLACC_COUNT = static_cast<int>(sizeof(SONQUILLACC) / sizeof(SONQUILLACC[0]));
// Adding or removing a row stops the build here until the number is changed too.
static_assert(sizeof(SONQUILLACC) / sizeof(SONQUILLACC[0]) == 44);

void RegisterProgramResources() {
    platform::RegisterMenuResource("SonquillMenu", SONQUILLMENU);
    // The count goes along because this table, unlike the menu, has no closing entry.
    platform::RegisterAcceleratorResource("SonquillAcc", SONQUILLACC, SONQUILLACC_COUNT);
    RegisterProgramIcons();
}
