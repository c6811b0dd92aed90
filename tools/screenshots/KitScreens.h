#pragma once

namespace rendo {

class ScreenshotWriter;

// The windows of the user-interface kit: the standard and structured messages, the input,
// save and computer dialogs, the progress dialog, the wizard component and the period panel.
void WriteKitScreens(ScreenshotWriter& writer);

} // namespace rendo
