#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// Makes "*.fdu" files open in this program from the user's file manager. The
// window calls write() at every start, so a moved program or a wiped desktop
// database heals itself; all of it goes into the user's own XDG data folder,
// never into system folders, and nothing is ever reported to the user.
//
// The steps mirror the registry keys the Windows program writes, and fail the
// same way: without the MIME type nothing else is worth writing; without the
// icon the rest still works; without the desktop entry there is nothing to
// make the default application.
//
// An installed package brings its own MIME type, icon and menu entry
// (applications/<DesktopId>.desktop). Where one is found, the user's folder
// gets no copies beside it, which would show as a second menu entry: copies
// written by an earlier start are taken away, and the installed entry is made
// the default.
class FileAssociation final
{
public:
    // What write() put in place. A step that was skipped counts as failed.
    // Where an installed entry serves, the first three steps are done when
    // the user's folder holds no copy of their file.
    struct Result
    {
        bool mimePackage = false;     // mime/packages/vantrel-fdu.xml
        bool icon = false;            // icons/hicolor/256x256/apps/vantrel.png
        bool desktopEntry = false;    // applications/vantrel.desktop
        bool defaultApp = false;      // the entry in applications/mimeapps.list
        bool installedEntry = false;  // an installed entry was found

        bool operator==(const Result &) const = default;
    };

    // Returns the full path of the installed tool called name, or an empty
    // string when there is none.
    using ToolFinder = std::function<QString(const QString &name)>;
    // Starts program with arguments (no shell); the default does not wait for
    // it. Its outcome is of no interest.
    using ToolRunner = std::function<void(const QString &program, const QStringList &arguments)>;

    // Registers into dataFolder (the XDG data folder, $XDG_DATA_HOME by
    // default) the running program (QCoreApplication::applicationFilePath(),
    // so construct after the application object) with the icon of the
    // program's resources (:/vantrel.png). The desktop databases are brought
    // up to date with the tools found on PATH.
    explicit FileAssociation(const QString &dataFolder = defaultDataFolder());

    // Sets the folder the files are written under. An empty or relative
    // folder makes every step fail.
    void setDataFolder(const QString &folder);
    // Sets the program the desktop entry starts. An empty path, or one a
    // desktop entry cannot carry (control characters other than tab, newline
    // and carriage return), makes the desktop entry and default steps fail.
    void setProgramPath(const QString &path);
    // Sets the image file (a resource path like ":/vantrel.png" or a file)
    // the icon is made from. An unreadable image makes only the icon step fail.
    void setIconSource(const QString &path);
    // Sets the folders searched for an installed entry besides the data
    // folder ($XDG_DATA_DIRS by default).
    void setSystemDataFolders(const QStringList &folders);
    // Replaces the way the database tools are found and run.
    void setToolFinder(ToolFinder finder);
    void setToolRunner(ToolRunner runner);

    // Writes every file that can be written, each through a temporary file
    // so none is ever left half-written, then runs update-mime-database and
    // update-desktop-database (when found) over what was written. Where an
    // installed entry serves, removes the copies instead and runs the tools
    // only over a folder it removed one from. Never throws; what failed is
    // false in the result.
    Result write() const noexcept;

    // Whether the data folder or a system data folder holds an installed
    // entry, applications/<DesktopId>.desktop.
    bool installedEntryFound() const;

    // The writable XDG data folder ($XDG_DATA_HOME, else ~/.local/share);
    // empty when the system has none.
    static QString defaultDataFolder();

private:
    Result writeCopies() const;
    Result removeCopies() const;
    bool writeMimePackage() const;
    bool writeIcon() const;
    bool writeDesktopEntry() const;
    bool writeDefaultApp(const QString &entryName) const;
    void updateDatabases(bool mimeFolder, bool applicationsFolder) const;
    QString path(const QString &relative) const;

    QString m_dataFolder;
    QStringList m_systemDataFolders;
    QString m_programPath;
    QString m_iconSource;
    ToolFinder m_findTool;
    ToolRunner m_runTool;
};
