#pragma once
// Small helpers the output and import screens share for naming controls and
// for the file-encoding choice, and the controls both output screens build:
// the destination box, the run buttons and the progress bar of a run.

#include "util/CsvText.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace veld
{

class clsPrgBar;

// Object name, accessible name and tip (also the accessible description).
inline void nameControl(QWidget *w, const char *objectName, const QString &accessible, const QString &tip = {})
{
    w->setObjectName(QLatin1String(objectName));
    w->setAccessibleName(accessible);
    if (!tip.isEmpty()) {
        w->setToolTip(tip);
        w->setAccessibleDescription(tip);
    }
}

// "文字コード": CP932 (the default) or UTF-8.
inline QComboBox *makeEncodingCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->addItems({QStringLiteral("Shift_JIS (CP932)"), QStringLiteral("UTF-8")});
    nameControl(combo, "cboEncoding", QStringLiteral("文字コード"),
                QStringLiteral("書き出す・読み込むファイルの文字コード"));
    return combo;
}

inline csv::Encoding encodingOf(const QComboBox *combo)
{
    return combo->currentIndex() == 1 ? csv::Encoding::Utf8 : csv::Encoding::Cp932;
}

// The box "保存先": the path (its tip `pathTip`) and the button "..." beside it.
QGroupBox *makeOutputPathBox(QWidget *parent, const QString &pathTip, QLineEdit *&path, QPushButton *&browse);

// The right-aligned row "出力開始(&O)" (the default button), "中断" (hidden
// until a run) and "終了(&X)".
QHBoxLayout *makeOutputRunButtons(QWidget *parent, QPushButton *&exe, QPushButton *&stop, QPushButton *&exit);

// Shows `bar` on `screen` for a run: `width` pixels wide, level with the
// path box's left edge on the run button's line, white with a blue bar, 0 to 100.
void showOutputProgress(clsPrgBar &bar, QWidget *screen, const QWidget *pathBox, const QWidget *runButton, int width);

// A run's keep-going hook: lets pending events run (the stop button, Esc)
// and answers whether `running` is still set. `running` must outlive the run.
std::function<bool()> keepGoingWhile(const bool &running);

} // namespace veld
