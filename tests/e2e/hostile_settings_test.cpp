#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>

#include "harness/fixture.h"

namespace e2e {
namespace {

// Settings files written by something else. The program must start at once with the defaults or
// the values it could read, show no message, and after a change and Quit leave in place what it
// could not read.
struct HostileSettings {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* speed = "15 wpm";  // the option it starts with: the default, or the one it could read
};

void PrintTo(const HostileSettings& s, std::ostream* os) { *os << s.name; }

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(16);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

const HostileSettings kHostileSettings[] = {
    {"RandomBytes", [](auto& p) { std::ofstream(p, std::ios::binary) << randomBytes(4096); }},
    {"TenMegabytes", [](auto& p) { std::ofstream(p, std::ios::binary) << randomBytes(10 << 20); }},
    {"AFolder", [](auto& p) { std::filesystem::create_directory(p); }},
    {"ALinkLoop", [](auto& p) { std::filesystem::create_symlink(p.filename(), p); }},
    {"AFifo", [](auto& p) { ::mkfifo(p.c_str(), 0600); }},
    {"OursWithALineOfGarbage",
     [](auto& p) { std::ofstream(p, std::ios::binary) << "[Speed]\n1=67\n\x01\xFFnot a setting\n"; }, "  5 wpm"},
};

// The file's kind and, for a file, its bytes.
std::string snapshot(const std::filesystem::path& p) {
    const auto status = std::filesystem::symlink_status(p);
    std::ostringstream s;
    s << static_cast<int>(status.type()) << ':';
    if (status.type() == std::filesystem::file_type::regular) s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

class E2eHostileSettings : public EndToEnd, public ::testing::WithParamInterface<HostileSettings> {};

TEST_P(E2eHostileSettings, StartWithWhatCanBeReadAndLeaveTheFileAsItWas) {
    const std::filesystem::path file = app.settingsFile();
    std::filesystem::create_directories(file.parent_path());
    GetParam().make(file);
    const std::string before = snapshot(file);

    app.start();
    app.mainWindow();
    EXPECT_TRUE(app.control(ATSPI_ROLE_RADIO_BUTTON, GetParam().speed).checked());
    EXPECT_TRUE(app.control(ATSPI_ROLE_RADIO_BUTTON, "667 Hertz").checked());
    for (const Accessible& w : app.application().children())
        EXPECT_FALSE(w.showing() && (w.role() == ATSPI_ROLE_ALERT || w.role() == ATSPI_ROLE_DIALOG)) << w.describe();

    app.focusMessageBox();
    app.key("alt+0");  // 10 wpm: a change that saves
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_RADIO_BUTTON, "10 wpm").checked(); }, 10s));
    app.key("alt+q");
    ASSERT_TRUE(app.waitForExit()) << "Quit did not end the program";
    EXPECT_EQ(app.exitStatus(), 0);
    EXPECT_TRUE(snapshot(file) == before) << "the settings file was replaced";
}

INSTANTIATE_TEST_SUITE_P(Disk, E2eHostileSettings, ::testing::ValuesIn(kHostileSettings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
