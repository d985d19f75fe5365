// Conversion speed and memory against the floor of plain buffered I/O.
//
// Google Benchmark times the I/O floor and the conversions; afterwards a summary runs each
// conversion in a forked child and checks the targets.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "conversion/exo_writer.h"
#include "conversion/paths.h"
#include "effects/compose.h"

namespace {

namespace fs = std::filesystem;
using sequora::Console;
using sequora::MyDict;
using sequora::WindowInputs;

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("sequora-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A project shaped like REAPER's own files: items on 8 tracks, each block with its source.
fs::path Project(std::size_t items) {
  fs::path path = WorkDir() / ("project-" + std::to_string(items) + ".rpp");
  if (fs::exists(path))
    return path;
  std::string text = "<REAPER_PROJECT 0.1 \"7.14/win64\" 1734307200\r\n  TEMPO 120 4 4\r\n";
  const std::size_t tracks = 8;
  for (std::size_t t = 0; t < tracks; ++t) {
    text += "  <TRACK {00000000-0000-0000-0000-00000000000" + std::to_string(t) + "}\r\n";
    text += "    NAME \"Track " + std::to_string(t + 1) + "\"\r\n    NCHAN 2\r\n";
    for (std::size_t i = t; i < items; i += tracks) {
      const double position = static_cast<double>(i) * 0.37;
      text += "    <ITEM\r\n      POSITION " + std::to_string(position) +
              "\r\n      SNAPOFFS 0\r\n      LENGTH 1.234567\r\n      LOOP 0\r\n"
              "      ALLTAKES 0\r\n      FADEIN 1 0 0 1 0 0 0\r\n      FADEOUT 1 0 0 1 0 0 0\r\n"
              "      MUTE 0 0\r\n      SEL 0\r\n      IGUID {6C3A1F52-8E0B-4A4C-9D57-3B1E2F0C"
              "9A1" +
              std::to_string(i % 10) + "}\r\n      IID " + std::to_string(i) +
              "\r\n      NAME clip.wav\r\n      VOLPAN 1 0 1 -1\r\n      SOFFS 0\r\n"
              "      PLAYRATE 1 1 0 -1 0 0.0025\r\n      CHANMODE 0\r\n"
              "      GUID {0C7E4F3B-1D2A-4B5C-8E9F-A0B1C2D3E4F5}\r\n      <SOURCE WAVE\r\n"
              "        FILE \"C:\\Users\\user\\Music\\clip.wav\"\r\n      >\r\n    >\r\n";
    }
    text += "  >\r\n";
  }
  text += ">\r\n";
  sequora::ReplaceFileAtomically(path, text);
  return path;
}

// A project of about the given size that is mostly plugin state, as a project full of
// instruments is: long lines of base64 inside <VST blocks of about 10 MB, one item after
// each. Written in pieces, so the generator never holds the file.
fs::path StateProject(std::size_t megabytes) {
  fs::path path = WorkDir() / ("state-" + std::to_string(megabytes) + "MB.rpp");
  if (fs::exists(path))
    return path;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const std::string state =
      "      ZXZhdxgAAAAAAAAAAgAAAAEAAAAAAAAAAgAAAAAAAAACAAAAAQAAAAAAAAACAAAAAAAAAFwAAAABAAAA"
      "AAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\r\n";
  const std::size_t linesPerBlock = (std::size_t{10} << 20) / state.size();
  std::string text = "<REAPER_PROJECT 0.1 \"7.14/win64\" 1734307200\r\n";
  std::size_t written = 0;
  for (std::size_t t = 0; written < (megabytes << 20); ++t) {
    text += "  <TRACK\r\n    <FXCHAIN\r\n      <VST \"VSTi: Synth\" synth.dll 0 \"\" 0\r\n";
    for (std::size_t line = 0; line < linesPerBlock; ++line) {
      text += state;
      if (text.size() > (1 << 20)) {
        written += std::fwrite(text.data(), 1, text.size(), file);
        text.clear();
      }
    }
    text += "      >\r\n    >\r\n    <ITEM\r\n      POSITION " +
            std::to_string(static_cast<double>(t) * 2.5) +
            "\r\n      SNAPOFFS 0\r\n      LENGTH 2\r\n    >\r\n  >\r\n";
  }
  text += ">\r\n";
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

// An effect file of the given number of lines: sections of ten lines, copied from an
// object file, with Japanese names and values.
fs::path LongEffectFile(std::size_t lines) {
  fs::path path = WorkDir() / ("effects-" + std::to_string(lines) + ".txt");
  if (fs::exists(path))
    return path;
  std::string text;
  for (std::size_t line = 0; line < lines; ++line) {
    switch (line % 10) {
      case 0:
        text += "[0." + std::to_string(line / 10 + 1) + "]\r\n";
        break;
      case 1:
        text += "_name=ぼかし\r\n";
        break;
      default:
        text += "範囲" + std::to_string(line % 10) + "=5,100,1\r\n";
        break;
    }
  }
  sequora::ReplaceFileAtomically(path, text);
  return path;
}

struct Scenario {
  MyDict dict;
  WindowInputs inputs;
};

Scenario MakeScenario(std::size_t items, bool rich) {
  Scenario s;
  s.dict.RPPPath = sequora::PathToUtf8(Project(items));
  s.dict.EXOPath = sequora::PathToUtf8(
      WorkDir() / (std::string(rich ? "rich-" : "plain-") + std::to_string(items) + ".exo"));
  s.dict.SrcPath = "C:\\素材\\clip.mp4";
  if (!rich)
    return s;
  s.dict.IsFlipHEvenObj = "1";
  sequora::EffectRows rows;
  for (const char* name : {"座標", "色調補正", "反転"}) {
    s.dict.Effect.push_back({name, {}});
    sequora::AppendDefaultRows(rows, name);
  }
  if (!rows.values.empty()) {
    rows.values[0].movement = "直線移動";
    rows.values[0].end = "100";
  }
  Console quiet{[](const std::string&, const std::string&) {}, [](const std::string&) {},
                [](const std::string&) {}};
  sequora::ComposeEffects(s.dict, rows, quiet);
  const fs::path effectFile = WorkDir() / "effects.txt";
  sequora::ReplaceFileAtomically(effectFile,
                                 "[0.1]\n_name=ぼかし\n範囲=5\n[0.2]\n_name=縁取り\nサイズ=3\n");
  s.inputs.EffectFilePath = sequora::PathToUtf8(effectFile);
  s.inputs.ScriptText = "obj.alpha = 0.5\nobj.zoom = 1.2";
  return s;
}

Scenario StateScenario(std::size_t megabytes) {
  Scenario s;
  s.dict.RPPPath = sequora::PathToUtf8(StateProject(megabytes));
  s.dict.EXOPath = sequora::PathToUtf8(WorkDir() / ("state-" + std::to_string(megabytes) + ".exo"));
  s.dict.SrcPath = "C:\\素材\\clip.mp4";
  return s;
}

// Few items, each carrying the whole long effect file.
Scenario EffectScenario(std::size_t lines) {
  Scenario s;
  s.dict.RPPPath = sequora::PathToUtf8(Project(100));
  s.dict.EXOPath = sequora::PathToUtf8(WorkDir() / ("effects-" + std::to_string(lines) + ".exo"));
  s.dict.SrcPath = "C:\\素材\\clip.mp4";
  s.inputs.EffectFilePath = sequora::PathToUtf8(LongEffectFile(lines));
  return s;
}

Console Quiet() {
  return Console{[](const std::string&, const std::string&) {}, [](const std::string&) {},
                 [](const std::string&) {}};
}

void Convert(const Scenario& s) {
  sequora::main(s.dict, s.inputs, Quiet());
}

// The floor: read the project and write as many bytes as the conversion writes.
void IoFloor(const fs::path& input, std::uintmax_t outputSize) {
  std::FILE* in = std::fopen(input.c_str(), "rb");
  std::string bytes(fs::file_size(input), '\0');
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  std::fclose(in);
  benchmark::DoNotOptimize(got);
  std::string out(outputSize, 'x');
  const fs::path target = WorkDir() / "floor.out";
  std::FILE* file = std::fopen(target.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
}

void BM_IoFloor(benchmark::State& state, bool rich) {
  const Scenario s = MakeScenario(static_cast<std::size_t>(state.range(0)), rich);
  Convert(s);
  const auto outputSize = fs::file_size(sequora::PathFromUtf8(s.dict.EXOPath));
  for (auto _ : state)
    IoFloor(sequora::PathFromUtf8(s.dict.RPPPath), outputSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(outputSize));
}

void BM_Convert(benchmark::State& state, bool rich) {
  const Scenario s = MakeScenario(static_cast<std::size_t>(state.range(0)), rich);
  for (auto _ : state)
    Convert(s);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_CAPTURE(BM_IoFloor, plain, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, plain, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IoFloor, rich, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, rich, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

template <typename F>
double BestSeconds(F work, int runs = 3) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// One conversion in a forked child, so that earlier work counts neither for its peak
// resident memory nor for its processor time. The child starts with the parent's resident
// pages, so the heap that earlier scenarios left behind is handed back first.
struct ChildRun {
  double wall;
  double cpu;  // user and system time
  double peakMiB;
};

ChildRun RunInChild(const Scenario& s) {
  std::fflush(nullptr);
  malloc_trim(0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    Convert(s);
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct Figures {
  ChildRun run;
  double floor;
  double inOut;
};

// The best of three runs against the floor, printed as one row. The effect file counts as
// input.
Figures Measure(const char* name, std::size_t size, const Scenario& s) {
  ChildRun best = RunInChild(s);
  for (int i = 0; i < 2; ++i) {
    const ChildRun run = RunInChild(s);
    best = {std::min(best.wall, run.wall), std::min(best.cpu, run.cpu),
            std::min(best.peakMiB, run.peakMiB)};
  }
  const fs::path input = sequora::PathFromUtf8(s.dict.RPPPath);
  const auto outSize = fs::file_size(sequora::PathFromUtf8(s.dict.EXOPath));
  const double floor = BestSeconds([&] { IoFloor(input, outSize); });
  auto inSize = fs::file_size(input);
  if (!s.inputs.EffectFilePath.empty())
    inSize += fs::file_size(sequora::PathFromUtf8(s.inputs.EffectFilePath));
  const double inOut = static_cast<double>(inSize + outSize) / 1048576.0;
  std::printf("%-8s %8zu %8.3f %8.3f %8.3f %6.2f %9.1f %8.1f %6.2f\n", name, size, best.wall,
              best.cpu, floor, best.wall / floor, best.peakMiB, inOut, best.peakMiB / inOut);
  return {best, floor, inOut};
}

// A pair of sizes, the larger 10 times the smaller: both within 2x the floor and 2.5x input
// plus output in memory, and the larger in at most 11 times the processor time. Linearity
// is judged on processor time because the wall time of large writes follows the machine's
// page cache, whose throttling makes even the floor grow faster than its size.
bool MeasurePair(const char* name, std::size_t small,
                 const std::function<Scenario(std::size_t)>& make) {
  bool ok = true;
  Figures first{};
  for (std::size_t size : {small, small * 10}) {
    const Figures f = Measure(name, size, make(size));
    ok = ok && f.run.wall <= 2.0 * f.floor && f.run.peakMiB <= 2.5 * f.inOut;
    if (size == small) {
      first = f;
    } else {
      std::printf("%-8s 10x the size: %.2fx the processor time (the floor's wall time: %.2fx)\n",
                  name, f.run.cpu / first.run.cpu, f.floor / first.floor);
      ok = ok && f.run.cpu <= 11.0 * first.run.cpu;
    }
  }
  return ok;
}

bool Summary() {
  std::printf("\n%-8s %8s %8s %8s %8s %6s %9s %8s %6s\n", "scenario", "size", "wall s", "cpu s",
              "floor s", "ratio", "peak MiB", "in+out", "ratio");
  // Small runs are dominated by the page cache, which absorbs a few MB whole; linearity is
  // measured where both sizes are past that: 100,000 to 1,000,000 plain items, and
  // 10,000 to 100,000 items of the rich kind, whose objects are about 5 KB each.
  // Under load: a project of 1 GB that is mostly plugin state (size in MB), and an effect
  // file of 10,000 lines imported into 100 objects (size in lines).
  bool ok = MeasurePair("plain", 100000, [](std::size_t n) { return MakeScenario(n, false); });
  ok = MeasurePair("rich", 10000, [](std::size_t n) { return MakeScenario(n, true); }) && ok;
  ok = MeasurePair("state", 100, StateScenario) && ok;
  ok = MeasurePair("effects", 1000, EffectScenario) && ok;
  std::printf("targets %s\n", ok ? "met" : "NOT met");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool ok = Summary();
  fs::remove_all(WorkDir());
  return ok ? 0 : 1;
}
