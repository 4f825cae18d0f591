#pragma once

#include <QCache>
#include <QFont>
#include <QHashFunctions>
#include <QPointer>
#include <QStyle>
#include <QString>
#include <QTextLayout>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

// Paints grid cells that show one line of text and nothing else, as the
// style's item view painting does, but lays each text out once. The style
// lays a cell's text out three times on every paint (for its size, its
// elision and its drawing), which was most of what repainting the grids
// cost after a large file is opened.
//
// The lines laid out are kept for the texts shown most recently, so a
// repaint of the same cells (scrolling back, a selection, the same file
// opened again) draws them without laying them out again.
class PlainCellPainter
{
public:
    PlainCellPainter();

    // Paints the cell and returns true; returns false and paints nothing
    // for a cell it does not paint the same way to the pixel: an icon, a
    // check box with a text, wrapped text or several lines, the cell with
    // keyboard focus or being edited, or a style sheet. option must come from the delegate's
    // initStyleOption.
    bool paint(QPainter &painter, const QStyleOptionViewItem &option);

private:
    struct Key
    {
        QString text;
        int width = 0;
        int alignment = 0;
        int direction = 0;
        int font = 0;  // index in m_fonts

        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width, key.alignment, key.direction, key.font);
        }
    };

    // The line of text as the cell shows it, elided when wider than width.
    const QTextLayout &line(const QStyleOptionViewItem &option, int width);
    int fontIndex(const QFont &font);
    // Whether the style's item panel draws anything in the cell.
    bool panelShows(const QStyleOptionViewItem &option, const QStyle &style);

    QCache<Key, QTextLayout> m_lines;
    // The style last asked about, and whether it draws the item panel only
    // for a selected cell or one with a background of its own.
    QPointer<const QStyle> m_panelStyle;
    bool m_panelOnlyWhenMarked = false;
    std::vector<QFont> m_fonts;  // the few fonts cells are shown in
};
