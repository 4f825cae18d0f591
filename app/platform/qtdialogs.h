#pragma once

#include <memory>

#include <QMessageBox>

#include "dialogs.h"

class QWidget;

// The real message boxes and file dialogs, parented to the main window.
class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent);

    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    bool confirm(const QString &text) override;
    SaveChoice askSaveChanges() override;
    QString openFileName(const QString &folder) override;
    QString saveFileName(const QString &folder) override;
    QString listFileName(const QString &folder) override;
    QString exportFileName(const QString &folder) override;
    void showAbout() override;
    int askPosition(int value, int maximum) override;

    // The box a message or error is shown in. A text longer than a screen
    // holds (an applied list with thousands of lines not found) shows its
    // first lines, and the whole text in the box's details, which scroll;
    // else the buttons would be pushed off the screen.
    static std::unique_ptr<QMessageBox> messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text);
    static constexpr int LinesShown = 20;

private:
    QWidget *m_parent;
};
