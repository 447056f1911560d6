// The manual as the build lays it out, read back with poppler's tools as a reader's viewer sees it:
// its pages, its contents, its six pictures of the editor, its words and the factory sound set's
// program list and key maps; and the tool's refusal of a source with markup it does not know.
#include "editor/Ondrix_Editor.h"
#include "instrument/files/wavetableNames.h"
#include "instrument/state/valueText.h"
#include "platform/gui/CTextLabel.h"
#include "tests/editor/shippedSkinEditor.h"
#include "tests/support/processRun.h"
#include "tests/support/renderHarness.h"
#include "tests/support/tempFolder.h"
#include "tools/manual/manualPDF.h"
#include "tools/manual/manualSource.h"
#include "tools/manual/pagePictures.h"
#include "tools/skingen/skinImages.h"
#include "tools/soundset/gmSoundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using E = Ondrix_Editor;

const std::string kManual = ONDRIX_MANUAL_PDF;

// One of poppler's tools on the build's manual; its standard output. The tools come with Debian's
// poppler-utils, which scripts/test installs.
std::string poppler(const std::string& tool, std::vector<std::string> arguments, const tTempFolder& temp) {
    const std::string path = "/usr/bin/" + tool;
    if (!fs::exists(path)) {
        ADD_FAILURE() << path << " is missing: install poppler-utils";
        return {};
    }
    arguments.insert(arguments.begin(), path);
    const tProcessRun run = runProcess(arguments, temp.path());
    EXPECT_EQ(run.status, 0) << tool << ": " << run.err;
    return run.out;
}

