#pragma once

class QPainter;
class QStyleOptionViewItem;

// Paints a grid cell that shows one line of text and nothing else, as the
// style's item view painting does, laying the text out once. The style lays
// each cell's text out three times (for its size, its elision and its
// drawing), which is most of what repainting the grids costs after a large
// file is opened.
//
// Returns false and paints nothing for any cell it does not cover the same
// way to the pixel: a check box or icon, text that does not fit (elided),
// wrapped or several lines, the cell with keyboard focus or being edited,
// or a style sheet. option must come from the delegate's initStyleOption.
bool paintPlainCell(QPainter &painter, const QStyleOptionViewItem &option);
