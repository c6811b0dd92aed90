#pragma once

namespace rendo {

class ScreenshotWriter;

void WritePlaceScreens(ScreenshotWriter& writer);

} // namespace rendo