// Every run of white space as one blank: a line break of the layout is a blank to a reader.
std::string words(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The manual's source.
std::string manualSource() {
    std::ifstream source(ONDRIX_MANUAL_SOURCE);
    std::stringstream text;
    text << source.rdbuf();
    return text.str();
}

// The manual's pages as pdftotext lays them out, line by line as on the page (a table's row on one
// line), each line trimmed and its runs of blanks made one.
std::vector<std::vector<std::string>> layoutPages(const tTempFolder& temp, const std::string& pdf = kManual) {
    const std::string text = poppler("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}, temp);
    std::vector<std::vector<std::string>> pages;
    std::stringstream split(text);
    for (std::string page; std::getline(split, page, '\f');) {
        pages.emplace_back();
        std::stringstream lines(page);
        for (std::string line; std::getline(lines, line);) {
            line = std::regex_replace(line, std::regex("\\s+"), " ");
            line = std::regex_replace(line, std::regex("^ | $"), "");
            if (!line.empty()) pages.back().push_back(line);
        }
    }
    return pages;
}

// Whether the line holds the cells one after the other, whole: "36 C1 Kick 1" is not in
// "36 C1 Kick 10".
bool holdsCells(const std::string& line, const std::string& cells) {
    return (" " + line + " ").find(" " + cells + " ") != std::string::npos;
}

// The page (from 1) of the first line that holds the cells, 0 for none.
int pageHolding(const std::vector<std::vector<std::string>>& pages, const std::string& cells) {
    for (size_t p = 0; p < pages.size(); ++p)
        for (const std::string& line : pages[p])
            if (holdsCells(line, cells)) return static_cast<int>(p) + 1;
    return 0;
}

// The captions the editor writes on the melody page, over the build's data.
std::set<std::string> melodyCaptions() {
    tTempFolder temp;
    fs::create_directories(temp.file("app/Kestrova"));
    fs::create_directory_symlink(fs::path(ONDRIX_MANUAL_PDF).parent_path(), temp.file("app/Kestrova/Ondrix"));
    tShippedSkinEditor ed;
    EXPECT_TRUE(ed.ready()) << ed.error();
    std::set<std::string> found;
    if (!ed.ready()) return found;
    std::set<VSTGUI::CControl*> captions;
    for (const E::tCaptionLink& link : ed.editor().captionLinks())
        captions.insert(link.caption);
    VSTGUI::CViewContainer* melody = ed.editor().panel(E::panelMelody);
    EXPECT_NE(melody, nullptr);
    if (!melody) return found;
    forEachShownControl(*melody, [&](VSTGUI::CControl& control) {
        if (!captions.count(&control)) return;
        if (const auto* label = dynamic_cast<const VSTGUI::CTextLabel*>(&control))
            found.insert(words(label->getText()));
    });
    return found;
}

TEST(Manual, TheBuildsPDFHasItsPagesSixPicturesAndTheWordsOfEveryPage) {
    ASSERT_TRUE(fs::is_regular_file(kManual)) << kManual;
    tTempFolder temp;

    // Pages: every page carries its number at the foot, the last one the count pdfinfo reports.
    const std::string info = poppler("pdfinfo", {kManual}, temp);
    std::smatch pages;
    ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+([0-9]+)"))) << info;
    const int pageCount = std::stoi(pages[1]);
    const std::string text = poppler("pdftotext", {"-enc", "UTF-8", kManual, "-"}, temp);
    std::vector<std::string> pageTexts;
    std::stringstream split(text);
    for (std::string page; std::getline(split, page, '\f');)
        pageTexts.push_back(page);
    ASSERT_GE(pageTexts.size(), size_t(pageCount));
    // A title page, then at least a page for each chapter.
    const std::string markup = manualSource();
    const std::regex chapter("(^|\n)# ");
    const auto chapterCount =
        std::distance(std::sregex_iterator(markup.begin(), markup.end(), chapter), std::sregex_iterator());
    ASSERT_GT(chapterCount, 5);
    EXPECT_GE(pageCount, 1 + chapterCount);
    for (int p = 0; p < pageCount; ++p) {
        const std::string number = std::to_string(p + 1);
        const std::string page = std::regex_replace(pageTexts[p], std::regex("\\s+$"), "");
        EXPECT_TRUE(page.size() >= number.size() && page.substr(page.size() - number.size()) == number)
            << "page " << number << " ends with \"" << page.substr(page.size() > 20 ? page.size() - 20 : 0)
            << "\"";
    }

    // Six pictures, each the whole window at 200 %, one image each (no mask beside it).
    const std::string images = poppler("pdfimages", {"-list", kManual}, temp);
    int pictures = 0, windows = 0;
    std::stringstream rows(images);
    for (std::string row; std::getline(rows, row);) {
        std::smatch m;
        if (!std::regex_search(row, m, std::regex("^\\s*[0-9]+\\s+[0-9]+\\s+(\\w+)\\s+([0-9]+)\\s+([0-9]+)")))
            continue;
        ++pictures;
        EXPECT_EQ(m[1], "image") << row;
        if (m[2] == "1490" && m[3] == "1190") ++windows;
    }
    EXPECT_EQ(pictures, 6) << images;
    EXPECT_EQ(windows, 6) << images;

    // The words: each page by the title its panel shows, and every caption of the melody page.
    const std::string all = words(text);
    std::string lower = all;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const tSkinImage& image : skinImages()) {
        if (image.painter.text.empty() || image.name.find("-back-") == std::string::npos ||
            image.name == "01-back-keyboard" || image.name == "02-back-channel")
            continue;
        std::string title = image.painter.text;
        for (char& c : title)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower.find("the " + title + " page"), std::string::npos) << image.painter.text;
    }
    const std::set<std::string> captions = melodyCaptions();
    EXPECT_GT(captions.size(), 10u);
    for (const std::string& caption : captions)
        EXPECT_NE(all.find(caption), std::string::npos) << "the melody page's caption \"" << caption << "\"";
}

// The contents page after the title page lists every chapter and section of the source in order,
// each with the page its heading is printed on.
TEST(Manual, TheContentsListEveryChapterAndSectionWithThePageItBeginsOn) {
    ASSERT_TRUE(fs::is_regular_file(kManual)) << kManual;
    std::vector<tManualBlock> blocks;
    std::string error;
    ASSERT_TRUE(parseManual(manualSource(), ONDRIX_MANUAL_SOURCE, pictureNames(), &blocks, &error)) << error;
    std::vector<std::string> headings;
    for (const tManualBlock& block : blocks)
        if (block.kind == tManualKind::chapter || block.kind == tManualKind::section)
            headings.push_back(block.text);
    ASSERT_GT(headings.size(), 20u);

    tTempFolder temp;
    const auto pages = layoutPages(temp);
    ASSERT_GT(pages.size(), 2u);
    ASSERT_FALSE(pages[1].empty());
    ASSERT_EQ(pages[1][0], "Contents") << "the second page begins with \"" << pages[1][0] << "\"";

    // "Title . . . . 12": the title, a dotted leader and the page.
    const std::regex entry("^(.*?) ?(\\. ?)+ ?([0-9]+)$");
    std::vector<std::pair<std::string, int>> listed;
    size_t p = 1;
    for (; p < pages.size() && listed.size() < headings.size(); ++p)
        for (const std::string& line : pages[p]) {
            std::smatch m;
            if (listed.size() < headings.size() && std::regex_match(line, m, entry))
                listed.emplace_back(m[1], std::stoi(m[3]));
        }
    ASSERT_EQ(listed.size(), headings.size());
    // Each heading on a line of its own, at or after the one before it.
    size_t from = p;
    for (size_t k = 0; k < headings.size(); ++k) {
        SCOPED_TRACE(headings[k]);
        EXPECT_EQ(listed[k].first, headings[k]);
        size_t at = from;
        while (at < pages.size() &&
               std::find(pages[at].begin(), pages[at].end(), headings[k]) == pages[at].end())
            ++at;
        ASSERT_LT(at, pages.size()) << "no page shows the heading after page " << from + 1;
        EXPECT_EQ(listed[k].second, static_cast<int>(at) + 1);
        from = at;
    }
}

