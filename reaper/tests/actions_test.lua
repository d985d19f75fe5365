-- The REAPER actions run under plain Lua 5.4 against the stand-in reaper table, with the real
-- Linux sequora-cli doing the conversions.
--   lua5.4 actions_test.lua SEQUORA_CLI EXAMPLE_RPP
-- Prints one line per failure and a closing line; exits 1 when anything failed.

local here = debug.getinfo(1, "S").source:sub(2):match("^(.*/)")
local reaperFolder = here .. "../"
package.path = here .. "?.lua;" .. package.path
local Standin = require("reaper_standin")
local Shell = require("shell")
local Sh, Run, Read = Shell.Sh, Shell.Run, Shell.Read

local cli, exampleRpp = arg[1], arg[2]
assert(cli and exampleRpp, "usage: lua5.4 actions_test.lua SEQUORA_CLI EXAMPLE_RPP")
-- The converter's path as REAPER would hold it: absolute.
if cli:sub(1, 1) ~= "/" then cli = os.getenv("PWD") .. "/" .. cli end

------------------------------------------------------------------------------------------------
-- A small harness: cases in tables, each failure named.

local failures, checks, tests = 0, 0, 0
local current = ""

local function Show(value)
  if type(value) == "string" then return string.format("%q", value) end
  if type(value) == "table" then
    local parts = {}
    for i, v in ipairs(value) do parts[i] = Show(v) end
    return "{" .. table.concat(parts, ", ") .. "}"
  end
  return tostring(value)
end

