// Conversion speed and memory against the floor of the I/O that any conversion must do.
//
// Every conversion runs in a forked child, so that its peak resident memory and processor time
// are its own. The floor, measured beside it in the same run, reads the input and writes as
// many bytes as the object file holds, in 1 MiB pieces through the page cache, without a flush
// to disk. The converter's flush to disk before the rename (which protects the old file) is
// measured apart and shown in its own column; the time that is judged leaves it out.
// Exits 0 only when every target is met.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/overview.h"
#include "conversion/paths.h"
#include "conversion/pipeline.h"
#include "effects/compose.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall and processor time spent in fsync by the conversion of the current child, kept in
// memory that the parent shares so that it can be read after the child has ended.
double* g_fsyncSeconds = nullptr;

}  // namespace

// The converter's flush to disk, timed. This definition in the program takes the place of the
// C library's for every call in it, the core's included.
extern "C" int fsync(int descriptor) {
  const double start = Now();
  const double startCpu = ProcessorSeconds();
  const int result = static_cast<int>(syscall(SYS_fsync, descriptor));
  if (g_fsyncSeconds != nullptr) {
    g_fsyncSeconds[0] += Now() - start;
    g_fsyncSeconds[1] += ProcessorSeconds() - startCpu;
  }
  return result;
}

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

// Writes a generated file piece by piece, so that the generator never holds it whole.
struct PieceWriter {
  std::FILE* file;
  std::string text;

