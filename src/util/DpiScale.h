#pragma once

namespace rendo {

// value × dpi1 ÷ dpi2, truncated toward zero; dpi2 = 0 means the screen's resolution
// (ScreenDpi()); equal resolutions return the value unchanged.
int ScaleToDpi(int value, int dpi1, int dpi2);
// The resolution that dpi2 = 0 stands for: 96 until the windowed program sets its own.
int ScreenDpi();
// A size of a window designed at 96 dpi, on this screen: ScaleToDpi(value, ScreenDpi(), 96).
int ScaleFromDesign(int value);
void SetScreenDpi(int dpi);

} // namespace rendo
