#pragma once

#include <exception>
#include <string>

namespace sequora {

// Whether the program raised the failure itself: a std::runtime_error (and nothing derived
// from it) whose message is Japanese and meant for the user.
bool IsOwnFailure(const std::exception& failure);

// What to tell the user about a failure that ended an action: the program's own message as
// it is; for anything else (memory running out, a failure inside a library) a Japanese
// sentence on what happened, never a C++ type name or a library's own text.
std::string FailureText(const std::exception& failure);

}  // namespace sequora
