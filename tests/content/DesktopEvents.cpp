#include "content/DesktopEvents.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace velmora::test {

CloseResult CloseGameWindow(std::string& outError) {
  // The game's window is the one its OpenGL context draws to.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    outError = "the game window is not on an X display";
    return CloseResult::NotOnX;
  }
  // A connection of our own, as a window manager has; the game reads the message from its own.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    outError = "cannot reach the X server";
    return CloseResult::Failed;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = info.info.x11.window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, info.info.x11.window, False, NoEventMask, &event) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  if (!sent) outError = "the X server refused the close message";
  return sent ? CloseResult::Sent : CloseResult::Failed;
}

void PostSystemEvent(SystemEvent inEvent) {
  SDL_Event event{};
  event.type =
      inEvent == SystemEvent::WillEnterBackground ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_TERMINATING;
  SDL_PushEvent(&event);
}

}  // namespace velmora::test
