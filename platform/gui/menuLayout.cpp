#include "platform/gui/menuLayout.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

// Moves the start so that the length fits between low and high; the low end wins when it cannot.
double keepInside(double start, double length, double low, double high) {
    return std::max(low, std::min(start, high - length));
}

CPoint keepOnMonitor(CPoint topLeft, const CPoint& size, const CRect& monitor) {
    return {keepInside(topLeft.x, size.x, monitor.left, monitor.right),
            keepInside(topLeft.y, size.y, monitor.top, monitor.bottom)};
}

} // namespace

MenuLayout layoutMenu(const std::vector<MenuEntry>& entries, const MenuMetrics& metrics, double maxHeight) {
    const auto heightOf = [&](const MenuEntry& entry) {
        return entry.separator ? metrics.separatorHeight : metrics.itemHeight;
    };
    // The height of the column of entries [first, end), borders included.
    const auto columnHeight = [&](std::size_t first, std::size_t end) {
        double height = 2 * metrics.border;
        for (std::size_t i = first; i < end; ++i)
            height += heightOf(entries[i]);
        return height;
    };

    // Moves the even split's column starts to the nearest group boundaries (just after a
    // separator) where every column still fits and none moves by more than half a column, so that
    // a group of neighbouring values is not torn across two columns; the even split otherwise.
    const auto atGroups = [&](std::vector<std::size_t>& split, std::size_t runEnd) {
        const std::vector<std::size_t> even = split;
        const std::size_t reach = (runEnd - split.front()) / split.size() / 2;
        // A group starts just after a separator; on a tie the later start wins, as the even split
        // gives the first columns the extra entry.
        const auto groupStart = [&](std::size_t at, std::size_t after) {
            return at > after && at < runEnd && entries[at - 1].separator && !entries[at].separator;
        };
        for (std::size_t c = 1; c < split.size(); ++c) {
            const std::size_t target = split[c];
            for (std::size_t d = 0; d <= reach; ++d) {
                if (groupStart(target + d, split[c - 1])) {
                    split[c] = target + d;
                    break;
                }
                if (d <= target && groupStart(target - d, split[c - 1])) {
                    split[c] = target - d;
                    break;
                }
            }
        }
        for (std::size_t c = 0; c < split.size(); ++c) {
            const std::size_t end = c + 1 < split.size() ? split[c + 1] : runEnd;
            if (end <= split[c] || (end - split[c] > 1 && columnHeight(split[c], end) > maxHeight)) {
                split = even;
                return;
            }
        }
    };

    // Where each column starts: at every break, and inside a run between breaks at the even split
    // into the fewest columns that fit, moved to group boundaries where they still fit.
    std::vector<std::size_t> starts;
    for (std::size_t runStart = 0; runStart < entries.size();) {
        std::size_t runEnd = runStart + 1;
        while (runEnd < entries.size() && !entries[runEnd].columnBreak)
            ++runEnd;
        const std::size_t count = runEnd - runStart;
        for (std::size_t columns = 1; columns <= count; ++columns) {
            std::vector<std::size_t> split;
            bool fits = true;
            for (std::size_t c = 0, first = runStart; c < columns; ++c) {
                const std::size_t length = count / columns + (c < count % columns ? 1 : 0);
                split.push_back(first);
                if (length > 1 && columnHeight(first, first + length) > maxHeight) fits = false;
                first += length;
            }
            if (fits || columns == count) {
                if (fits) atGroups(split, runEnd);
                starts.insert(starts.end(), split.begin(), split.end());
                break;
            }
        }
        runStart = runEnd;
    }

    MenuLayout layout;
    layout.items.resize(entries.size());
    layout.shortcutLeft.resize(entries.size());
    double left = metrics.border;
    for (std::size_t c = 0; c < starts.size(); ++c) {
        const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : entries.size();
        double y = metrics.border;
        double titles = 0.0, shortcuts = 0.0;
        for (std::size_t i = starts[c]; i < end; ++i) {
            const MenuEntry& entry = entries[i];
            layout.items[i].top = y;
            y += heightOf(entry);
            layout.items[i].bottom = y;
            if (!entry.separator) {
                titles = std::max(titles, entry.titleWidth);
                shortcuts = std::max(shortcuts, entry.shortcutWidth);
            }
        }
        const double shortcutLeft = metrics.textLeft + titles + metrics.shortcutGap;
        const double columnWidth =
            (shortcuts > 0.0 ? shortcutLeft + shortcuts : metrics.textLeft + titles) + metrics.textRight;
        for (std::size_t i = starts[c]; i < end; ++i) {
            layout.items[i].left = left;
            layout.items[i].right = left + columnWidth;
            layout.shortcutLeft[i] = left + shortcutLeft;
        }
        layout.height = std::max(layout.height, y + metrics.border);
        left += columnWidth;
    }
    layout.width = left + metrics.border;
    if (entries.empty()) layout.height = 2 * metrics.border;
    return layout;
}

MenuTitle splitMenuTitle(const std::string& text) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) return {text, {}};
    // Titles padded to line up in a fixed-width face keep their padding out of the measure.
    std::size_t end = tab;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    const std::size_t from = text.find_first_not_of(" \t", tab);
    return {text.substr(0, end), from == std::string::npos ? std::string() : text.substr(from)};
}

CRect menuArea(const CRect& monitor, const CRect* workArea, double margin) {
    CRect area = monitor;
    if (workArea) {
        const CRect inside = intersect(monitor, *workArea);
        if (!inside.isEmpty()) area = inside;
    }
    // The margin never takes more than a quarter of either side.
    const double m = std::isfinite(margin) && margin > 0.0
                         ? std::min({margin, area.getWidth() / 4, area.getHeight() / 4})
                         : 0.0;
    return CRect(area.left + m, area.top + m, area.right - m, area.bottom - m);
}

CPoint placeMenu(const CPoint& at, const CRect* itemAtPoint, const CPoint& size, const CRect& monitor) {
    const CPoint topLeft = itemAtPoint ? CPoint(at.x - itemAtPoint->left, at.y - itemAtPoint->top)
                                       : CPoint(at.x, at.y + kMenuBelowPoint);
    return keepOnMonitor(topLeft, size, monitor);
}

CPoint placeSubmenu(const CRect& item, double border, const CPoint& size, const CRect& monitor) {
    double x = item.right;
    if (x + size.x > monitor.right) x = item.left - size.x;
    return keepOnMonitor(CPoint(x, item.top - border), size, monitor);
}

} // namespace VSTGUI
