// The program's icons: 500 the window icon, 501 and 502 the position marker's triangles.
#pragma once
#include "platform/resources.h"

platform::IconBits MakeMarkerIcon(bool pointingUp);
platform::IconBits MakeProgramIcon();
void RegisterProgramIcons();
