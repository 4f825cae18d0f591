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
// comparison with another file, the check of this one and its services
// stored more than once, listed in a report panel whose lines lead to the
// records they name, and the removal of those copies as one undo step.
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
    // "Дубликаты": the services stored more than once, a line for each set
    // (leading to the one kept) and one for each copy (leading to it).
    void showDuplicates();
    // "Удалить дубликаты": keeps the first of each set, the others' favourite
    // places and timers going to it; the report says what was done. False
    // when there was nothing to remove.
    bool removeDuplicates();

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
