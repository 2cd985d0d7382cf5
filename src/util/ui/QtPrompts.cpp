#include "util/ui/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace veld
{
namespace
{

QString filterText(const FileFilter &filter)
{
    QStringList parts;
    for (const auto &[description, patterns] : filter) {
        QString spaced = patterns;
        spaced.replace(u';', u' ');
        parts << QStringLiteral("%1 (%2)").arg(description, spaced);
    }
    return parts.join(QStringLiteral(";;"));
}

} // namespace

QtPrompts::QtPrompts(QString applicationTitle) : m_title(std::move(applicationTitle)) {}

PromptAnswer QtPrompts::message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title,
                                std::optional<PromptAnswer> defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    // Names in messages come from the database and the user: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (defaultButton) {
        QMessageBox::StandardButton b = QMessageBox::NoButton;
        switch (*defaultButton) {
        case PromptAnswer::Ok: b = QMessageBox::Ok; break;
        case PromptAnswer::Cancel: b = QMessageBox::Cancel; break;
        case PromptAnswer::Yes: b = QMessageBox::Yes; break;
        case PromptAnswer::No: b = QMessageBox::No; break;
        }
        if (QAbstractButton *button = box.button(b)) {
            box.setDefaultButton(static_cast<QPushButton *>(button));
            if (b == QMessageBox::No)
                box.setEscapeButton(button);
        }
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    default: return PromptAnswer::Cancel;
    }
}

std::optional<QString> QtPrompts::inputText(const QString &prompt, const QString &initial, const QString &title)
{
    bool ok = false;
    QString text =
        QInputDialog::getText(QApplication::activeWindow(), titleOr(title), prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QStringList QtPrompts::fileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), titleOr(request.title), request.initialFolder,
                       filterText(request.filter));
    if (request.open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (!request.defaultExtension.isEmpty())
            dialog.setDefaultSuffix(request.defaultExtension);
    }
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtPrompts::chooseFolder(const QString &title, const QString &initialFolder)
{
    QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), titleOr(title), start,
                                             QFileDialog::ShowDirsOnly);
}

} // namespace veld
