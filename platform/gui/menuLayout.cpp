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

    // Where each column starts: at every break, and inside a run between breaks at the even split
    // into the fewest columns that fit.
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
                starts.insert(starts.end(), split.begin(), split.end());
                break;
            }
        }
        runStart = runEnd;
    }

    MenuLayout layout;
    layout.items.resize(entries.size());
    double left = metrics.border;
    for (std::size_t c = 0; c < starts.size(); ++c) {
        const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : entries.size();
        double y = metrics.border;
        double columnWidth = metrics.textLeft + metrics.textRight;
        for (std::size_t i = starts[c]; i < end; ++i) {
            const MenuEntry& entry = entries[i];
            layout.items[i].top = y;
            y += heightOf(entry);
            layout.items[i].bottom = y;
            if (!entry.separator)
                columnWidth = std::max(columnWidth, metrics.textLeft + entry.titleWidth + metrics.textRight);
        }
        for (std::size_t i = starts[c]; i < end; ++i) {
            layout.items[i].left = left;
            layout.items[i].right = left + columnWidth;
        }
        layout.height = std::max(layout.height, y + metrics.border);
        left += columnWidth;
    }
    layout.width = left + metrics.border;
    if (entries.empty()) layout.height = 2 * metrics.border;
    return layout;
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
