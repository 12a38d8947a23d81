// The main window procedure.
#pragma once
#include "platform/types.h"

platform::LRESULT MAINWNDPROC(platform::HWND window, std::uint16_t message, platform::WPARAM wordParam,
                              platform::LPARAM longParam);

// The sample position that a client x coordinate stands for.
std::int32_t PositionAtX(int x);
