// Placeholder: keyboard navigation is being built.
#include "document/keyboard_navigation.h"

void NavigationCommand(std::uint16_t) {}
