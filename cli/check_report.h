#pragma once

#include <string>

#include "conversion/console.h"
#include "service/editor.h"

namespace sequora {

// The line sequora-cli --check prints for the job file given (as typed), one JSON object:
// what converting it would write, or why it would not, and what the running editor (reached
// through link) shows; status gets the exit status converting would give.
std::string CheckReport(const std::string& given, int& status, const EditorLink& link);

// The lines sequora-cli --list prints for the job file given, one JSON object per object:
// what it plays. Returns the exit status converting would give; a failure goes to
// console.err.
int ListReport(const std::string& given, const Console& console);

}  // namespace sequora
