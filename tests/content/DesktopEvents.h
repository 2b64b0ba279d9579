#pragma once

#include <string>

namespace velmora::test {

enum class CloseResult { Sent, NotOnX, Failed };

/// Asks the X server to close this process's game window, with the message a window manager sends when the
/// player clicks the close button. NotOnX when SDL drew the window some other way (no X display given).
CloseResult CloseGameWindow(std::string& outError);

/// What a phone's system sends before it puts the app in the background, or before it ends it.
enum class SystemEvent { WillEnterBackground, Terminating };
void PostSystemEvent(SystemEvent inEvent);

}  // namespace velmora::test
