/*
 * Draws column titles with an optional sort marker and elides the text to what the marker leaves
 * free. Markers are kept by logical index, so they stay with their column when the user drags it
 * elsewhere. They are display only: setting one sorts nothing here.
 */
#include "gridheader.h"

#include <QStyle>
#include <QStyleOptionHeader>

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
}

void GridHeader::setMarker(int logicalIndex, Marker marker)
{
    // None is kept as a missing entry, so the map holds marked columns only.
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
    // Styles draw an upward arrow for SortDown: the marker shows the
    // direction the values grow in.
    switch (marker(logicalIndex)) {
    case Marker::Ascending:
        option->sortIndicator = QStyleOptionHeader::SortDown;
        break;
    case Marker::Descending:
        option->sortIndicator = QStyleOptionHeader::SortUp;
        break;
    case Marker::None:
        option->sortIndicator = QStyleOptionHeader::None;
        break;
    }
    // Copied after the sort indicator is set, so the style measures the header with its marker.
    QStyleOptionHeader measured = *option;
    measured.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &measured, this);
    int room = label.width() - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &measured, this);
    // With a label 100 wide, a margin of 4 and a mark of 12, a marked column has 80 left for text
    // and an unmarked one 92.
    if (option->sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, &measured, this);
    if (room > 0)
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
}
