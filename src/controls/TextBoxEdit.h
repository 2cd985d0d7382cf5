#pragma once
// Small helpers for text boxes and the description of controls: the system
// keeps statements with CR LF line breaks, the boxes with LF.

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace veld
{

// The box's text with CR LF line breaks.
QString BoxText(const QPlainTextEdit &box);
// Shows a text whatever its line breaks.
void SetBoxText(QPlainTextEdit &box, const QString &text);
// Inserts `text` at the start of the selection (at the caret without one); the
// text that was selected follows it. The caret ends after the inserted text.
void InsertBeforeSelection(QPlainTextEdit &box, const QString &text);
// Puts the caret at a 0-based offset counted in the CR LF form of the box's text.
void SetCaretAtCrLfOffset(QPlainTextEdit &box, int offset);

// Names a control for code and for assistive technology; the tip also becomes
// its accessible description.
void DescribeControl(QWidget *control, const QString &objectName, const QString &accessibleName,
                     const QString &tip = {});

} // namespace veld
