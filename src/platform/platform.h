// The platform services the program uses.
#pragma once
#include "platform/types.h"
#include "platform/windows.h"
#include "platform/gdi.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/clipboard.h"
#include "platform/mmio.h"
#include "platform/wave.h"
#include "platform/resources.h"
