/*
 * Asks the user things through modal Qt boxes and turns each answer into a plain value for the
 * caller. Each call blocks until its box closes, and no answer is kept between calls. Backing out
 * has its own value: an empty string for a file name, 0 for a position, Cancel for unsaved
 * changes. Messages and errors share one builder, which keeps long texts short.
 */
#include "qtdialogs.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace
{

const QString FduFilter = QStringLiteral("*.fdu");

}  // namespace

QtDialogs::QtDialogs(QWidget *parent)
    : m_parent(parent)
{
}

std::unique_ptr<QMessageBox> QtDialogs::messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    // Built without text, since what goes in depends on the line count worked out below.
    auto box = std::make_unique<QMessageBox>(icon, QApplication::applicationDisplayName(), QString(),
                                             QMessageBox::Ok, parent);
    // Messages quote names and lines of files: "<News>" is shown as written,
    // never taken for markup.
    box->setTextFormat(Qt::PlainText);
    // Splitting gives at least one entry even for an empty text, so constLast() has something to
    // return. "a\nb\n" splits into three entries and counts as two lines.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A text ending in a line break has an empty last "line".
    const qsizetype count = lines.size() - (lines.constLast().isEmpty() ? 1 : 0);
    // One line over the limit is still shown whole, as the "more lines" line would take the same
    // room. With a limit of 20, 21 lines appear in full, while 22 become 20 lines and "... 2 more
    // lines".
    if (count <= LinesShown + 1) {
        box->setText(text);
        return box;
    }
    box->setText(lines.first(LinesShown).join(QLatin1Char('\n')) + QStringLiteral("\n... ")
                 + QString::number(count - LinesShown) + QStringLiteral(" more lines in the details"));
    box->setDetailedText(text);
    return box;
}

void QtDialogs::showMessage(const QString &text)
{
    messageBox(m_parent, QMessageBox::Information, text)->exec();
}

void QtDialogs::showError(const QString &text)
{
    messageBox(m_parent, QMessageBox::Critical, text)->exec();
}

bool QtDialogs::confirm(const QString &text)
{
    // No is the default button, so pressing Enter alone does not agree to anything.
    return QMessageBox::question(m_parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

Dialogs::SaveChoice QtDialogs::askSaveChanges()
{
    const auto answer = QMessageBox::question(
        m_parent, QApplication::applicationDisplayName(), QStringLiteral("Save changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return SaveChoice::Save;
    if (answer == QMessageBox::Discard)
        return SaveChoice::Discard;
    // Escape and closing the box end here too, so leaving without an answer never discards
    // changes.
    return SaveChoice::Cancel;
}

QString QtDialogs::openFileName(const QString &folder)
{
    return QFileDialog::getOpenFileName(m_parent, QString(), folder, FduFilter);
}

QString QtDialogs::saveFileName(const QString &folder)
{
    // A dialog object rather than the static getSaveFileName(), which has no way to set a default
    // suffix: "list" comes back as "list.fdu".
    QFileDialog dialog(m_parent, QString(), folder, FduFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("fdu"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::listFileName(const QString &folder)
{
    return QFileDialog::getOpenFileName(m_parent, QString(), folder,
                                        QStringLiteral("Channel lists (*.csv *.txt *.json *.fdu);;All files (*)"));
}

QString QtDialogs::exportFileName(const QString &folder)
{
    QFileDialog dialog(m_parent, QString(), folder,
                       QStringLiteral("CSV list (*.csv);;Text list (*.txt);;JSON (*.json)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Matches the first filter, which is in force until the user picks another and filterSelected
    // fires.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The chosen filter's extension goes on a name typed without one.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        // In "Text list (*.txt)" the "*." is at 11 and the bracket at 16, so three characters from
        // 13 are taken: "txt".
        const qsizetype dot = filter.indexOf(QStringLiteral("*."));
        if (dot >= 0)
            dialog.setDefaultSuffix(filter.mid(dot + 2, filter.indexOf(QLatin1Char(')'), dot) - dot - 2));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::showAbout()
{
    QMessageBox::about(m_parent, QStringLiteral("Vantrel"),
                       QStringLiteral("<b>Vantrel</b> %1<br>Channel Editor for Velmora 7R0<br><br>"
                                      "Opens, edits and writes back the channel list (.fdu) "
                                      "of the 7R0 satellite receivers.")
                           .arg(QApplication::applicationVersion()));
}

int QtDialogs::askPosition(int value, int maximum)
{
    // An empty list would give a maximum of 0, and std::clamp below needs its lower bound not to
    // exceed its upper one.
    maximum = std::max(maximum, 1);
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Переместить в…"));
    // The spin box takes digits only and keeps to 1..maximum; the label
    // says how far that goes.
    dialog.setLabelText(QStringLiteral("Position, 1 to %1:").arg(maximum));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, maximum);
    dialog.setIntValue(std::clamp(value, 1, maximum));
    // Wide enough for the whole title.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) * 3);
    // 0 lies outside the range on offer, so it can only mean that the user cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.intValue() : 0;
}
