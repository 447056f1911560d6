// The browser's controls, for the browser's tests: made by the editor's factories over the skin the
// harness wrote, at the places and with the tags the pages will give them, and placed in the
// editor's browser members. Each goes straight into the window's frame, moved by the place of the
// panel that will hold it; the category rows go into a scroll view of the category list's size.
// The pages' construction replaces all of this.
#include "tests/support/editor/ondrixEditorProbe.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "instrument/state/editorEvents.h"
#include "platform/gui/CScrollView.h"

#include <algorithm>
#include <cstdio>

using VSTGUI::CControl;

namespace {

constexpr int pageX = 157;
constexpr int keyboardY = 446;
// The category list inside the browser page, and one row's height.
const VSTGUI::CRect categoryView(pageX + 452, 41, pageX + 554, 404);
constexpr int categoryRowHeight = 14;

void setText(CControl* label, const char* text) {
    if (auto* textLabel = dynamic_cast<vgcTextLabel*>(label)) textLabel->setText(text, 0);
}

} // namespace

void tOndrixEditorProbe::placeBrowserControls() {
    if (!frame) return;
    if (firstTestControl < 0) firstTestControl = controls.len();
    const auto place = [this](CControl* control, VSTGUI::CViewContainer* into = nullptr) {
        if (control) {
            (into ? into : static_cast<VSTGUI::CViewContainer*>(frame))->addView(control);
            control->forget();
        }
        return control;
    };
    char text[32];

    for (int ch = 0; ch < prm::numChans; ++ch)
        browser.chanName[ch] = place(mkEdit(69, 29 + 26 * ch, 83, 13, "channel-name", evChanName + ch, true));

    browser.categoryLine = place(mkLabel(326, keyboardY + 43, 89, 11, "keyboard-LCDback1", tagCategoryLine));
    browser.programName =
        place(mkEdit(326, keyboardY + 54, 89, 12, "keyboard-LCDback2", evProgramName, true));
    browser.saveButton = place(mkKick(612, keyboardY + 45, "keyboard-button-save", tagSavePatch));

    for (int r = 0; r < numPatchRows; ++r) {
        const int x = pageX + 4 + 110 * (r / 32), y = 25 + 13 * (r % 32);
        browser.pthNumber[r] = place(mkLabel(x, y, 19, 12, nullptr, prm::browserPatches + r));
        browser.pthName[r] = place(mkLabel(x + 20, y, 89, 12, nullptr, prm::browserPatches + r));
        std::snprintf(text, sizeof text, "%03d", r);
        setText(browser.pthNumber[r], text);
    }

    const int count = numPatchCategories();
    const double height = std::max(363, categoryRowHeight * count - 1);
    auto* list = new VSTGUI::CScrollView(
        categoryView, VSTGUI::CRect(0, 0, categoryView.getWidth(), height),
        VSTGUI::CScrollView::kHorizontalScrollbar | VSTGUI::CScrollView::kVerticalScrollbar, 3.0);
    list->setTransparency(true);
    frame->addView(list);
    list->forget();
    if (!placedCategoryList) constructedCategoryList = panels[panelCategories];
    panels[panelCategories] = list;
    placedCategoryList = true;
    for (int k = 0; k < count; ++k) {
        tPatchCategorySummary category;
        copyPatchCategory(k, &category, false);
        const int y = categoryRowHeight * k;
        browser.ctgNumber[k] = place(mkLabel(0, y, 19, 13, nullptr, prm::browserCategories + k), list);
        browser.ctgName[k] = place(mkLabel(20, y, 76, 13, nullptr, prm::browserCategories + k), list);
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(category.number));
        setText(browser.ctgNumber[k], text);
        setText(browser.ctgName[k], category.name);
    }
    onCreated();
}
