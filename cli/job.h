#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "effects/compose.h"
#include "service/editor.h"

namespace sequora {

// One conversion as the window would hold it: the window texts copied into dict, the
// track entry's text, the effect rows and the five values read from the window.
// dict.Effect holds the chosen effects by name, as "+" leaves them.
struct Job {
  MyDict dict;
  std::string trackText;
  EffectRows rows;
  WindowInputs inputs;
};

// Parses a job file's bytes. Relative RPPPath, EXOPath and EffectFile resolve against
// jobDir. Throws std::runtime_error with a message that names label and the offending key.
Job ParseJob(std::string_view bytes, const std::filesystem::path& jobDir, std::string_view label);

// Reads and runs one job file exactly as the run button would, then, with send, hands the
// file written to the running editor (one line on console.err says how it went). A send that
// would be refused (SendRefusal), or a job whose "fps" differs from the editor's project, is
// refused before anything is written. "fps": "editor" takes the rate of editor's project.
// Returns the exit status: 0 when the object file was written (and, with send, the editor took
// it), 1 otherwise (the reason went to console.err).
int RunJobFile(const std::filesystem::path& jobPath, const Console& console,
               const EditorLink& editor = {}, bool send = false);

// The headless converter's command line, without the program name, as UTF-8 texts.
// Prints the help on console.out (status 0), rejects a missing job or an unknown option
// with the usage on console.err (status 2), and otherwise runs every job in turn and
// returns the worst status. editor is how --send and --check reach the running editor; where
// it is empty, --send is a usage error (status 2) and --check says nothing of an editor.
// --check with --send is a usage error: a check writes nothing to send.
int RunCommandLine(const std::vector<std::string>& args, const Console& console,
                   const EditorLink& editor = {});

}  // namespace sequora
