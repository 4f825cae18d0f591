/*
 * Carries out the commands that export, merge, compare, check and de-duplicate the services of the
 * opened database. Those that need a file first ask for its path through the runner's dialogs,
 * starting in the document's folder, and stop with false on an empty path before reading or
 * changing data. A second receiver file is loaded into a database local to the command and is gone
 * when the command ends. Results that name records become report lines whose target is a table
 * name and a record code. Commands that change services run the page filter callback before they
 * report.
 */
#include "listcommands.h"

#include <optional>
#include <span>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "applylist.h"
#include "channellist.h"
#include "commandrunner.h"
#include "dialogs.h"
#include "documentio.h"
#include "duplicates.h"
#include "exportlist.h"
#include "filecheck.h"
#include "filediff.h"
#include "reportpanel.h"
#include "schema.h"
#include "text1251.h"

namespace
{

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool namesFduFile(const QString &path)
{
    return path.endsWith(QStringLiteral(".fdu"), Qt::CaseInsensitive);
}

}  // namespace

// Another receiver file, loaded beside the opened one; its messages go
// nowhere, its failure is in the outcome.
struct ListCommands::OtherFile
{
    // doc is built on db, so db must stay declared first: members are constructed in this order
    // and destroyed in reverse.
    vantrel::TDM_7zi db;
    vantrel::CFdu doc{db};
};

