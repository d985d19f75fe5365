#include <cstdio>

#include "cli/job.h"
#include "conversion/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: sequora-cli JOB.json [MORE.json ...]\n", stderr);
    return 2;
  }
  sequora::Console console =
      sequora::StandardConsole([](const std::string& title, const std::string& text) {
        sequora::WriteConsoleLine(stderr, title + ": " + text);
      });
  int worst = 0;
  for (int i = 1; i < argc; ++i) {
    int status = sequora::RunJobFile(sequora::PathFromUtf8(argv[i]), console);
    if (status > worst)
      worst = status;
  }
  return worst;
}
