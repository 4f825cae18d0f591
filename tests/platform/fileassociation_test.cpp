/*
 * Checks how a FileAssociation registers the program for its file type in a data folder: MIME
 * package, icon, desktop entry and default application. init() gives each test and data row a
 * fresh temporary folder, and association() builds an object that works there with a fake tool
 * finder and a recording tool runner. A test then calls write() and compares three things: the
 * returned Result, the files really found on disk, and the tool runs collected in m_toolRuns. The
 * desktop entry is read back with small strict parsers, so a malformed one fails even if the text
 * looks plausible.
 */
#include <memory>
#include <stdexcept>

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "fileassociation.h"
#include "programinfo.h"
#include "qtestregistry.h"

// Lets a Result travel through addColumn and QFETCH as a data column.
Q_DECLARE_METATYPE(FileAssociation::Result)

char *toString(const FileAssociation::Result &r)
{
    // Used by QCOMPARE to print both sides of a mismatch. It is found through the namespace of its
    // argument, so it must stay in the global namespace with FileAssociation, outside the unnamed
    // one below. The returned buffer is allocated for the caller, and Qt Test frees it.
    return QTest::toString(
        QStringLiteral("{mimePackage %1, icon %2, desktopEntry %3, defaultApp %4, installedEntry %5}")
            .arg(r.mimePackage)
            .arg(r.icon)
            .arg(r.desktopEntry)
            .arg(r.defaultApp)
            .arg(r.installedEntry));
}

namespace
{

// Relative to the data folder, spelled exactly as filesUnder() returns its keys.
const QString mimePackage = QStringLiteral("mime/packages/vantrel-fdu.xml");
const QString icon = QStringLiteral("icons/hicolor/256x256/apps/vantrel.png");
const QString desktopEntry = QStringLiteral("applications/vantrel.desktop");
const QString mimeApps = QStringLiteral("applications/mimeapps.list");
// The temporary folder has a new name on each run, so the recorded command lines carry <data> in
// its place.
const QString updateMime = QStringLiteral("/fake/bin/update-mime-database <data>/mime");
const QString updateDesktop = QStringLiteral("/fake/bin/update-desktop-database <data>/applications");

// Every file under folder, by path relative to it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so a leftover dot file would show up in a comparison. Folders are
    // not listed, which lets stepFailures() block a path with a folder without seeing it in the
    // result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

// names in the order filesUnder() lists its keys.
QStringList sorted(QStringList names)
{
    // A QMap returns its keys in ascending order, so an expected list has to be sorted the same
    // way before the two are compared.
    names.sort();
    return names;
}

// A missing or unreadable file gives an empty array, the same as an empty file; a test that must
// tell them apart looks at filesUnder().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // The parent folders may not exist yet, because init() just names the data and system folders
    // without creating them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An Exec value read back the way a desktop reads it: first the file
// format's string escapes, then the command line's quoting and field codes.
// The field code %f stays as itself. Empty when the value breaks a rule a
// reader is entitled to reject.
QStringList execArguments(const QString &value)
{
    // First pass, the string escapes of the file format. Four backslashes in the file become two
    // here, and the second pass turns those into the single one that belongs to the path.
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            line += value[i];
            continue;
        }
        // A lone backslash at the end escapes nothing, so the value is rejected.
        if (++i == value.size())
            return {};
        switch (value[i].unicode()) {
        case u's': line += u' '; break;
        case u'n': line += u'\n'; break;
        case u't': line += u'\t'; break;
        case u'r': line += u'\r'; break;
        case u'\\': line += u'\\'; break;
        default: return {};
        }
    }

    // These characters may appear just inside quotes. The space is on the list but never gets that
    // far, as the loop treats it as a separator first.
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // The four characters that a backslash may precede inside quotes.
    const QString escapable = QStringLiteral("\"`$\\");
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // At the end of the line this is a null character, which matches no case below, so a
        // trailing % or a trailing backslash inside quotes is rejected.
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        // Tested before the quote state, because % has a meaning in both. For the quoted 100%%f
        // the pair gives one % and the f follows as an ordinary letter, so the argument reads
        // 100%f and is no field code.
        if (c == u'%') {
            // Field codes are undefined inside quotes; only %% may be there.
            if (next == u'%')
                argument += u'%';
            else if (next == u'f' && !quoted)
                argument += QStringLiteral("%f");
            else
                return {};
            inArgument = true;
            ++i;
        } else if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (!escapable.contains(next))
                    return {};
                // The escaped character is taken literally and skipped, so an escaped quote does
                // not end the quoted part.
                argument += next;
                ++i;
            } else {
                argument += c;
            }
        } else if (c == u' ') {
            // Several spaces in a row yield no empty arguments, because inArgument is false after
            // the first.
            if (inArgument)
                arguments << argument;
            argument.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            // Set already at the opening quote, so that a quoted empty string still counts as an
            // argument.
            inArgument = true;
        } else if (reserved.contains(c)) {
            return {};
        } else {
            argument += c;
            inArgument = true;
        }
    }
    // A quote that is never closed makes the whole value invalid.
    if (quoted)
        return {};
    // The last argument has no space after it to complete it. For the plain path the result is
    // /usr/bin/vantrel and %f.
    if (inArgument)
        arguments << argument;
    return arguments;
}

