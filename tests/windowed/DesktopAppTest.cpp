#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/DesktopApp.h"

namespace velmora {
namespace {

/// Sets the locale variables for one case and puts the old values back.
class LocaleScope {
 public:
  explicit LocaleScope(const char* inLang) {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      mOld.emplace_back(old != nullptr ? old : "", old != nullptr);
      unsetenv(name);
    }
    setenv("LANG", inLang, 1);
  }
  ~LocaleScope() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (mOld[i].second)
        setenv(kNames[i], mOld[i].first.c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
  std::vector<std::pair<std::string, bool>> mOld;
};

// The first run picks Japanese texts only for a Japanese system; the desktop reports the phone platform so
// every back-key rule holds.
TEST(DesktopAppTest, SystemLanguageAndPlatform) {
  struct Case {
    const char* lang;
    const char* language;
    const char* reason;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", "Japanese", "a Japanese desktop"},
      {"de_DE.UTF-8", "German", "another language by its name"},
      {"zh_TW.UTF-8", "Chinese", "Chinese of either script"},
      {"C", "English", "no language set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    LocaleScope scope(c.lang);
    DesktopApp app;
    EXPECT_EQ(app.SystemLanguage(), c.language);
  }
  DesktopApp app;
  EXPECT_EQ(app.Platform(), PlatformKind::Android);
  EXPECT_FALSE(app.OpenUrl("file:///etc/passwd")) << "only web pages go to the browser";
}

}  // namespace
}  // namespace velmora
