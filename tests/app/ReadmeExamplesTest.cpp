#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Where the README's examples find the program in a clone, and the options that name the files they write.
constexpr std::string_view kProgram = "build/release/src/velmora";
constexpr std::string_view kFileOptions[] = {"--screenshot", "--report", "--plot"};

/// What each kind of file a program run writes starts with.
struct FileKind {
  std::string_view extension;
  std::string_view start;
};
constexpr FileKind kFileKinds[] = {
    {".png", "\x89PNG\r\n\x1a\n"},
    {".json", "{"},
    {".svg", "<svg"},
};

/// One example of the README: a line of a shell block that runs the program, after the block's lines before
/// it that do not (its set-up).
struct Example {
  std::string setUp;
  std::string line;
  std::vector<std::string> files;
  std::string name;
};

std::vector<std::string> FilesWritten(const std::string& inLine) {
  std::istringstream words(inLine);
  std::vector<std::string> files;
  std::string word;
  bool next = false;
  while (words >> word) {
    if (next) files.push_back(word);
    next = std::find(std::begin(kFileOptions), std::end(kFileOptions), word) != std::end(kFileOptions);
  }
  return files;
}

std::string TestName(const Example& inExample, size_t inIndex) {
  std::string name = "Example" + std::to_string(inIndex + 1);
  if (inExample.files.empty()) return name;
  name += '_';
  for (const char c : inExample.files.front())
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::vector<Example> ReadmeExamples() {
  std::ifstream readme(VELMORA_SOURCE_DIR "/README.md");
  std::vector<Example> examples;
  std::string line;
  bool inShell = false;
  std::string setUp;
  while (std::getline(readme, line)) {
    if (line.starts_with("```")) {
      inShell = !inShell && line == "```sh";
      setUp.clear();
    } else if (inShell && line.starts_with(kProgram)) {
      examples.push_back({setUp, line, FilesWritten(line), ""});
      examples.back().name = TestName(examples.back(), examples.size() - 1);
    } else if (inShell) {
      setUp += line + "\n";
    }
  }
  return examples;
}

std::string Read(const fs::path& inFile) {
  std::ifstream file(inFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// A clone's top folder as far as the examples see it: the program where the README says, nothing else, so
/// what an example writes lands in a folder of its own.
class CloneFolder {
 public:
  explicit CloneFolder(const std::string& inName)
      : dir(fs::temp_directory_path() / ("velmora-readme-" + std::to_string(getpid()) + "-" + inName)) {
    fs::remove_all(dir);
    fs::create_directories((dir / kProgram).parent_path());
    fs::create_symlink(VELMORA_BINARY, dir / kProgram);
  }
  ~CloneFolder() { fs::remove_all(dir); }

  fs::path dir;
};

/// Runs one example in a clone folder of its own: it must end well and write each file it names, of its kind.
class ReadmeExampleTest : public ::testing::Test {
 public:
  explicit ReadmeExampleTest(Example inExample) : mExample(std::move(inExample)) {}

  void TestBody() override {
    const bool windowed = mExample.line.find("--screenshot") != std::string::npos;
    if (windowed && std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    CloneFolder clone(mExample.name);
    std::ofstream script(clone.dir / "example.sh");
    script << "set -euo pipefail\n";
    // In a sanitizer build the libraries below a window keep a few allocations to the end; the windowed
    // tests judge leaks with those let pass, and this test judges only what the example does.
    if (windowed) script << "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n";
    script << mExample.setUp << mExample.line << "\n";
    script.close();
    const std::string command = "cd '" + clone.dir.string() + "' && bash example.sh >output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mExample.line << "\n"
                                                               << Read(clone.dir / "output.txt");
    for (const std::string& file : mExample.files) {
      const auto kind = std::find_if(
          std::begin(kFileKinds), std::end(kFileKinds),
          [&](const FileKind& inKind) { return fs::path(file).extension() == inKind.extension; });
      ASSERT_NE(kind, std::end(kFileKinds)) << "a file of a kind this test does not know: " << file;
      EXPECT_TRUE(Read(clone.dir / file).starts_with(kind->start)) << file << " is not a " << kind->extension;
    }
  }

 private:
  Example mExample;
};

// One test per example, named by its place in the README and the first file it writes.
const bool kExamplesRegistered = [] {
  for (const Example& example : ReadmeExamples()) {
    ::testing::RegisterTest("ReadmeExampleTest", example.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [example]() -> ::testing::Test* { return new ReadmeExampleTest(example); });
  }
  return true;
}();

// A README whose examples this test no longer finds would pass unseen.
TEST(ReadmeExamplesTest, TheReadmeHoldsExamples) {
  EXPECT_GE(ReadmeExamples().size(), 6u);
}

}  // namespace
}  // namespace velmora
