/*
 * Finds and orders the bank files of one kind, and takes a bank's number and name apart from a
 * file name. Error boxes either show at once or wait in a tHeldBoxes until its show(). The name
 * helpers read plain zero-ended strings and write fixed fields that always end in a zero byte.
 */
#include "instrument/files/bankFiles.h"

#include "framework/files/kavoFileFind.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/ondrixIdentity.h"

#include <algorithm>
#include <cstring>
#include <utility>

void tHeldBoxes::show() {
    std::vector<std::pair<const char*, kavoStr>> shown;
    // Swapping empties the member before any box shows, so each held box appears once and a later
    // show() starts from nothing.
    shown.swap(boxes);
    for (const auto& [message, path] : shown)
        bankFileErrorBox(message, path);
}

void bankFileErrorBox(const char* message, const kavoStr& path, tHeldBoxes* held) {
    if (held != nullptr) {
        held->add(message, path);
        return;
    }
    kavoErrorBox(message, path, kOndrixErrorTitle);
}

int listBankFiles(const kavoStr& folder, const char* extension, kavoStr (&names)[maxBankFiles]) {
    kavoFileFind find(folder + "*" + extension, true);
    kavoStr name;
    unsigned attr = 0;
    int count = 0;
    // The count test ends the listing at maxBankFiles, and the later files of the folder are left
    // out.
    for (bool more = find.first(folder + "*" + extension, &name, &attr); more && count < maxBankFiles;
         more = find.next(&name, &attr)) {
        if (attr & kavoFileAttrFolder) continue;
        names[count++] = name;
    }
    find.close();

    // Exchange sort by the names without extension: a position takes every later name that is
    // smaller.
    kavoStr stems[maxBankFiles];
    for (int i = 0; i < count; ++i)
        stems[i] = bankFileStem(names[i]);
    // Stems and names swap together, so that stems[i] always belongs to names[i].
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (stems[i].cmp(stems[j]) > 0) {
                std::swap(stems[i], stems[j]);
                std::swap(names[i], names[j]);
            }
        }
    }
    return count;
}

kavoStr bankFileStem(const kavoStr& fileName) {
    const char* const text = fileName.c();
    const char* const dot = std::strrchr(text, '.');
    kavoStr stem;
    stem.c(text, dot != nullptr ? static_cast<int>(dot - text) : -1);
    return stem;
}

int bankNumber(const char* fileName) {
    int number = 0;
    // Only up to three leading digits count: "012 Strings" steps through 0, 1 and 12, and "1234"
    // gives 123. A non-digit or the terminator ends the loop early.
    for (int i = 0; i < 3 && fileName[i] >= '0' && fileName[i] <= '9'; ++i)
        number = number * 10 + (fileName[i] - '0');
    return number;
}

void bankName(const char* fileName, char (&name)[bankNameSize]) {
    const std::size_t length = std::strlen(fileName);
    if (length > 4)
        copyNameField(name, bankNameSize, fileName + 4, length - 4);
    else
        std::memset(name, 0, bankNameSize);
}

void copyNameField(char* field, std::size_t size, const char* text, std::size_t length) {
    if (length > size - 1) {
        length = size - 1;
        // text[length] is the first byte dropped. While it is a UTF-8 continuation byte
        // (10xxxxxx), the cut moves back one byte, so it lands on the start of a character and no
        // character is split.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memset(field, 0, size);
    std::memcpy(field, text, length);
}
