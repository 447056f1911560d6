/*
 * Turns a list file's text into trimmed names, and loads such a file whole before splitting it.
 * kavoNameListLoad reads at most bounds.fileBytes through kavoFile and hands the text to
 * kavoNameListRead. kavoNameListRead walks the lines with kavoForEachLine and applies the line and
 * name bounds.
 */
#include "framework/files/kavoNameList.h"

#include "framework/files/kavoFile.h"
#include "framework/files/kavoTextLines.h"

#include <cerrno>
#include <string>

std::vector<kavoStr> kavoNameListRead(std::string_view text, const tNameListBounds& bounds,
                                      bool* linesLeftOut) {
    static constexpr const char* kBlanks = " \t\r\n";
    std::vector<kavoStr> names;
    bool leftOut = false;
    kavoStr line;
    kavoForEachLine(text, [&](std::string_view bytes) {
        // An empty line is skipped before the length test, so it never counts as left out.
        if (bytes.empty()) return true;
        // An overlong line is dropped and the walk goes on, so later short lines still give names.
        if (bytes.size() > bounds.lineBytes) {
            leftOut = true;
            return true;
        }
        line.clear();
        line.c(bytes.data(), static_cast<int>(bytes.size()));
        line.ltrims(kBlanks);
        line.rtrims(kBlanks);
        if (line.isEmpty()) return true;
        // Reached only by a line that is not blank after trimming. With bounds.names 2 and three
        // names, the third sets leftOut and stops the walk.
        if (names.size() >= bounds.names) {
            leftOut = true;
            return false;
        }
        names.push_back(line);
        return true;
    });
    if (linesLeftOut) *linesLeftOut = leftOut;
    return names;
}

int kavoNameListLoad(const kavoStr& path, const tNameListBounds& bounds, std::vector<kavoStr>* names,
                     bool* linesLeftOut) {
    names->clear();
    if (linesLeftOut) *linesLeftOut = false;
    kavoFile file(path, kavoFile::kRead | kavoFile::kText);
    // A file that is not open but reports no error still fails, with ENOENT.
    if (file.getError() != 0 || !file.isOpened()) return file.getError() != 0 ? file.getError() : ENOENT;
    std::string text;
    const bool whole = file.readAtMost(&text, bounds.fileBytes);
    const int error = file.getError();
    file.close();
    // readAtMost reports false when the text exceeds the bound or the read fails. The file's error
    // is taken before close, so closing cannot change it.
    if (!whole) return error;
    *names = kavoNameListRead(text, bounds, linesLeftOut);
    return 0;
}
