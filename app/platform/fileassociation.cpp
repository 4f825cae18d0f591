#include "fileassociation.h"

#include <algorithm>
#include <utility>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include "programinfo.h"

// The resources live in the static library, whose object nobody else is
// obliged to pull into the program; naming it here makes :/vantrel.png
// reachable whoever links us. Q_INIT_RESOURCE cannot sit inside a namespace.
static void initProgramResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace
{

const char16_t *const mimeTypeName = u"application/x-vantrel-fdu";
const char16_t *const mimePackageFile = u"mime/packages/vantrel-fdu.xml";
const char16_t *const iconFile = u"icons/hicolor/256x256/apps/vantrel.png";
const char16_t *const desktopFile = u"applications/vantrel.desktop";
const char16_t *const desktopFileName = u"vantrel.desktop";
const char16_t *const mimeAppsFile = u"applications/mimeapps.list";
const int iconSize = 256;

// Writes bytes to path through a temporary file renamed into place, creating
// the folders on the way. A file that already holds exactly these bytes is
// left alone, so a start that changes nothing touches nothing.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly)
        && existing.readAll() == bytes)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray mimePackage()
{
    const QString ns = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(ns);
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), QString::fromUtf16(mimeTypeName));
    xml.writeTextElement(QStringLiteral("comment"), QStringLiteral("Vantrel Settings file"));
    xml.writeEmptyElement(QStringLiteral("icon"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("vantrel"));
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.fdu"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return xml.hasError() ? QByteArray() : bytes;
}

// The Exec value that starts program with the opened file, or an empty string
// when a desktop entry cannot carry the path. Two layers of escaping stack
// here: the command line's quoting (a quoted argument escapes " ` $ \ with a
// backslash, and % is a field code everywhere, so a literal one is %%), and
// under it the file format's string escapes (\\ \n \t \r), which readers undo
// first. The path is always quoted so no character of it can split the
// argument or reach a shell unquoted.
QString execValue(const QString &program)
{
    if (program.isEmpty())
        return {};
    QString command = QStringLiteral("\"");
    for (const QChar c : program) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'`' || u == u'$' || u == u'\\') {
            command += u'\\';
            command += c;
        } else if (u == u'%') {
            command += QStringLiteral("%%");
        } else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7f) {
            return {};
        } else {
            command += c;
        }
    }
    command += u'"';

    QString value;
    for (const QChar c : command) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value + QStringLiteral(" %f");
}

QByteArray keyOf(const QByteArray &trimmedLine)
{
    const qsizetype equals = trimmedLine.indexOf('=');
    return equals < 0 ? QByteArray() : trimmedLine.left(equals).trimmed();
}

// existing with our type's default, the entry named entryName, set in
// [Default Applications]. The list is
// the user's own (other programs and the file manager edit it), so it is
// handled as lines: every other line keeps its bytes and place, an old entry
// of ours is replaced where it stood, and a missing group is appended.
QByteArray withDefaultApp(const QByteArray &existing, const QString &entryName)
{
    const QByteArray group = "[Default Applications]";
    const QByteArray key = QString::fromUtf16(mimeTypeName).toUtf8();
    const QByteArray entry = key + '=' + entryName.toUtf8();

    QList<QByteArray> lines = existing.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();

    QList<QByteArray> out;
    int groupsSeen = 0;
    bool inGroup = false;
    qsizetype replaceAt = -1;
    qsizetype groupEnd = -1;
    for (const QByteArray &line : std::as_const(lines)) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inGroup = trimmed == group;
            groupsSeen += inGroup ? 1 : 0;
            out.append(line);
            if (inGroup && groupsSeen == 1)
                groupEnd = out.size();
            continue;
        }
        // A repeated group is malformed but readers merge it; an entry of
        // ours there would compete with the one written.
        if (inGroup && keyOf(trimmed) == key) {
            if (groupsSeen == 1 && replaceAt < 0)
                replaceAt = out.size();
            continue;
        }
        out.append(line);
        if (inGroup && groupsSeen == 1 && !trimmed.isEmpty())
            groupEnd = out.size();
    }

    if (replaceAt >= 0) {
        out.insert(replaceAt, entry);
    } else if (groupEnd >= 0) {
        out.insert(groupEnd, entry);
    } else {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out.append(QByteArray());
        out.append(group);
        out.append(entry);
    }
    return out.join('\n') + '\n';
}

// Takes away the file at path, if there is one; false when it stays. Sets
// *removed when one was taken. Something that is not a file there is no copy
// of ours.
bool removeCopy(const QString &path, bool *removed = nullptr)
{
    const QFileInfo info(path);
    if (!info.isFile() && !info.isSymLink())
        return true;
    if (!QFile::remove(path))
        return false;
    if (removed != nullptr)
        *removed = true;
    return true;
}

QString installedDesktopFile()
{
    return QString::fromLatin1(vantrel::DesktopId) + QStringLiteral(".desktop");
}

// The databases are brought up to date in the background: the window never
// waits for a tool, however slow or stuck it is.
void runToolDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

// A step that throws (out of memory, a runner that throws) has failed; the
// window must start regardless.
template<typename Step>
bool attempt(Step step) noexcept
{
    try {
        return step();
    } catch (...) {
        return false;
    }
}

}  // namespace

