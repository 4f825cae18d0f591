/*
 * Shortens column titles to the width their section offers, by changing the text in the style
 * option and leaving the model's title alone.
 */
#include "elidingheader.h"

#include <QStyle>
#include <QStyleOptionHeader>

ElidingHeader::ElidingHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
}

void ElidingHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Measured on a copy, so option keeps its own rectangle. A label 100 wide with a margin of 4
    // leaves 92 for text.
    QStyleOptionHeader measured = *option;
    measured.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &measured, this);
    const int room = label.width() - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &measured, this);
    // Without any room the title stays whole.
    if (room > 0)
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
}
