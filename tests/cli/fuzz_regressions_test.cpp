// Inputs on which a fuzz target once found a fault (tests/data/fuzz/), replayed the way the
// target runs them, with the exact outcome the fixed program gives.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/job.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"
#include "service/run.h"
#include "support/split_files.h"
#include "support/test_support.h"

namespace sequora {
namespace {

// Runs the fixture as the conversion target does: its files in a fresh folder, an old
// object file in place. Returns the failure message, or "" when the file was written.
std::string ReplayConversion(std::string_view fixture, test::Recorder& recorder) {
  const test::TempDir dir;
  // The conversion target's input: a job, a project and an effect file.
  const std::string input = test::ReadAll(test::DataPath(fixture));
  const auto parts = test::SplitFiles(input, 3);
  Job job = ParseJob(parts[0], dir.path, "job.json");
  job.dict.RPPPath = PathToUtf8(dir.Write("project.rpp", parts[1]));
  job.dict.EXOPath = PathToUtf8(dir.Write("out.exo", "old"));
  job.inputs.EffectFilePath = PathToUtf8(dir.Write("effects.txt", parts[2]));
  std::string message;
  try {
    RunConversion(job.dict, job.trackText, job.rows, job.inputs, recorder.console());
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  EXPECT_EQ(test::ReadAll(PathFromUtf8(job.dict.EXOPath)), message.empty() ? "" : "old");
  return message;
}

std::string Repeat(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i)
    result += text;
  return result;
}

// An effect line of 67 undecodable bytes: the message quoted the line cut after 200 bytes,
// inside the 67th U+FFFD, and was no longer valid UTF-8.
TEST(FuzzRegressions, QuotedLineIsCutBetweenCharacters) {
  test::Recorder recorder;
  const std::string message =
      ReplayConversion("fuzz/conversion-message-cut-inside-a-character", recorder);
  EXPECT_EQ(message,
            "オブジェクトファイルの24行目（オブジェクト0）に Shift_JIS で書けない文字 "
            "U+FFFD「\uFFFD」 があります: " +
                Repeat("\uFFFD", 66));
  EXPECT_TRUE(IsValidUtf8(message));
}

}  // namespace
}  // namespace sequora
