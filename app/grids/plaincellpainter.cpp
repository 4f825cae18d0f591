#include "plaincellpainter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextOption>
#include <QWidget>

namespace
{

// Laid-out lines kept per grid: some screens of cells.
constexpr int KeptLines = 2048;
// Fonts told apart before the kept lines start over: a grid shows cells in
// its own font and a bold one.
constexpr std::size_t KeptFonts = 8;

bool coversCell(const QStyleOptionViewItem &option)
{
    constexpr auto decorated = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    if (option.features & decorated)
        return false;
    // A check box goes where the style puts it; beside a text, the text's
    // place is the style's too.
    if (option.features & QStyleOptionViewItem::HasCheckIndicator && !option.text.isEmpty())
        return false;
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        return false;
    if (option.widget != nullptr && !option.widget->styleSheet().isEmpty())
        return false;
    // A line break would give a second line; the style elides those.
    for (const QChar c : option.text) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

// The check box of a cell, as the style's item view painting draws it.
void paintCheck(QPainter &painter, const QStyleOptionViewItem &option, const QStyle &style)
{
    QStyleOptionViewItem check(option);
    check.rect = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, option.widget);
    check.state &= ~QStyle::State_HasFocus;
    switch (option.checkState) {
    case Qt::Unchecked:
        check.state |= QStyle::State_Off;
        break;
    case Qt::PartiallyChecked:
        check.state |= QStyle::State_NoChange;
        break;
    case Qt::Checked:
        check.state |= QStyle::State_On;
        break;
    }
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &painter, option.widget);
}

// One line of text in a box of width, aligned as the cell says.
void layOut(QTextLayout &layout, const QString &text, const QStyleOptionViewItem &option, int width)
{
    layout.setText(text);
    layout.setFont(option.font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

}  // namespace

PlainCellPainter::PlainCellPainter()
    : m_lines(KeptLines)
{
}

int PlainCellPainter::fontIndex(const QFont &font)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font)
            return static_cast<int>(i);
    }
    if (m_fonts.size() == KeptFonts) {
        m_fonts.clear();
        m_lines.clear();
    }
    m_fonts.push_back(font);
    return static_cast<int>(m_fonts.size() - 1);
}

// Fusion and the plain common style draw the item panel only for a selected
// cell or one with a background of its own; asking them for every other
// cell of a grid costs them a palette computation each. Other styles may
// draw more (hover), so they are always asked. The style's name is read
// once per style, not per cell.
bool PlainCellPainter::panelShows(const QStyleOptionViewItem &option, const QStyle &style)
{
    if (option.state & QStyle::State_Selected || option.backgroundBrush.style() != Qt::NoBrush)
        return true;
    if (&style != m_panelStyle) {
        const QString name = style.name();
        m_panelStyle = &style;
        m_panelOnlyWhenMarked = name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
                                || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    }
    return !m_panelOnlyWhenMarked;
}

const QTextLayout &PlainCellPainter::line(const QStyleOptionViewItem &option, int width)
{
    Key key{option.text, width, static_cast<int>(option.displayAlignment), static_cast<int>(option.direction),
            fontIndex(option.font)};
    if (const QTextLayout *kept = m_lines.object(key))
        return *kept;
    auto *layout = new QTextLayout;
    // Kept shaped: a layout not told to cache shapes its text again to draw it.
    layout->setCacheEnabled(true);
    layOut(*layout, option.text, option, width);
    // Text wider than its box shows elided, as the style elides it.
    if (layout->lineAt(0).naturalTextWidth() > width && option.textElideMode != Qt::ElideNone)
        layOut(*layout, QFontMetrics(option.font).elidedText(option.text, option.textElideMode, width), option, width);
    m_lines.insert(key, layout);
    return *layout;
}

bool PlainCellPainter::paint(QPainter &painter, const QStyleOptionViewItem &option)
{
    if (!coversCell(option))
        return false;
    const QWidget *widget = option.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();

    // The text's box: the cell less the style's text margin at each side.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(textMargin, 0, -textMargin, 0);

    painter.save();
    painter.setClipRect(option.rect);
    if (panelShows(option, *style))
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);
    if (option.features & QStyleOptionViewItem::HasCheckIndicator)
        paintCheck(painter, option, *style);
    if (!option.text.isEmpty()) {
        QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter.setPen(option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
        const QTextLayout &layout = line(option, textRect.width());
        const QSize lineSize(textRect.width(), static_cast<int>(layout.lineAt(0).height()));
        const QRect lineRect = QStyle::alignedRect(option.direction, option.displayAlignment & Qt::AlignVertical_Mask,
                                                   lineSize, textRect);
        layout.draw(&painter, lineRect.topLeft());
    }
    painter.restore();
    return true;
}
