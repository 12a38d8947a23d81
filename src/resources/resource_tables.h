// The menu "SONQUILLMENU", the accelerator table "SONQUILLACC" and the icons, as data.
#pragma once
#include "platform/resources.h"

extern const platform::MenuEntry SONQUILLMENU[];
extern const platform::AccelEntry SONQUILLACC[];
extern const int SONQUILLACC_COUNT;

// Registers every resource with the platform under the names the program loads them by.
void RegisterProgramResources();
