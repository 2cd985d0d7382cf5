/*
 * Shows every prompt as a modal Qt Widgets box or dialog, parented to the window owner() picks and
 * titled with the application title when the caller gives none. LastActiveWindow filters every
 * application event to remember the last window the user activated, which owner() uses as a
 * fallback. The prompts' own box classes are left out at each step, so that one box never owns the
 * next. FileFilterText turns FileFilter pairs into Qt's filter string.
 */
#include "util/ui/QtPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace veld
{
namespace
{

// The boxes and dialogs the prompts raise themselves: never an owner.
bool isPromptWindow(const QWidget *w)
{
    // The test is by class, so a box of these types raised anywhere in the program counts as a
    // prompt window.
    return qobject_cast<const QMessageBox *>(w) || qobject_cast<const QInputDialog *>(w) ||
           qobject_cast<const QFileDialog *>(w);
}

} // namespace

QString FileFilterText(const FileFilter &filter)
{
    // A description may already end in its wildcards in parentheses; they are
    // written once, from the patterns.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)\\s*$"));
    // For example, ("CSV (*.csv)", "*.csv;*.txt") gives "CSV (*.csv *.txt)". "Text (plain)" keeps
    // its parentheses, because they hold no '*'.
    QStringList parts;
    for (const auto &[description, patterns] : filter) {
        QString spaced = patterns;
        spaced.replace(u';', u' ');
        QString text = description;
        text.remove(trailingPatterns);
        parts << QStringLiteral("%1 (%2)").arg(text, spaced);
    }
    return parts.join(QStringLiteral(";;"));
}

LastActiveWindow::LastActiveWindow()
{
    // This installs on qApp, so an application object must exist before a LastActiveWindow, and
    // therefore a QtPrompts, is built.
    qApp->installEventFilter(this);
}

bool LastActiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // m_window is a QPointer, so it turns null once the window is destroyed, and owner() then
        // moves past it.
        if (w->isWindow() && !isPromptWindow(w))
            m_window = w;
    }
    // Returning false lets every event reach its target unchanged.
    return false;
}

// The owner of a box raised while no window of the program is active (another
// program has the focus, or a box has just closed and its owner is not active
// again yet) is the window the user acted in last.
QtPrompts::QtPrompts(QString applicationTitle) : m_title(std::move(applicationTitle)) {}

QWidget *QtPrompts::owner() const
{
    // The order is: a modal widget that is not a prompt, then the active window, then the last
    // active window if still visible, then the first visible top-level of plain Window or Dialog
    // type. nullptr leaves the box without a parent.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !isPromptWindow(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && !isPromptWindow(active))
        return active;
    if (QWidget *last = m_lastActive.window(); last && last->isVisible())
        return last;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !isPromptWindow(w) &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return w;
    return nullptr;
}

PromptAnswer QtPrompts::message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title,
                                std::optional<PromptAnswer> defaultButton)
{
    QMessageBox box(owner());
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
        // button() is null when the requested default is not shown, such as Cancel with Yes/No;
        // the default is then ignored.
        if (QAbstractButton *button = box.button(b)) {
            box.setDefaultButton(static_cast<QPushButton *>(button));
            // Esc is tied to No only when No is the default, so a destructive question cannot be
            // answered Yes by Esc.
            if (b == QMessageBox::No)
                box.setEscapeButton(button);
        }
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    // Cancel and any other result count as Cancel.
    default: return PromptAnswer::Cancel;
    }
}

std::optional<QString> QtPrompts::inputText(const QString &prompt, const QString &initial, const QString &title)
{
    bool ok = false;
    QString text = QInputDialog::getText(owner(), titleOr(title), prompt, QLineEdit::Normal, initial, &ok);
    // ok is false only on cancel; an accepted empty field returns "" rather than nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

QStringList QtPrompts::fileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(owner(), titleOr(request.title), request.initialFolder, FileFilterText(request.filter));
    if (request.open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Turning this option off keeps the overwrite confirmation, so callers need not ask again.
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
    // A start path that is not an existing folder is dropped, leaving the start to the dialog.
    QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(owner(), titleOr(title), start, QFileDialog::ShowDirsOnly);
}

} // namespace veld
