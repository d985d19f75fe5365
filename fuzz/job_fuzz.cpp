// The job file reader: any bytes end in a job or in one std::runtime_error whose message is
// well-formed UTF-8 and names the job file. A job that reads is composed as the run button
// would compose it, which must not fail in any other way either.
#include <stdexcept>
#include <string>

#include "cli/job.h"
#include "effects/catalogue.h"
#include "effects/compose.h"
#include "fuzz_support.h"
#include "support/recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = sequora::fuzz::AsText(data, size);
  sequora::Job job;
  try {
    job = sequora::ParseJob(bytes, "/jobs", "job.json");
  } catch (const std::runtime_error& e) {
    const std::string_view message = e.what();
    SEQUORA_FUZZ_CHECK(sequora::fuzz::StrictUtf8(message));
    SEQUORA_FUZZ_CHECK(message.starts_with("ジョブファイル「job.json」"));
    return 0;
  }

  // Every effect came from the catalogue and has its rows, as "+" would have made them.
  std::size_t values = 0;
  std::size_t checks = 0;
  for (const sequora::EffectChoice& effect : job.dict.Effect) {
    const sequora::EffectEntry* entry = sequora::FindEffect(effect.name);
    SEQUORA_FUZZ_CHECK(entry != nullptr);
    for (const sequora::EffectParam& param : entry->params)
      ++(param.isCheck ? checks : values);
  }
  SEQUORA_FUZZ_CHECK(job.rows.values.size() == values);
  SEQUORA_FUZZ_CHECK(job.rows.checks.size() == checks);
  for (const sequora::ValueRow& row : job.rows.values)
    SEQUORA_FUZZ_CHECK(sequora::FindMovement(row.movement) != nullptr);
  // Relative paths resolve against the job's folder.
  for (const std::string* path : {&job.dict.RPPPath, &job.dict.EXOPath, &job.inputs.EffectFilePath})
    SEQUORA_FUZZ_CHECK(path->empty() || path->starts_with("/"));

  sequora::test::Recorder transcript;
  sequora::ComposeEffects(job.dict, job.rows, transcript.console());
  return 0;
}
