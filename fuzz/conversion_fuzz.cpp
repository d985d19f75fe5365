// A whole conversion from a job, a project and an effect file, which is also the text
// objects' style file when the job names one (the input holds the three, separated by lines
// "#####"). Whatever they hold, the run either writes an object file that starts with the header
// (an AviUtl2 .object, when the job's output is named so: UTF-8 that starts with its first object),
// or leaves the old file byte for byte as it was; either way no temporary file stays behind, and
// everything said is well-formed UTF-8.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "cli/job.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "fuzz_support.h"
#include "service/run.h"
#include "support/recorder.h"
#include "support/split_files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOldFile = "[exedit]\r\nold=1\r\n";
// A run writes roughly the effect file and the script per item; beyond this the input is
// skipped so that the fuzzer spends its time on shapes, not on megabytes.
constexpr std::size_t kMaxOutputEstimate = std::size_t{16} << 20;

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("sequora-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(WorkDir(), ec);
    });
    return d;
  }();
  return dir;
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = sequora::test::SplitFiles(sequora::fuzz::AsText(data, size), 3);
  const fs::path& dir = WorkDir();
  sequora::Job job;
  try {
    job = sequora::ParseJob(parts[0], dir, "job.json");
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::size_t perItem = parts[2].size() + 2 * job.inputs.ScriptText.size() + 8192;
  if (Count(parts[1], "<ITEM") * perItem > kMaxOutputEstimate)
    return 0;

  const fs::path project = dir / "project.rpp";
  const fs::path effects = dir / "effects.txt";
  const bool aviutl2 = &sequora::FormatForOutput(job.dict.EXOPath) == &sequora::Aviutl2Format();
  const fs::path output = dir / (aviutl2 ? "out.object" : "out.exo");
  // The output of an earlier input under the other name would look like a stray file.
  for (const char* name : {"out.exo", "out.object"})
    fs::remove(dir / name);
  Write(project, parts[1]);
  Write(effects, parts[2]);
  Write(output, kOldFile);
  // The paths a job names are replaced by the files of this input; an empty one stays empty
  // so that the check of the required fields is reached too.
  if (!job.dict.RPPPath.empty())
    job.dict.RPPPath = sequora::PathToUtf8(project);
  if (!job.dict.EXOPath.empty())
    job.dict.EXOPath = sequora::PathToUtf8(output);
  if (!job.inputs.EffectFilePath.empty())
    job.inputs.EffectFilePath = sequora::PathToUtf8(effects);
  // The third file is the text objects' style file too: it is read as an object file.
  if (!job.inputs.TextStyleFile.empty())
    job.inputs.TextStyleFile = sequora::PathToUtf8(effects);

  sequora::test::Recorder transcript;
  bool written = false;
  try {
    written =
        sequora::RunConversion(job.dict, job.trackText, job.rows, job.inputs, transcript.console());
  } catch (const std::runtime_error& e) {
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(e.what()));
  }

  const std::string after = Read(output);
  const bool completed =
      !transcript.events.empty() &&
      transcript.events.back() == "box:" + std::string(sequora::texts::kDoneTitle) + ":" +
                                      std::string(sequora::texts::kDone);
  SEQUORA_FUZZ_CHECK(written == completed);
  if (written && aviutl2) {
    SEQUORA_FUZZ_CHECK(after.empty() || after.starts_with("[0]\r\nlayer="));
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(after));
    SEQUORA_FUZZ_CHECK(Count(after, "\n") == Count(after, "\r\n"));
  } else if (written) {
    SEQUORA_FUZZ_CHECK(after.starts_with("[exedit]\r\nwidth=1280\r\n"));
    // Every line break is CR LF: Shift_JIS never uses 0x0A as the second byte.
    SEQUORA_FUZZ_CHECK(Count(after, "\n") == Count(after, "\r\n"));
  } else {
    SEQUORA_FUZZ_CHECK(after == kOldFile);
  }
  for (const std::string& event : transcript.events)
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(event));

  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  SEQUORA_FUZZ_CHECK(
      names == (std::set<std::string>{"effects.txt", output.filename().string(), "project.rpp"}));
  return 0;
}
