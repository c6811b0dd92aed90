#pragma once

namespace rendo {

class ScreenshotWriter;

// The wizard's main window: its pages as a user sees them on the sample installation.
void WriteWizardScreens(ScreenshotWriter& writer);

} // namespace rendo
