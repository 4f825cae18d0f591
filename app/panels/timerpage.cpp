/*
 * Builds the page's widgets once, in the constructor: a grid that takes the spare width and, at
 * its right, a group with one check box per weekday. The boxes are kept in m_boxes in week order,
 * so a caller of weekdayBoxes() finds Monday at index 0 and Sunday at 6.
 */
#include "timerpage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "datagrid.h"

TimerPage::TimerPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_grid = new DataGrid(QStringLiteral("DBGridEh1"), this);
    // Eight columns of dates, times and names do not share a narrow page.
    m_grid->setColumnsFitContents(true);
    layout->addWidget(m_grid, 1);

    m_weekdays = new QGroupBox(QStringLiteral("Дни недели"), this);
    m_weekdays->setObjectName(QStringLiteral("TBXDockablePanel3"));
    m_weekdays->setAccessibleName(m_weekdays->objectName());
    auto *boxes = new QVBoxLayout(m_weekdays);
    const std::array<QString, 7> captions{QStringLiteral("Пон."), QStringLiteral("Втр."), QStringLiteral("Срд."),
                                          QStringLiteral("Чтв."), QStringLiteral("Пят."), QStringLiteral("Суб."),
                                          QStringLiteral("Вск.")};
    // Object names count from 1 but the array from 0: "Пон." is DBCheckBoxEh_1 in m_boxes[0],
    // "Вск." is DBCheckBoxEh_7 in m_boxes[6].
    for (std::size_t day = 0; day < captions.size(); ++day) {
        auto *box = new QCheckBox(captions[day], m_weekdays);
        box->setObjectName(QStringLiteral("DBCheckBoxEh_%1").arg(day + 1));
        box->setAccessibleName(box->objectName());
        boxes->addWidget(box);
        m_boxes[day] = box;
    }
    // Takes the leftover height, so the boxes stay together at the top.
    boxes->addStretch(1);
    layout->addWidget(m_weekdays);
}
