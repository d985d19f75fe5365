#include "support/test_support.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "conversion/paths.h"

namespace sequora::test {

namespace {
std::vector<std::string> WithPrefix(const std::vector<std::string>& events,
                                    std::string_view prefix) {
  std::vector<std::string> result;
  for (const auto& e : events)
    if (e.compare(0, prefix.size(), prefix) == 0)
      result.push_back(e.substr(prefix.size()));
  return result;
}
}  // namespace

std::vector<std::string> Recorder::Boxes() const {
  return WithPrefix(events, "box:");
}
std::vector<std::string> Recorder::OutLines() const {
  return WithPrefix(events, "out:");
}

Console Recorder::console() {
  Console c;
  c.showInfo = [this](const std::string& title, const std::string& text) {
    events.push_back("box:" + title + ":" + text);
  };
  c.out = [this](const std::string& text) { events.push_back("out:" + text); };
  c.err = [this](const std::string& text) { events.push_back("err:" + text); };
  return c;
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  for (;;) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("sequora-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      path = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::filesystem::path TempDir::Write(std::string_view name, std::string_view bytes) const {
  auto file = path / PathFromUtf8(name);
  std::ofstream stream(file, std::ios::binary);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << stream.rdbuf();
  return buffer.str();
}

std::filesystem::path DataPath(std::string_view name) {
  return std::filesystem::path(SEQUORA_TEST_DATA) / PathFromUtf8(name);
}

std::filesystem::path CorpusPath(std::string_view relative) {
  return std::filesystem::path(SEQUORA_CORPUS_DIR) / PathFromUtf8(relative);
}

}  // namespace sequora::test
