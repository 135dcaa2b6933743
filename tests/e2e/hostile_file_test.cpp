#include <sys/stat.h>

#include <fstream>
#include <random>

#include "harness/fixture.h"

namespace e2e {
namespace {

// What a disk can hand the program instead of a lesson. Each is loaded by its typed path, then
// viewed, played for a second and stopped; the program must answer throughout and end with a
// loaded text or the unreadable-file message, never an empty text without a word.
struct HostileFile {
    const char* name;
    // Makes the file at this path and returns the path to type (which may be another one).
    std::function<std::filesystem::path(const std::filesystem::path&)> make;
    bool readable;
    bool cut = false;  // longer than a loaded text can hold
};

void PrintTo(const HostileFile& f, std::ostream* os) { *os << f.name; }

std::filesystem::path withBytes(const std::filesystem::path& at, const std::string& bytes) {
    std::ofstream(at, std::ios::binary) << bytes;
    return at;
}

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(16);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Every kind of bad UTF-8: a lone continuation byte, a lead byte cut short at the end of a line
// and of the file, overlong forms, a surrogate, a code past the last plane, 0xFE and 0xFF.
const std::string kInvalidUtf8 =
    "\x80 \xBF x\xC3\r\n\xE2\x82 \xF0\x9F\x98 \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF \xED\xA0\x80 "
    "\xF4\x90\x80\x80 \xFE\xFF \xF8\x88\x80\x80\x80\nE\xE2";

const HostileFile kHostileFiles[] = {
    {"RandomMegabyte", [](auto& p) { return withBytes(p, randomBytes(1 << 20)); }, true, true},
    {"OneLineOf200000", [](auto& p) { return withBytes(p, std::string(200000, 'E')); }, true, true},
    {"OnlyNulBytes", [](auto& p) { return withBytes(p, std::string(5000, '\0')); }, true},
    {"InvalidUtf8", [](auto& p) { return withBytes(p, kInvalidUtf8); }, true},
    {"FiftyThousandCr", [](auto& p) { return withBytes(p, std::string(50000, '\r')); }, true, true},
    {"Fifo", [](auto& p) { ::mkfifo(p.c_str(), 0600); return p; }, false},
    {"DevZero", [](auto&) { return std::filesystem::path("/dev/zero"); }, false},
};

class E2eHostileFile : public EndToEnd, public ::testing::WithParamInterface<HostileFile> {
protected:
    // The label beside "Play Status:".
    Accessible fileStatus() {
        const Accessible heading = app.control(ATSPI_ROLE_LABEL, "Play Status:");
        const auto panel = heading.parent().children();
        for (std::size_t k = 0; k + 1 < panel.size(); ++k)
            if (panel[k].name() == "Play Status:") return panel[k + 1];
        return {};
    }
    // A message box of the program over the main window, with a text that holds `words`.
    Accessible messageBox(const std::string& words = "Could not read") {
        for (const Accessible& w : app.application().children())
            if (w.showing() && (w.role() == ATSPI_ROLE_ALERT || w.role() == ATSPI_ROLE_DIALOG) &&
                w.find([&](const Accessible& a) { return a.name().find(words) != std::string::npos; }))
                return w;
        return {};
    }
};

TEST_P(E2eHostileFile, EndsInALoadedTextOrTheUnreadableFileMessage) {
    const HostileFile& c = GetParam();
    const std::filesystem::path typed = c.make(desktop.dir() / "home" / "hostile.txt");
    app.start();
    app.mainWindow();
    const Accessible status = fileStatus();
    ASSERT_TRUE(status);
    const Accessible display = app.control(ATSPI_ROLE_TEXT, "File Display");

    app.focusMessageBox();
    app.key("alt+l");
    ASSERT_TRUE(waitUntil([&] { return x.viewableNamed("select a text file").has_value(); }));
    const Accessible dialog = app.window("select a text file");
    const Accessible nameBox = dialog.find([](const Accessible& a) { return a.role() == ATSPI_ROLE_TEXT && a.showing(); });
    ASSERT_TRUE(nameBox) << dialog.describe();
    app.click(nameBox.extents());
    app.key("ctrl+a");
    app.type(typed.string());
    ASSERT_TRUE(waitUntil([&] { return nameBox.text() == typed.string(); })) << nameBox.text();
    const Accessible ok = dialog.find(ATSPI_ROLE_PUSH_BUTTON, "OK");
    ASSERT_TRUE(ok) << dialog.describe();
    app.click(ok.extents());
    ASSERT_TRUE(waitUntil([&] { return !x.viewableNamed("select a text file"); })) << "the chooser stayed open";

    if (!c.readable) {
        Accessible box;
        ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(box = messageBox()); }, 10s))
            << "no unreadable-file message; status '" << status.name() << "'";
        EXPECT_NE(box.describe().find("Not a regular file"), std::string::npos) << box.describe();
        app.key("Return");
        ASSERT_TRUE(waitUntil([&] { return !messageBox(); })) << "the message stayed open";
        EXPECT_EQ(status.name(), "No file loaded to play");
        // The keyboard is back in the main window without a click.
        app.key("alt+f");  // nothing loaded: the program says so, at once
        ASSERT_TRUE(waitUntil([&] { return status.name() == "No file is loaded"; }, 10s)) << status.name();
        return;
    }

    ASSERT_TRUE(waitUntil([&] { return status.name() == "Not playing"; }, 10s))
        << "status '" << status.name() << "'" << (messageBox() ? ", with a message" : "");
    EXPECT_FALSE(display.text().empty()) << "the file loaded as an empty text";
    // A text that lacks part of its file says so in a note beside the window, which leaves the
    // keyboard in the main window: the keys below go there.
    if (c.cut) {
        Accessible note;
        ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(note = messageBox("Only the first")); }, 10s))
            << "no note of the cut load";
        EXPECT_NE(note.describe().find("of \"hostile.txt\" were loaded"), std::string::npos) << note.describe();
    } else {
        EXPECT_FALSE(messageBox("Only the first")) << "a note, though the whole file was loaded";
    }
    // The keyboard is back in the main window without a click: Alt+H hides the shown file.
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_PUSH_BUTTON, "View File"); }, 10s))
        << "Alt+H right after the load did nothing";
    EXPECT_EQ(display.text(), "");
    // With the file hidden, H belongs to the Help menu alone.
    app.key("alt+h");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_MENU_ITEM, "About Dittley...").showing(); }, 10s))
        << "Alt+H did not open the Help menu after the file was hidden";
    app.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return !app.control(ATSPI_ROLE_MENU_ITEM, "About Dittley...").showing(); }, 10s));
    app.key("alt+v");
    ASSERT_TRUE(waitUntil([&] { return app.control(ATSPI_ROLE_PUSH_BUTTON, "Hide File") && !display.text().empty(); }, 10s));

    app.key("alt+f");
    ASSERT_TRUE(waitUntil([&] { return status.name() == "Playing text file"; }, 10s)) << status.name();
    std::this_thread::sleep_for(1s);
    app.key("alt+s");
    ASSERT_TRUE(waitUntil([&] { return status.name() == "Finished playing text file"; }, 10s)) << status.name();
    EXPECT_TRUE(app.running());
}

INSTANTIATE_TEST_SUITE_P(Disk, E2eHostileFile, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
