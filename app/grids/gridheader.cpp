/*
 * Draws column titles with a sort marker of their own per section, shortened to the room the
 * section leaves. paintSection fills a style option through initStyleOptionForIndex, which sets
 * the marker, measures the label and swaps in the elided title. Section sizes and elided titles
 * are kept in two caches that hold for one font and style, so both lookups first call
 * dropMeasuresOfOtherFonts.
 */
#include "gridheader.h"

#include <algorithm>

#include <QStyle>
#include <QPainter>
#include <QStyleOptionHeader>

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
}

// Markers are kept by logical index, so they stay with their column when it is dragged elsewhere.
// None removes the entry, leaving only marked sections stored.
void GridHeader::setMarker(int logicalIndex, Marker marker)
{
    if (marker == Marker::None)
        m_markers.remove(logicalIndex);
    else
        m_markers.insert(logicalIndex, marker);
    updateSection(logicalIndex);
}

void GridHeader::clearMarkers()
{
    m_markers.clear();
    viewport()->update();
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Ascending shows an upward marker, descending a downward one.
    switch (marker(logicalIndex)) {
    case Marker::Ascending:
        option->sortIndicator = QStyleOptionHeader::SortUp;
        break;
    case Marker::Descending:
        option->sortIndicator = QStyleOptionHeader::SortDown;
        break;
    case Marker::None:
        option->sortIndicator = QStyleOptionHeader::None;
        break;
    }
    // Measured on a copy because the caller's rect may not be set yet; paintSection sets it only
    // afterwards. The marker is already in the option, so the style can take its space off the
    // label.
    QStyleOptionHeader measured = *option;
    measured.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &measured, this);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &measured, this);
    option->text = fittedTitle(*option, label.width() - margin);
}

// The cache keys hold only text with a width or a flag, so after a change of font or style old
// entries would still match and give wrong measures.
void GridHeader::dropMeasuresOfOtherFonts() const
{
    if (font() == m_fittedFont && style() == m_fittedStyle)
        return;
    m_fitted.clear();
    m_sizes.clear();
    m_fittedFont = font();
    m_fittedStyle = style();
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    dropMeasuresOfOtherFonts();
    if (model() == nullptr)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // Columns with the same title share one measured size.
    const QPair<QString, bool> key(model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(),
                                   isSortIndicatorShown());
    const auto kept = m_sizes.constFind(key);
    if (kept != m_sizes.cend())
        return *kept;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_sizes.size() > 1024)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

QString GridHeader::fittedTitle(const QStyleOptionHeader &option, int room) const
{
    dropMeasuresOfOtherFonts();
    const QPair<QString, int> key(option.text, room);
    const auto kept = m_fitted.constFind(key);
    if (kept != m_fitted.cend())
        return *kept;
    // The marker takes its own place; the label keeps at least its first
    // letter and the ellipsis.
    const int minimum = option.fontMetrics.horizontalAdvance(option.text.left(1) + QChar(0x2026));
    // In a section narrower than its margins room can even be negative; with room 5 and minimum 14
    // the title is elided to 14.
    const QString fitted = option.fontMetrics.elidedText(option.text, Qt::ElideRight, std::max(room, minimum));
    // Titles and widths are few; the bound only guards against a runaway.
    if (m_fitted.size() > 1024)
        m_fitted.clear();
    m_fitted.insert(key, fitted);
    return fitted;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    // Read before the section's own data is applied, so the comparison below shows whether this
    // section brought its own brushes.
    const QBrush button = option.palette.brush(QPalette::Button);
    const QBrush window = option.palette.brush(QPalette::Window);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    // A section with brushes of its own draws them from its corner.
    const QPointF origin = painter->brushOrigin();
    if (option.palette.brush(QPalette::Button) != button || option.palette.brush(QPalette::Window) != window)
        painter->setBrushOrigin(option.rect.topLeft());
    m_pictures.paint(*painter, option, *this);
    // The painter goes on to other sections, which must not inherit this one's brush origin.
    painter->setBrushOrigin(origin);
}
