#pragma once

#include <QHash>
#include <QHeaderView>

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

private:
    QHash<int, Marker> m_markers;
};