// The program list and the kits' key maps are the factory set's, as the build wrote it: the program
// names as a program change loads them, the slots' sounds as the channel's kit holds them. The
// Standard Kit's map is checked on the printed pages; every kit's table in the source names exactly
// its keys (the other kits those where they differ from the Standard Kit).
TEST(Manual, ListsTheFactoryProgramsAndEveryKitsKeyMap) {
    ASSERT_TRUE(fs::is_regular_file(kManual)) << kManual;
    tRenderHarness harness{
        {.sampleRate = 32000.0, .soundSetFolder = fs::path(kManual).parent_path().string()}};
    ASSERT_TRUE(harness.built()) << harness.error();
    Ondrix& engine = harness.engine();
    const auto programChange = [&](int ch, int program) {
        harness.midi(harness.position(), static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(program), 0);
        harness.render(64);
    };

    tTempFolder temp;
    const auto pages = layoutPages(temp);
    const std::string head = "number program number program";
    std::set<int> programPages;
    for (int program = 0; program < 128; ++program) {
        programChange(0, program);
        char cells[96];
        std::snprintf(cells, sizeof cells, "%03d %s", program, engine.getChanName(0));
        const int page = pageHolding(pages, cells);
        EXPECT_NE(page, 0) << "program " << cells;
        if (page) programPages.insert(page);
    }
    // A table that goes on over a page shows its head there again.
    for (const int page : programPages)
        EXPECT_NE(std::find(pages[page - 1].begin(), pages[page - 1].end(), head), pages[page - 1].end())
            << "page " << page << " lists programs under no head";

    // Each kit's map: key, note name and the slot's sound, "(empty)" for a slot without one.
    constexpr int kDrumChan = 9, kFirstSlotKey = 24;
    const auto& kits = kGmKitNames;
    std::vector<std::vector<std::string>> maps;
    for (int kit = 0; kit < 8; ++kit) {
        programChange(kDrumChan, 8 * kit);
        EXPECT_STREQ(engine.getChanName(kDrumChan), kits[kit]);
        maps.emplace_back();
        for (int slot = 0; slot < prm::numDrumSlots; ++slot) {
            tWavetableID wave{};
            engine.getOscWavetableD(kDrumChan, slot, &wave);
            const char* name = wave.wavetable != 0 ? wavetableName(wave) : nullptr;
            char note[kParamTextSize];
            valueText::putNote(note, kFirstSlotKey + slot);
            maps.back().push_back(std::to_string(kFirstSlotKey + slot) + " " + note + " " +
                                  (name ? name : "(empty)"));
        }
    }
    for (const std::string& cells : maps[0])
        EXPECT_NE(pageHolding(pages, cells), 0) << "the Standard Kit's key " << cells;

    std::vector<tManualBlock> blocks;
    std::string error;
    ASSERT_TRUE(parseManual(manualSource(), ONDRIX_MANUAL_SOURCE, pictureNames(), &blocks, &error)) << error;
    // The Standard Kit's table, keys side by side in threes, under its section; the other kits' in
    // one table, each row led by the kit's name.
    const auto section = std::find_if(blocks.begin(), blocks.end(), [&](const tManualBlock& b) {
        return b.kind == tManualKind::section && b.text == kits[0];
    });
    ASSERT_NE(section, blocks.end());
    const auto standard = std::find_if(section, blocks.end(),
                                       [](const tManualBlock& b) { return b.kind == tManualKind::table; });
    const auto others = std::find_if(blocks.begin(), blocks.end(), [](const tManualBlock& b) {
        return b.kind == tManualKind::table &&
               b.rows[0] == std::vector<std::string>{"kit", "key", "note", "sound"};
    });
    ASSERT_NE(standard, blocks.end());
    ASSERT_NE(others, blocks.end());
    std::map<std::string, std::set<std::string>> listed;
    for (size_t r = 1; r < standard->rows.size(); ++r)
        for (size_t c = 0; c + 2 < standard->rows[r].size(); c += 3)
            if (!standard->rows[r][c].empty())
                listed[kits[0]].insert(standard->rows[r][c] + " " + standard->rows[r][c + 1] + " " +
                                       standard->rows[r][c + 2]);
    for (size_t r = 1; r < others->rows.size(); ++r)
        if (others->rows[r].size() == 4)
            listed[others->rows[r][0]].insert(others->rows[r][1] + " " + others->rows[r][2] + " " +
                                              others->rows[r][3]);
    for (int kit = 0; kit < 8; ++kit) {
        SCOPED_TRACE(kits[kit]);
        std::set<std::string> wanted;
        for (size_t slot = 0; slot < maps[kit].size(); ++slot)
            if (kit == 0 || maps[kit][slot] != maps[0][slot]) wanted.insert(maps[kit][slot]);
        EXPECT_EQ(listed[kits[kit]], wanted);
    }
}

