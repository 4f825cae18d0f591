#pragma once

#include <functional>

#include <QObject>
#include <QString>

class CommandRunner;
class ReportPanel;

namespace vantrel
{
class CFdu;
class TDM_7zi;
}

// The "Список" submenu: exporting the services as a list, applying a
// reference list (csv, txt or another file) as one undo step, and the
// comparison with another file and the check of this one, both listed in
// a report panel whose lines lead to the records they name.
class ListCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListCommands)

public:
    // Nothing is owned; all outlive this object. showPageFilter puts the
    // current page's filter back after an apply rebuilt the services.
    ListCommands(vantrel::TDM_7zi &db, vantrel::CFdu &doc, CommandRunner &runner, ReportPanel &panel,
                 std::function<void()> showPageFilter, QObject *parent = nullptr);

    // Each returns false when the user cancelled or nothing could be done
    // (the reason already shown).
    bool exportList();  // "Экспорт..."
    bool applyList();  // "Применить список..."
    bool compareWithFile();  // "Сравнить с файлом..."
    void checkDocument();  // "Проверка"

private:
    struct OtherFile;
    QString documentFolder() const;
    // Loads another receiver file beside the opened one; false, with the
    // reason shown, when it does not load.
    bool openOther(OtherFile &other, const QString &path);

    vantrel::TDM_7zi &m_db;
    vantrel::CFdu &m_doc;
    CommandRunner &m_runner;
    ReportPanel &m_panel;
    std::function<void()> m_showPageFilter;
};
