-- The REAPER action AviUtlに送る as on Windows: the Lua runs here under Lua 5.4 with the stand-in
-- reaper table answering as REAPER on Windows, and each command line the action builds is run
-- under Wine by sequora_exec_line.exe as ExecProcess runs it (CreateProcessW, no shell), so the
-- real sequora-cli.exe sends to the stand-in editor. Run by scripts/windows-check, with Wine's
-- prefix in the environment.
--   lua5.4 wine_send_test.lua MINGW_BUILD EXAMPLE_RPP
-- Prints one line per failure and a closing line; exits 1 when anything failed.

local here = debug.getinfo(1, "S").source:sub(2):match("^(.*/)")
local reaperFolder = here .. "../"
package.path = here .. "?.lua;" .. package.path
local Standin = require("reaper_standin")
local Shell = require("shell")
local Sh, Run, Read = Shell.Sh, Shell.Run, Shell.Read

local build, exampleRpp = arg[1], arg[2]
assert(build and exampleRpp, "usage: lua5.4 wine_send_test.lua MINGW_BUILD EXAMPLE_RPP")

local failures, checks = 0, 0
local current = ""
local function Eq(actual, expected, what)
  checks = checks + 1
  local same = actual == expected
  if type(actual) == "table" and type(expected) == "table" then
    same = #actual == #expected
    for i = 1, #expected do same = same and actual[i] == expected[i] end
    actual, expected = table.concat(actual, " | "), table.concat(expected, " | ")
  end
  if not same then
    failures = failures + 1
    print("FAILED: " .. current .. ": " .. what .. "\n  expected " ..
        string.format("%q", tostring(expected)) ..
        "\n  actual   " .. string.format("%q", tostring(actual)))
  end
end

-- Wine shows the Linux root as drive Z:.
local function WinPath(path)
  return "Z:" .. path:gsub("/", "\\")
end

local function Native(path)
  if path:match("^[Zz]:\\") then return (path:sub(3):gsub("\\", "/")) end
  return path
end

-- The actions open and remove their files by Windows paths; this Lua reaches them through Z:.
local realOpen, realRemove = io.open, os.remove
io.open = function(path, mode) return realOpen(Native(path), mode) end
os.remove = function(path) return realRemove(Native(path)) end
-- A chunk loaded by its Windows path knows that path, as in REAPER on Windows.
dofile = function(path)
  local file = assert(io.open(path, "rb"))
  local text = file:read("a")
  file:close()
  return assert(load(text, "@" .. path))()
end

local function Write(path, bytes)
  local file = assert(io.open(path, "wb"))
  file:write(bytes)
  file:close()
end

local root = Run("mktemp -d"):gsub("%s+$", "")
local execLine = build .. "/tests/win32/sequora_exec_line.exe"

-- ExecProcess on Windows: the line goes to CreateProcessW as it is.
local lineCount = 0
local function WindowsExec(line, timeoutMs)
  lineCount = lineCount + 1
  local file = root .. "/line-" .. lineCount .. ".txt"
  Write(file, line)
  local out, status = Run("wine " .. Sh(execLine) .. " --run " .. Sh(WinPath(file)) .. " " ..
    timeoutMs .. " 2>/dev/null")
  if status ~= 0 then return nil end
  return out
end

local function Module(reaper)
  _G.reaper = reaper
  return dofile(reaperFolder .. "sequora.lua")
end

local example = assert(Read(exampleRpp))
local resource = root .. "/REAPER 'リソース' & 50% 🎬"
local scripts = resource .. "/Scripts/Sequora/AviUtl"
os.execute("mkdir -p " .. Sh(scripts .. "/bin"))
for _, name in ipairs({ "sequora.lua", "sequora_send.lua" }) do
  Write(scripts .. "/" .. name, assert(Read(reaperFolder .. name)))
end
os.execute("cp " .. Sh(build .. "/cli/sequora-cli.exe") .. " " .. Sh(scripts .. "/bin/"))
os.execute("cp " .. Sh(execLine) .. " " .. Sh(scripts .. "/bin/"))

