#include "support/recorder.h"

#include <string_view>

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

}  // namespace sequora::test
