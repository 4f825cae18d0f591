/*
 * Draws a header section through a kept pixmap, so that painting the same title again is a copy
 * instead of a style call. Sections unfit for keeping go straight to the style; for the others the
 * cache is first emptied if style, palette or font changed, then searched by Key, and a miss is
 * drawn and stored.
 */
#include "headersectioncache.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QWidget>

void HeaderSectionCache::paint(QPainter &painter, const QStyleOptionHeaderV2 &option, const QWidget &widget)
{
    const QStyle *style = widget.style();
    // A style sheet, an icon, or brushes drawn from an origin (a texture, a
    // gradient): drawn as it comes, where a picture could differ.
    const auto plain = [&option](QPalette::ColorRole role) {
        return option.palette.brush(role).style() == Qt::SolidPattern;
    };
    if (!option.icon.isNull() || !widget.styleSheet().isEmpty() || !plain(QPalette::Button) || !plain(QPalette::Window)) {
        style->drawControl(QStyle::CE_Header, &option, &painter, &widget);
        return;
    }
    // Key holds none of these three, so a picture made under an earlier style, palette or font
    // would still be found if the cache were not emptied.
    if (style != m_style || option.palette.cacheKey() != m_paletteKey || widget.font() != m_font) {
        m_sections.clear();
        m_style = style;
        m_paletteKey = option.palette.cacheKey();
        m_font = widget.font();
    }
    const qreal ratio = painter.device()->devicePixelRatio();
    const Key key{option.text,
                  option.rect.size(),
                  static_cast<int>(option.state),
                  static_cast<int>(option.position),
                  static_cast<int>(option.selectedPosition),
                  static_cast<int>(option.sortIndicator),
                  static_cast<int>(option.textAlignment),
                  static_cast<int>(option.orientation),
                  static_cast<int>(option.textElideMode),
                  option.isSectionDragTarget,
                  ratio};
    const QPixmap *picture = m_sections.object(key);
    if (picture == nullptr) {
        // Sized in device pixels: a 100 by 20 section at ratio 2 gets a 200 by 40 pixmap, while
        // the style still draws in 100 by 20 units.
        auto *drawn = new QPixmap(option.rect.size() * ratio);
        drawn->setDevicePixelRatio(ratio);
        drawn->fill(Qt::transparent);
        QPainter onPicture(drawn);
        // Key holds the size but not the place, so one picture drawn at 0, 0 serves wherever the
        // section sits.
        QStyleOptionHeaderV2 atOrigin = option;
        atOrigin.rect = QRect(QPoint(0, 0), option.rect.size());
        style->drawControl(QStyle::CE_Header, &atOrigin, &onPicture, &widget);
        onPicture.end();
        // The cache owns the picture from here on and may delete it at a later insert, so the
        // pointer is good for this call and must not be stored.
        m_sections.insert(key, drawn);
        picture = drawn;
    }
    painter.drawPixmap(option.rect.topLeft(), *picture);
}
