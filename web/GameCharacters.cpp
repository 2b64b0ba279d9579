// Writes every character of the game's texts in the nine languages, as UTF-8, to the file named by its
// argument: the browser build cuts its fallback font down to these.

#include <cstdio>
#include <string>

#include "app/WindowedGame.h"
#include "content/Scenes.h"

namespace {

void AppendUtf8(char32_t inCharacter, std::string& ioText) {
  const auto c = static_cast<uint32_t>(inCharacter);
  if (c < 0x80) {
    ioText += static_cast<char>(c);
  } else if (c < 0x800) {
    ioText += static_cast<char>(0xC0 | (c >> 6));
    ioText += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    ioText += static_cast<char>(0xE0 | (c >> 12));
    ioText += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    ioText += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    ioText += static_cast<char>(0xF0 | (c >> 18));
    ioText += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    ioText += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    ioText += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora_game_characters OUT.txt\n");
    return 2;
  }
  std::string text;
  const auto characters =
      velmora::GameCharacters([](velmora::Engine& ioEngine) { velmora::RegisterGameScenes(ioEngine); }, {});
  for (char32_t c : characters)
    AppendUtf8(c, text);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "velmora_game_characters: cannot write '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
