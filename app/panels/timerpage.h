#pragma once

#include <array>

#include <QWidget>

class DataGrid;
class QCheckBox;
class QGroupBox;

// The "Таймеры событий" tab: the timer grid with the panel "Дни недели" and
// its seven weekday boxes at its right.
class TimerPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimerPage)

public:
    explicit TimerPage(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QGroupBox *weekdayPanel() const { return m_weekdays; }
    const std::array<QCheckBox *, 7> &weekdayBoxes() const { return m_boxes; }

private:
    DataGrid *m_grid;
    QGroupBox *m_weekdays;
    std::array<QCheckBox *, 7> m_boxes{};
};
