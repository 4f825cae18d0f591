#include "plaincellpainter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace
{

bool coversCell(const QStyleOptionViewItem &option)
{
    constexpr auto decorated = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                               | QStyleOptionViewItem::WrapText;
    if (option.features & decorated)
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

bool paintPlainCell(QPainter &painter, const QStyleOptionViewItem &option)
{
    if (!coversCell(option))
        return false;
    const QWidget *widget = option.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();

    // The text's box: the cell less the style's text margin at each side.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(textMargin, 0, -textMargin, 0);

    // Text wider than its box shows elided, as the style elides it.
    QString text = option.text;
    QTextLayout layout;
    QTextLine line;
    if (!text.isEmpty()) {
        layOut(layout, text, option, textRect.width());
        line = layout.lineAt(0);
        if (line.naturalTextWidth() > textRect.width() && option.textElideMode != Qt::ElideNone) {
            text = QFontMetrics(option.font).elidedText(text, option.textElideMode, textRect.width());
            layOut(layout, text, option, textRect.width());
            line = layout.lineAt(0);
        }
    }

    painter.save();
    painter.setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);
    if (!text.isEmpty()) {
        QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter.setPen(option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
        const QSize lineSize(textRect.width(), static_cast<int>(line.height()));
        const QRect lineRect = QStyle::alignedRect(option.direction, option.displayAlignment & Qt::AlignVertical_Mask,
                                                   lineSize, textRect);
        layout.draw(&painter, lineRect.topLeft());
    }
    painter.restore();
    return true;
}
