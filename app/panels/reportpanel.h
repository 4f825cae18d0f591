#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDockWidget>

class QLabel;
class QListWidget;

// A dock panel listing what a comparison or a check found. A line may name
// a record of the opened document; activating it (double click, Enter)
// asks for that record.
class ReportPanel final : public QDockWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPanel)

public:
    // Where a line points: a record of a table by its Code, or nothing.
    struct Target
    {
        std::string table;  // empty: the line names no record of the document
        std::int32_t code = 0;
    };
    struct Line
    {
        QString text;
        Target target;
    };

    explicit ReportPanel(QWidget *parent = nullptr);

    // Replaces the lines and shows the panel with title as its heading.
    void showReport(const QString &title, const std::vector<Line> &lines);
    int lineCount() const;
    QListWidget *list() const { return m_list; }

signals:
    void recordChosen(const QString &table, int code);

private:
    QLabel *m_title;
    QListWidget *m_list;
    std::vector<Target> m_targets;
};