local function Same(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  if #a ~= #b then return false end
  for i = 1, #a do
    if not Same(a[i], b[i]) then return false end
  end
  return true
end

local function Eq(actual, expected, what)
  checks = checks + 1
  if not Same(actual, expected) then
    failures = failures + 1
    print("FAILED: " .. current .. ": " .. what .. "\n  expected " .. Show(expected) ..
        "\n  actual   " .. Show(actual))
  end
end

local function Test(name, fn)
  tests = tests + 1
  current = name
  local ok, why = xpcall(fn, debug.traceback)
  if not ok then
    failures = failures + 1
    print("FAILED: " .. name .. ": " .. tostring(why))
  end
end

------------------------------------------------------------------------------------------------
-- Fixtures: hostile folders for REAPER's resources and for the project.

local root = Run("mktemp -d"):gsub("%s+$", "")

local function Write(path, bytes)
  local file = assert(io.open(path, "wb"))
  file:write(bytes)
  file:close()
end

local function Exists(path)
  return Read(path) ~= nil
end

local function Mkdir(path)
  os.execute("mkdir -p " .. Sh(path))
end

local function Files(folder)
  local names = {}
  for name in Run("ls -A " .. Sh(folder) .. " 2>/dev/null"):gmatch("[^\n]+") do
    names[#names + 1] = name
  end
  table.sort(names)
  return names
end

-- An installed copy of the package: the scripts, and the converter in bin/.
local function Install(resource, converter)
  local scripts = resource .. "/Scripts/Sequora/AviUtl/"
  Mkdir(scripts .. "bin")
  for _, name in ipairs({ "sequora.lua", "sequora_send.lua", "sequora_write.lua",
    "sequora_settings.lua" }) do
    Write(scripts .. name, assert(Read(reaperFolder .. name)))
  end
  if converter then
    os.execute("cp " .. Sh(converter) .. " " .. Sh(scripts .. "bin/sequora-cli"))
  end
  return scripts
end

local example = assert(Read(exampleRpp))
local count = 0

-- A fresh world: REAPER's resources, an installed package and a saved project, every folder
-- named with blanks, quotes, &, %, Japanese and emoji.
local function World(options)
  options = options or {}
  count = count + 1
  local base = root .. "/" .. count
  local resource = base .. "/" .. (options.resourceName or "REAPER 'リソース' & 50% 🎬")
  local scripts = Install(resource, options.converter == nil and cli or options.converter or nil)
  local projectFolder = base .. "/" .. (options.projectName or 'プロジェクト "曲" & 100% 🎬')
  Mkdir(projectFolder)
  local projectPath = projectFolder .. "/曲 & 'A' 🎬.rpp"
  Write(projectPath, options.saved or example)
  local project = {
    path = options.unsaved and "" or projectPath,
    state = options.state or example,
    fps = options.fps or 30.0,
    tracks = options.tracks or { { selected = false }, { selected = false } },
    ext = options.ext,
  }
  local reaper, state = Standin.New({ os = options.os, resource = resource, project = project,
    inputs = options.inputs, capture = options.capture, exec = options.exec,
    renameOnSave = options.renameOnSave })
  return { reaper = reaper, state = state, scripts = scripts, resource = resource,
    projectFolder = projectFolder, projectPath = projectPath }
end

local function Action(world, name)
  _G.reaper = world.reaper
  dofile(world.scripts .. "sequora_" .. name .. ".lua")
  _G.reaper = nil
end

local function LoadModule(reaper)
  _G.reaper = reaper
  return dofile(reaperFolder .. "sequora.lua")
end

local function Box(world)
  local boxes = world.state.boxes
  Eq(#boxes, 1, "one box")
  return boxes[#boxes] and boxes[#boxes].text or "", boxes[#boxes] and boxes[#boxes].title
end

local function Calls(world, name)
  local found = {}
  for _, call in ipairs(world.state.calls) do
    if call.name == name then found[#found + 1] = call.args end
  end
  return found
end

-- Nothing of a run may stay behind: no copy beside the project, no job file.
local function ExpectTidy(world, projectFiles)
  Eq(Files(world.projectFolder), projectFiles, "the project's folder afterwards")
  Eq(Files(world.resource .. "/Sequora/tmp"), {}, "the job folder afterwards")
end

local module = LoadModule(Standin.New({ project = { path = "", state = "" } }))

local kDone = "5 個のオブジェクト、レイヤ 1〜2、フレーム 1〜195 (30 fps)"

-- A text object as AviUtl2 copies one (文字の見本): its size is what a text made in its style
-- keeps.
local kStyleObject = "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=テキスト\r\n" ..
    "サイズ=72.00\r\nテキスト=見本\r\n[0.1]\r\neffect.name=標準描画\r\nY=300.00\r\n"

------------------------------------------------------------------------------------------------
-- 書き出す and AviUtlに送る on Linux, end to end.

Test("書き出す converts the open project beside it, through a job and exact arguments", function()
  local world = World()
  Action(world, "write")
  local output = world.projectFolder .. "/曲 & 'A' 🎬.exo"
  local text, title = Box(world)
  Eq(title, "Sequora: 書き出す", "the box's title")
  Eq(text, "書き出しました: " .. output .. "\n\n" .. kDone, "the box")
  Eq(Read(output):sub(1, 8), "[exedit]", "the object file")
  local converter = world.scripts .. "bin/sequora-cli"
  local commands = world.state.commands
  Eq(#commands, 2, "two runs of the converter")
  local jobPath = commands[1][3]
  Eq(commands[1], { converter, "--check", jobPath }, "the check's arguments")
  Eq(commands[2], { converter, jobPath }, "the conversion's arguments")
  Eq(jobPath:sub(1, #world.resource + 16), world.resource .. "/Sequora/tmp/job", "the job's folder")
  -- The job as written: UTF-8 JSON naming the copy of the project and the output.
  local job = module.DecodeJson(world.state.jobs[1], "job")
  local copy = job.values.RPPPath
  Eq(copy:match("^(.*/)"), world.projectFolder .. "/", "the copy's folder")
  Eq(copy:match("[^/]*$"):match("^%.曲 & 'A' 🎬%.sequora%-[%d-]+%.rpp$") ~= nil, true,
    "the copy's name: " .. copy)
  Eq(job.keys, { "RPPPath", "EXOPath", "fps", "Track", "PlaceAsImage", "AlternateLayers", "NoGap",
    "SkipMuted", "FollowItems", "ItemVideoFiles", "RegionTexts", "NoteTexts", "TakeNameTexts" },
    "the job's keys")
  Eq({ job.values.EXOPath, job.values.fps, job.values.Track, job.values.NoGap },
    { output, "30", "", false }, "the job's values")
  Eq(world.state.jobs[2], world.state.jobs[1], "the same job checked and converted")
  local saves = Calls(world, "Main_SaveProjectEx")
  Eq(#saves, 1, "one save")
  Eq({ saves[1][2], saves[1][3] }, { copy, 0 }, "saved as a copy, the project's name kept")
  Eq(world.state.project.path, world.projectPath, "the open project's name")
  ExpectTidy(world, { "曲 & 'A' 🎬.exo", "曲 & 'A' 🎬.rpp" })
  for _, call in ipairs(Calls(world, "ExecProcess")) do
    Eq(call[2], module.kTimeoutMs, "the time limit")
  end
end)

Test("AviUtlに送る outside Windows writes the file and says where, never --send", function()
  local world = World()
  Action(world, "send")
  local output = world.projectFolder .. "/曲 & 'A' 🎬.exo"
  local text, title = Box(world)
  Eq(title, "Sequora: AviUtlに送る", "the box's title")
  Eq(text, "書き出しました: " .. output .. "\nAviUtl に送れるのは Windows だけです。ファイルを " ..
    "AviUtl のタイムラインに置いてください。\n\n" .. kDone, "the box")
  for _, argv in ipairs(world.state.commands) do
    Eq(argv[2] ~= "--send", true, "no --send")
  end
  Eq(Exists(output), true, "the object file")
end)

Test("unsaved changes are converted from a copy, and the saved file is left alone", function()
  -- On disk a project without items; in REAPER the example's five.
  local saved = "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n>\n"
  local world = World({ saved = saved })
  Action(world, "write")
  local text = Box(world)
  Eq(text:match("5 個のオブジェクト") ~= nil, true, "the objects of the unsaved state: " .. text)
  Eq(Read(world.projectPath), saved, "the saved project")
  ExpectTidy(world, { "曲 & 'A' 🎬.exo", "曲 & 'A' 🎬.rpp" })
end)

Test("a REAPER that renamed the open project on saving the copy is reported", function()
  local world = World({ renameOnSave = true })
  Action(world, "write")
  local text = Box(world)
  Eq(text:match("^REAPER が開いているプロジェクトの名前を一時コピーの名前に変えてしまいました") ~= nil,
    true, "the box: " .. text)
  Eq(#world.state.commands, 0, "nothing converted")
end)

Test("a project never saved is not converted", function()
  local world = World({ unsaved = true })
  Action(world, "write")
  Eq(Box(world), "プロジェクトがまだ保存されていません。一度保存してから実行してください " ..
    "(出力ファイルと素材の場所はプロジェクトのフォルダから決まります)。", "the box")
  Eq(#Calls(world, "Main_SaveProjectEx"), 0, "no save")
end)

------------------------------------------------------------------------------------------------
-- 設定, kept in the project's extended state.

local function Typed(values)
  return { true, table.concat(values, "\n") }
end

Test("設定 round-trips through the extended state and steers the next run", function()
  local world = World({
    tracks = { { selected = false }, { selected = true }, { selected = true } },
    inputs = { Typed({ "出力/結果 🎬.exo", ".OBJECT", "29.97", "selected", "1", "0", "はい", "1", "0",
      "0", " take、リージョン ", "見本 🎬.object", "", "", "" }) },
  })
  Mkdir(world.projectFolder .. "/出力")
  Write(world.projectFolder .. "/見本 🎬.object", kStyleObject)
  Action(world, "settings")
  Eq(#world.state.boxes, 0, "no box")
  local dialog = world.state.lines[1]
  -- REAPER's dialog holds 16 lines at most: the three sources of text share one.
  Eq(#dialog.captions, 15, "the dialog's fields")
  Eq(dialog.captions[11], "文字にするもの (リージョン名 ノート テイク名、空ならなし)", "the texts' line")
  Eq(dialog.captions[12], "文字の見本 (.exo/.exa/.object、空なら白の縁取り文字)", "the style's line")
  Eq(dialog.separator, "\n", "the values' separator")
  Eq(dialog.values, "\nexo\nproject\nall\n0\n0\n0\n0\n0\n0\n\n\n\n\n", "the defaults shown")
  local stored = {}
  for _, call in ipairs(Calls(world, "SetProjExtState")) do
    Eq(call[2], "Sequora", "the extended state's name")
    stored[#stored + 1] = call[3] .. "=" .. call[4]
  end
  Eq(stored, { "Output=出力/結果 🎬.exo", "Format=object", "Fps=29.97", "Tracks=selected",
    "PlaceAsImage=1", "AlternateLayers=0", "NoGap=1", "SkipMuted=1", "FollowItems=0",
    "ItemVideoFiles=0", "RegionTexts=1", "NoteTexts=0", "TakeNameTexts=1",
    "TextStyleFile=見本 🎬.object", "EffectFile=", "StyleFile=" }, "what 設定 stored")
  -- Shown again as stored.
  world.state.boxes = {}
  Action(world, "settings")
  Eq(world.state.lines[2].values, "出力/結果 🎬.exo\nobject\n29.97\nselected\n1\n0\n1\n1\n0\n0\n" ..
    "リージョン名 テイク名\n見本 🎬.object\n\n\n", "the stored values shown")
  Action(world, "write")
  local output = world.projectFolder .. "/出力/結果 🎬.object"
  local job = module.DecodeJson(world.state.jobs[1], "job")
  Eq({ job.values.EXOPath, job.values.fps, job.values.Track, job.values.PlaceAsImage,
    job.values.NoGap, job.values.SkipMuted, job.values.RegionTexts, job.values.NoteTexts,
    job.values.TakeNameTexts, job.values.TextStyleFile },
    { output, "29.97", "2,3", true, true, true, true, false, true,
      world.projectFolder .. "/見本 🎬.object" }, "the job of the stored settings")
  Eq(Read(output):sub(1, 5), "[0]\r\n", "an AviUtl2 file")
end)

Test("設定 shows what is wrong and asks again; cancel keeps what was stored", function()
  local cases = {
    { "a flag", { "", "exo", "project", "all", "たぶん" }, "画像として配置(β) (1/0) には 1 か 0 を入れてください" },
    { "a format", { "", "avi" }, "形式は exo (AviUtl) か object (AviUtl2) です: avi" },
    { "a rate", { "", "exo", "30fps" }, "FPS は project、AviUtl、または正の数です: 30fps" },
    { "a zero rate", { "", "exo", "0" }, "FPS は project、AviUtl、または正の数です: 0" },
    { "tracks", { "", "exo", "project", "1,3" }, "トラックは all (すべて) か selected (選択中) です: 1,3" },
    { "a source of text", { "", "exo", "project", "all", "0", "0", "0", "0", "0", "0",
      "リージョン名 歌詞" }, "文字にするもの (リージョン名 ノート テイク名、空ならなし) に書けるのは " ..
      "リージョン名、ノート、テイク名 です: 歌詞" },
  }
  for _, case in ipairs(cases) do
    current = "設定 refuses " .. case[1]
    local world = World({ inputs = { Typed(case[2]) } })
    Action(world, "settings")
    Eq(Box(world), case[3], "the box")
    Eq(#world.state.lines, 2, "asked again")
    Eq(#Calls(world, "SetProjExtState"), 0, "nothing stored")
  end
end)

Test("the converter's path of 設定 is the machine's and wins over the shipped one", function()
  local world = World({ converter = false,
    inputs = { Typed({ "", "exo", "project", "all", "0", "0", "0", "0", "0", "0", "", "", "", "",
      cli }) } })
  Action(world, "settings")
  Eq(world.reaper.GetExtState("Sequora", "Converter"), cli, "stored for the machine")
  Action(world, "write")
  Eq(world.state.commands[1][1], cli, "the converter run")
  local text = world.state.boxes[1].text
  Eq(text:match("^書き出しました") ~= nil, true, "written: " .. text)
end)

------------------------------------------------------------------------------------------------
-- Frame rates, tracks, the style file.

Test("REAPER's frame rate goes into the job as the shortest exact decimal", function()
  local cases = { { 30.0, "30" }, { 30000 / 1001, "29.97002997002997" }, { 23.976, "23.976" },
    { 24000 / 1001, "23.976023976023978" }, { 59.94, "59.94" } }
  for _, case in ipairs(cases) do
    Eq(module.FpsText(case[1]), case[2], "the rate " .. case[2])
    Eq(tonumber(module.FpsText(case[1])), case[1], "read back " .. case[2])
  end
  local world = World({ fps = 30000 / 1001 })
  Action(world, "write")
  Eq(module.DecodeJson(world.state.jobs[1], "job").values.fps, "29.97002997002997", "the job's fps")
end)

Test("the editor's rate is asked of the converter, which says when no editor runs", function()
  local world = World({ ext = { ["Sequora/Fps"] = "editor" } })
  Action(world, "write")
  Eq(module.DecodeJson(world.state.jobs[1], "job").values.fps, "editor", "the job's fps")
  Eq(Box(world), "変換できません: \"fps\": \"editor\" は起動中の AviUtl のプロジェクトのFPSを使います: " ..
    "この sequora-cli は AviUtl を見られません (Windows 版だけが見られます)", "the converter's reason")
  Eq(#world.state.commands, 1, "nothing converted after the check")
end)

Test("selected tracks become the job's Track, numbered as the .rpp counts them", function()
  local world = World({ ext = { ["Sequora/Tracks"] = "selected" },
    tracks = { { selected = true }, { selected = false }, { selected = true } } })
  Action(world, "write")
  Eq(module.DecodeJson(world.state.jobs[1], "job").values.Track, "1,3", "the job's Track")
  local none = World({ ext = { ["Sequora/Tracks"] = "selected" } })
  Action(none, "write")
  Eq(Box(none), "トラックが選択されていません。変換するトラックを選ぶか、「Sequora: 設定」で" ..
    "トラックを all にしてください。", "no track selected")
  Eq(#none.state.commands, 0, "nothing run")
end)

Test("a style file gives the job its effects; the action's own keys win", function()
  local world = World()
  local style = world.projectFolder .. "/スタイル 🎬.json"
  Write(style, '\239\187\191{"Effect": [{"name": "縁取り", "params": {"サイズ": {"start": "5"}}}],\n' ..
    ' "fps": "12", "EXOPath": "x.exo", "NoGap": true, "SrcPath": "C:\\\\素材\\\\a \\"b\\".mp4"}')
  world.state.project.ext["Sequora/StyleFile"] = "スタイル 🎬.json"
  Action(world, "write")
  local job = module.DecodeJson(world.state.jobs[1], "job")
  Eq(job.keys[1], "Effect", "the style's keys first")
  Eq(job.keys[2], "SrcPath", "the style's own keys kept")
  Eq({ job.values.fps, job.values.NoGap, job.values.SrcPath }, { "30", false, 'C:\\素材\\a "b".mp4' },
    "the action's values over the style's")
  Eq(job.values.Effect[1].values.name, "縁取り", "the effect")
  local text = Box(world)
  Eq(text:match("^書き出しました") ~= nil, true, "written: " .. text)
  local exo = Read(world.projectFolder .. "/曲 & 'A' 🎬.exo")
  -- 縁取り in Shift_JIS.
  Eq(exo:find("_name=\137\143\142\230\130\232", 1, true) ~= nil, true, "the effect in the file")

  local broken = World()
  Write(broken.projectFolder .. "/s.json", '{"Effect": [}')
  broken.state.project.ext["Sequora/StyleFile"] = "s.json"
  Action(broken, "write")
  Eq(Box(broken), "スタイルファイル " .. broken.projectFolder .. "/s.json を JSON として読めません " ..
    "(13 バイト目: 値がありません)", "an unreadable style file")
end)

-- The example with one region over its first second and a half, as REAPER holds it unsaved.
local withRegion = example:gsub("\n  TEMPO [^\n]*\n", "%0  MARKER 1 0 \"サビ 🎤 \\o/\" 1 0 1 R " ..
  "{11111111-1111-1111-1111-111111111111} 0\n  MARKER 1 1.5 \"\" 1\n", 1)

Test("the text options reach the job: regions as text objects, 文字の見本 from the project's folder",
  function()
    local world = World({ state = withRegion, ext = { ["Sequora/Format"] = "object",
      ["Sequora/RegionTexts"] = "1", ["Sequora/TextStyleFile"] = "見本 & 'x'/文字 🎬.object" } })
    Mkdir(world.projectFolder .. "/見本 & 'x'")
    local style = world.projectFolder .. "/見本 & 'x'/文字 🎬.object"
    Write(style, kStyleObject)
    Action(world, "write")
    local job = module.DecodeJson(world.state.jobs[1], "job")
    Eq({ job.values.RegionTexts, job.values.NoteTexts, job.values.TakeNameTexts,
      job.values.TextStyleFile }, { true, false, false, style }, "the job's text options")
    local output = world.projectFolder .. "/曲 & 'A' 🎬.object"
    Eq(Box(world), "書き出しました: " .. output .. "\n\n6 個のオブジェクト、レイヤ 1〜3、" ..
      "フレーム 1〜195 (30 fps)\nうち文字 1 個 (1 レイヤ)", "the box")
    local written = Read(output)
    Eq(written:match("layer=(%d+)\r\nframe=0,44\r\n%[%d+%.0%]\r\neffect%.name=テキスト\r\n" ..
      "サイズ=72%.00\r\nテキスト=サビ 🎤 \\\\o/\r\n"), "2", "the region's text object, in the style")
    ExpectTidy(world, { "曲 & 'A' 🎬.object", "曲 & 'A' 🎬.rpp", "見本 & 'x'" })

    -- The converter's refusal of a style of the other editor's kind, in its own words.
    local exo = World({ state = withRegion, ext = { ["Sequora/RegionTexts"] = "1",
      ["Sequora/TextStyleFile"] = "文字.object" } })
    Write(exo.projectFolder .. "/文字.object", kStyleObject)
    Action(exo, "write")
    Eq(Box(exo), "変換できません: 文字の見本「" .. exo.projectFolder .. "/文字.object」は AviUtl2 の " ..
      ".object です。.exo には AviUtl の .exo か .exa を選んでください", "the box")
    ExpectTidy(exo, { "文字.object", "曲 & 'A' 🎬.rpp" })
  end)

------------------------------------------------------------------------------------------------
-- When things go wrong.

Test("a missing converter says where it was looked for", function()
  local world = World({ converter = false })
  Action(world, "send")
  Eq(Box(world), "変換プログラムが見つかりません。次の場所を探しました:\n" .. world.scripts ..
    "bin/sequora-cli\n" .. world.scripts .. "sequora-cli\nReaPack かZIP で入れ直すか、" ..
    "「Sequora: 設定」でパスを指定してください。", "the box")
  Eq(#Calls(world, "ExecProcess"), 0, "nothing run")
  Eq(#Calls(world, "Main_SaveProjectEx"), 0, "nothing saved")

  local configured = World()
  configured.reaper.SetExtState("Sequora", "Converter", "/無い/sequora-cli", true)
  configured.state.boxes = {}
  Action(configured, "write")
  Eq(Box(configured), "設定の変換プログラムが見つかりません: /無い/sequora-cli\n" ..
    "「Sequora: 設定」で直すか、空にして同梱のものを使ってください。", "a configured one missing")

  local mac = World({ os = "macOS-arm64" })
  Action(mac, "write")
  Eq(Box(mac):match("^この環境 %(macOS%-arm64%) 向けの変換プログラムは同梱されていません") ~= nil, true,
    "no converter for the Mac")
end)

Test("a conversion the converter refuses shows its own message, and nothing is left", function()
  local world = World({ ext = { ["Sequora/Output"] = "無いフォルダ/出力" } })
  Action(world, "write")
  local text = Box(world)
  Eq(text:match("^変換できません: ") ~= nil, true, "refused: " .. text)
  Eq(text:find("無いフォルダ", 1, true) ~= nil, true, "the converter's message names the folder")
  ExpectTidy(world, { "曲 & 'A' 🎬.rpp" })
end)

-- A converter that passes the check and then fails, as on a full disk.
local failing = root .. "/failing-cli"
Write(failing, "#!/bin/sh\nif [ \"$1\" = --check ]; then\n" ..
  "  echo '{\"ok\":true,\"error\":null,\"objects\":1,\"layers\":1,\"first_frame\":1," ..
  "\"last_frame\":2,\"warnings\":[],\"format\":\"exo\"}'\n  exit 0\nfi\n" ..
  "echo 'エラー: ディスクがいっぱいです' >&2\nexit 1\n")
os.execute("chmod +x " .. Sh(failing))

Test("a failing conversion shows the converter's message, or its status when none came", function()
  local world = World({ converter = failing })
  Action(world, "write")
  Eq(Box(world), "変換に失敗しました (終了コード 1)。\n\nエラー: ディスクがいっぱいです", "the box")
  ExpectTidy(world, { "曲 & 'A' 🎬.rpp" })
  -- A REAPER that catches only standard output.
  local quiet = World({ converter = failing, capture = "stdout" })
  Action(quiet, "write")
  Eq(Box(quiet), "変換に失敗しました (終了コード 1)。\n\n(変換プログラムのメッセージを受け取れませんでした)",
    "without the message")
end)

Test("a shipped converter without its executable bit gets it back through chmod", function()
  local world = World()
  os.execute("chmod a-x " .. Sh(world.scripts .. "bin/sequora-cli"))
  Action(world, "write")
  Eq(Box(world):match("^書き出しました") ~= nil, true, "written")
  Eq(world.state.commands[2], { "/bin/chmod", "u+x", world.scripts .. "bin/sequora-cli" }, "chmod")
  Eq(#world.state.commands, 4, "the check, chmod, the check again, the conversion")
end)

Test("a converter that does not end in time, or cannot start, is reported", function()
  local world = World({ exec = function() return nil end })
  Action(world, "write")
  Eq(Box(world), "変換プログラムを起動できなかったか、60 秒以内に終わりませんでした: " ..
    world.scripts .. "bin/sequora-cli", "the box")
  ExpectTidy(world, { "曲 & 'A' 🎬.rpp" })
end)

Test("a path REAPER cannot pass exactly outside Windows is refused, not mangled", function()
  local world = World({ resourceName = "REAPER \"'`" })
  Action(world, "write")
  Eq(Box(world), "「\"」「'」「`」をすべて含むパスは渡せません: " .. world.scripts .. "bin/sequora-cli",
    "the box")
  Eq(#Calls(world, "ExecProcess"), 0, "nothing run")
  ExpectTidy(world, { "曲 & 'A' 🎬.rpp" })
end)

------------------------------------------------------------------------------------------------
-- Command lines, word by word.

local hostile = {
  "plain", "with space", "C:\\Program Files\\Sequora\\bin\\sequora-cli.exe", "末尾\\",
  "two\\\\", "quote\"inside", "\\\"already\\\"", "trailing\\ \\", "& | < > ^ %PATH% !x!",
  "日本語 🎬 한국어", "'single' `back`", "tab\there", "\"", "\\", "a\\\\\"b", "%",
}

Test("Windows command lines read back word for word by CommandLineToArgvW's rules", function()
  local reaper = Standin.New({ os = "Win64", project = { path = "", state = "" } })
  local windows = LoadModule(reaper)
  for _, word in ipairs(hostile) do
    -- No Windows path holds a control character; the line refuses them (below).
    if word:find("\t") then goto continue end
    local line = assert(windows.CommandLine("C:\\Users\\利用者 & 100%\\sequora-cli.exe",
      { "--check", word }))
    Eq(Standin.SplitWindowsLine(line),
      { "C:\\Users\\利用者 & 100%\\sequora-cli.exe", "--check", word },
      "the words of " .. line)
    ::continue::
  end
  Eq(select(2, windows.CommandLine("C:\\a\"b.exe", {})), "「\"」を含むパスは渡せません: C:\\a\"b.exe",
    "a quote in the program")
  Eq(select(2, windows.CommandLine("C:\\a.exe", { "line\nfeed" })),
    "制御文字を含むパスは渡せません: line\nfeed", "a control character")
end)

Test("command lines outside Windows read back word for word as ExecProcess splits them", function()
  local posix = LoadModule(Standin.New({ project = { path = "", state = "" } }))
  for _, word in ipairs(hostile) do
    if not word:find("\t") then
      local line = assert(posix.CommandLine("/opt/リソース & 'x'/sequora-cli", { word }))
      Eq(Standin.SplitPosixLine(line), { "/opt/リソース & 'x'/sequora-cli", word },
        "the words of " .. line)
    end
  end
  Eq(posix.CommandLine("/a", { "tab\there" }), nil, "a tab refused")
end)

------------------------------------------------------------------------------------------------
-- JSON.

Test("JSON written and read back exactly", function()
  local object = module.NewObject()
  local texts = { "plain", 'q"uote', "back\\slash", "line\nfeed\r\t", "\1\31\127", "日本語 🎬",
    "/slash", "" }
  for i, text in ipairs(texts) do module.Put(object, "k" .. i, text) end
  module.Put(object, "flag", true)
  module.Put(object, "nothing", module.Null)
  module.Put(object, "list", { isArray = true, "a", false, { number = "-1.5e3" } })
  local text = module.EncodeJson(object)
  Eq(text:find("[%z\1-\9\11-\31]") == nil, true, "no raw control characters")
  local back = module.DecodeJson(text, "x")
  for i, t in ipairs(texts) do Eq(back.values["k" .. i], t, "text " .. i) end
  Eq(back.values.list[3].number, "-1.5e3", "a number kept as written")
  Eq(back.values.nothing, module.Null, "null")
  Eq(module.DecodeJson('"\\ud83c\\udfac\\u3042"', "x"), "🎬あ", "escapes")
  local bad = { { '{"a": 1', "「,」か「}」がありません" }, { '{"a": 1, "a": 2}', "キー「a」が二度あります" },
    { '"\\ud83c"', "対のないサロゲート" }, { "[1] x", "値の後に余分な文字があります" } }
  for _, case in ipairs(bad) do
    local ok, why = pcall(module.DecodeJson, case[1], "x")
    Eq(ok, false, "refused: " .. case[1])
    Eq(type(why) == "table" and why.sequora:find(case[2], 1, true) ~= nil, true,
      "the reason for " .. case[1] .. ": " .. tostring(type(why) == "table" and why.sequora or why))
  end
  Eq(pcall(module.EncodeJson, "\255"), false, "bytes that are not UTF-8 refused")
end)

os.execute("rm -rf " .. Sh(root))
print(string.format("reaper actions: %d tests, %d checks, %d failed", tests, checks, failures))
os.exit(failures == 0 and 0 or 1)
