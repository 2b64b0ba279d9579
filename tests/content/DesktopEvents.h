#pragma once

#include <string>

namespace velmora::test {

/// Asks the X server to close this process's game window, with the message a window manager sends when the
/// player clicks the close button. False, with the reason, when the window is not on an X display.
bool CloseGameWindow(std::string& outError);

/// What a phone's system sends before it puts the app in the background, or before it ends it.
enum class SystemEvent { WillEnterBackground, Terminating };
void PostSystemEvent(SystemEvent inEvent);

}  // namespace velmora::test
