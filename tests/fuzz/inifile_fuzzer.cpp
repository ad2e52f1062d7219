// The INI reader on arbitrary settings files; then the writer's promise that a value it
// wrote is the value read back, whatever the file held around it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/inifile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TIniFile ini(fuzz::WriteScratchFile("velmora.ini", bytes));
    const std::string defaultValue = "(default)";
    for (const char* section : {"File", "fILE", ""})
        for (const char* key : {"StartupDir", "startupdir", ""}) {
            const std::string value = ini.ReadString(section, key, defaultValue);
            fuzz::Require(value == defaultValue || value.size() <= kMaxIniValueLength,
                          "at most 1023 characters of a value arrive");
        }
    const std::string written = "/data/fits " + std::to_string(size);
    fuzz::Require(ini.WriteString("File", "StartupDir", written), "writing the scratch settings file");
    fuzz::Require(ini.ReadString("File", "StartupDir", defaultValue) == written,
                  "the value written is the value read back");
    return 0;
}
