#pragma once

#include <QString>

// What the file commands need of the main window around a load or a save.
class FileWindow
{
public:
    virtual ~FileWindow() = default;
    // Makes the TV tab active and turns the "Фильтр" toggle off, without
    // running the handlers of either change.
    virtual void resetViewForFile() = 0;
    // Sets the service filter of the active tab.
    virtual void applyPageFilter() = 0;
    // Enables the commands that need an opened file, or disables them (after
    // a load that failed, nothing may be saved over a file).
    virtual void setFileOpened(bool opened) = 0;
    // The window title without the unsaved-changes mark.
    virtual void setTitleText(const QString &title) = 0;
    // A record the user added by moving past the last row and left as it
    // came is no record of the user's: it goes before a save writes it or
    // the question about unsaved changes counts it.
    virtual void dropUnchangedNewRecord() = 0;
    // Says in the status bar what runs (an empty text ends it), painted at
    // once: the window paints nothing else until a save is done.
    virtual void showBusyLine(const QString &text) = 0;
};
