#pragma once

namespace rendo {

class ScreenshotWriter;

void WriteSelectionScreens(ScreenshotWriter& writer);

} // namespace rendo
