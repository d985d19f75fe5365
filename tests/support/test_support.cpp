#include "support/test_support.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "conversion/paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace sequora::test {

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

std::filesystem::path CorpusDir() {
  return PathFromUtf8(SEQUORA_CORPUS_DIR);
}

std::filesystem::path CorpusPath(std::string_view relative) {
  return CorpusDir() / PathFromUtf8(relative);
}

std::string ShellQuote(std::string_view text) {
#ifdef _WIN32
  return "\"" + std::string(text) + "\"";
#else
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

Outcome RunCommand(std::string command) {
  const TempDir streams;
  const std::filesystem::path out = streams.path / "out";
  const std::filesystem::path err = streams.path / "err";
  command += " >" + ShellQuote(PathToUtf8(out)) + " 2>" + ShellQuote(PathToUtf8(err));
#ifdef _WIN32
  // cmd /c drops the outermost pair of quotes. A narrow command would be read in the ANSI
  // code page and lose the Japanese arguments, so the command goes as UTF-16.
  command = "\"" + command + "\"";
  std::wstring wide(command.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, command.data(), static_cast<int>(command.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  const int status = _wsystem(wide.c_str());
#else
  int status = std::system(command.c_str());
  status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return {status, ReadAll(out), ReadAll(err)};
}

}  // namespace sequora::test
