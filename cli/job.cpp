// The headless converter's runs: the command line, and each job converted (and sent) as the
// run button would.
#include "cli/job.h"

#include <exception>
#include <optional>
#include <string>

#include "cli/check_report.h"
#include "cli/help.h"
#include "cli/job_editor.h"
#include "conversion/failure.h"
#include "conversion/frame_rate.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "service/run.h"

namespace sequora {

int RunJobFile(const std::filesystem::path& jobPath, const Console& console, const EditorLink& link,
               bool send) {
  const std::string label = PathToUtf8(jobPath);
  Job job;
  EditorSeenOnce editor{link, std::nullopt};
  try {
    job = ParseJob(ReadFileBytes(jobPath, texts::kJobFile), jobPath.parent_path(), label);
    TakeEditorFps(job.dict, editor);
  } catch (const std::exception& e) {
    console.err(IsOwnFailure(e) ? std::string(e.what())
                                : texts::CannotReadJob(label, FailureText(e)));
    return 1;
  }
  if (send) {
    // What would refuse the file refuses the job before anything is written.
    if (const std::optional<SendReport> refusal = SendRefusal(editor.Look(), job.dict.EXOPath)) {
      console.err(refusal->text);
      return 1;
    }
    if (const std::optional<double> editorFps =
            FpsDiffersFromEditor(editor.Look(), ReadFrameRate(job.dict.fps))) {
      console.err(texts::JobFpsDiffersFromEditor(
          job.dict.fps, EditorName(EditorOf(editor.Look().block)), FrameRateText(*editorFps)));
      return 1;
    }
  }
  try {
    // A job that names its own file as the output would replace itself.
    const KeptFile jobFile[] = {{label, std::string(texts::kJobFile)}};
    if (!RunConversion(job.dict, job.trackText, job.rows, job.inputs, console, jobFile))
      return 1;
  } catch (const std::exception& e) {
    console.err(texts::ConversionFailed(FailureText(e)));
    return 1;
  }
  if (!send)
    return 0;
  // The file stays written whatever the editor answers.
  const SendReport report = SendToEditor(link, job.dict.EXOPath);
  console.err(report.text);
  return report.outcome == SendOutcome::Sent ? 0 : 1;
}

int RunCommandLine(const std::vector<std::string>& args, const Console& console,
                   const EditorLink& editor) {
  bool check = false;
  bool list = false;
  bool send = false;
  std::vector<std::string> jobs;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      console.out(HelpText());
      return 0;
    }
    if (arg == "--check") {
      check = true;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--send") {
      if (!CanReachEditor(editor)) {
        console.err(std::string(texts::kSendOnlyOnWindows));
        console.err(std::string(UsageText()));
        return 2;
      }
      send = true;
    } else if (arg.starts_with('-')) {
      console.err(texts::UnknownOption(arg));
      console.err(std::string(UsageText()));
      return 2;
    } else {
      jobs.push_back(arg);
    }
  }
  if (check && send) {
    console.err(std::string(texts::kCheckWithSend));
    console.err(std::string(UsageText()));
    return 2;
  }
  if (jobs.empty() || (list && (check || send))) {
    console.err(std::string(UsageText()));
    return 2;
  }
  int worst = 0;
  for (const std::string& arg : jobs) {
    int status = 0;
    if (check)
      console.out(CheckReport(arg, status, editor));
    else if (list)
      status = ListReport(arg, console);
    else
      status = RunJobFile(PathFromUtf8(arg), console, editor, send);
    if (status > worst)
      worst = status;
  }
  return worst;
}

}  // namespace sequora