ListCommands::ListCommands(vantrel::TDM_7zi &db, vantrel::CFdu &doc, CommandRunner &runner, ReportPanel &panel,
                           std::function<void()> showPageFilter, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_doc(doc)
    , m_runner(runner)
    , m_panel(panel)
    , m_showPageFilter(std::move(showPageFilter))
{
}

bool ListCommands::openOther(OtherFile &other, const QString &path)
{
    // The outcome's own message says more than its result code, so the text for the code is shown
    // only when that message is empty. The path goes in front because this is not the file the
    // user has open.
    const vantrel::FduLoadOutcome outcome = vantrel::OpenFduFile(other.db, other.doc, path.toStdString());
    if (!outcome.loaded())
        m_runner.dialogs().showError(path + QStringLiteral(": ")
                                     + fromUtf8(outcome.message.empty() ? vantrel::CFdu::ResultMessage(outcome.result)
                                                                        : outcome.message));
    return outcome.loaded();
}

QString ListCommands::documentFolder() const
{
    // A document without a file name gives an empty folder, not the folder of an empty path.
    return m_doc.FileName.empty() ? QString() : QFileInfo(QString::fromStdString(m_doc.FileName)).absolutePath();
}

bool ListCommands::exportList()
{
    const QString path = m_runner.dialogs().exportFileName(documentFolder());
    if (path.isEmpty())
        return false;
    // The last suffix alone chooses the format, in lower case: "list.CSV" gives "csv" and
    // "a.b.txt" gives "txt". A name without a suffix is refused too, before a file is created.
    const std::optional<vantrel::ExportFormat> format =
        vantrel::exportFormatNamed(QFileInfo(path).suffix().toLower().toStdString());
    if (!format) {
        m_runner.dialogs().showError(QStringLiteral("Lists are exported as .csv, .txt or .json, not as ") + path);
        return false;
    }
    const std::string text = vantrel::exportServices(m_db, *format);
    // Written beside the target and put in its place only when complete:
    // a list that fails half way leaves the file that was there. Where no
    // file can be made beside it, the target is written directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // The steps stop at the first failure, and a short write counts as one. Until commit()
    // succeeds the temporary file has not replaced the target, and QSaveFile discards it when file
    // goes out of scope.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())
        || !file.commit()) {
        m_runner.dialogs().showError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    m_runner.dialogs().showMessage(QStringLiteral("File is saved in ") + path);
    return true;
}

bool ListCommands::applyList()
{
    const QString path = m_runner.dialogs().listFileName(documentFolder());
    if (path.isEmpty())
        return false;
    vantrel::ChannelList list;
    if (namesFduFile(path)) {
        // other ends with this block while list is used after it, so what channelListOf returns
        // must not refer into other.db.
        OtherFile other;
        if (!openOther(other, path))
            return false;
        list = vantrel::channelListOf(other.db);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_runner.dialogs().showError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
            return false;
        }
        // The raw bytes go to the reader with their size and are not decoded here. The view points
        // into bytes, which must outlive the call.
        const QByteArray bytes = file.readAll();
        list = vantrel::readChannelList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    const vantrel::ApplySummary summary = vantrel::applyChannelList(m_db, m_doc, list);
    if (m_showPageFilter)
        m_showPageFilter();
    m_runner.dialogs().showMessage(fromUtf8(vantrel::formatApplySummary(summary, QFileInfo(path).fileName().toStdString())));
    return true;
}

bool ListCommands::compareWithFile()
{
    const QString path = m_runner.dialogs().openFileName(documentFolder());
    if (path.isEmpty())
        return false;
    OtherFile other;
    if (!openOther(other, path))
        return false;
    // What changed from that file to the opened document: every line but
    // a removal names a record the document has.
    const vantrel::FileDiff diff = vantrel::diffDatabases(other.db, m_db);
    std::vector<ReportPanel::Line> lines;
    lines.reserve(diff.size());
    for (const vantrel::DiffEntry &e : diff) {
        ReportPanel::Line line;
        // The formatter takes a span of entries, so a view of one entry gives the text of this
        // line alone; trimmed() takes off the white space around it.
        line.text = fromUtf8(vantrel::formatDiffText(std::span(&e, 1))).trimmed();
        // A removed service exists only in the other file, so its code is nothing to look up here.
        // Differences in other kinds of record also keep the default target.
        if (e.record == vantrel::DiffRecord::Service && e.kind != vantrel::DiffKind::Removed) {
            line.target.table = m_db.ServiceTable.name();
            line.target.code = e.code;
        }
        lines.push_back(std::move(line));
    }
    // path is appended after arg() has run, so a "%1" inside a file name is not taken for a place
    // marker.
    const QString title = diff.empty() ? QStringLiteral("No differences from ") + path
                                       : QStringLiteral("%1 differences from ").arg(diff.size()) + path;
    m_panel.showReport(title, lines);
    return true;
}

void ListCommands::checkDocument()
{
    const std::vector<vantrel::Finding> findings = vantrel::checkDatabase(m_db);
    std::vector<ReportPanel::Line> lines;
    lines.reserve(findings.size());
    for (const vantrel::Finding &f : findings) {
        ReportPanel::Line line;
        line.text = fromUtf8(vantrel::formatFindings({f})).trimmed();
        // Positions count from 1; a finding with position 0 belongs to no single record and its
        // line gets no target.
        if (f.position > 0) {
            line.target.table = f.table;
            line.target.code = f.code;
        }
        lines.push_back(std::move(line));
    }
    // Errors are counted apart from the total: five findings, two of them errors, give "5
    // findings, 2 errors".
    int errors = 0;
    for (const vantrel::Finding &f : findings)
        errors += f.severity == vantrel::Severity::Error ? 1 : 0;
    m_panel.showReport(findings.empty() ? QStringLiteral("Nothing found")
                                        : QStringLiteral("%1 findings, %2 errors").arg(findings.size()).arg(errors),
                       lines);
}

namespace
{

// codes and numbers of a set run in parallel, and index 0 is the service that is kept. A set of
// three codes gives one "keeps" line and two "copy" lines.
std::vector<ReportPanel::Line> duplicateLines(const vantrel::TDM_7zi &db, const std::vector<vantrel::DuplicateSet> &sets)
{
    std::vector<ReportPanel::Line> lines;
    for (const vantrel::DuplicateSet &set : sets) {
        for (std::size_t i = 0; i < set.codes.size(); ++i) {
            const vantrel::RecordView service = db.ServiceTable.findByCode(set.codes[i]);
            // A code that is no longer in the table gives a line with an empty name. Stored names
            // are in code page 1251 and pass through UTF-8 to become a QString.
            const QString name = service.isNull() ? QString() : fromUtf8(vantrel::cp1251ToUtf8(service.asText(vantrel::SvcF::Name)));
            ReportPanel::Line line;
            line.text = i == 0 ? fromUtf8(vantrel::describeDuplicateSet(set)) + QStringLiteral(": keeps ")
                                     + QString::number(set.numbers[i]) + QStringLiteral(" \"") + name + QLatin1Char('"')
                               : QStringLiteral("    copy ") + QString::number(set.numbers[i]) + QStringLiteral(" \"")
                                     + name + QLatin1Char('"');
            line.target.table = "ServiceTable";
            line.target.code = set.codes[i];
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace

void ListCommands::showDuplicates()
{
    const std::vector<vantrel::DuplicateSet> sets = vantrel::findDuplicates(m_db);
    // The title counts sets, not copies: one service stored three times counts as 1 here and still
    // fills three lines.
    m_panel.showReport(sets.empty() ? QStringLiteral("No service is stored more than once")
                                    : QStringLiteral("%1 services stored more than once").arg(sets.size()),
                       duplicateLines(m_db, sets));
}

bool ListCommands::removeDuplicates()
{
    const std::vector<vantrel::DuplicateSet> sets = vantrel::findDuplicates(m_db);
    if (sets.empty()) {
        m_panel.showReport(QStringLiteral("No service is stored more than once"), {});
        return false;
    }
    // The lines must be built before the removal, because they read the names from records that it
    // deletes.
    std::vector<ReportPanel::Line> lines = duplicateLines(m_db, sets);
    const vantrel::DedupeSummary summary = vantrel::removeDuplicates(m_db, sets);
    m_showPageFilter();
    // The copies named by the lines are gone; the lines still say what was removed.
    for (ReportPanel::Line &line : lines) {
        // The table itself decides which lines still lead somewhere: the kept service is found
        // again, while a removed copy is not and loses its target.
        if (m_db.ServiceTable.findByCode(line.target.code).isNull())
            line.target = {};
    }
    m_panel.showReport(fromUtf8(vantrel::formatDedupeSummary(summary)).trimmed(), lines);
    // The result follows what was really removed, not the number of sets found.
    return summary.removed > 0;
}
