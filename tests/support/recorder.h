#pragma once

#include <string>
#include <vector>

#include "conversion/console.h"

namespace sequora::test {

// Everything a conversion said, in order: boxes as "box:title:text", console lines as
// "out:text" and "err:text". The tests and the fuzz targets both judge runs by it.
struct Recorder {
  std::vector<std::string> events;
  std::vector<std::string> Boxes() const;     // "title:text" of each box
  std::vector<std::string> OutLines() const;  // text of each stdout line
  Console console();
};

}  // namespace sequora::test