// Where chapters begin: on a new page, unless the page before would be left mostly empty while the
// chapter, or its heading and first paragraph, fits there.
TEST(Manual, AChapterGoesOnOnAPageThatWouldBeLeftMostlyEmpty) {
    // A paragraph of about n lines of text.
    const auto lines = [](int n) {
        std::string text;
        for (int k = 0; k < 21 * n; ++k)
            text += "filler ";
        return text + "\n\n";
    };
    const struct {
        const char* what;
        std::string source;
        std::vector<int> pages; // of the chapters A, B, C; the contents are page 2
    } cases[] = {
        {"three short chapters share a page",
         "# A\n" + lines(1) + "# B\n" + lines(1) + "# C\n" + lines(1),
         {3, 3, 3}},
        {"a long chapter begins on the half-empty page",
         "# A\n" + lines(1) + "# B\n" + lines(5) + lines(80),
         {3, 3}},
        {"a short chapter fills the page's foot", "# A\n" + lines(30) + "# B\n" + lines(8), {3, 3}},
        {"a chapter that fits neither way turns the page", "# A\n" + lines(45) + "# B\n" + lines(20), {3, 4}},
    };
    tTempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tManualBlock> blocks;
        std::string error;
        ASSERT_TRUE(parseManual("= Ondrix\n" + c.source, "m", pictureNames(), &blocks, &error)) << error;
        const std::string pdf = temp.file("flow.pdf");
        ASSERT_EQ(writeManualPDF(
                      blocks, [](const std::string&) { return nullptr; }, pdf, &error),
                  0)
            << error;
        const auto pages = layoutPages(temp, pdf);
        for (size_t k = 0; k < c.pages.size(); ++k) {
            const std::string heading(1, static_cast<char>('A' + k));
            int found = 0;
            for (size_t p = 2; p < pages.size() && !found; ++p)
                if (std::find(pages[p].begin(), pages[p].end(), heading) != pages[p].end())
                    found = static_cast<int>(p) + 1;
            EXPECT_EQ(found, c.pages[k]) << "chapter " << heading;
        }
    }
}

