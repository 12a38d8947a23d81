// The caret and selection keys, zoom keys, rewind and to end.
#pragma once
#include <cstdint>

void NavigationCommand(std::uint16_t id);