// The [Desktop Entry] group as key -> raw value; empty when the file holds
// anything else.
QMap<QString, QString> desktopKeys(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // Splitting text that ends in a newline leaves an empty last piece, so taking that piece off
    // also checks for the final newline.
    if (lines.size() < 2 || lines.takeFirst() != QStringLiteral("[Desktop Entry]") || lines.takeLast() != QString())
        return {};
    QMap<QString, QString> keys;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype equals = line.indexOf(u'=');
        // Rejects a line without =, which covers blank lines and a second group header, as well as
        // an empty key and a key that occurs twice.
        if (equals <= 0 || keys.contains(line.left(equals)))
            return {};
        // The split is at the first =, so a value may contain further ones.
        keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

}  // namespace

class FileAssociationTest final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileAssociationTest)

public:
    // Has to be spelled out: the constructors declared by Q_DISABLE_COPY_MOVE suppress the
    // implicit one.
    FileAssociationTest() = default;

private:
    // Assigning a new folder in init() destroys the previous one, which removes it from disk with
    // its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_system;
    QString m_icon;
    QStringList m_toolRuns;

    // Registration into the temporary data folder with a small red icon;
    // the tools are "found" when named in found and only recorded when run.
    // The system's data folders are a temporary one too, so that a package
    // installed on the machine changes nothing.
    FileAssociation association(const QStringList &found = {QStringLiteral("update-mime-database"),
                                                            QStringLiteral("update-desktop-database")})
    {
        FileAssociation a(m_data);
        a.setSystemDataFolders({m_system});
        a.setProgramPath(QStringLiteral("/usr/bin/vantrel"));
        a.setIconSource(m_icon);
        // found is captured by value, because the finder lives on in the returned object after
        // this call has ended. An empty string means that the tool is not there.
        a.setToolFinder([found](const QString &name) {
            return found.contains(name) ? QStringLiteral("/fake/bin/") + name : QString();
        });
        // Captures this, so the returned object must not be used after the test object is gone.
        // The data path is replaced to match updateMime and updateDesktop.
        a.setToolRunner([this](const QString &program, const QStringList &arguments) {
            QString run = program + u' ' + arguments.join(u' ');
            m_toolRuns << run.replace(m_data, QStringLiteral("<data>"));
        });
        return a;
    }

    QString data(const QString &relative) const { return QDir(m_data).filePath(relative); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's files.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_data = m_dir->filePath(QStringLiteral("share"));
        m_system = m_dir->filePath(QStringLiteral("usr-share"));
        m_icon = m_dir->filePath(QStringLiteral("icon.png"));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_icon));
        // The test object outlives a single test, so runs recorded earlier would otherwise still
        // be in the list.
        m_toolRuns.clear();
    }

    void writesEveryFile()
    {
        // The fifth member, installedEntry, is left out and is therefore false: nothing is
        // installed in the temporary system folder.
        QCOMPARE(association().write(), (FileAssociation::Result{true, true, true, true}));
        // Compares the complete list, so a stray temporary file fails the test as much as a
        // missing one.
        QCOMPARE(filesUnder(m_data).keys(), sorted({desktopEntry, mimeApps, icon, mimePackage}));

        // Every element in the shared-mime-info namespace, each once, carrying
        // what the desktop reads from it.
        const QString ns = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
        QXmlStreamReader xml(readFile(data(mimePackage)));
        QMap<QString, QString> seen;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            QCOMPARE(xml.namespaceUri().toString(), ns);
            const QString name = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            // A map would silently keep the last of two equal elements, so a repeated one has to
            // be caught before it is inserted.
            QVERIFY2(!seen.contains(name), qPrintable(name));
            if (name == QStringLiteral("mime-type"))
                seen.insert(name, attributes.value(QStringLiteral("type")).toString());
            else if (name == QStringLiteral("comment"))
                seen.insert(name, xml.readElementText());
            else if (name == QStringLiteral("glob"))
                seen.insert(name, attributes.value(QStringLiteral("pattern")).toString());
            else if (name == QStringLiteral("icon"))
                seen.insert(name, attributes.value(QStringLiteral("name")).toString());
            else
                seen.insert(name, QString());
        }
        // The loop also ends on a parse error, which must not pass for the end of the document.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(seen,
                 (QMap<QString, QString>{
                     {QStringLiteral("mime-info"), QString()},
                     {QStringLiteral("mime-type"), QStringLiteral("application/x-vantrel-fdu")},
                     {QStringLiteral("comment"), QStringLiteral("Vantrel Settings file")},
                     {QStringLiteral("glob"), QStringLiteral("*.fdu")},
                     {QStringLiteral("icon"), QStringLiteral("vantrel")},
                 }));

        QCOMPARE(desktopKeys(readFile(data(desktopEntry))),
                 (QMap<QString, QString>{
                     {QStringLiteral("Type"), QStringLiteral("Application")},
                     {QStringLiteral("Name"), QStringLiteral("Vantrel")},
                     {QStringLiteral("Comment"), QStringLiteral("Channel Editor for Velmora 7R0")},
                     {QStringLiteral("Exec"), QStringLiteral("\"/usr/bin/vantrel\" %f")},
                     {QStringLiteral("Icon"), QStringLiteral("vantrel")},
                     {QStringLiteral("MimeType"), QStringLiteral("application/x-vantrel-fdu;")},
                     {QStringLiteral("Terminal"), QStringLiteral("false")},
                     {QStringLiteral("Categories"), QStringLiteral("Utility;")},
                 }));

        // The icon theme folder promises 256x256; the source was 32x32 red.
        const QImage written(data(icon), "PNG");
        // 32x32 pixels had to be enlarged to the size that the folder name states. A red pixel in
        // the centre shows that the picture was scaled and not set into a corner of an empty
        // canvas.
        QCOMPARE(written.size(), QSize(256, 256));
        QCOMPARE(written.pixelColor(128, 128), QColor(Qt::red));

        // The order counts too: the MIME database comes first, then the desktop database.
        QCOMPARE(m_toolRuns, (QStringList{updateMime, updateDesktop}));
    }

    // The real tool is the judge of the package: it must come out in the
    // compiled glob and icon lists. Only the temporary folder is touched.
    void mimePackageAcceptedByUpdateMimeDatabase()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        // The fake finder keeps write() from running the real tool, so the test looks it up and
        // starts it itself, and is skipped on a machine that lacks it.
        if (tool.isEmpty())
            QSKIP("update-mime-database is not installed");
        QVERIFY(association().write().mimePackage);
        QProcess process;
        process.start(tool, {data(QStringLiteral("mime"))});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // The search text starts with a colon because each line of globs2 has a weight before the
        // type.
        QVERIFY(readFile(data(QStringLiteral("mime/globs2"))).contains(":application/x-vantrel-fdu:*.fdu"));
        QVERIFY(readFile(data(QStringLiteral("mime/icons"))).contains("application/x-vantrel-fdu:vantrel"));
    }

    void execLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");

        // Paths and expected lines go through UTF-8, so that the Cyrillic row arrives intact.
        const auto row = [](const char *name, const char *program, const char *exec) {
            QTest::newRow(name) << QString::fromUtf8(program) << QString::fromUtf8(exec);
        };
        // The expected values as the file holds them, e.g. for a\b the line
        // reads Exec="/opt/a\\\\b/vantrel" %f. (No raw strings: moc misreads them.)
        row("plain", "/usr/bin/vantrel", "\"/usr/bin/vantrel\" %f");
        row("spaces", "/opt/My Apps/vantrel", "\"/opt/My Apps/vantrel\" %f");
        // Each quote needs both layers: the command line wants a backslash before it, and the file
        // format doubles that backslash. The file thus holds two backslashes before each quote of
        // "hi".
        row("double quotes", "/opt/say \"hi\"/vantrel", "\"/opt/say \\\\\"hi\\\\\"/vantrel\" %f");
        row("dollar", "/home/$USER/vantrel", "\"/home/\\\\$USER/vantrel\" %f");
        row("backtick", "/opt/`id`/vantrel", "\"/opt/\\\\`id\\\\`/vantrel\" %f");
        // A %f in the path must not become the opened file.
        row("percent", "/opt/100%f/vantrel", "\"/opt/100%%f/vantrel\" %f");
        row("backslash", "/opt/a\\b/vantrel", "\"/opt/a\\\\\\\\b/vantrel\" %f");
        // Tab and newline need the file format's escape alone. After the first pass they are real
        // characters, which are literal inside quotes.
        row("tab and newline", "/opt/a\tb\nc/vantrel", "\"/opt/a\\tb\\nc/vantrel\" %f");
        // The quotes around the path are enough for these; a backslash before one of them would
        // itself be invalid.
        row("shell characters", "/opt/it's;&|<>*?#()~/vantrel", "\"/opt/it's;&|<>*?#()~/vantrel\" %f");
        row("everything", "/opt/My \"x\" $HOME 50% a\\b/vantrel",
            "\"/opt/My \\\\\"x\\\\\" \\\\$HOME 50%% a\\\\\\\\b/vantrel\" %f");
        row("cyrillic", "/home/пользователь/vantrel", "\"/home/пользователь/vantrel\" %f");
    }

    void execLine()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        FileAssociation a = association();
        a.setProgramPath(program);
        QVERIFY(a.write().desktopEntry);
        const QString written = desktopKeys(readFile(data(desktopEntry))).value(QStringLiteral("Exec"));
        QCOMPARE(written, exec);
        // Comparing the text alone would not show that a reader understands it. Parsed back, the
        // line must give exactly two arguments: the unchanged path in one piece, and the field
        // code for the opened file.
        QCOMPARE(execArguments(written), (QStringList{program, QStringLiteral("%f")}));
    }

    // Other control characters have no escape in a desktop entry; the entry is
    // left out rather than written pointing elsewhere.
    void unusableProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("empty") << QString();
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // written in one piece, the b would become part of the character code.
        QTest::newRow("control character") << QStringLiteral("/opt/a\x01" "b/vantrel");
        QTest::newRow("delete character") << QStringLiteral("/opt/a\x7f" "b/vantrel");
    }

    void unusableProgramPath()
    {
        QFETCH(QString, program);
        FileAssociation a = association();
        a.setProgramPath(program);
        // defaultApp fails along with the desktop entry, since the list would otherwise name an
        // entry that does not exist. The desktop database is not updated either, as nothing in its
        // folder changed.
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, false, false}));
        QCOMPARE(filesUnder(m_data).keys(), sorted({icon, mimePackage}));
        QCOMPARE(m_toolRuns, QStringList{updateMime});
    }

    void defaultAppKeepsTheList_data()
    {
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("no list") << false << QByteArray()
                                 << QByteArray("[Default Applications]\n"
                                               "application/x-vantrel-fdu=vantrel.desktop\n");
        // An empty file has to end up like a missing one, without a blank line in front of the
        // group.
        QTest::newRow("empty list") << true << QByteArray()
                                    << QByteArray("[Default Applications]\n"
                                                  "application/x-vantrel-fdu=vantrel.desktop\n");
        // Our key in another group is somebody else's business.
        QTest::newRow("old entry replaced in place")
            << true
            << QByteArray("[Added Associations]\n"
                          "text/plain=gedit.desktop;\n"
                          "application/x-vantrel-fdu=other.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "text/html=firefox.desktop\n"
                          "application/x-vantrel-fdu=old.desktop\n"
                          "image/png=eog.desktop\n"
                          "\n"
                          "[Removed Associations]\n"
                          "video/mp4=vlc.desktop;\n")
            << QByteArray("[Added Associations]\n"
                          "text/plain=gedit.desktop;\n"
                          "application/x-vantrel-fdu=other.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "text/html=firefox.desktop\n"
                          "application/x-vantrel-fdu=vantrel.desktop\n"
                          "image/png=eog.desktop\n"
                          "\n"
                          "[Removed Associations]\n"
                          "video/mp4=vlc.desktop;\n");
        // The first entry is replaced where it stands, although it has spaces around its =, and
        // the later two are dropped, including the one in the repeated group. That leaves a single
        // answer to which program is the default.
        QTest::newRow("entries of ours collapse to one")
            << true
            << QByteArray("[Default Applications]\n"
                          "application/x-vantrel-fdu = old.desktop\n"
                          "text/html=firefox.desktop\n"
                          "application/x-vantrel-fdu=older.desktop\n"
                          "[Default Applications]\n"
                          "application/x-vantrel-fdu=oldest.desktop\n"
                          "image/png=eog.desktop\n")
            << QByteArray("[Default Applications]\n"
                          "application/x-vantrel-fdu=vantrel.desktop\n"
                          "text/html=firefox.desktop\n"
                          "[Default Applications]\n"
                          "image/png=eog.desktop\n");
        // The new line goes after the last entry and before the blank line that separates the
        // groups. The key ending in -other shares our prefix but is a different type, so keys must
        // be compared whole.
        QTest::newRow("added to the end of the group")
            << true
            << QByteArray("# kept by the user\n"
                          "[Default Applications]\n"
                          "text/html=firefox.desktop\n"
                          "application/x-vantrel-fdu-other=x.desktop\n"
                          "\n"
                          "[Added Associations]\n"
                          "x/y=z.desktop;\n")
            << QByteArray("# kept by the user\n"
                          "[Default Applications]\n"
                          "text/html=firefox.desktop\n"
                          "application/x-vantrel-fdu-other=x.desktop\n"
                          "application/x-vantrel-fdu=vantrel.desktop\n"
                          "\n"
                          "[Added Associations]\n"
                          "x/y=z.desktop;\n");
        // The bytes ff fe are not valid UTF-8, so decoding and encoding the list again would
        // damage them. The existing CRLF stays as it is, and the last line gets its missing
        // newline before the group is added.
        QTest::newRow("group appended, odd bytes kept")
            << true
            << QByteArray("[Added Associations]\r\n"
                          "x/y=\xff\xfe.desktop;")
            << QByteArray("[Added Associations]\r\n"
                          "x/y=\xff\xfe.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "application/x-vantrel-fdu=vantrel.desktop\n");
    }

    void defaultAppKeepsTheList()
    {
        QFETCH(bool, hasList);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // Separates no file at all from an empty one, which before alone cannot express.
        if (hasList)
            QVERIFY(writeBytes(data(mimeApps), before));
        QVERIFY(association().write().defaultApp);
        QCOMPARE(readFile(data(mimeApps)), after);
    }

    void secondRunChangesNothing()
    {
        // Starting from a list with a foreign entry, the first run adds our line to the existing
        // group; the second must find it and not add another.
        QVERIFY(writeBytes(data(mimeApps), "[Default Applications]\ntext/html=firefox.desktop\n"));
        const FileAssociation a = association();
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, true, true}));
        const QMap<QString, QByteArray> first = filesUnder(m_data);
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, true, true}));
        // Compares names and bytes, so a file rewritten with the same content passes.
        QCOMPARE(filesUnder(m_data), first);
    }

    // Each step is stopped by a folder standing where its file goes. The
    // MIME type is the foundation: without it nothing else is written or run.
    void stepFailures_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<bool>("iconMissing");
        QTest::addColumn<FileAssociation::Result>("result");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("toolRuns");

        QTest::newRow("mime package") << mimePackage << false << FileAssociation::Result{false, false, false, false}
                                      << QStringList() << QStringList();
        // The icon is a side step: when it fails, the desktop entry, the default list and both
        // tools still go ahead.
        QTest::newRow("icon") << icon << false << FileAssociation::Result{true, false, true, true}
                              << QStringList{desktopEntry, mimeApps, mimePackage}
                              << QStringList{updateMime, updateDesktop};
        QTest::newRow("icon source unreadable")
            << QString() << true << FileAssociation::Result{true, false, true, true}
            << QStringList{desktopEntry, mimeApps, mimePackage} << QStringList{updateMime, updateDesktop};
        // Without a desktop entry the default list is not touched, so two members of the result
        // turn false and the second tool is not run.
        QTest::newRow("desktop entry") << desktopEntry << false << FileAssociation::Result{true, true, false, false}
                                       << QStringList{icon, mimePackage} << QStringList{updateMime};
        // The default list comes last, so its failure costs nothing that was written before it.
        QTest::newRow("default list") << mimeApps << false << FileAssociation::Result{true, true, true, false}
                                      << QStringList{desktopEntry, icon, mimePackage}
                                      << QStringList{updateMime, updateDesktop};
    }

    void stepFailures()
    {
        QFETCH(QString, blocker);
        QFETCH(bool, iconMissing);
        QFETCH(FileAssociation::Result, result);
        QFETCH(QStringList, files);
        QFETCH(QStringList, toolRuns);
        // A folder at the file's own path stops the write whatever the user's rights are, so the
        // test also works as root.
        if (!blocker.isEmpty())
            QVERIFY(QDir().mkpath(data(blocker)));
        FileAssociation a = association();
        if (iconMissing)
            a.setIconSource(m_dir->filePath(QStringLiteral("missing.png")));
        QCOMPARE(a.write(), result);
        QCOMPARE(filesUnder(m_data).keys(), sorted(files));
        QCOMPARE(m_toolRuns, toolRuns);
    }

    // A folder that cannot hold files (below a regular file, which stops even
    // root), no folder at all, or one relative to wherever the program runs.
    void unwritableDataFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("below a regular file") << QStringLiteral("<tmp>/blocker/share");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("vantrel-test-relative-share");
    }

    void unwritableDataFolder()
    {
        QFETCH(QString, folder);
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        QVERIFY(writeBytes(blocker, "not a folder"));
        // The temporary path is not known when the data rows are built, so the row carries <tmp>
        // and it is filled in here. The other two rows contain no such mark and pass through
        // unchanged.
        const QString dataFolder = folder.replace(QStringLiteral("<tmp>"), m_dir->path());
        FileAssociation a = association();
        a.setDataFolder(dataFolder);
        // All members false: with an unusable data folder no step succeeds, and no tool is run.
        QCOMPARE(a.write(), (FileAssociation::Result{}));
        QCOMPARE(readFile(blocker), QByteArray("not a folder"));
        // A relative name is resolved against the current folder here, so this catches
        // registration files created wherever the test happens to run.
        if (!dataFolder.isEmpty())
            QVERIFY(!QFileInfo::exists(dataFolder));
        QCOMPARE(m_toolRuns, QStringList());
    }

    void toolsRunOnlyWhenFound_data()
    {
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("toolRuns");
        QTest::newRow("both") << QStringList{QStringLiteral("update-mime-database"),
                                             QStringLiteral("update-desktop-database")}
                              << QStringList{updateMime, updateDesktop};
        QTest::newRow("mime only") << QStringList{QStringLiteral("update-mime-database")} << QStringList{updateMime};
        QTest::newRow("desktop only") << QStringList{QStringLiteral("update-desktop-database")}
                                      << QStringList{updateDesktop};
        QTest::newRow("neither") << QStringList() << QStringList();
    }

    void toolsRunOnlyWhenFound()
    {
        QFETCH(QStringList, found);
        QFETCH(QStringList, toolRuns);
        // The result stays true with no tool found, because it reports on the files written and
        // not on the databases refreshed afterwards.
        QCOMPARE(association(found).write(), (FileAssociation::Result{true, true, true, true}));
        QCOMPARE(m_toolRuns, toolRuns);
    }

    void failingToolsAreHarmless()
    {
        FileAssociation a = association();
        int runs = 0;
        a.setToolRunner([&runs](const QString &, const QStringList &) {
            ++runs;
            throw std::runtime_error("tool crashed");
        });
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, true, true}));
        // Two runs show that the exception from the first tool does not keep the second from being
        // started, nor does it leave write().
        QCOMPARE(runs, 2);
    }

    // An installed entry, in a system folder or (installed with the user's
    // own prefix) in the data folder, serves alone: the copies of an earlier
    // start are taken away, so no second menu entry stands beside it, and it
    // becomes the default. Once it is gone the program registers itself again.
    void installedEntryServesAlone_data()
    {
        QTest::addColumn<bool>("inDataFolder");
        QTest::addColumn<bool>("earlierStart");
        QTest::newRow("system folder, after an earlier start") << false << true;
        QTest::newRow("system folder, first start") << false << false;
        QTest::newRow("data folder, after an earlier start") << true << true;
    }

    void installedEntryServesAlone()
    {
        QFETCH(bool, inDataFolder);
        QFETCH(bool, earlierStart);
        // Neighbours in the same three folders that the program writes to. They must survive the
        // clean-up, which may remove just its own files.
        const QString others[] = {QStringLiteral("applications/other.desktop"),
                                  QStringLiteral("mime/packages/other.xml"),
                                  QStringLiteral("icons/hicolor/256x256/apps/other.png")};
        for (const QString &other : others)
            QVERIFY(writeBytes(data(other), "somebody else's"));
        if (earlierStart)
            QCOMPARE(association().write(), (FileAssociation::Result{true, true, true, true}));
        // Drops the runs of the earlier start, so that the check below sees those caused by the
        // clean-up.
        m_toolRuns.clear();

        const QString entryName = QString::fromLatin1(vantrel::DesktopId) + QStringLiteral(".desktop");
        const QString entry = QStringLiteral("applications/") + entryName;
        const QString installed = QDir(inDataFolder ? m_data : m_system).filePath(entry);
        QVERIFY(writeBytes(installed, "[Desktop Entry]\n"));
        // Created after the installed entry, but the answer does not depend on that: the same
        // object is asked again further down, after the entry has been removed.
        const FileAssociation a = association();
        QVERIFY(a.installedEntryFound());
        // The first four members stay true although the program's own copies are gone, since the
        // installed entry stands in for them.
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, true, true, true}));
        // mimeapps.list is kept in all cases, as it makes the installed entry the default. The
        // entry itself is in this listing just when it was installed into the data folder.
        QStringList kept{others[0], others[1], others[2], mimeApps};
        if (inDataFolder)
            kept << entry;
        QCOMPARE(filesUnder(m_data).keys(), sorted(kept));
        QCOMPARE(readFile(data(mimeApps)),
                 "[Default Applications]\napplication/x-vantrel-fdu=" + entryName.toUtf8() + '\n');
        // Removing the copies changes both databases, so both tools run. On a first start there
        // was nothing to remove and no reason to run them.
        QCOMPARE(m_toolRuns, (earlierStart ? QStringList{updateMime, updateDesktop} : QStringList()));

        // A start that finds nothing to take away changes nothing and runs nothing.
        m_toolRuns.clear();
        const QMap<QString, QByteArray> before = filesUnder(m_data);
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, true, true, true}));
        QCOMPARE(filesUnder(m_data), before);
        QCOMPARE(m_toolRuns, QStringList());

        QVERIFY(QFile::remove(installed));
        // write() and installedEntryFound() look at the disk on each call, so the object notices
        // that the entry has disappeared without being rebuilt.
        QVERIFY(!a.installedEntryFound());
        QCOMPARE(a.write(), (FileAssociation::Result{true, true, true, true, false}));
        QCOMPARE(filesUnder(m_data).keys(), sorted({others[0], others[1], others[2], mimeApps, mimePackage, icon,
                                                    desktopEntry}));
        QCOMPARE(readFile(data(mimeApps)),
                 QByteArray("[Default Applications]\napplication/x-vantrel-fdu=vantrel.desktop\n"));
    }

    // Unless told otherwise the icon is the program's own, from its resources.
    void iconFromProgramResources()
    {
        const QImage source(QStringLiteral(":/vantrel.png"));
        QVERIFY(!source.isNull());
        // Built without association(), which would set an icon source of its own. The runner does
        // nothing, so a real tool that the default finder comes across is not started.
        FileAssociation byDefault(m_data);
        byDefault.setSystemDataFolders({m_system});
        byDefault.setToolRunner([](const QString &, const QStringList &) {});
        QVERIFY(byDefault.write().icon);
        // Both images are brought to one format, because a PNG may load in another than the
        // resource and QImage's comparison takes the format into account. Equality also requires
        // the resource to have the written size of 256x256 already.
        QCOMPARE(QImage(data(icon), "PNG").convertToFormat(QImage::Format_ARGB32),
                 source.convertToFormat(QImage::Format_ARGB32));
    }
};

VANTREL_QTEST(FileAssociationTest);

#include "fileassociation_test.moc"
