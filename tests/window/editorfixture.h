#pragma once

#include <memory>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "DataModule_7zi.h"
#include "Unit1.h"
#include "filecommands.h"
#include "maintoolbar.h"
#include "tablemodel.h"
#include "fakedialogs.h"
#include "removabledrives.h"

// Drives the test names, instead of the machine's.
class FakeDrives final : public RemovableDrives
{
public:
    QStringList list;
    QStringList roots() const override { return list; }
};

inline QString samplePath()
{
    return QStringLiteral(VANTREL_SAMPLES_DIR "/demo.fdu");
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One editor as the program starts it: the window, then the database, with
// fake dialogs and drives and every file in a temporary folder.
class Editor
{
public:
    explicit Editor(const QString &folder, QStringList arguments = {})
        : m_folder(folder)
    {
        EditorEnvironment environment;
        environment.dialogs = &dialogs;
        environment.drives = &drives;
        environment.settingsPath = settingsPath();
        environment.associationFolder = QDir(folder).filePath(QStringLiteral("xdg-data"));
        // The machine's installed package, if any, is no part of the test.
        environment.systemDataFolders = QStringList();
        environment.backupFolder = backupFolder();
        environment.arguments = std::move(arguments);
        window = std::make_unique<TfrmMain>(environment);
        db = std::make_unique<vantrel::TDM_7zi>(&window->display());
        window->setDatabase(*db);
        // Every model the window made is checked through whatever the test does.
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            if (auto *model = qobject_cast<TableModel *>(view->model()); model != nullptr && !m_checked.contains(model)) {
                m_checked << model;
                new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
            }
        }
    }
    ~Editor() { window.reset(); }
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    QString settingsPath() const { return QDir(m_folder).filePath(QStringLiteral("Vantrel.ini")); }
    QString backupFolder() const { return QDir(m_folder).filePath(QStringLiteral("backups")); }

    // Shows the window and lets the start-up open run.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Copies the sample into the folder and opens it.
    QString openSampleCopy(const QString &name = QStringLiteral("channels.fdu"))
    {
        const QString path = QDir(m_folder).filePath(name);
        QFile::remove(path);
        QFile::copy(samplePath(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        window->fileCommands().OpenFile(path);
        return path;
    }

    FakeDialogs dialogs;
    FakeDrives drives;
    std::unique_ptr<vantrel::TDM_7zi> db;  // declared first: the window goes first
    std::unique_ptr<TfrmMain> window;

private:
    QString m_folder;
    QList<const QAbstractItemModel *> m_checked;
};
