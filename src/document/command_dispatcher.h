// The dispatch of every command id.
#pragma once
#include <cstdint>

std::int16_t DispatchCommand(std::uint16_t id, std::uint16_t lParamLow, std::uint16_t lParamHigh);
// The save-changes prompt before the document is discarded: true to go on, false to stop.
bool QuerySaveChanges();
