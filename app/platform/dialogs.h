#pragma once

#include <QString>

// Every message box and file dialog of the editor goes through this
// interface, so tests read what the window shows without a modal loop.
class Dialogs
{
public:
    enum class SaveChoice
    {
        Save
        , Discard
        , Cancel
    };

    virtual ~Dialogs() = default;

    // A plain message box ("File is saved in ...", a load result).
    virtual void showMessage(const QString &text) = 0;
    // An error box with the text of an error that ended a command.
    virtual void showError(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool confirm(const QString &text) = 0;
    // "Save changes?" with Save / Discard / Cancel.
    virtual SaveChoice askSaveChanges() = 0;
    // The open and save dialogs for "*.fdu"; an empty path when cancelled.
    // The save dialog adds ".fdu" to a name typed without an extension.
    virtual QString openFileName(const QString &folder) = 0;
    virtual QString saveFileName(const QString &folder) = 0;
    // The dialogs of channel lists: a list to read ("*.csv *.txt *.json *.fdu"),
    // and a file to export to, whose extension (csv, txt or json) chooses
    // the format; an empty path when cancelled.
    virtual QString listFileName(const QString &folder) = 0;
    virtual QString exportFileName(const QString &folder) = 0;
    virtual void showAbout() = 0;
    // "Переместить в…": asks for a place from 1 to maximum, value offered
    // first; 0 when cancelled.
    virtual int askPosition(int value, int maximum) = 0;
};
