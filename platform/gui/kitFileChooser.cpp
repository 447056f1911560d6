/*
 * Implements the kit's own file chooser as a model with no window of its own: a Folder field, a
 * scrolling list of the current folder, a Name field when saving, a type button, and Open or Save
 * and Cancel. enter() sets the folder, reload() reads it into `listed` (folders first, then files
 * of the chosen type), and select() moves the selection and scrolls it into view. The key, text,
 * press, drag, release and wheel handlers drive these and set `dirty` when the look changes. A
 * choice ends in finishWith() or cancel(), which set `result` and `done`; runKitFileDialog shows
 * the chooser through x11RunDialog and hands on the path.
 */
#include "platform/gui/kitFileChooser.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"
#include "platform/os/osEnvironment.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace VSTGUI {
namespace {

using namespace dialogLook;

// The selection is white on dark blue.
const CColor kFieldColor = {255, 255, 255, 255};
const CColor kDimTextColor = {90, 90, 90, 255};
const CColor kSelectedColor = {36, 84, 170, 255};
const CColor kSelectedTextColor = {255, 255, 255, 255};

constexpr double kWidth = 600;
constexpr double kPad = 12;
constexpr double kRow = 22;
constexpr double kLabelWidth = 56;
constexpr double kSmallButton = 64;
constexpr double kButtonWidth = 96;
// A line under the Folder field for what it says about a typed folder.
constexpr double kNoticeRow = 20;
// The list starts below the Folder row and its notice line: 12 + 22 + 20 = 54 units from the top.
constexpr double kListTop = kPad + kRow + kNoticeRow;
constexpr int kRows = 14;
// Fourteen rows of 22 units end the list at 54 + 308 = 362.
constexpr double kListBottom = kListTop + kRows * kRow;
constexpr double kFontSize = 13;
constexpr double kBarWidth = 12;
// The shortest thumb: with 300 entries the share 308 * 14 / 300, about 14.4, is raised to 16.
constexpr double kMinThumb = 16;
const CColor kNoticeColor = {176, 0, 32, 255};
const CColor kTrackColor = {226, 226, 226, 255};
const CColor kThumbColor = {150, 150, 150, 255};

// Buttons, for the press that must end on the same one.
enum Button { kUp, kHome, kType, kConfirm, kCancel, kButtons };

// Lowers ASCII letters byte by byte; the cast keeps bytes above 127, such as parts of UTF-8
// characters, from reaching tolower as negative values.
std::string lower(std::string text) {
    for (char& ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// stat follows links, so a link to a folder counts as a folder; a missing path or a failing stat
// gives false.
bool isFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder counts as readable when opendir succeeds; the handle is closed at once, since only that
// success matters.
bool readableFolder(const std::string& path) {
    if (!isFolder(path)) return false;
    DIR* directory = opendir(path.c_str());
    if (directory) closedir(directory);
    return directory != nullptr;
}

// Whether the name ends in ".extension", in any case.
bool hasExtension(const std::string& name, const std::string& extension) {
    // Put together by appends: GCC 12 at -O3 warns falsely on a literal joined to a string.
    std::string suffix(1, '.');
    suffix += lower(extension);
    const std::string own = lower(name);
    // The name must be longer than the suffix: "song.WAV" matches the extension wav, while a bare
    // ".wav" does not.
    return own.size() > suffix.size() && own.compare(own.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// lstat does not follow links, so a dangling link still exists here, and saving over it asks
// before replacing it.
bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// No slash is doubled: ("/", "a") gives "/a", ("/home", "a") gives "/home/a", and an empty folder
// gives the bare name.
std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Trailing slashes are dropped, then everything from the last slash on: "/home/me/" gives "/home",
// while "/home", "/" and a name without a slash all give "/".
std::string parentOf(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

void drawField(CDrawContext& context, const CRect& box, KitTextField& field, CFontDesc* font, bool focus) {
    context.setFillColor(kFieldColor);
    context.drawRect(box, kDrawFilled);
    drawOutline(context, box, focus, 2);
    // The text is inset 5 units on each side, inside the 2-unit focus outline.
    field.draw(context, CRect(box.left + 5, box.top, box.right - 5, box.bottom), font, kText, kLeftText,
               focus);
}

} // namespace

KitFileChooser::KitFileChooser(const OsFileDialogRequest& request,
                               std::function<int(const OsAlertRequest&)> ask)
    : request(request), ask(std::move(ask)), saving(request.kind == OsFileDialogRequest::Kind::save),
      font(new CFontDesc("Helvetica", kFontSize)),
      boldFont(new CFontDesc("Helvetica", kFontSize, kBoldFace)) {
    // Without a question handler, osRunAlert asks before a file is replaced.
    if (!this->ask) this->ask = osRunAlert;
    std::string start = request.initialFolder;
    std::string name = request.defaultName;
    // A proposed name with a folder of its own starts there.
    if (saving && !name.empty() && name.front() == '/') {
        start = parentOf(name);
        name = name.substr(name.rfind('/') + 1);
    }
    nameField.setText(name);
    // A start folder that is missing or is not a folder falls back to HOME, and to the root when
    // HOME is unset or empty.
    if (start.empty() || !isFolder(start)) {
        std::string home;
        start = osEnvironment().variable("HOME", &home) && !home.empty() ? home : "/";
    }
    if (saving) focused = Focus::name;
    enter(start);
}

// Each font was made with one reference in the constructor; forget drops that reference.
KitFileChooser::~KitFileChooser() {
    font->forget();
    boldFont->forget();
}

// Height is the list's bottom, plus one 22-unit row with a 10-unit gap each for the type row and
// the bottom buttons (one more row for Name when saving), plus padding: 362 + 2 * 32 + 12 = 438 to
// open, 470 to save.
CPoint KitFileChooser::size() const {
    return {kWidth, kListBottom + (saving ? 3 : 2) * (kRow + 10) + kPad};
}

// Up and Home sit at the right end of the Folder row, 6 units apart: Up spans 454 to 518, Home 524
// to 588.
CRect KitFileChooser::upButton() const {
    return {kWidth - kPad - 2 * kSmallButton - 6, kPad, kWidth - kPad - kSmallButton - 6, kPad + kRow};
}

CRect KitFileChooser::homeButton() const {
    return {kWidth - kPad - kSmallButton, kPad, kWidth - kPad, kPad + kRow};
}

// Below the list, or below the Name field when saving: the top is at 372 or 404.
CRect KitFileChooser::typeButton() const {
    const double top = kListBottom + 10 + (saving ? kRow + 10 : 0);
    return {kPad + kLabelWidth, top, kWidth - kPad, top + kRow};
}

// Both bottom buttons are 4 units taller than a row and sit one padding above the bottom: to open,
// their top is 438 - 12 - 26 = 400; Open spans 386 to 482 and Cancel 492 to 588.
CRect KitFileChooser::confirmButton() const {
    const double top = size().y - kPad - kRow - 4;
    return {kWidth - kPad - 2 * kButtonWidth - 10, top, kWidth - kPad - kButtonWidth - 10, top + kRow + 4};
}

CRect KitFileChooser::cancelButton() const {
    const double top = size().y - kPad - kRow - 4;
    return {kWidth - kPad - kButtonWidth, top, kWidth - kPad, top + kRow + 4};
}

// Rows are placed relative to scrollTop, so a scrolled-out entry gets a box above or below the
// list; rows end at the bar's left edge while a bar is shown.
CRect KitFileChooser::rowRect(int entry) const {
    const double top = kListTop + (entry - scrollTop) * kRow;
    const CRect bar = scrollBar();
    return {kPad, top, bar.isEmpty() ? kWidth - kPad : bar.left, top + kRow};
}

// The Folder field runs from after its label to 8 units before Up: 68 to 446.
CRect KitFileChooser::pathBox() const {
    return {kPad + kLabelWidth, kPad, upButton().left - 8, kPad + kRow};
}

// The Name box is empty for an open dialog, so pointInside never finds a press in it.
CRect KitFileChooser::nameBox() const {
    const double top = kListBottom + 10;
    return saving ? CRect(kPad + kLabelWidth, top, kWidth - kPad, top + kRow) : CRect();
}

// While every entry fits, the bar is an empty rectangle; callers test isEmpty instead of the
// count.
CRect KitFileChooser::scrollBar() const {
    if (int(listed.size()) <= visibleRows()) return {};
    return {kWidth - kPad - kBarWidth, kListTop, kWidth - kPad, kListBottom};
}

// The thumb's height is the visible share of the bar, but at least kMinThumb. Its top moves over
// the remaining travel as scrollTop goes from 0 to count - rows; a bar means count exceeds rows,
// so the divisor is never zero. With 28 entries, the height is 308 * 14 / 28 = 154, and at
// scrollTop 7 the top is 54 + 154 * 7 / 14 = 131.
CRect KitFileChooser::scrollThumb() const {
    const CRect bar = scrollBar();
    if (bar.isEmpty()) return {};
    const int count = int(listed.size());
    const double height = std::max(kMinThumb, bar.getHeight() * visibleRows() / count);
    const double top = bar.top + (bar.getHeight() - height) * scrollTop / (count - visibleRows());
    return {bar.left, top, bar.right, top + height};
}

// Clamped so that the last page stays full: with 20 entries the top ranges from 0 to 6, and a list
// that fits keeps 0.
void KitFileChooser::scrollTo(int top) {
    scrollTop = std::clamp(top, 0, std::max(0, int(listed.size()) - visibleRows()));
    dirty = true;
}

int KitFileChooser::visibleRows() const {
    return kRows;
}

// An index past the types stands for all files, and a type without an extension matches every
// file.
bool KitFileChooser::matchesType(const std::string& name) const {
    if (typeIndex >= request.types.size()) return true;
    const std::string& extension = request.types[typeIndex].extension;
    return extension.empty() || hasExtension(name, extension);
}

// A trailing slash is dropped except on the root, so joined and parentOf always see one form of
// the folder.
void KitFileChooser::enter(const std::string& folder) {
    current = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    pathField.setText(current);
    noticeText.clear();
    reload();
    // The name typed so far stays: only a file the user picks fills it in.
    select(listed.empty() ? -1 : 0, false);
    // The old folder's scroll position, carried through reload, is dropped here, after select may
    // have moved it.
    scrollTop = 0;
}

void KitFileChooser::reload() {
    listed.clear();
    // The type-ahead prefix searched the old entries, so it starts over.
    typed.clear();
    DIR* directory = opendir(current.c_str());
    // A folder that cannot be opened leaves the list empty and marks it unreadable, which draw
    // reports.
    unreadable = directory == nullptr;
    if (directory) {
        std::vector<Entry> folders, files;
        while (const dirent* item = readdir(directory)) {
            const std::string name = item->d_name;
            // Names starting with a dot are hidden, which also skips "." and "..".
            if (name.empty() || name.front() == '.') continue;
            // Each entry is stat'ed by its full path, so a link to a folder lists as a folder;
            // folders are never filtered by type.
            if (isFolder(joined(current, name)))
                folders.push_back({name, true});
            else if (matchesType(name))
                files.push_back({name, false});
        }
        closedir(directory);
        const auto byName = [](const Entry& a, const Entry& b) {
            const std::string la = lower(a.name), lb = lower(b.name);
            // Order ignores case, and ties fall back to a case-sensitive compare, so "a" and "A"
            // keep a fixed order.
            return la != lb ? la < lb : a.name < b.name;
        };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        listed = std::move(folders);
        listed.insert(listed.end(), files.begin(), files.end());
    }
    // The selection is clamped to the new list, down to -1 when it is empty; a longer list leaves
    // it unchanged.
    selection = std::min(selection, int(listed.size()) - 1);
    // Re-clamping the old scroll position pulls it back for a shorter list.
    scrollTo(scrollTop);
}

// Clamps to the list, so stepping past either end stays on the first or last entry, then scrolls
// just enough to show it: selecting entry 20 with top 0 and 14 rows moves the top to 20 - 14 + 1 =
// 7.
void KitFileChooser::select(int entry, bool fillName) {
    selection = listed.empty() ? -1 : std::clamp(entry, 0, int(listed.size()) - 1);
    if (selection >= 0) {
        if (selection < scrollTop) scrollTop = selection;
        if (selection >= scrollTop + visibleRows()) scrollTop = selection - visibleRows() + 1;
        // Selected in the field, so that a name typed next replaces it.
        if (fillName && saving && !listed[std::size_t(selection)].folder)
            nameField.setText(listed[std::size_t(selection)].name);
    }
    dirty = true;
}

// After moving to the parent, the folder just left is selected, so Up followed by Enter returns to
// it.
void KitFileChooser::goUp() {
    const std::string from = current;
    enter(parentOf(current));
    // At the root, the name left behind is empty, no entry matches, and the selection stays on the
    // first entry.
    const std::string left = from.substr(from.rfind('/') + 1);
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].folder && listed[i].name == left) select(int(i));
}

// Cycles through the types, then through one all-files entry when it is asked for or when there
// are no types: with two types and allFilesType, the index goes 0, 1, 2, 0.
void KitFileChooser::nextType() {
    const std::size_t count = request.types.size() + (request.allFilesType || request.types.empty() ? 1 : 0);
    typeIndex = (typeIndex + 1) % std::max<std::size_t>(1, count);
    // The list is reread with the new filter, and its first entry is selected.
    reload();
    select(0, false);
}

// Returns false only when the replace question is not answered YES; the chooser then stays open
// with nothing chosen.
bool KitFileChooser::finishWith(const std::string& path) {
    if (saving && exists(path)) {
        OsAlertRequest question;
        question.style = OsAlertStyle::warning;
        question.message = request.title;
        // Put together by appends: GCC 12 at -O3 warns falsely on a literal joined to a string.
        const std::string name = path.substr(path.rfind('/') + 1);
        std::string text;
        text.reserve(name.size() + 32);
        text.append(1, '"').append(name).append("\" already exists. Replace it?");
        question.informative = std::move(text);
        question.buttons = {"YES", "NO"};
        // Return after typing a name must not replace a file: only a chosen "YES" does.
        question.defaultButton = 1;
        const int answer = ask(question);
        // The question's window lay over the chooser, whose exposures went unseen meanwhile.
        dirty = true;
        // Any answer but the first button, no answer included, leaves the file alone.
        if (answer != kOsAlertFirstButton) return false;
    }
    result = path;
    done = true;
    return true;
}

// A folder entry is entered if it still is a folder, otherwise the list is reread. In a save
// dialog, a file entry goes through confirm for its extension and replace checks; in an open
// dialog it ends the chooser.
void KitFileChooser::activate(int entry) {
    if (entry < 0 || entry >= int(listed.size())) return;
    const Entry chosenEntry = listed[std::size_t(entry)];
    const std::string path = joined(current, chosenEntry.name);
    if (chosenEntry.folder) {
        if (isFolder(path))
            enter(path);
        else
            reload();
        return;
    }
    if (saving) {
        nameField.setText(chosenEntry.name);
        confirm();
        return;
    }
    // The file went meanwhile: the list shows what is there now.
    if (!exists(path)) {
        reload();
        return;
    }
    finishWith(path);
}

// Only a readable folder is entered. Otherwise a notice shows under the field, the field takes the
// focus, and false is returned; the notice stays until the next enter clears it.
bool KitFileChooser::enterTyped() {
    const std::string typedFolder = pathField.text();
    if (!readableFolder(typedFolder)) {
        noticeText = "This is no folder that can be read.";
        focusOn(Focus::path);
        dirty = true;
        return false;
    }
    enter(typedFolder);
    return true;
}

void KitFileChooser::confirm() {
    if (!saving) {
        activate(selection);
        return;
    }
    // A folder typed but not yet entered is where the file would go: it must be shown first.
    if (pathField.text() != current && !enterTyped()) return;
    std::string name = nameField.text();
    // An empty name does nothing, and the chooser stays as it is.
    if (name.empty()) return;
    const std::size_t slash = name.rfind('/');
    // With a slash: "mix/take.wav" typed in /home/me is first tried as a folder. If it is not one,
    // /home/me/mix is entered through the Folder field, and the name becomes "take.wav".
    if (slash != std::string::npos) {
        const std::string named = name.front() == '/' ? name : joined(current, name);
        if (isFolder(named)) {
            enter(named);
            nameField.setText("");
            return;
        }
        // A name with a folder in it: the file goes there once the list shows that folder.
        const std::string folderPart =
            name.front() == '/' ? parentOf(named) : joined(current, name.substr(0, slash));
        pathField.setText(folderPart);
        if (!enterTyped()) return;
        name = name.substr(slash + 1);
        nameField.setText(name);
        if (name.empty()) return;
    }
    // As desktop choosers do, a name that does not end in the type's extension gets it, so that
    // the file shows in the list afterwards.
    if (typeIndex < request.types.size() && !request.types[typeIndex].extension.empty() &&
        !hasExtension(name, request.types[typeIndex].extension)) {
        // With type wav, "take" becomes "take.wav", while "take.WAV" is kept as typed.
        name += '.';
        name += request.types[typeIndex].extension;
    }
    const std::string path = joined(current, name);
    // The completed name may name a folder: it is entered, and the Name field is cleared instead
    // of saving.
    if (isFolder(path)) {
        enter(path);
        nameField.setText("");
        return;
    }
    // The folder may have gone or become unreadable since it was listed: the list is reread to
    // show that, and nothing is saved.
    if (!readableFolder(current)) {
        reload();
        return;
    }
    finishWith(path);
}

// An empty result is what runKitFileDialog takes as cancelled.
void KitFileChooser::cancel() {
    result.clear();
    done = true;
}

// Characters typed in a row build a prefix. When the longer prefix matches no entry, the search
// starts over from the latest text alone: "b", "a", "x" with no entry starting "bax" looks for
// "x". The first match in list order, folders first, is selected.
void KitFileChooser::typeAhead(const std::string& text) {
    typed += lower(text);
    const auto find = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (lower(listed[i].name).rfind(prefix, 0) == 0) return int(i);
        return -1;
    };
    int found = find(typed);
    if (found < 0) {
        typed = lower(text);
        found = find(typed);
    }
    if (found >= 0) select(found);
}

void KitFileChooser::focusOn(Focus part) {
    // Focusing the part that already has the focus keeps the field's selection and the type-ahead
    // prefix.
    if (part == focused) return;
    focused = part;
    // A field takes the focus with its whole text selected, as every field of the kit does.
    if (KitTextField* field = focusedField()) field->selectAll();
    typed.clear();
    dirty = true;
}

KitTextField* KitFileChooser::focusedField() {
    if (focused == Focus::path) return &pathField;
    if (focused == Focus::name) return &nameField;
    return nullptr;
}

void KitFileChooser::onKey(const VstKeyCode& key) {
    // Escape cancels from whichever part has the focus.
    if (key.virt == VKEY_ESCAPE) {
        cancel();
        return;
    }
    if (key.virt == VKEY_TAB) {
        // Tab cycles through Folder, list, Name (only when saving), Type, Open or Save, and
        // Cancel; Shift+Tab steps back by adding count - 1, modulo count.
        std::vector<Focus> order = {Focus::path, Focus::list};
        if (saving) order.push_back(Focus::name);
        order.insert(order.end(), {Focus::type, Focus::confirm, Focus::cancel});
        const auto at = std::find(order.begin(), order.end(), focused);
        const int index = int(at - order.begin());
        const int count = int(order.size());
        focusOn(order[std::size_t((index + ((key.modifier & MODIFIER_SHIFT) ? count - 1 : 1)) % count)]);
        return;
    }
    const bool enterKey = key.virt == VKEY_RETURN || key.virt == VKEY_ENTER;
    switch (focused) {
    case Focus::path:
        if (!enterKey) {
            // Typed characters come as text (onText).
            if (pathField.onKey(key, true) == KitTextField::KeyResult::edited) dirty = true;
        } else if (!saving && !isFolder(pathField.text()) && exists(pathField.text())) {
            finishWith(pathField.text());
        } else if (enterTyped()) {
            focusOn(Focus::list);
        }
        return;
    case Focus::name:
        if (enterKey)
            confirm();
        else if (nameField.onKey(key, true) == KitTextField::KeyResult::edited)
            dirty = true;
        return;
    case Focus::type:
        // On the Type, Open or Save, and Cancel buttons, Enter and Space both press the button.
        if (enterKey || key.virt == VKEY_SPACE) nextType();
        return;
    case Focus::confirm:
        if (enterKey || key.virt == VKEY_SPACE) confirm();
        return;
    case Focus::cancel:
        if (enterKey || key.virt == VKEY_SPACE) cancel();
        return;
    case Focus::list:
        break;
    }
    // In the list, Enter activates the selection and Backspace goes up. Moves by arrow or page key
    // start the type-ahead prefix over.
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        activate(selection);
        break;
    case VKEY_BACK:
        goUp();
        break;
    case VKEY_UP:
        typed.clear();
        select(selection - 1);
        break;
    case VKEY_DOWN:
        typed.clear();
        select(selection + 1);
        break;
    case VKEY_PAGEUP:
        typed.clear();
        // A page is one row short of the 14 shown, so one row of the old page stays in view.
        select(selection - (visibleRows() - 1));
        break;
    case VKEY_PAGEDOWN:
    case VKEY_NEXT:
        typed.clear();
        select(selection + (visibleRows() - 1));
        break;
    case VKEY_HOME:
        select(0);
        break;
    case VKEY_END:
        select(int(listed.size()) - 1);
        break;
    default:
        break;
    }
}

void KitFileChooser::onText(const std::string& text) {
    switch (focused) {
    case Focus::path:
        pathField.insert(text);
        dirty = true;
        break;
    case Focus::name:
        nameField.insert(text);
        dirty = true;
        break;
    case Focus::list:
        // A space typed in the list is kept out of the type-ahead.
        if (text != " ") typeAhead(text);
        break;
    default:
        break;
    }
}

// Buttons act on release: a press only remembers the button under the point and draws it down.
void KitFileChooser::onPress(const CPoint& where, int clicks) {
    const CRect buttons[kButtons] = {upButton(), homeButton(), typeButton(), confirmButton(), cancelButton()};
    pressedButton = -1;
    for (int i = 0; i < kButtons; ++i)
        if (buttons[i].pointInside(where)) pressedButton = i;
    if (pressedButton >= 0) {
        dirty = true;
        return;
    }
    dragField = nullptr;
    draggingThumb = false;
    for (const auto& [box, part] : {std::pair{pathBox(), Focus::path}, std::pair{nameBox(), Focus::name}}) {
        if (!box.pointInside(where)) continue;
        // The first click gives the field the focus with all its text selected; later ones place
        // the caret, select by dragging, or select a word with a double click.
        if (focused != part) {
            focusOn(part);
            return;
        }
        KitTextField& field = *focusedField();
        field.press(where.x, false, clicks >= 2);
        // A double click selects a word and starts no drag.
        if (clicks < 2) dragField = &field;
        dirty = true;
        return;
    }
    const CRect bar = scrollBar();
    // A press above or below the thumb pages by 13 rows. A press on the thumb keeps its offset
    // within the thumb, so dragging does not make the thumb jump.
    if (bar.pointInside(where)) {
        focusOn(Focus::list);
        const CRect grip = scrollThumb();
        if (where.y < grip.top)
            scrollTo(scrollTop - (visibleRows() - 1));
        else if (where.y >= grip.bottom)
            scrollTo(scrollTop + (visibleRows() - 1));
        else {
            draggingThumb = true;
            thumbGrab = where.y - grip.top;
        }
        return;
    }
    if (where.y >= kListTop && where.y < kListBottom && where.x >= kPad && where.x < kWidth - kPad) {
        focusOn(Focus::list);
        // The row under the point counts from scrollTop; a press below the last entry only moves
        // the focus to the list.
        const int entry = scrollTop + int((where.y - kListTop) / kRow);
        if (entry < int(listed.size())) {
            select(entry);
            // A double click selects first, then activates: it enters a folder or chooses a file.
            if (clicks >= 2) activate(entry);
        }
        dirty = true;
    }
}

// The thumb's top follows the pointer less the grab offset, and its place along the travel maps to
// a rounded scroll position: with 28 entries and a travel of 154, a top 77 units down gives
// round(0.5 * 14) = 7.
void KitFileChooser::onDrag(const CPoint& where) {
    if (dragField) {
        dragField->drag(where.x);
        dirty = true;
    } else if (draggingThumb) {
        const CRect bar = scrollBar(), grip = scrollThumb();
        const double travel = bar.getHeight() - grip.getHeight();
        if (travel > 0) {
            const double along = std::clamp((where.y - thumbGrab - bar.top) / travel, 0.0, 1.0);
            scrollTo(int(std::lround(along * (int(listed.size()) - visibleRows()))));
        }
    }
}

void KitFileChooser::onRelease(const CPoint& where) {
    dragField = nullptr;
    draggingThumb = false;
    const int was = pressedButton;
    pressedButton = -1;
    if (was < 0) return;
    dirty = true;
    const CRect buttons[kButtons] = {upButton(), homeButton(), typeButton(), confirmButton(), cancelButton()};
    // A button acts only if the release lands on the button that was pressed; moving off before
    // releasing drops the press.
    if (!buttons[was].pointInside(where)) return;
    switch (was) {
    case kUp:
        goUp();
        break;
    case kHome: {
        std::string home;
        // Home does nothing when HOME is unset or is not a folder.
        if (osEnvironment().variable("HOME", &home) && isFolder(home)) enter(home);
        break;
    }
    case kType:
        nextType();
        break;
    case kConfirm:
        confirm();
        break;
    case kCancel:
        cancel();
        break;
    default:
        break;
    }
}

// Each wheel line scrolls one row; the selection stays where it was.
void KitFileChooser::onWheel(const CPoint&, int lines) {
    scrollTo(scrollTop + lines);
}

void KitFileChooser::draw(CDrawContext& context) {
    // Everything is repainted on each call, from the background up.
    dirty = false;
    const CPoint all = size();
    context.setFillColor(kBack);
    context.drawRect(CRect(0, 0, all.x, all.y), kDrawFilled);
    context.setFont(font);

    context.setFontColor(kText);
    context.drawString("Folder", CRect(kPad, kPad, kPad + kLabelWidth, kPad + kRow), kLeftText);
    drawField(context, pathBox(), pathField, font, focused == Focus::path);
    if (!noticeText.empty()) {
        context.setFontColor(kNoticeColor);
        context.drawString(noticeText.c_str(), CRect(pathBox().left, kPad + kRow, kWidth - kPad, kListTop),
                           kLeftText);
    }
    drawButton(context, upButton(), "Up", false, pressedButton == kUp);
    drawButton(context, homeButton(), "Home", false, pressedButton == kHome);

    const CRect list(kPad, kListTop, kWidth - kPad, kListBottom);
    context.setFillColor(kFieldColor);
    context.drawRect(list, kDrawFilled);
    // An unreadable folder and an empty list each get one dim line in place of entries.
    if (unreadable || listed.empty()) {
        context.setFontColor(kDimTextColor);
        context.drawString(unreadable ? "This folder cannot be read." : "No matching files here.",
                           CRect(list.left + 8, list.top + 4, list.right - 8, list.top + 4 + kRow),
                           kLeftText);
    }
    // Only rows from scrollTop on that hold an entry are drawn, at most 14 of them.
    for (int row = 0; row < visibleRows() && scrollTop + row < int(listed.size()); ++row) {
        const int index = scrollTop + row;
        const Entry& entry = listed[std::size_t(index)];
        const CRect box = rowRect(index);
        const bool isSelected = index == selection;
        if (isSelected) {
            context.setFillColor(kSelectedColor);
            context.drawRect(box, kDrawFilled);
        }
        // Folders are drawn bold and with a trailing slash.
        context.setFont(entry.folder ? boldFont : font);
        context.setFontColor(isSelected ? kSelectedTextColor : kText);
        const std::string shown = entry.folder ? entry.name + "/" : entry.name;
        context.drawString(shown.c_str(), CRect(box.left + 8, box.top, box.right - 8, box.bottom), kLeftText);
    }
    // The plain font comes back after a bold folder row.
    context.setFont(font);
    if (const CRect bar = scrollBar(); !bar.isEmpty()) {
        context.setFillColor(kTrackColor);
        context.drawRect(bar, kDrawFilled);
        const CRect grip = scrollThumb();
        context.setFillColor(kThumbColor);
        context.drawRect(CRect(grip.left + 2, grip.top + 2, grip.right - 2, grip.bottom - 2), kDrawFilled);
    }
    drawOutline(context, list, focused == Focus::list, 2);

    if (saving) {
        const double top = kListBottom + 10;
        context.setFontColor(kText);
        context.drawString("Name", CRect(kPad, top, kPad + kLabelWidth, top + kRow), kLeftText);
        drawField(context, nameBox(), nameField, font, focused == Focus::name);
    }
    const CRect typeBox = typeButton();
    context.setFontColor(kText);
    context.drawString("Type", CRect(kPad, typeBox.top, kPad + kLabelWidth, typeBox.bottom), kLeftText);
    // An index past the types shows the all-files label.
    std::string typeText = "All files (*)";
    if (typeIndex < request.types.size()) {
        const OsFileType& shownType = request.types[typeIndex];
        typeText = shownType.description + " (*." + shownType.extension + ")";
    }
    drawButton(context, typeBox, typeText.c_str(), focused == Focus::type, pressedButton == kType);
    drawButton(context, confirmButton(), saving ? "Save" : "Open", focused == Focus::confirm,
               pressedButton == kConfirm);
    drawButton(context, cancelButton(), "Cancel", focused == Focus::cancel, pressedButton == kCancel);
}

bool runKitFileDialog(const OsFileDialogRequest& request, std::vector<std::string>* chosen) {
    KitFileChooser chooser(request);
    // A chooser that could not be shown, or that ended with an empty result, returns false.
    // Otherwise the one chosen path is handed on, and only when `chosen` is given.
    if (!x11RunDialog(chooser, request.title) || chooser.chosen().empty()) return false;
    if (chosen) *chosen = {chooser.chosen()};
    return true;
}

} // namespace VSTGUI