  explicit PieceWriter(const fs::path& path) : file(std::fopen(path.c_str(), "wb")) {}
  void Add(std::string_view piece) {
    text += piece;
    if (text.size() > (1 << 20)) {
      std::fwrite(text.data(), 1, text.size(), file);
      text.clear();
    }
  }
  void Close() {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
};

constexpr const char* kRates[] = {"1", "2", "0.5", "1.37"};

// A project shaped like REAPER's own files: items on 8 tracks, each block with its source.
// videos: each item's take plays one of clips video clips from its own offset at its own rate,
// as a music video's cuts do; with many clips, the items go through them out of order.
fs::path Project(std::size_t items, bool videos = false, std::size_t clips = 7) {
  fs::path path =
      WorkDir() / ((videos ? "videos-" + std::to_string(clips) + "-" : std::string("project-")) +
                   std::to_string(items) + ".rpp");
  if (fs::exists(path))
    return path;
  PieceWriter out(path);
  out.Add("<REAPER_PROJECT 0.1 \"7.14/win64\" 1734307200\r\n  TEMPO 120 4 4\r\n");
  const std::size_t tracks = 8;
  for (std::size_t t = 0; t < tracks; ++t) {
    out.Add("  <TRACK {00000000-0000-0000-0000-00000000000" + std::to_string(t) + "}\r\n");
    out.Add("    NAME \"Track " + std::to_string(t + 1) + "\"\r\n    NCHAN 2\r\n");
    for (std::size_t i = t; i < items; i += tracks) {
      const double position = static_cast<double>(i) * 0.37;
      out.Add("    <ITEM\r\n      POSITION " + std::to_string(position) +
              "\r\n      SNAPOFFS 0\r\n      LENGTH 1.234567\r\n      LOOP 0\r\n"
              "      ALLTAKES 0\r\n      FADEIN 1 0 0 1 0 0 0\r\n      FADEOUT 1 0 0 1 0 0 0\r\n"
              "      MUTE 0 0\r\n      SEL 0\r\n      IGUID {6C3A1F52-8E0B-4A4C-9D57-3B1E2F0C"
              "9A1" +
              std::to_string(i % 10) + "}\r\n      IID " + std::to_string(i) +
              "\r\n      NAME clip.wav\r\n      VOLPAN 1 0 1 -1\r\n" +
              (videos ? "      SOFFS " + std::to_string(static_cast<double>(i % 500) * 0.13) +
                            "\r\n      PLAYRATE " + kRates[i % 4] + " 1 0 -1 0 0.0025\r\n"
                      : std::string("      SOFFS 0\r\n      PLAYRATE 1 1 0 -1 0 0.0025\r\n")) +
              "      CHANMODE 0\r\n      GUID {0C7E4F3B-1D2A-4B5C-8E9F-A0B1C2D3E4F5}\r\n" +
              (videos ? "      <SOURCE VIDEO\r\n        FILE \"C:\\Users\\user\\Videos\\clip-" +
                            std::to_string(i * 7919 % clips) + ".mp4\"\r\n"
                      : std::string("      <SOURCE WAVE\r\n        FILE "
                                    "\"C:\\Users\\user\\Music\\clip.wav\"\r\n")) +
              "      >\r\n    >\r\n");
    }
    out.Add("  >\r\n");
  }
  out.Add(">\r\n");
  out.Close();
  return path;
}

// A project of about the given size that is mostly plugin state, as a project full of
// instruments is: long lines of base64 inside <VST blocks of about 10 MB, one item after
// each.
fs::path StateProject(std::size_t megabytes) {
  fs::path path = WorkDir() / ("state-" + std::to_string(megabytes) + "MB.rpp");
  if (fs::exists(path))
    return path;
  PieceWriter out(path);
  const std::string state =
      "      ZXZhdxgAAAAAAAAAAgAAAAEAAAAAAAAAAgAAAAAAAAACAAAAAQAAAAAAAAACAAAAAAAAAFwAAAABAAAA"
      "AAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\r\n";
  const std::size_t linesPerBlock = (std::size_t{10} << 20) / state.size();
  out.Add("<REAPER_PROJECT 0.1 \"7.14/win64\" 1734307200\r\n");
  std::size_t written = 0;
  for (std::size_t t = 0; written < (megabytes << 20); ++t) {
    out.Add("  <TRACK\r\n    <FXCHAIN\r\n      <VST \"VSTi: Synth\" synth.dll 0 \"\" 0\r\n");
    for (std::size_t line = 0; line < linesPerBlock; ++line)
      out.Add(state);
    written += linesPerBlock * state.size();
    out.Add("      >\r\n    >\r\n    <ITEM\r\n      POSITION " +
            std::to_string(static_cast<double>(t) * 2.5) +
            "\r\n      SNAPOFFS 0\r\n      LENGTH 2\r\n    >\r\n  >\r\n");
  }
  out.Add(">\r\n");
  out.Close();
  return path;
}

// An effect file of the given number of lines: sections of ten lines, copied from an
// object file, with Japanese names and values.
fs::path LongEffectFile(std::size_t lines) {
  fs::path path = WorkDir() / ("effects-" + std::to_string(lines) + ".txt");
  if (fs::exists(path))
    return path;
  PieceWriter out(path);
  for (std::size_t line = 0; line < lines; ++line) {
    switch (line % 10) {
      case 0:
        out.Add("[0." + std::to_string(line / 10 + 1) + "]\r\n");
        break;
      case 1:
        out.Add("_name=ぼかし\r\n");
        break;
      default:
        out.Add("範囲" + std::to_string(line % 10) + "=5,100,1\r\n");
        break;
    }
  }
  out.Close();
  return path;
}

struct Scenario {
  MyDict dict;
  WindowInputs inputs;
  std::size_t items;
};

Console Quiet() {
  return Console{[](const std::string&, const std::string&) {}, [](const std::string&) {},
                 [](const std::string&) {}};
}

// plain: a video and its drawing; rich: three effects, a script, an effect file and flip.
// aviutl2 writes the same as an .object, its effects and effect file in AviUtl2's words.
// follow: the items' takes are followed, clips of them (FollowItems, ItemVideoFiles).
Scenario MakeScenario(std::size_t items, bool rich, bool aviutl2 = false, bool follow = false,
                      std::size_t clips = 7) {
  Scenario s;
  s.items = items;
  s.dict.RPPPath = sequora::PathToUtf8(Project(items, follow, clips));
  s.inputs.FollowItems = follow;
  s.inputs.ItemVideoFiles = follow;
  s.dict.EXOPath =
      sequora::PathToUtf8(WorkDir() / (std::string(aviutl2 ? "aviutl2-" : "") +
                                       (follow ? "follow-" + std::to_string(clips) + "-" : "") +
                                       (rich ? "rich-" : "plain-") + std::to_string(items) +
                                       (aviutl2 ? ".object" : ".exo")));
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
  const std::string_view name = aviutl2 ? "effect.name=" : "_name=";
  if (aviutl2) {
    s.dict.Effect = sequora::ComposeAviutl2Effects(s.dict, rows, Quiet())->sections;
  } else {
    sequora::ComposeEffects(s.dict, rows, Quiet());
  }
  const fs::path effectFile = WorkDir() / "effects.txt";
  sequora::ReplaceFileAtomically(effectFile, "[0.1]\n" + std::string(name) +
                                                 "ぼかし\n範囲=5\n[0.2]\n" + std::string(name) +
                                                 "縁取り\nサイズ=3\n");
  s.inputs.EffectFilePath = sequora::PathToUtf8(effectFile);
  s.inputs.ScriptText = "obj.alpha = 0.5\nobj.zoom = 1.2";
  return s;
}

// One item per 10 MB block of plugin state.
Scenario StateScenario(std::size_t megabytes) {
  Scenario s;
  s.items = megabytes / 10;
  s.dict.RPPPath = sequora::PathToUtf8(StateProject(megabytes));
  s.dict.EXOPath = sequora::PathToUtf8(WorkDir() / ("state-" + std::to_string(megabytes) + ".exo"));
  s.dict.SrcPath = "C:\\素材\\clip.mp4";
  return s;
}

// Few items, each carrying the whole long effect file.
Scenario EffectScenario(std::size_t lines) {
  Scenario s;
  s.items = 100;
  s.dict.RPPPath = sequora::PathToUtf8(Project(100));
  s.dict.EXOPath = sequora::PathToUtf8(WorkDir() / ("effects-" + std::to_string(lines) + ".exo"));
  s.dict.SrcPath = "C:\\素材\\clip.mp4";
  s.inputs.EffectFilePath = sequora::PathToUtf8(LongEffectFile(lines));
  return s;
}

void Convert(const Scenario& s) {
  sequora::main(sequora::MakeConversion(sequora::FormatForOutput(s.dict.EXOPath), s.dict, s.inputs),
                Quiet());
}

// The floor: read the input and write outputSize bytes to a new file, 1 MiB at a time, as
// plainly as the system allows. Like the converter, it writes beside the output of its last
// run and renames over it, so that both get the same kind of memory for the page cache (a
// virtual machine may give memory touched for the first time slowly) and both pay for giving
// back the page cache of the file replaced.
void IoFloor(const std::vector<fs::path>& inputs, std::uintmax_t outputSize) {
  std::vector<char> buffer(std::size_t{1} << 20, 'x');
  for (const fs::path& input : inputs) {
    const int in = open(input.c_str(), O_RDONLY);
    while (read(in, buffer.data(), buffer.size()) > 0) {
    }
    close(in);
  }
  const fs::path target = WorkDir() / "floor.out";
  const fs::path temporary = WorkDir() / "floor.tmp";
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::uintmax_t left = outputSize; left > 0;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uintmax_t>(left, buffer.size()));
    if (write(out, buffer.data(), piece) != static_cast<ssize_t>(piece))
      break;
    left -= piece;
  }
  close(out);
  rename(temporary.c_str(), target.c_str());
}

