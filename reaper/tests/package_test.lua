-- The REAPER package as tools/package.lua makes it: the index valid against the ReaPack index
-- schema (reapack-index.xsd, through xmllint) and naming exactly the files the ZIP holds, and
-- the ZIP unpacked into an empty resource folder running its action 書き出す.
--   lua5.4 package_test.lua SEQUORA_CLI EXAMPLE_RPP CMAKE
-- Prints one line per failure and a closing line; exits 1 when anything failed.

local here = debug.getinfo(1, "S").source:sub(2):match("^(.*/)")
package.path = here .. "?.lua;" .. package.path
local Standin = require("reaper_standin")
local Shell = require("shell")
local Sh, Run, Read = Shell.Sh, Shell.Run, Shell.Read

local cli, exampleRpp, cmake = arg[1], arg[2], arg[3]
assert(cli and exampleRpp and cmake, "usage: lua5.4 package_test.lua SEQUORA_CLI EXAMPLE_RPP CMAKE")
if cli:sub(1, 1) ~= "/" then cli = os.getenv("PWD") .. "/" .. cli end

local failures, checks = 0, 0
local function Eq(actual, expected, what)
  checks = checks + 1
  if actual ~= expected then
    failures = failures + 1
    print("FAILED: " .. what .. "\n  expected " .. string.format("%q", tostring(expected)) ..
        "\n  actual   " .. string.format("%q", tostring(actual)))
  end
end

local root = Run("mktemp -d"):gsub("%s+$", "")
local out = root .. "/out"
os.execute("mkdir -p " .. Sh(out))
local fakeExe = root .. "/sequora-cli.exe"
local file = io.open(fakeExe, "wb")
file:write("MZ stand-in for the Windows converter")
file:close()

local said, status = Run("lua5.4 " .. Sh(here .. "../tools/package.lua") .. " " .. Sh(out) .. " " ..
  Sh(fakeExe) .. " " .. Sh(cli) .. " 2>&1")
Eq(status, 0, "package.lua: " .. said)
local zip = said:gsub("%s+$", "")
local stage = zip:gsub("%.zip$", "")

-- The index against the schema.
local verdict, valid = Run("xmllint --noout --schema " .. Sh(here .. "reapack-index.xsd") .. " " ..
  Sh(out .. "/index.xml") .. " 2>&1")
Eq(valid, 0, "index.xml valid against the schema: " .. verdict)

-- Every source is a file of the ZIP, found at its URL, installed where the ZIP puts it.
local index = Read(out .. "/index.xml") or ""
local listing = Run(Sh(cmake) .. " -E tar tvf " .. Sh(zip))
local zipped = {}
for mode, path in listing:gmatch("(%S+)[^\n]-%d%d:%d%d (Scripts/[^\n]*[^/\n])\n") do
  zipped[path] = mode
end
local count, mains = 0, {}
for attributes, url in index:gmatch("<source([^>]*)>([^<]*)</source>") do
  count = count + 1
  local name = attributes:match('file="([^"]*)"')
  local installed = "Scripts/Sequora/AviUtl/" .. name
  Eq(zipped[installed] ~= nil, true, installed .. " in the ZIP")
  local path = url:gsub("^file://", ""):gsub("%%(%x%x)", function(h)
    return string.char(tonumber(h, 16))
  end)
  Eq(path, stage .. "/" .. installed, "the URL of " .. name)
  if attributes:find('main="main"', 1, true) then mains[#mains + 1] = name end
  local platform = attributes:match('platform="([^"]*)"')
  Eq(platform, ({ ["bin/sequora-cli.exe"] = "win64", ["bin/sequora-cli"] = "linux64" })[name],
    "the platform of " .. name)
end
local entries = 0
for _ in pairs(zipped) do entries = entries + 1 end
Eq(count, entries, "as many sources as files in the ZIP")
table.sort(mains)
Eq(table.concat(mains, "|"), "Sequora - AviUtlに送る.lua|Sequora - 書き出す.lua|Sequora - 設定.lua",
  "the actions")
Eq(zipped["Scripts/Sequora/AviUtl/bin/sequora-cli"], "-rwxr-xr-x", "the Linux converter executable")

-- Unpacked into an empty resource folder, as by hand: the action runs the packed converter.
local resource = root .. "/REAPER リソース"
os.execute("mkdir -p " .. Sh(resource) .. " && cd " .. Sh(resource) .. " && " .. Sh(cmake) ..
  " -E tar xf " .. Sh(zip))
local project = root .. "/曲.rpp"
file = io.open(project, "wb")
file:write(Read(exampleRpp))
file:close()
local reaper, state = Standin.New({ resource = resource,
  project = { path = project, state = Read(exampleRpp), fps = 30.0 } })
_G.reaper = reaper
dofile(resource .. "/Scripts/Sequora/AviUtl/Sequora - 書き出す.lua")
Eq(state.commands[1] and state.commands[1][1],
  resource .. "/Scripts/Sequora/AviUtl/bin/sequora-cli",
  "the packed converter run")
Eq(state.boxes[1] and state.boxes[1].text:match("^書き出しました: ") ~= nil, true,
  "written: " .. tostring(state.boxes[1] and state.boxes[1].text))
Eq((Read(root .. "/曲.exo") or ""):sub(1, 8), "[exedit]", "the object file")

os.execute("rm -rf " .. Sh(root))
print(string.format("reaper package: %d checks, %d failed", checks, failures))
os.exit(failures == 0 and 0 or 1)
