/*
 * Declares the Qt side of the Dialogs interface: callers ask through Dialogs and get plain values
 * back.
 */
#pragma once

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

private:
    // Not owned: no destructor here deletes it, so it must outlive the calls that use it.
    QWidget *m_parent;
};
