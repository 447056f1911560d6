// The maker's layer: the data folders with their fallbacks, the log file shared by the instances
// of the process, the preferences, and the three wrappers over the shell.
#include "framework/core/kavoLog.h"
#include "framework/shell/KestrovaVSTEffect.h"
#include "framework/shell/KestrovaVSTInstrument.h"
#include "instrument/ondrixIdentity.h"
#include "tests/support/fakeEnvironment.h"
#include "tests/support/logLines.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tests the maker's layer over the VST shell: how a product picks its user folder from the
// standard folders and falls back through caches, temporary and home, how it picks the application
// data folder from environment variables, how instances share one log file, and what the
// instrument and effect wrappers report. Each test installs FakeFolders, a fake environment or the
// fixture's temporary folder first, because the KestrovaVST constructor does the folder search
// while it runs. The tests then compare the paths it kept, the captured log lines and the files it
// left on disk. testHost answers only the version query and gives 0 for every other opcode.
intptr_t testHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// "@" stands for the test's temporary folder.
std::string under(const std::string& root, std::string text) {
    // The search resumes after the inserted root, so an '@' inside the root is never replaced
    // again: with root "/t", "@/a:@/b" becomes "/t/a:@/b", the next search starts at 2 and finds
    // the '@' at 5, giving "/t/a:/t/b".
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
        text.replace(at, 1, root);
    return text;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which the
// log tests rely on when nothing was written.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The user's standard folders as a test sets them; none given: the platform has none.
class FakeFolders final : public KestrovaVSTFolders {
public:
    // Registers itself as the folder source and keeps the one it replaced; the destructor puts
    // that one back, and copies are deleted so the swap is undone exactly once.
    FakeFolders() : previous(KestrovaVSTSetFolders(this)) {}
    ~FakeFolders() override { KestrovaVSTSetFolders(previous); }
    FakeFolders(const FakeFolders&) = delete;
    FakeFolders& operator=(const FakeFolders&) = delete;

    // An unset optional means the platform has no such folder; an empty string is still handed
    // over, and the product is expected to treat it as none.
    std::optional<std::string> support, cache, temp, homeFolder;

    bool applicationSupport(kavoStr* out) const override { return give(support, out); }
    bool caches(kavoStr* out) const override { return give(cache, out); }
    bool temporary(kavoStr* out) const override { return give(temp, out); }
    bool home(kavoStr* out) const override { return give(homeFolder, out); }

private:
    // Writes into out only when the folder is set and out is non-null, but reports whether the
    // folder is set either way.
    static bool give(const std::optional<std::string>& folder, kavoStr* out) {
        if (folder && out) out->c(folder->c_str());
        return folder.has_value();
    }
    // The folder source in force before this object, restored by the destructor.
    const KestrovaVSTFolders* previous;
};

// The maker's part alone, as the product would see it.
class Product : public KestrovaVST {
public:
    // Constructing one runs the whole folder search; log() exposes the log path it settled on.
    explicit Product(const char* folderName = kOndrixFolderName, const char* product = kOndrixProduct)
        : KestrovaVST(kOndrixWrapperId, product, kOndrixVersion, kOndrixBundleId, folderName) {}
    const kavoStr& log() const { return logPath; }
};

// Keeps only the folder-search lines, so other output from the constructor does not disturb the
// comparison.
std::vector<std::string> userPathLines(const tLogLines& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
        if (line.find("User path") != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(KestrovaVSTFolders, TheUserFolderAndItsFallbacks) {
    // An unset folder means the platform has none; an empty pathUser means no user folder is
    // expected and no log file either.
    struct Case {
        const char* name;
        std::optional<std::string> support, cache, temp, home;
        std::string pathUser;
        std::vector<std::string> lines; // every "User path" line, in order
    } const cases[] = {
        {"application support", "@/support", "@/cache", {}, {}, "@/support/Kestrova/Ondrix/", {}},
        {"application support not makeable",
         "@/blocked",
         "@/cache",
         {},
         {},
         "@/cache/Kestrova/Ondrix/",
         {"(warning) Kestrova:Ondrix: User path not makeable : @/blocked/Kestrova/Ondrix/\n"}},
        {"application support not writable",
         "@/probed",
         "@/cache",
         {},
         {},
         "@/cache/Kestrova/Ondrix/",
         {"(warning) Kestrova:Ondrix: User path not accessible : @/probed/Kestrova/Ondrix/\n"}},
        {"no caches",
         {},
         {},
         "@/tmp",
         {},
         "@/tmp/Kestrova/Ondrix/",
         {"(warning) Kestrova:Ondrix: User path (Cache) not found.\n"}},
        {"no temporary folder",
         {},
         {},
         {},
         "@/home",
         "@/home/.config/Kestrova/Ondrix/",
         {"(warning) Kestrova:Ondrix: User path (Cache) not found.\n",
          "(warning) Kestrova:Ondrix: User path (Temp) not found.\n"}},
        {"no home",
         {},
         {},
         {},
         {},
         "",
         {"(warning) Kestrova:Ondrix: User path (Cache) not found.\n",
          "(warning) Kestrova:Ondrix: User path (Temp) not found.\n",
          "[ERROR] Kestrova:Ondrix: User path can't be found\n"}},
        {"empty folders count as none",
         "",
         "",
         "",
         "",
         "",
         {"(warning) Kestrova:Ondrix: User path (Cache) not found.\n",
          "(warning) Kestrova:Ondrix: User path (Temp) not found.\n",
          "[ERROR] Kestrova:Ondrix: User path can't be found\n"}},
        {"a relative home",
         {},
         {},
         {},
         "home",
         "",
         {"(warning) Kestrova:Ondrix: User path (Cache) not found.\n",
          "(warning) Kestrova:Ondrix: User path (Temp) not found.\n",
          "[ERROR] Kestrova:Ondrix: User path can't be converted\n"}},
        {"the base itself when nothing below it can be made",
         {},
         "@/blocked",
         {},
         {},
         "@/blocked/",
         {"(warning) Kestrova:Ondrix: User path not makeable : @/blocked/Kestrova/Ondrix/\n",
          "(warning) Kestrova:Ondrix: User path not accessible. (@/blocked/Kestrova/Ondrix/)\n"}},
    };
    // The cases without a usable base must not create Kestrova at the file-system root; the state
    // before the loop is kept so the final check fails only if the tests created it.
    const bool rootHeldIt = fs::exists("/Kestrova");
    for (const auto& c : cases) {
        tTempFolder temp;
        const std::string& root = temp.path();
        // A file where the maker's folder would go; a folder where the writing probe would go.
        fs::create_directories(root + "/blocked");
        std::ofstream(root + "/blocked/Kestrova") << "a file";
        fs::create_directories(root + "/probed/Kestrova/Ondrix/kavo-temp-file-writable.tmp");
        // Only the cache base exists beforehand; the temporary and home bases are not made here,
        // yet the product is expected to create the whole chain below them.
        fs::create_directories(root + "/cache");
        // Declared after the temporary folder so it is destroyed first, and installed before the
        // product, whose constructor reads it.
        FakeFolders folders;
        // Maps '@' to this case's folder and keeps absence as absence; an empty string stays an
        // empty, given folder.
        const auto given = [&](const std::optional<std::string>& folder) {
            return folder ? std::optional<std::string>(under(root, *folder)) : std::nullopt;
        };
        folders.support = given(c.support);
        folders.cache = given(c.cache);
        folders.temp = given(c.temp);
        folders.homeFolder = given(c.home);

        // The capture must exist before the product so the lines written during construction are
        // caught.
        tLogLines log;
        const Product product;
        const std::string expected = under(root, c.pathUser);
        EXPECT_EQ(std::string(product.getPathUser().c()), expected) << c.name;
        // The log file sits in the user folder and is named after the product, e.g.
        // "@/support/Kestrova/Ondrix/Ondrix.log"; there is none when no user folder was found.
        EXPECT_EQ(std::string(product.log().c()), expected.empty() ? "" : expected + "Ondrix.log") << c.name;
        // The process-wide log file name must match the product's, including the empty name.
        EXPECT_EQ(std::string(logFname().c()), std::string(product.log().c())) << c.name;
        // The chosen folder must exist on disk: in "no caches", @/tmp/Kestrova/Ondrix/ is made
        // although @/tmp was not.
        EXPECT_TRUE(expected.empty() || fs::is_directory(expected)) << c.name;

        std::vector<std::string> lines;
        for (const std::string& line : c.lines)
            lines.push_back(under(root, line));
        // The lines come before the log file is set: none carries a time stamp.
        EXPECT_EQ(userPathLines(log), lines) << c.name;
    }
    EXPECT_EQ(fs::exists("/Kestrova"), rootHeldIt) << "a user folder was made in the file-system root";
}

// The override variable beats the XDG variables; otherwise the first entry of XDG_DATA_DIRS that
// holds Kestrova/<folder> wins, so "@/none:@/xdg" gives @/xdg. A null folder name falls back to
// the product name.
TEST(KestrovaVSTFolders, TheApplicationDataFolder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> variables;
        const char* folderName;
        const char* product;
        std::string pathApp;
    } const cases[] = {
        {"the override wins",
         {{"KAVO_APP_DATA_ROOT", "@/app"}, {"XDG_DATA_HOME", "@/xdg"}},
         "Ondrix",
         "Ondrix",
         "@/app/Kestrova/Ondrix/"},
        {"the data folder that holds it",
         {{"XDG_DATA_DIRS", "@/none:@/xdg"}},
         "Ondrix",
         "Ondrix",
         "@/xdg/Kestrova/Ondrix/"},
        {"installed nowhere", {{"XDG_DATA_DIRS", "@/xdg"}}, "Other", "Other", "@/xdg/Kestrova/Other/"},
        {"no folder name: the product's",
         {{"KAVO_APP_DATA_ROOT", "@/app"}},
         nullptr,
         "Other",
         "@/app/Kestrova/Other/"},
    };
    for (const auto& c : cases) {
        tTempFolder temp;
        const std::string& root = temp.path();
        // Only Ondrix is present in the data folder; the "Other" case shows the last entry is
        // still used when no entry holds the folder.
        fs::create_directories(root + "/xdg/Kestrova/Ondrix");
        tFakeEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.set(name, under(root, value));
        FakeFolders folders;
        // A fixed support folder makes the user path the same in every case, so only the
        // application path varies.
        folders.support = root + "/support";
        tLogLines log;
        const Product product(c.folderName, c.product);
        EXPECT_EQ(std::string(product.getPathApp().c()), under(root, c.pathApp)) << c.name;
        const std::string user =
            root + "/support/Kestrova/" + (c.folderName ? c.folderName : c.product) + "/";
        EXPECT_EQ(std::string(product.getPathUser().c()), user) << c.name;
        EXPECT_EQ(std::string(product.log().c()), user + c.product + ".log") << c.name;
        EXPECT_EQ(product.getEndian(), 'L');
    }
}

// Members are built in declaration order: the temporary folder and log capture exist before any
// instance is made, and logFile is where every test expects the shared log.
class KestrovaVSTInstances : public ::testing::Test {
protected:
    std::unique_ptr<KestrovaVSTInstrument> make() {
        return std::make_unique<KestrovaVSTInstrument>(
            testHost, kOndrixPrograms, kOndrixHostParams, kOndrixInputs, kOndrixOutputs, kOndrixWrapperId,
            kOndrixProduct, kOndrixVersion, kOndrixUniqueId, kOndrixBundleId, kOndrixFolderName);
    }

    tTempFolder temp;
    tLogLines log;
    const std::string logFile = temp.file("user/Kestrova/Ondrix/Ondrix.log");
};

// Each Path line counted once shows the second instance skips logging the folders, yet it still
// sets the same log file.
TEST_F(KestrovaVSTInstances, OnlyTheFirstLogsTheFoldersAndBothSetTheLogFile) {
    auto first = make();
    EXPECT_EQ(std::string(logFname().c()), logFile);
    auto second = make();
    EXPECT_EQ(std::string(logFname().c()), logFile);
    EXPECT_EQ(log.count("- Kestrova:Ondrix: Path(App): " + temp.file("app/Kestrova/Ondrix/") + "\n"), 1);
    EXPECT_EQ(log.count("- Kestrova:Ondrix: Path(Usr): " + temp.file("user/Kestrova/Ondrix/") + "\n"), 1);
    EXPECT_EQ(first->getPathUser(), second->getPathUser());
}

// The log file stays open while any instance lives: the first warning written after one reset
// reaches the file, the second written after the last reset does not, and the log file name is
// cleared.
TEST_F(KestrovaVSTInstances, FileLoggingStopsWithTheLastInstanceOnly) {
    auto first = make();
    auto second = make();
    first.reset();
    __log(3, true, "one instance left");
    second.reset();
    __log(3, true, "no instance left");
    const std::string text = readText(logFile);
    EXPECT_NE(text.find("(warning) one instance left\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("no instance left"), std::string::npos) << text;
    EXPECT_TRUE(logFname().isEmpty());
}

// Every wrapper must report "Kestrova" as its vendor, only the instrument carries the synth flag,
// and each is also a KestrovaVST that made its user folder.
TEST_F(KestrovaVSTInstances, TheWrappersGiveTheShellTheMakersName) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<kavoVST>()> make;
        bool synth;
    } const cases[] = {
        {"instrument", [this] { return std::unique_ptr<kavoVST>(make()); }, true},
        {"effect",
         [] {
             // The effects pass no folder name, so their user folder is named after the product
             // "Fx", which the check after the loop relies on.
             return std::unique_ptr<kavoVST>(std::make_unique<KestrovaVSTEffect>(
                 testHost, 1, 2, 2, 2, 7, "Fx", 0x01000000, vstFourCC('T', 'F', 'x', '1'), "com.kestrova.fx",
                 nullptr));
         },
         false},
        {"automated effect",
         [] {
             return std::unique_ptr<kavoVST>(std::make_unique<KestrovaVSTEffectAutomated>(
                 testHost, 1, 2, 2, 2, 8, "Fx", 0x01000000, vstFourCC('T', 'F', 'x', '2'), "com.kestrova.fx",
                 nullptr));
         },
         false},
    };
    for (const auto& c : cases) {
        const auto plugin = c.make();
        // Zero-filled so the vendor text is terminated even if the call writes fewer bytes.
        char vendor[kVstVendorTextSize] = {};
        EXPECT_TRUE(plugin->getVendorString(vendor)) << c.name;
        EXPECT_STREQ(vendor, "Kestrova") << c.name;
        EXPECT_EQ((plugin->getAeffect()->flags & effFlagsIsSynth) != 0, c.synth) << c.name;
        const auto* maker = dynamic_cast<const KestrovaVST*>(plugin.get());
        ASSERT_NE(maker, nullptr) << c.name;
        EXPECT_TRUE(fs::is_directory(maker->getPathUser().c())) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(temp.file("user/Kestrova/Fx"))) << "no folder name: the product's";
}

// Scope 0 writes the machine-wide preferences file; a value stored with 0x10001 is read back with
// scope 1. Path loads prefer the user's value over the machine's, path saves go to the user's
// file, and an unknown key answers false.
TEST_F(KestrovaVSTInstances, PreferencesOfTheProduct) {
    const auto instrument = make();
    const std::string userFile = temp.file("xdg/config/com.kestrova.ondrix.prefs");
    const std::string machineFile = temp.file("xdg/config-dirs/com.kestrova.ondrix.prefs");

    ASSERT_TRUE(instrument->propSetStr(0, "Initial Preset", "050000"));
    EXPECT_EQ(readText(machineFile), "Initial Preset=050000\n") << "scope 0: the machine-wide domain";
    ASSERT_TRUE(instrument->propSetStr(0x10001, "Initial Preset", "051002"));
    kavoStr value;
    EXPECT_TRUE(instrument->propGetStr(1, "Initial Preset", &value));
    EXPECT_STREQ(value.c(), "051002");

    ASSERT_TRUE(instrument->propSetStr(0, "Path - Scala Load", "/machine/scales"));
    EXPECT_TRUE(instrument->propLoadPath("Path - Scala Load", &value)) << "the machine-wide value";
    EXPECT_STREQ(value.c(), "/machine/scales");
    ASSERT_TRUE(instrument->propSavePath("Path - Scala Load", "/home/me/scales"));
    EXPECT_NE(readText(userFile).find("Path - Scala Load=/home/me/scales\n"), std::string::npos)
        << "remembered for the user, not the machine";
    EXPECT_TRUE(instrument->propLoadPath("Path - Scala Load", &value));
    EXPECT_STREQ(value.c(), "/home/me/scales") << "the user's value first";

    // A sentinel value shows that a failed load leaves the output as it was.
    value = "untouched";
    EXPECT_FALSE(instrument->propLoadPath("Path - Scala Save", &value));
    EXPECT_STREQ(value.c(), "untouched");
}

} // namespace