struct ChildRun {
  double wall = 0;
  double cpu = 0;  // user and system time, less that of fsync
  double fsync = 0;
  double peakMiB = 0;
  bool ok = false;
};

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// work in a forked child. The child starts with the parent's resident pages, so the heap
// that earlier work left behind is handed back first.
ChildRun RunInChild(const std::function<void()>& work) {
  std::fflush(nullptr);
  malloc_trim(0);
  // Every run starts with nothing left to write back from the one before, so that neither
  // the floor nor the converter pays for the other's writes.
  sync();
  g_fsyncSeconds[0] = 0;
  g_fsyncSeconds[1] = 0;
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ChildRun run;
  run.wall = Now() - start;
  run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.fsync = g_fsyncSeconds[0];
  // The flush's own processor time is left out as its wall time is.
  run.cpu -= g_fsyncSeconds[1];
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The run with the least wall time less fsync; the least processor time and memory of both.
ChildRun Best(const ChildRun& a, const ChildRun& b) {
  ChildRun best = a.wall - a.fsync <= b.wall - b.fsync ? a : b;
  best.cpu = std::min(a.cpu, b.cpu);
  best.peakMiB = std::min(a.peakMiB, b.peakMiB);
  best.ok = a.ok && b.ok;
  return best;
}

struct Figures {
  ChildRun run;
  double floor = 0;
  double floorCpu = 0;

  double Work() const { return run.wall - run.fsync; }
  double Ratio() const { return Work() / floor; }
};

constexpr double kBaseMiB = 32;
constexpr double kBytesPerItem = 40;

double MemoryLimitMiB(std::size_t items) {
  return kBaseMiB + kBytesPerItem * static_cast<double>(items) / 1048576.0;
}

// The best of a few runs of the conversion and of the floor, taken in turn so that both see
// the same load; printed as one row. A first run of each is not counted: it finds no file of
// an earlier run to replace, which the counted runs all do, so that like is judged against
// like and the best of each is the best of several runs.
Figures Measure(const char* name, const std::string& size, const Scenario& s, int runs) {
  std::vector<fs::path> inputs{sequora::PathFromUtf8(s.dict.RPPPath)};
  if (!s.inputs.EffectFilePath.empty())
    inputs.push_back(sequora::PathFromUtf8(s.inputs.EffectFilePath));
  const fs::path output = sequora::PathFromUtf8(s.dict.EXOPath);
  const ChildRun first = RunInChild([&] { Convert(s); });
  const std::uintmax_t outSize = fs::file_size(output);
  RunInChild([&] { IoFloor(inputs, outSize); });
  Figures f;
  f.floor = 1e300;
  f.floorCpu = 1e300;
  for (int i = 0; i < runs; ++i) {
    const ChildRun floor = RunInChild([&] { IoFloor(inputs, outSize); });
    f.floor = std::min(f.floor, floor.wall);
    f.floorCpu = std::min(f.floorCpu, floor.cpu);
    const ChildRun run = RunInChild([&] { Convert(s); });
    f.run = i == 0 ? run : Best(f.run, run);
  }
  f.run.ok = f.run.ok && first.ok;
  std::uintmax_t inSize = 0;
  for (const fs::path& input : inputs)
    inSize += fs::file_size(input);
  std::printf("%-8s %9s %8.1f %8.1f %8.3f %8.3f %7.3f %8.3f %7.3f %6.2f %6.2f %8.1f %6.1f\n", name,
              size.c_str(), static_cast<double>(inSize) / 1048576.0,
              static_cast<double>(outSize) / 1048576.0, f.run.wall, f.run.fsync, f.run.cpu, f.floor,
              f.floorCpu, f.Ratio(), f.run.cpu / f.floorCpu, f.run.peakMiB,
              MemoryLimitMiB(s.items));
  std::fflush(stdout);
  return f;
}

struct Verdict {
  bool ok = true;
  std::vector<std::string> misses;

  void Check(bool met, const std::string& what) {
    if (!met) {
      ok = false;
      misses.push_back(what);
    }
  }
};

// A pair of sizes, the larger 10 times the smaller (items, megabytes or effect lines): both
// within maxRatio times the floor and within the memory limit, the larger in at most 10.5
// times the wall time less fsync. Where the floor itself grows by more than the size, the
// machine's page cache is what grows (several GB of output outrun the share of memory that
// may wait to be written, and writing then waits for the disk): the conversion is then held
// to the floor's growth, times 1.05. The split of processor time between user and system,
// which would show the converter's own share, is sampled in ticks and too coarse here.
std::optional<Figures> MeasurePair(Verdict& verdict, const char* name, double maxRatio,
                                   const std::vector<std::string>& labels,
                                   const std::function<Scenario(int)>& make,
                                   const std::vector<int>& runs) {
  std::optional<Figures> first;
  std::optional<Figures> small;
  for (int which = 0; which < 2; ++which) {
    const Scenario s = make(which);
    const Figures f = Measure(name, labels[static_cast<std::size_t>(which)], s,
                              runs[static_cast<std::size_t>(which)]);
    const std::string label = std::string(name) + " " + labels[static_cast<std::size_t>(which)];
    verdict.Check(f.run.ok, label + ": the conversion failed");
    verdict.Check(f.Ratio() <= maxRatio,
                  label + ": more than " + std::to_string(maxRatio) + " times the floor");
    verdict.Check(f.run.peakMiB <= MemoryLimitMiB(s.items), label + ": over the memory limit");
    if (which == 0) {
      small = f;
      if (!first)
        first = f;
    } else {
      const double growth = f.Work() / small->Work();
      const double floorGrowth = f.floor / small->floor;
      const double allowed = std::max(10.5, 1.05 * floorGrowth);
      std::printf(
          "%-8s 10x the size: %.2fx the wall time less fsync, at most %.2fx (processor time "
          "%.2fx; the floor: wall time %.2fx, processor time %.2fx)\n",
          name, growth, allowed, f.run.cpu / small->run.cpu, floorGrowth,
          f.floorCpu / small->floorCpu);
      verdict.Check(growth <= allowed, std::string(name) + ": 10x the size took more than " +
                                           std::to_string(allowed) + "x");
    }
  }
  return first;
}

// The independent Python converter of the cross-check on the same job, run once.
std::optional<double> PythonSeconds(const Scenario& s) {
  const fs::path script = fs::path(SEQUORA_SOURCE_DIR) / "tests" / "crosscheck" / "reference.py";
  if (!fs::exists(script))
    return std::nullopt;
  const fs::path job = WorkDir() / "python-job.json";
  const fs::path output = WorkDir() / "python.exo";
  {
    std::FILE* file = std::fopen(job.c_str(), "wb");
    const std::string text = "{\"RPPPath\": \"" + s.dict.RPPPath + "\", \"EXOPath\": \"" +
                             output.string() + "\", \"SrcPath\": \"C:\\\\素材\\\\clip.mp4\"}";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  const ChildRun run = RunInChild([&] {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("python3", "python3", script.c_str(), job.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  });
  if (!run.ok)
    return std::nullopt;
  // The same bytes, or the comparison would mean nothing.
  if (sequora::ReadFileBytes(output, "Python") !=
      sequora::ReadFileBytes(sequora::PathFromUtf8(s.dict.EXOPath), "Sequora"))
    return std::nullopt;
  return run.wall;
}

// Measured by this program on the 2-core development machine with the conversion as it was
// before the project and the object file were streamed (commit 9d1faaf).
constexpr double kCorpusItemsRatioBefore = 1.22;
constexpr double kCorpusBytesRatioBefore = 1.82;

struct CorpusCase {
  const char* file;
  double ratioBefore;  // the ratio to the floor before streaming
};

void MeasureCorpus(Verdict& verdict) {
  if (std::string_view(SEQUORA_CORPUS_DIR).empty()) {
    std::printf("corpus   none given (SEQUORA_CORPUS_DIR is empty): not measured\n");
    return;
  }
  const fs::path dir = fs::path(SEQUORA_CORPUS_DIR) / "rpp";
  const CorpusCase cases[] = {
      // 633 items on 52 tracks, the most items of the corpus.
      {"hugh-jessel__NYP-EGL314-MSP1__Final-Demonstration__Assets__Audio_Assets__Reaper__"
       "314MAINREAPER_POC_FINAL.rpp",
       kCorpusItemsRatioBefore},
      // 2.4 MB, the largest file of the corpus.
      {"exvertus__reaper-projects__projects__forreels__lighterfluid__lighterfluid.rpp",
       kCorpusBytesRatioBefore},
  };
  for (const CorpusCase& c : cases) {
    const fs::path project = dir / c.file;
    if (!fs::exists(project)) {
      std::printf("corpus   %s is not here: not measured\n", c.file);
      continue;
    }
    Scenario s;
    s.items = 1000;
    s.dict.RPPPath = sequora::PathToUtf8(project);
    s.dict.EXOPath = sequora::PathToUtf8(WorkDir() / "corpus.exo");
    s.dict.SrcPath = "C:\\素材\\clip.mp4";
    const std::string label = std::string(c.file).substr(0, 9);
    const Figures f = Measure("corpus", label, s, 15);
    std::printf("corpus   before: %.2fx the floor\n", c.ratioBefore);
    verdict.Check(f.run.ok, "corpus " + label + ": the conversion failed");
    verdict.Check(f.Ratio() <= c.ratioBefore, "corpus " + label + ": slower than before");
  }
}

// The scenarios named on the command line, or all of them.
std::vector<std::string> g_only;

bool Wanted(const char* name) {
  return g_only.empty() || std::find(g_only.begin(), g_only.end(), name) != g_only.end();
}

// The overview of the plain 100k-item project against its conversion: the best of a few runs
// of each, taken in turn. The overview reads the items' muted flags, which the conversion
// passes over, and places every object; it writes nothing.
void MeasureOverview(Verdict& verdict) {
  const Scenario s = MakeScenario(100000, false);
  constexpr double kMaxRatio = 1.2;
  ChildRun convert;
  ChildRun overview;
  // Not counted, as in Measure: every counted conversion then replaces the file of the last.
  RunInChild([&] { Convert(s); });
  for (int i = 0; i < 5; ++i) {
    const ChildRun c = RunInChild([&] { Convert(s); });
    const ChildRun o = RunInChild([&] {
      const sequora::Overview figures = sequora::MakeOverview(
          sequora::MakeConversion(sequora::FormatForOutput(s.dict.EXOPath), s.dict, s.inputs),
          Quiet());
      if (figures.objects != s.items)
        _exit(1);
    });
    convert = i == 0 ? c : Best(convert, c);
    overview = i == 0 ? o : Best(overview, o);
  }
  const double ratio = overview.wall / (convert.wall - convert.fsync);
  std::printf(
      "overview 100k: %.3f s (processor %.3f s), the conversion %.3f s less fsync (processor "
      "%.3f s): %.2fx (processor time %.2fx), at most %.1fx\n",
      overview.wall, overview.cpu, convert.wall - convert.fsync, convert.cpu, ratio,
      overview.cpu / convert.cpu, kMaxRatio);
  verdict.Check(overview.ok && convert.ok, "overview 100k: a run failed");
  verdict.Check(ratio <= kMaxRatio, "overview 100k: more than 1.2 times the conversion");
}

// The machine's load average, which the figures depend on where other work shares the cores.
std::string LoadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  char text[128] = "unknown";
  if (file != nullptr) {
    if (std::fgets(text, sizeof text, file) == nullptr)
      std::snprintf(text, sizeof text, "unknown");
    std::fclose(file);
  }
  std::string load(text);
  while (!load.empty() && load.back() == '\n')
    load.pop_back();
  return load;
}

bool Summary() {
  Verdict verdict;
  std::printf("\nload average at the start: %s\n", LoadAverage().c_str());
  std::printf("\n%-8s %9s %8s %8s %8s %8s %7s %8s %7s %6s %6s %8s %6s\n", "scenario", "size",
              "in MiB", "out MiB", "wall s", "fsync s", "cpu s", "floor s", "cpu s", "ratio", "cpu",
              "peak MiB", "limit");
  std::printf(
      "(ratio: wall time less fsync over the floor's; cpu: the same for processor time; each "
      "the best of the runs)\n");
  std::optional<Figures> plain;
  if (Wanted("plain")) {
    plain = MeasurePair(
        verdict, "plain", 1.5, {"100k", "1M"},
        [](int which) { return MakeScenario(which == 0 ? 100000 : 1000000, false); }, {5, 5});
  }
  if (Wanted("rich")) {
    MeasurePair(verdict, "rich", 1.5, {"100k", "1M"},
                [](int which) { return MakeScenario(which == 0 ? 100000 : 1000000, true); },
                {3, 2});
  }
  if (Wanted("aviutl2")) {
    MeasurePair(verdict, "aviutl2", 1.5, {"100k", "1M"},
                [](int which) { return MakeScenario(which == 0 ? 100000 : 1000000, true, true); },
                {3, 5});
  }
  if (Wanted("follow")) {
    MeasurePair(
        verdict, "follow", 1.5, {"100k", "1M"},
        [](int which) { return MakeScenario(which == 0 ? 100000 : 1000000, true, false, true); },
        {3, 2});
  }
  // Many items over a few hundred clips, as a long music video cut from its footage: every
  // take file is looked for once, however the items go through them.
  if (Wanted("clips")) {
    MeasurePair(verdict, "clips", 1.2, {"100k", "1M"},
                [](int which) {
                  return MakeScenario(which == 0 ? 100000 : 1000000, false, false, true, 300);
                },
                {5, 3});
  }
  if (Wanted("state")) {
    MeasurePair(verdict, "state", 2.0, {"100MB", "1GB"},
                [](int which) { return StateScenario(which == 0 ? 100 : 1000); }, {3, 3});
  }
  if (Wanted("effects")) {
    MeasurePair(verdict, "effects", 1.5, {"1k lines", "10k lines"},
                [](int which) { return EffectScenario(which == 0 ? 1000 : 10000); }, {7, 5});
  }
  if (Wanted("corpus"))
    MeasureCorpus(verdict);
  if (Wanted("overview"))
    MeasureOverview(verdict);
  if (Wanted("python")) {
    const std::optional<double> python = PythonSeconds(MakeScenario(100000, false));
    if (python && plain) {
      const double times = *python / plain->Work();
      std::printf("python   100k %8.3f s: Sequora is %.0fx faster (wall time less fsync)\n",
                  *python, times);
      verdict.Check(times >= 50, "fewer than 50 times faster than the Python converter");
    } else {
      verdict.Check(false, "the Python converter could not be measured beside the plain runs");
    }
  }

  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  for (const std::string& miss : verdict.misses)
    std::printf("missed: %s\n", miss.c_str());
  std::printf("targets %s\n", verdict.ok ? "met" : "NOT met");
  return verdict.ok;
}

void BM_Convert(benchmark::State& state, bool rich) {
  const Scenario s = MakeScenario(static_cast<std::size_t>(state.range(0)), rich);
  for (auto _ : state)
    Convert(s);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_CAPTURE(BM_Convert, plain, false)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, rich, true)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  void* shared =
      mmap(nullptr, 2 * sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  g_fsyncSeconds = static_cast<double*>(shared);
  benchmark::Initialize(&argc, argv);
  // Scenario names after the benchmark's own flags run only those scenarios, without the
  // Google Benchmark timings.
  g_only.assign(argv + 1, argv + argc);
  if (g_only.empty())
    benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool ok = Summary();
  fs::remove_all(WorkDir());
  return ok ? 0 : 1;
}
