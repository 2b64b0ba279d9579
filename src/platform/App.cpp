/*
 * Checks web addresses, starts the desktop's opener for them, and turns locale settings into a
 * language name. LaunchBrowser passes its address through IsWebAddress before it starts a process,
 * and LanguageFromEnvironment hands the variable it picks to LanguageNameOfLocale.
 */
#include "platform/App.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace velmora {

bool IsWebAddress(std::string_view inUrl) {
  std::string_view rest;
  if (inUrl.starts_with("https://")) {
    rest = inUrl.substr(8);
  } else if (inUrl.starts_with("http://")) {
    rest = inUrl.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  for (char c : inUrl) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The unsigned copy matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
    // there and be refused as a control character.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::string LanguageNameOfLocale(std::string_view inLocale) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"ja", "Japanese"}, {"en", "English"}, {"zh", "Chinese"}, {"es", "Spanish"}, {"fr", "French"},
      {"de", "German"},   {"it", "Italian"}, {"ru", "Russian"}, {"ko", "Korean"},  {"pt", "Portuguese"}};
  // Only two characters count, so "ja_JP.UTF-8" and "ja" both give "Japanese"; an empty or
  // one-letter locale matches no entry.
  const std::string_view code = inLocale.substr(0, 2);
  for (const auto& [prefix, name] : kNames) {
    if (code == prefix) return std::string(name);
  }
  return "Unknown";
}

std::string LanguageFromEnvironment() {
  // The first variable that is not empty, "C" or "POSIX" decides, even when its language is not in
  // the table.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0' && std::strcmp(value, "C") != 0 &&
        std::strcmp(value, "POSIX") != 0) {
      return LanguageNameOfLocale(value);
    }
  }
  return "English";
}

bool LaunchBrowser(std::string_view inUrl) {
  if (!IsWebAddress(inUrl)) return false;
  // The argument list needs a writable, null-terminated string, which a string_view does not
  // promise.
  std::string url(inUrl);
  char opener[] = "xdg-open";
  char* argv[] = {opener, url.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
  // An opener may take seconds to start the browser; the game plays on while a thread of its own waits to
  // reap it, so no zombie is left.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace velmora
