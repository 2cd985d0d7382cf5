#pragma once
// Small helpers the output and import screens share for naming controls and
// for the file-encoding choice.

#include "util/CsvText.h"

#include <QComboBox>
#include <QWidget>

namespace veld
{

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

} // namespace veld
