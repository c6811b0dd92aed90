#pragma once

namespace rendo {

class ScreenshotWriter;

void WriteLogonScreens(ScreenshotWriter& writer);

} // namespace rendo
