#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "support/fake_dialogs.h"

// A real window driven as a user would, whichever toolkit draws it, so that a behaviour of
// the window is written once and checked against every renderer: the Qt window on the
// offscreen platform and the Windows one under Wine. Each suite binds the verbs to its own
// harness and runs SharedBehaviours() in a fresh working directory each.
namespace sequora::test {

struct WindowDriver {
  explicit WindowDriver(FakeDialogs& fake) : dialogs(fake) {}

  // Answers and records the window's dialogs.
  FakeDialogs& dialogs;
  // Each names a control by its object name.
  std::function<bool(std::string_view name)> exists;
  std::function<void(std::string_view name)> click;
  // Types into an entry (the whole text).
  std::function<void(std::string_view name, std::string_view text)> set;
  // Ticks or unticks a check box as a click does.
  std::function<void(std::string_view name, bool ticked)> tick;
  // Picks a chooser's listed item, or types a text that is not listed.
  std::function<void(std::string_view name, std::string_view text)> choose;
  // What an entry, chooser or text box shows (line breaks as LF).
  std::function<std::string(std::string_view name)> text;
  std::function<bool(std::string_view name)> ticked;

  // An effect chosen and added with "+".
  void Add(std::string_view effect) {
    choose("effectChooser", effect);
    click("AddEffect");
  }
};

// A failed check, said in a line; the suite turns it into its framework's failure.
using Fail = std::function<void(const std::string& what)>;

struct SharedBehaviour {
  const char* name;
  void (*run)(WindowDriver& window, const Fail& fail);
};
std::span<const SharedBehaviour> SharedBehaviours();

}  // namespace sequora::test
