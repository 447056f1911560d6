// The kit's message box: the request's style as an icon, its title in bold, its text wrapped to
// the box's width (scrolled with the wheel, Up, Down, Page Up and Page Down when longer than the
// box), and its buttons in order, the platform's one "OK" when it names none. The request's
// default button (the first, unless it says otherwise) has the focus; Tab and Shift+Tab (or Left
// and Right) move it, Return, Enter and Space press the focused button. Escape and closing the
// window answer as the last button when there are two or more (the "NO" or "CANCEL" a dialog
// program answers for them too), else nothing.
#pragma once

#include "platform/gui/kitDialog.h"
#include "platform/os/osAlert.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class CFontDesc;

class KitMessageBox final : public KitDialog {
public:
    // Lays the box out with the kit's fonts.
    explicit KitMessageBox(const OsAlertRequest& request);
    ~KitMessageBox() override;
    KitMessageBox(const KitMessageBox&) = delete;
    KitMessageBox& operator=(const KitMessageBox&) = delete;

    CPoint size() const override { return boxSize; }
    void draw(CDrawContext& context) override;
    void onKey(const VstKeyCode& key) override;
    void onPress(const CPoint& where, int clicks) override;
    void onRelease(const CPoint& where) override;
    void onWheel(const CPoint& where, int lines) override;
    void cancel() override;
    bool finished() const override { return done; }

    // kOsAlertFirstButton + the pressed button's index, or kOsAlertNoAnswer.
    int answer() const { return result; }
    const std::vector<std::string>& captions() const { return buttons; }
    CRect buttonRect(std::size_t index) const { return buttonRects[index]; }
    int focus() const { return focused; }
    // The text's lines as wrapped, the first one shown, and how many show at once.
    const std::vector<std::string>& lines() const { return wrapped; }
    int firstLine() const { return scrollTop; }
    int visibleLines() const { return shownLines; }

private:
    void press(int index);
    void scrollBy(int lines);
    int buttonAt(const CPoint& where) const;

    OsAlertStyle style;
    std::string title;
    std::vector<std::string> buttons;
    std::vector<std::string> wrapped;
    std::vector<CRect> buttonRects;
    CFontDesc* titleFont;
    CFontDesc* textFont;
    CPoint boxSize;
    CRect textArea;
    int shownLines = 0;
    int scrollTop = 0;
    int focused = 0;
    int pressed = -1;
    bool done = false;
    int result = kOsAlertNoAnswer;
};

// Splits the text into lines no wider than `width` by the measure: at its line ends, then between
// words, and inside a word (between whole characters) that alone is wider.
// Shows the request in the kit's box on X11 (x11RunDialog) and returns its answer;
// kOsAlertNoAnswer when no window could be shown.
int runKitAlert(const OsAlertRequest& request);

std::vector<std::string> wrapText(const std::string& text, double width,
                                  const std::function<double(const std::string&)>& measure);

} // namespace VSTGUI
