/*
 * Shows a titled list of lines in a dock and reports which record a line stands for when it is
 * activated. showReport() fills the list widget and m_targets side by side, so a row number in one
 * is the index in the other. The activation handler depends on that match, so lines must not be
 * added, removed or sorted in the list alone.
 */
#include "reportpanel.h"

#include <QLabel>
#include <QMainWindow>
#include <QListWidget>
#include <QVBoxLayout>

ReportPanel::ReportPanel(QWidget *parent)
    : QDockWidget(QStringLiteral("Список"), parent)
{
    setObjectName(QStringLiteral("ListReportPanel"));
    setAccessibleName(QStringLiteral("ListReportPanel"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    m_title = new QLabel(body);
    m_title->setObjectName(QStringLiteral("ListReportTitle"));
    m_title->setWordWrap(true);
    m_list = new QListWidget(body);
    m_list->setObjectName(QStringLiteral("ListReportLines"));
    m_list->setAccessibleName(QStringLiteral("ListReportLines"));
    // Lets the view take one item's size for all of them, which keeps long reports quick to lay
    // out.
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    setWidget(body);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        // An empty table name marks a line that points nowhere, and activating it does nothing.
        if (row < 0 || static_cast<std::size_t>(row) >= m_targets.size() || m_targets[static_cast<std::size_t>(row)].table.empty())
            return;
        const Target &target = m_targets[static_cast<std::size_t>(row)];
        emit recordChosen(QString::fromStdString(target.table), target.code);
    });
}

void ReportPanel::showReport(const QString &title, const std::vector<Line> &lines)
{
    m_title->setText(title);
    m_list->clear();
    m_targets.clear();
    m_targets.reserve(lines.size());
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const Line &line : lines) {
        texts << line.text;
        m_targets.push_back(line.target);
    }
    m_list->addItems(texts);
    // Must be read before show() changes it. The height is set only when a docked panel goes from
    // hidden to shown, so a height the user has dragged survives the next report.
    const bool opening = isHidden();
    show();
    // Brings the panel to the front when it shares its place with other docks as a tab.
    raise();
    // Opened at a few lines' height, so the grids above keep their rows.
    if (auto *window = qobject_cast<QMainWindow *>(parentWidget()); window != nullptr && opening && !isFloating())
        window->resizeDocks({this}, {m_title->sizeHint().height() + 8 * fontMetrics().height()}, Qt::Vertical);
}

int ReportPanel::lineCount() const
{
    return m_list->count();
}
