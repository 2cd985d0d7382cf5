/*
 * Converts between the CR LF text the program keeps and the LF text a QPlainTextEdit holds, for
 * whole texts, insertions and caret offsets, and names widgets for assistive technology.
 */
#include "controls/TextBoxEdit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace veld
{
namespace
{

QString toLf(const QString &text)
{
    QString s = text;
    // CR LF is replaced first, because replacing a lone CR first would turn each CR LF into two
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

} // namespace

QString BoxText(const QPlainTextEdit &box)
{
    QString text = box.toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void SetBoxText(QPlainTextEdit &box, const QString &text)
{
    box.setPlainText(toLf(text));
}

void InsertBeforeSelection(QPlainTextEdit &box, const QString &text)
{
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(cursor.selectionStart());
    cursor.insertText(toLf(text));
    box.setTextCursor(cursor);
}

void SetCaretAtCrLfOffset(QPlainTextEdit &box, int offset)
{
    const QString text = BoxText(box);
    offset = std::clamp(offset, 0, int(text.size()));
    // Each CR LF before the offset is one character shorter in LF form: in "ab\r\ncd", offset 5
    // maps to 4, which is just before "d".
    const int lf = offset - int(text.left(offset).count(QStringLiteral("\r\n")));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(std::min(lf, int(box.toPlainText().size())));
    box.setTextCursor(cursor);
}

void DescribeControl(QWidget *control, const QString &objectName, const QString &accessibleName, const QString &tip)
{
    control->setObjectName(objectName);
    control->setAccessibleName(accessibleName);
    if (!tip.isEmpty()) {
        control->setToolTip(tip);
        control->setAccessibleDescription(tip);
    }
}

} // namespace veld
