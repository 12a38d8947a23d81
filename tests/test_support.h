// Shared set-up for the tests: the application object, the program started offscreen, and
// the one helper that restores the start-up state between cases.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "platform/testing.h"

// Starts the program once per test process (offscreen), then restores the start-up state.
void RestoreStartupState();
// Fills the sound with the given samples (sampleCount follows) without any side effect.
void LoadSamples(const std::vector<std::uint8_t>& samples);
// Makes the client area exactly w x h (a fatal test failure when it cannot).
void ResizeClient(int w, int h);
// The main window's client area as drawn (its backing image).
QImage& Image();
// Invalidates the whole client area and lets the paint happen.
void Repaint();
// 18 points in pixels: the height of the readout strip and of the button row.
int P18();
// Handles every pending message, including paints.
void Pump();
// A fresh temporary directory for the running test.
std::string TempDir();
// The folder of the project's sources and of the built executable.
std::string SourceDir();
std::string ExecutableDir();