------------------------------------------------------------------------------------------------
current = "CommandLineToArgvW gives back every word the action quotes"
do
  local reaper = Standin.New({ os = "Win64", project = { path = "", state = "" } })
  local module = Module(reaper)
  local program = WinPath(scripts .. "/bin/sequora_exec_line.exe")
  local words = { "plain", "with space", "C:\\Program Files\\x\\", "two\\\\", "quote\"inside",
    "\\\"already\\\"", "trailing\\ \\", "& | < > ^ %PATH% !x!", "日本語 🎬 한국어",
    "'single' `back`", "\"", "\\", "a\\\\\"b", "%" }
  -- All in one line: each start of Wine takes seconds.
  local line = assert(module.CommandLine(program, { "--argv", table.unpack(words) }))
  local answer = WindowsExec(line, 10000)
  local got = {}
  for w in (answer or ""):gsub("^%d+\n", ""):gmatch("([^%z]*)%z") do got[#got + 1] = w end
  Eq(got, { program, "--argv", table.unpack(words) }, "the words of " .. line)
end

------------------------------------------------------------------------------------------------
local count = 0
local function World(ext, answers)
  count = count + 1
  -- No Windows name holds a double quote.
  local folder = root .. "/" .. count .. "/プロジェクト (曲) & 100% 🎬 ^!"
  os.execute("mkdir -p " .. Sh(folder))
  local projectPath = folder .. "/曲 & 'A' 🎬.rpp"
  Write(projectPath, example)
  local reaper, state = Standin.New({ os = "Win64", resource = WinPath(resource),
    project = { path = WinPath(projectPath), state = example, fps = 30.0, ext = ext },
    exec = WindowsExec, native = Native, answers = answers })
  return reaper, state, folder
end

local function Action(reaper)
  _G.reaper = reaper
  dofile(WinPath(scripts .. "/sequora_send.lua"))
  _G.reaper = nil
end

local kSummary = "5 個のオブジェクト、レイヤ 1〜2、フレーム 1〜195 (30 fps)"

-- Runs fn while a stand-in editor with these arguments runs; returns the requests it received.
local editors = 0
local function WithEditor(args, fn)
  editors = editors + 1
  local record = root .. "/record-" .. editors
  os.execute("mkdir -p " .. Sh(record))
  -- Not through a pipe: the editor keeps Wine's copy of it open for its whole life.
  local started = os.execute("wine " .. Sh(execLine) .. " --start-editor " .. Sh(WinPath(record)) ..
    " " .. args .. " --lifetime 60000 >/dev/null 2>&1")
  Eq(started, true, "the stand-in editor started")
  fn()
  os.execute("wine " .. Sh(execLine) .. " --stop-editor >/dev/null 2>&1")
  local requests = {}
  for n in (Read(record .. "/requests.txt") or ""):gmatch("(%d+) %d+ %d+ %x+\n") do
    requests[#requests + 1] = Read(record .. "/request-" .. n .. ".bin")
  end
  return requests
end

local function SentFile(request)
  local module = Module(Standin.New({ project = { path = "", state = "" } }))
  local ok, decoded = pcall(module.DecodeJson, request or "", "request")
  return ok and decoded.values.files and decoded.values.files[1] or nil
end

local function BoxText(state, n)
  return state.boxes[n or #state.boxes] and state.boxes[n or #state.boxes].text
end

local kSent = " (編集カーソルの位置、選択中のレイヤ)。置けなかったときの理由は AviUtl2 のログに出ます " ..
    "(こちらには伝わりません)"

current = "AviUtlに送る sends the file to the running AviUtl2 through sequora-cli.exe --send"
do
  local reaper, state, folder = World({ ["Sequora/Format"] = "object" })
  local requests = WithEditor("--api 3", function() Action(reaper) end)
  local output = WinPath(folder .. "/曲 & 'A' 🎬.object")
  Eq(#state.boxes, 1, "one box")
  Eq(BoxText(state), "書き出して AviUtl に送りました: " .. output .. "\n\nAviUtl2 に送りました: " ..
    output .. kSent .. "\n\n" .. kSummary, "the box")
  Eq(#state.commands, 2, "checked, then converted and sent")
  Eq(state.commands[2] and state.commands[2][2], "--send", "sent with --send")
  Eq(#requests, 1, "one request")
  Eq(SentFile(requests[1]), output, "the file the editor was given")
  Eq(Read(output) and Read(output):sub(1, 5), "[0]\r\n", "the file written")
end

current = "AviUtlに送る at REAPER's 30 fps with AviUtl2 at 29.97: asked, and each answer kept"
do
  local cases = {
    { "yes", 6, "editor" }, { "no", 7, "30" }, { "cancel", 2, nil },
  }
  for _, case in ipairs(cases) do
    current = "AviUtlに送る at another rate, answered " .. case[1]
    local reaper, state, folder = World({ ["Sequora/Format"] = "object" }, { case[2] })
    local requests = WithEditor("--api 3 --rate 30000 --scale 1001", function() Action(reaper) end)
    local output = WinPath(folder .. "/曲 & 'A' 🎬.object")
    -- The editor's rate exactly, as the window gives it.
    Eq(state.boxes[1] and state.boxes[1].text, "FPS 30 と AviUtl2 のプロジェクトのFPS 29.97002997002997 " ..
      "が違います。このまま送るとオブジェクトが違うフレームに置かれます。\n\nはい: AviUtl2 のFPS " ..
      "29.97002997002997 で変換して送る\nいいえ: 送らずに FPS 30 で書き出すだけにする\n" ..
      "キャンセル: 何もしない", "the question")
    if case[1] == "yes" then
      Eq(BoxText(state, 2), "書き出して AviUtl に送りました: " .. output .. "\n\nAviUtl2 に送りました: " ..
        output .. kSent .. "\n\n5 個のオブジェクト、レイヤ 1〜2、フレーム 1〜195", "the box")
      Eq(#requests, 1, "one request")
      Eq(SentFile(requests[1]), output, "the file the editor was given")
    elseif case[1] == "no" then
      Eq(BoxText(state, 2), "書き出しました: " .. output .. "\n送っていません。\n\n" .. kSummary, "the box")
      Eq(#requests, 0, "no request")
    else
      Eq(#state.boxes, 1, "only the question")
      Eq(Read(output), nil, "nothing written")
    end
    local job = state.jobs[#state.jobs] or ""
    if case[3] then
      Eq(job:match('"fps": "([^"]*)"'), case[3], "the job's fps")
    end
  end
end

current = "AviUtlに送る to an AviUtl2 without a project: refused before anything is written"
do
  local reaper, state, folder = World({ ["Sequora/Format"] = "object" })
  local requests = WithEditor("--api 3 --no-project", function() Action(reaper) end)
  local output = WinPath(folder .. "/曲 & 'A' 🎬.object")
  Eq(BoxText(state), "AviUtl に送れませんでした (終了コード 1)。\n\nAviUtl2 でプロジェクトが開かれていません: " ..
    "プロジェクトを開いてから送ってください", "the box")
  Eq(#requests, 0, "no request")
  Eq(Read(output), nil, "nothing written")
end

current = "AviUtlに送る with no editor running writes the file and says so"
do
  local reaper, state, folder = World()
  Action(reaper)
  local output = WinPath(folder .. "/曲 & 'A' 🎬.exo")
  Eq(BoxText(state), "書き出しました: " .. output ..
    "\nAviUtl (GCMZDrops 入り) か AviUtl2 が起動していないので送っていません。ファイルを" ..
    "タイムラインに置いてください。\n\n" .. kSummary, "the box")
  Eq(Read(output) and Read(output):sub(1, 8), "[exedit]", "the file written")
end

os.execute("rm -rf " .. Sh(root))
print(string.format("reaper actions under Wine: %d checks, %d failed", checks, failures))
os.exit(failures == 0 and 0 or 1)