TEST(Manual, RefusesUnknownMarkupNamingTheLine) {
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"### Too deep", "unknown markup element \"###"},
        {"#Heading", "unknown markup element \"#H"},
        {"@table a b", "unknown markup element \"@table\""},
        {"-item", "unknown markup element \"-item"},
        {"=Title", "unknown markup element \"=Title"},
        {"@picture keyboard The keyboard", "no page \"keyboard\""},
        // A lone Latin-1 byte, a cut sequence; the replacement character itself is text.
        {"Caf\xE9 au lait", "invalid UTF-8 at byte 4 of the line"},
        {"\xEF\xBF\xBD ok, \xE2\x82", "invalid UTF-8 at byte 9 of the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text =
            std::string("= Ondrix\n\nA paragraph\nof two lines.\n") + c.line + "\n- a list\n";
        std::vector<tManualBlock> blocks;
        std::string error;
        EXPECT_FALSE(parseManual(text, "manual.txt", pictureNames(), &blocks, &error));
        EXPECT_NE(error.find("manual.txt:5: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_TRUE(blocks.empty());
    }

    // The tool says it and writes nothing; it does not get as far as the editor.
    tTempFolder temp;
    std::ofstream(temp.file("manual.txt")) << "= Ondrix\n# Pages\n@picture mixer The mixer\n@table x\n";
    const tProcessRun run = runProcess({ONDRIX_MANUAL_TOOL, "--source", "manual.txt", "--data",
                                        temp.file("nothing"), "--out", temp.file("out.pdf")},
                                       temp.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("manual.txt:4: unknown markup element \"@table\""), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(temp.file("out.pdf")));
}

// A source that is no regular text file, or a data folder the pictures cannot be drawn from: the
// tool says what and where, ends with a failure status and leaves no file behind. Each of these once
// printed a broken manual with success, hung, ran out of memory or aborted.
TEST(Manual, RefusesBrokenSourcesAndPicturesWritingNothing) {
    tTempFolder temp;
    const std::string good = "= Ondrix\n# Pages\nThe mixer:\n@picture mixer The mixer\n";
    std::ofstream(temp.file("invalid.txt")) << good << "Caf\xE9 au lait\n";
    mkfifo(temp.file("pipe.txt").c_str(), 0600);
    fs::create_directory(temp.file("folder.txt"));
    // Sparse: larger than any manual, without using the disk.
    std::ofstream(temp.file("huge.txt")) << good;
    fs::resize_file(temp.file("huge.txt"), 64ull << 20);
    std::ofstream(temp.file("good.txt")) << good;
    // The build's factory data without its skins: the editor opens, but draws no page.
    const fs::path factory = fs::path(ONDRIX_MANUAL_PDF).parent_path();
    fs::create_directories(temp.file("bare/Kestrova/Ondrix"));
    for (const auto& entry : fs::directory_iterator(factory))
        if (entry.path().filename() != "skins")
            fs::create_symlink(entry.path(), temp.file("bare/Kestrova/Ondrix") / entry.path().filename());
    const std::string data = factory.parent_path().parent_path().string();

    const struct {
        const char* source;
        std::string data;
        const char* said;
    } cases[] = {
        {"invalid.txt", data, "invalid.txt:5: invalid UTF-8 at byte 4"},
        {"pipe.txt", data, "cannot read pipe.txt: not a regular file"},
        {"folder.txt", data, "cannot read folder.txt: not a regular file"},
        {"huge.txt", data, "cannot read huge.txt: larger than 4 MiB"},
        {"good.txt", temp.file("bare"), "the page \"mixer\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const tProcessRun run = runProcess({"/usr/bin/timeout", "60", ONDRIX_MANUAL_TOOL, "--source",
                                            c.source, "--data", c.data, "--out", "out/manual.pdf"},
                                           temp.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(temp.file("out/manual.pdf")));
        EXPECT_TRUE(!fs::exists(temp.file("out")) || fs::is_empty(temp.file("out")));
    }
}

TEST(Manual, ReadsEveryElementOfTheMarkup) {
    const std::string text =
        "%% a note\n= Ondrix\n# Chapter\n## Section\nOne\nparagraph.\n\nAnother.\n- first\n  "
        "goes on\n- second\n\n| a | b |\n| 1 | 2 |\n@picture drum The drum page\n";
    std::vector<tManualBlock> blocks;
    std::string error;
    ASSERT_TRUE(parseManual(text, "m", pictureNames(), &blocks, &error)) << error;
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_EQ(blocks[0].kind, tManualKind::title);
    EXPECT_EQ(blocks[1].kind, tManualKind::chapter);
    EXPECT_EQ(blocks[2].kind, tManualKind::section);
    EXPECT_EQ(blocks[3].text, "One paragraph.");
    EXPECT_EQ(blocks[4].text, "Another.");
    EXPECT_EQ(blocks[5].items, (std::vector<std::string>{"first goes on", "second"}));
    EXPECT_EQ(blocks[6].rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", "2"}}));
    EXPECT_EQ(blocks[7].picture, "drum");
    EXPECT_EQ(blocks[7].text, "The drum page");
    EXPECT_EQ(blocks[7].line, 15);
}

} // namespace
