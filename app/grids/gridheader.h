#pragma once

#include <QFont>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QStyle>
#include <QSize>
#include <QString>
#include <QHeaderView>

#include "headersectioncache.h"

// The column titles of a grid: centred, ending in an ellipsis when they do
// not fit (the full title is the tool tip), and each column with its own sort
// marker, so that several sorted columns show at once.
class GridHeader final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridHeader)

public:
    enum class Marker
    {
        None
        , Ascending
        , Descending
    };

    explicit GridHeader(QWidget *parent = nullptr);

    Marker marker(int logicalIndex) const { return m_markers.value(logicalIndex, Marker::None); }
    void setMarker(int logicalIndex, Marker marker);
    void clearMarkers();

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    // Kept by title: the view asks for every section's size each time it
    // lays itself out, and a grid does after each file opens.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // As the base class paints a section, from the kept pictures.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    // The title as it fits in room pixels, elided.
    QString fittedTitle(const QStyleOptionHeader &option, int room) const;

    QHash<int, Marker> m_markers;
    mutable HeaderSectionCache m_pictures;
    // Fitted titles by title and room: a repaint of the grid after a file
    // opens would otherwise measure each title twice again.
    mutable QHash<QPair<QString, int>, QString> m_fitted;
    // Section sizes by title and whether a sort marker shows.
    mutable QHash<QPair<QString, bool>, QSize> m_sizes;
    // The font and style both were measured in; either changed, they go.
    mutable QFont m_fittedFont;
    mutable QPointer<const QStyle> m_fittedStyle;

    void dropMeasuresOfOtherFonts() const;
};
