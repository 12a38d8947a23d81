// The program's resources (menu, accelerator table, icons) as data the platform builds from.
#pragma once
#include <cstdint>
#include "platform/types.h"

namespace platform {

struct MenuEntry {
    enum Kind : std::uint8_t { Popup, EndPopup, Item, Separator, BarItem, End } kind;
    const char* text;      // "&" marks the mnemonic; a tab separates the accelerator hint
    std::uint16_t id;
    std::uint16_t flags;   // MF_GRAYED, MF_CHECKED
};

// Virtual keys and accelerator modifier flags.
enum : std::uint16_t {
    VK_BACK = 0x08, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
    VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
};
enum : std::uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

struct AccelEntry {
    std::uint8_t flags;    // FVIRTKEY with FSHIFT, FCONTROL, FALT
    std::uint16_t key;     // virtual key
    std::uint16_t id;      // command sent with WM_COMMAND
};

// 32 x 32 monochrome icon: one bit per pixel, rows from the top, most significant bit left.
struct IconBits {
    std::uint32_t mask[32];
    std::uint32_t image[32];
};

void RegisterMenuResource(const char* name, const MenuEntry* entries);
void RegisterAcceleratorResource(const char* name, const AccelEntry* entries, int count);
void RegisterIconResource(int id, const IconBits* bits);

// Looks up an accelerator: the command id for a virtual key with its modifiers, or 0.
std::uint16_t TranslateAcceleratorKey(HACCEL table, std::uint16_t virtualKey, std::uint8_t modifiers);
int AcceleratorCount(HACCEL table);

} // namespace platform