FileAssociation::FileAssociation(const QString &dataFolder)
    : m_dataFolder(dataFolder)
    , m_systemDataFolders(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    , m_programPath(QCoreApplication::applicationFilePath())
    , m_iconSource(QStringLiteral(":/vantrel.png"))
    , m_findTool([](const QString &name) { return QStandardPaths::findExecutable(name); })
    , m_runTool(runToolDetached)
{
    initProgramResources();
}

void FileAssociation::setDataFolder(const QString &folder)
{
    m_dataFolder = folder;
}

void FileAssociation::setProgramPath(const QString &path)
{
    m_programPath = path;
}

void FileAssociation::setIconSource(const QString &path)
{
    m_iconSource = path;
}

void FileAssociation::setSystemDataFolders(const QStringList &folders)
{
    m_systemDataFolders = folders;
}

void FileAssociation::setToolFinder(ToolFinder finder)
{
    m_findTool = std::move(finder);
}

void FileAssociation::setToolRunner(ToolRunner runner)
{
    m_runTool = std::move(runner);
}

QString FileAssociation::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

FileAssociation::Result FileAssociation::write() const noexcept
{
    // A relative folder would land wherever the program was started from.
    if (m_dataFolder.isEmpty() || QDir::isRelativePath(m_dataFolder))
        return {};
    bool installed = false;
    if (!attempt([this, &installed] {
            installed = installedEntryFound();
            return true;
        }))
        return {};
    return installed ? removeCopies() : writeCopies();
}

bool FileAssociation::installedEntryFound() const
{
    const QString entry = QStringLiteral("applications/") + installedDesktopFile();
    QStringList folders = m_systemDataFolders;
    folders.prepend(m_dataFolder);
    // Relative folders in $XDG_DATA_DIRS are to be ignored.
    return std::any_of(folders.cbegin(), folders.cend(), [&entry](const QString &folder) {
        return QDir::isAbsolutePath(folder) && QFileInfo(QDir(folder).filePath(entry)).isFile();
    });
}

FileAssociation::Result FileAssociation::writeCopies() const
{
    Result result;
    result.mimePackage = attempt([this] { return writeMimePackage(); });
    if (!result.mimePackage)
        return result;
    result.icon = attempt([this] { return writeIcon(); });
    result.desktopEntry = attempt([this] { return writeDesktopEntry(); });
    if (result.desktopEntry)
        result.defaultApp = attempt([this] { return writeDefaultApp(QString::fromUtf16(desktopFileName)); });
    attempt([this, &result] {
        updateDatabases(result.mimePackage, result.desktopEntry);
        return true;
    });
    return result;
}

FileAssociation::Result FileAssociation::removeCopies() const
{
    Result result;
    result.installedEntry = true;
    bool mimeRemoved = false;
    bool entryRemoved = false;
    result.mimePackage
        = attempt([&] { return removeCopy(path(QString::fromUtf16(mimePackageFile)), &mimeRemoved); });
    result.icon = attempt([this] { return removeCopy(path(QString::fromUtf16(iconFile))); });
    result.desktopEntry
        = attempt([&] { return removeCopy(path(QString::fromUtf16(desktopFile)), &entryRemoved); });
    result.defaultApp = attempt([this] { return writeDefaultApp(installedDesktopFile()); });
    // A start that finds nothing to take away runs no tool.
    attempt([&] {
        updateDatabases(mimeRemoved, entryRemoved);
        return true;
    });
    return result;
}

QString FileAssociation::path(const QString &relative) const
{
    return QDir(m_dataFolder).filePath(relative);
}

bool FileAssociation::writeMimePackage() const
{
    const QByteArray bytes = mimePackage();
    return !bytes.isEmpty() && writeFile(path(QString::fromUtf16(mimePackageFile)), bytes);
}

bool FileAssociation::writeIcon() const
{
    QImage image(m_iconSource);
    if (image.isNull())
        return false;
    // Icon themes take a file in the 256x256 folder to be that size.
    if (image.width() != iconSize || image.height() != iconSize)
        image = image.scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    return writeFile(path(QString::fromUtf16(iconFile)), png);
}

bool FileAssociation::writeDesktopEntry() const
{
    const QString exec = execValue(m_programPath);
    if (exec.isEmpty())
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Vantrel\n"
                                        "Comment=Channel Editor for Velmora 7R0\n"
                                        "Exec=%1\n"
                                        "Icon=vantrel\n"
                                        "MimeType=%2;\n"
                                        "Terminal=false\n"
                                        "Categories=Utility;\n")
                             .arg(exec, QString::fromUtf16(mimeTypeName));
    return writeFile(path(QString::fromUtf16(desktopFile)), text.toUtf8());
}

bool FileAssociation::writeDefaultApp(const QString &entryName) const
{
    const QString listPath = path(QString::fromUtf16(mimeAppsFile));
    QByteArray existing;
    QFile file(listPath);
    if (file.exists()) {
        // A list that is there but cannot be read is kept, not replaced by
        // one holding only our entry.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        existing = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        file.close();
    }
    return writeFile(listPath, withDefaultApp(existing, entryName));
}

void FileAssociation::updateDatabases(bool mimeFolder, bool applicationsFolder) const
{
    if (!m_findTool || !m_runTool)
        return;
    const auto run = [this](const QString &tool, const QString &folder) {
        const QString program = m_findTool(tool);
        if (!program.isEmpty())
            m_runTool(program, {path(folder)});
        return true;
    };
    if (mimeFolder)
        attempt([&] { return run(QStringLiteral("update-mime-database"), QStringLiteral("mime")); });
    if (applicationsFolder)
        attempt([&] {
            return run(QStringLiteral("update-desktop-database"), QStringLiteral("applications"));
        });
}
