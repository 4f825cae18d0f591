#pragma once

#include <QCache>
#include <QFont>
#include <QHashFunctions>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QSize>
#include <QString>

class QPainter;
class QStyleOptionHeaderV2;
class QWidget;

// Column titles drawn once and kept as pictures. The style draws a title
// with a gradient and its text laid out each time; the grids repaint every
// title after each file opens, all of them as they were.
class HeaderSectionCache
{
public:
    // Paints the section option describes at option.rect, as the widget's
    // style draws it.
    void paint(QPainter &painter, const QStyleOptionHeaderV2 &option, const QWidget &widget);

private:
    struct Key
    {
        QString text;
        QSize size;
        int state = 0;
        int position = 0;
        int selectedPosition = 0;
        int sortIndicator = 0;
        int textAlignment = 0;
        int orientation = 0;
        int elideMode = 0;
        bool dragTarget = false;
        qreal pixelRatio = 1;

        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.size.width(), key.size.height(), key.state, key.position,
                              key.selectedPosition, key.sortIndicator, key.textAlignment, key.orientation,
                              key.elideMode, key.dragTarget);
        }
    };

    QCache<Key, QPixmap> m_sections{256};
    // What the kept pictures were drawn with; either changed, they go.
    QPointer<const QStyle> m_style;
    qint64 m_paletteKey = 0;
    QFont m_font;
};
