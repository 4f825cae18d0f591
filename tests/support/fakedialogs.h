/*
 * Answers the window's questions at once from values a test has queued beforehand. Each kind of
 * question has a queue of its own, so a test fills them in the order the window will ask and later
 * reads the recorded texts and counters. Texts go into questions from confirm and askSaveChanges;
 * the file name calls and askPosition leave no trace but the answer taken.
 */
#pragma once

#include <deque>

#include <QString>
#include <QStringList>

#include "dialogs.h"

// Records what the window shows and answers its questions from queues, so
// tests never enter a modal loop. An empty queue answers "cancel".
class FakeDialogs final : public Dialogs
{
public:
    QStringList messages;
    QStringList errors;
    QStringList questions;
    std::deque<bool> confirmAnswers;
    std::deque<SaveChoice> saveChoices;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    std::deque<QString> listNames;
    std::deque<QString> exportNames;
    std::deque<int> positions;  // answers of askPosition
    int aboutShown = 0;

    void showMessage(const QString &text) override { messages << text; }
    void showError(const QString &text) override { errors << text; }
    bool confirm(const QString &text) override
    {
        questions << text;
        return take(confirmAnswers, false);
    }
    SaveChoice askSaveChanges() override
    {
        questions << QStringLiteral("Save changes?");
        return take(saveChoices, SaveChoice::Cancel);
    }
    QString openFileName(const QString &) override { return take(openNames, QString()); }
    QString saveFileName(const QString &) override { return take(saveNames, QString()); }
    QString listFileName(const QString &) override { return take(listNames, QString()); }
    QString exportFileName(const QString &) override { return take(exportNames, QString()); }
    void showAbout() override { ++aboutShown; }
    // The queued number is returned without a check against the two arguments.
    int askPosition(int, int) override { return take(positions, 0); }

private:
    // An answer serves once: with true alone queued, the first confirm gives true and the second
    // gives the fallback false.
    template<typename T>
    static T take(std::deque<T> &queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};
